// The conversation box over the packed sample game: "conv" run by the real event loop
// to its report, lines moved on by clicks through the loop's click hook and by the
// end of their voice lines heard in the offline mixer, no voice at sound volume 0,
// the narrator's single line and its timer, the rows a start line and the "gen_"
// choice show, subtitles along their clock, and the box, bar and portraits drawn and
// read back (again after a device reset).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/audio/output.h"
#include "backend/gfx/fontfile.h"
#include "backend/gfx/screen.h"
#include "files/filecache.h"
#include "files/random.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

using namespace testing_support;

namespace {

constexpr float kStep = 0.05f;
constexpr int kShownAlpha = 0xCE; // the text colour's own alpha

// The alpha of a picture n steps into a fade; texts are drawn at most at kShownAlpha.
int FadingIn(int n)
{
    return static_cast<int>(n * kStep * 3.0f * 255.0f);
}
int FadingOut(int n)
{
    return static_cast<int>((1.0f - n * kStep * 3.0f) * 255.0f);
}
const char* const kKeeper1 = "You are the one they sent? Good.";
const char* const kKeeper2 = "What happened to the hall?";
const char* const kKeeper3 = "I lost its key in the shed. Find it and the hall is yours.";
const char* const kVoice1 = "sounds\\VO\\keeper_1.ogg";
const char* const kVoice2 = "sounds\\VO\\keeper_2.ogg";

// The sample's pictures: the keeper's and the hero's portrait discs, the bar.
constexpr int kPortraitX = 90, kPortraitY = 30; // inside both discs, off their labels
constexpr uint32_t kKeeperColour = 0xFFD08A4A;
constexpr uint32_t kHeroColour = 0xFF4A7AD0;
constexpr int kBarX = 600, kBarY = 20;          // on the bar, off the text box
constexpr uint32_t kBarColour = 0xD8202838;

struct Line {
    std::string text;
    int x, y, alpha;
};

std::vector<Line> g_lines;

// Only the text's own colour: the shadows are drawn in black.
void RecordLine(const gfx::CFont*, int x, int y, uint32_t argb, std::string_view text)
{
    if ((argb & 0xFFFFFF) == 0xFFFFFF)
        g_lines.push_back({std::string(text), x, y, int(argb >> 24)});
}

// A colour of alpha a blended over another.
uint32_t Over(uint32_t colour, uint32_t under)
{
    const uint32_t a = colour >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF, u = (under >> shift) & 0xFF;
        out |= ((c * a + u * (255 - a)) / 255) << shift;
    }
    return out;
}
uint32_t WithAlpha(uint32_t colour, int alpha)
{
    return uint32_t(alpha) << 24 | (colour & 0xFFFFFF);
}

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 3)
{
    if (ColourNear(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Hex(actual) << " is not " << Hex(expected);
}

// Rows of the conversation table made by a test: conversation, speaker, text, times.
struct Row {
    const char* conversation;
    const char* speaker;
    const char* text;
    float start = 0.0f, end = 0.0f;
};

class Conversation : public ::testing::Test {
protected:
    void SetUp() override
    {
        audio::SetOfflineMode(true);
        gfx::ClearRegisteredFonts();
        g_lines.clear();
        gfx::SetTextDrawObserver(RecordLine);
        m_folder = std::make_unique<ScopedGameFolder>(GameDir());
        m_headless = std::make_unique<CHeadlessDevice>();
        Device = m_headless->Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
        m_cache = MakeInstalled<CFileCache>();
        m_state = MakeInstalled<CGameState>();
        m_bar = MakeInstalled<CInventoryBar>();
        m_ui = MakeInstalled<CInterface>();
        m_sound = MakeInstalled<CSoundManager>();
        ASSERT_TRUE(m_sound->Init());
        m_loop = MakeInstalled<CEventLoop>();
        m_dialogue = MakeInstalled<CDialogue>(false);
        ASSERT_EQ(g_Dialogue, m_dialogue.get());
        LoadNodeData();
    }
    void TearDown() override
    {
        FreeNodeData();
        m_dialogue.reset();
        m_loop.reset();
        m_sound.reset();
        m_ui.reset();
        m_bar.reset();
        m_state.reset();
        m_cache.reset();
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
        m_headless.reset();
        m_folder.reset();
        gfx::SetTextDrawObserver(nullptr);
        gfx::ClearRegisteredFonts();
        audio::SetOfflineMode(false);
    }

    // Replaces the conversation table by the rows given.
    void Rows(const std::vector<Row>& rows)
    {
        g_NodeData.conversation.clear();
        int id = 1;
        for (const Row& r : rows) {
            auto line = std::make_unique<ConvLine>();
            line->conversation = r.conversation;
            line->lineId = std::to_string(id++);
            line->speaker = r.speaker;
            line->text = r.text;
            line->start = r.start;
            line->end = r.end;
            g_NodeData.conversation.push_back(std::move(line));
        }
    }

    // One game frame as the shell runs it: the mix of the frame is heard, then the
    // box, the event loop and the sounds are stepped.
    void Frame(float dt = kStep)
    {
        const int frames = static_cast<int>(std::lround(dt * audio::kDefaultMixRate));
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        m_sound->GetDevice()->Render(out.data(), frames);
        double sum = 0.0;
        for (int i = 0; i < frames; ++i)
            sum += double(out[2 * i]) * out[2 * i];
        m_loudness.push_back(frames ? std::sqrt(sum / frames) : 0.0);
        if (g_Dialogue)
            g_Dialogue->Update(dt);
        m_loop->Update(dt);
        m_sound->Update();
    }
    void Frames(float seconds)
    {
        for (int i = static_cast<int>(std::lround(seconds / kStep)); i > 0; --i)
            Frame();
    }
    // The loudest frame among the last n.
    double LoudestOfLast(size_t n) const
    {
        double loudest = 0.0;
        for (size_t i = m_loudness.size() > n ? m_loudness.size() - n : 0; i < m_loudness.size(); ++i)
            loudest = std::max(loudest, m_loudness[i]);
        return loudest;
    }
    void Click() { m_loop->OnMouseDown(500, 400); }

    // Draws the box alone over a cleared screen; the lines it drew in the text colour.
    std::vector<Line> Look(CDialogue& box, uint32_t background = 0xFF000000)
    {
        g_lines.clear();
        Device->Clear(background);
        box.Render();
        return g_lines;
    }
    std::vector<Line> Look() { return Look(*m_dialogue); }
    // "text@alpha" of each line drawn, in drawing order.
    static std::string Texts(const std::vector<Line>& lines)
    {
        std::string out;
        for (const Line& l : lines)
            out += (out.empty() ? "" : " | ") + l.text + "@" + std::to_string(l.alpha);
        return out;
    }
    // The text of the line shown in full, or "" when none is.
    std::string ShownText()
    {
        for (const Line& l : Look())
            if (l.alpha == kShownAlpha)
                return l.text;
        return "";
    }

    std::unique_ptr<ScopedGameFolder> m_folder;
    std::unique_ptr<CHeadlessDevice> m_headless;
    std::unique_ptr<CFileCache> m_cache;
    std::unique_ptr<CGameState> m_state;
    std::unique_ptr<CInventoryBar> m_bar;
    std::unique_ptr<CInterface> m_ui;
    std::unique_ptr<CSoundManager> m_sound;
    std::unique_ptr<CEventLoop> m_loop;
    std::unique_ptr<CDialogue> m_dialogue;
    std::vector<double> m_loudness; // root mean square of each frame's mix
};

constexpr double kAudible = 300.0;
constexpr double kSilent = 1.0;

} // namespace

// The sample's keeper talks with the hero: each line fades in and ignores clicks
// until it is shown, is heard through its voice line, moves on by a click (which
// silences the voice) or at the end of its voice, and the portraits cross-fade over
// the bar; the last line's click closes the box and the report ends "conv".
TEST_F(Conversation, KeeperLinesMoveOnByClicksAndVoicesWithPortraits)
{
    m_loop->AddEvents("conv keeper", nullptr);
    Frame();
    ASSERT_TRUE(m_loop->IsCurrentEvent("conv"));
    EXPECT_TRUE(m_dialogue->IsShownWithPortrait());
    EXPECT_TRUE(m_sound->IsPlaying(kVoice1));

    // Fading in: a click changes nothing; text, bar and portrait rise together.
    Frame();
    Click();
    std::vector<Line> lines = Look();
    ASSERT_EQ(lines.size(), 1u) << Texts(lines);
    EXPECT_EQ(lines[0].text, kKeeper1);
    EXPECT_GT(lines[0].alpha, 0);
    EXPECT_LT(lines[0].alpha, kShownAlpha);
    const int rising = FadingIn(1);
    {
        BackBuffer frame(Device);
        const uint32_t bar = Over(WithAlpha(kBarColour, (kBarColour >> 24) * rising / 255), 0xFF000000);
        EXPECT_TRUE(Near(frame.At(kBarX, kBarY), bar));
        EXPECT_TRUE(Near(frame.At(kPortraitX, kPortraitY), Over(WithAlpha(kKeeperColour, rising), bar)));
    }
    EXPECT_TRUE(m_sound->IsPlaying(kVoice1));

    // Shown: the text at its colour's alpha, the portrait over the opaque bar, inside
    // the box's text area; the voice is heard and holds the line.
    Frames(1.0f);
    lines = Look();
    ASSERT_EQ(Texts(lines), std::string(kKeeper1) + "@206");
    EXPECT_GE(lines[0].x, 190);
    EXPECT_GE(lines[0].y, 62);
    EXPECT_LT(lines[0].y, 130);
    {
        BackBuffer frame(Device);
        EXPECT_TRUE(Near(frame.At(kPortraitX, kPortraitY), kKeeperColour));
        EXPECT_TRUE(Near(frame.At(kBarX, kBarY), Over(kBarColour, 0xFF000000)));
    }
    EXPECT_GT(LoudestOfLast(10), kAudible) << "the keeper's voice";
    EXPECT_TRUE(m_loop->IsCurrentEvent("conv"));

    // A click: the voice stops, the hero's line and voice come in while the keeper's
    // line and portrait go out.
    Click();
    EXPECT_FALSE(m_sound->IsPlaying(kVoice1));
    EXPECT_TRUE(m_sound->IsPlaying(kVoice2));
    Frames(2 * kStep);
    lines = Look();
    ASSERT_EQ(lines.size(), 2u) << Texts(lines);
    EXPECT_EQ(lines[0].text, kKeeper1);
    EXPECT_EQ(lines[1].text, kKeeper2);
    EXPECT_EQ(lines[0].alpha, FadingOut(2));
    EXPECT_EQ(lines[1].alpha, FadingIn(2));
    {
        BackBuffer frame(Device);
        const uint32_t keeper = Over(WithAlpha(kKeeperColour, FadingOut(2)), Over(kBarColour, 0xFF000000));
        EXPECT_TRUE(Near(frame.At(kPortraitX, kPortraitY), Over(WithAlpha(kHeroColour, FadingIn(2)), keeper), 4));
        EXPECT_TRUE(Near(frame.At(kBarX, kBarY), Over(kBarColour, 0xFF000000))) << "the bar stays";
    }
    Frames(0.4f);
    EXPECT_EQ(Texts(Look()), std::string(kKeeper2) + "@206");
    EXPECT_TRUE(Near(BackBuffer(Device).At(kPortraitX, kPortraitY), kHeroColour));

    // The hero's voice (2 seconds) ends: the keeper's last line follows unclicked.
    Frames(1.2f);
    EXPECT_EQ(ShownText(), kKeeper2);
    EXPECT_GT(LoudestOfLast(10), kAudible) << "the hero's voice";
    Frames(0.8f);
    EXPECT_EQ(ShownText(), kKeeper3);
    EXPECT_TRUE(Near(BackBuffer(Device).At(kPortraitX, kPortraitY), kKeeperColour));

    // The last click closes the box: text, bar and portrait fade out, then "conv" ends.
    Click();
    Frames(2 * kStep);
    EXPECT_TRUE(m_loop->IsCurrentEvent("conv"));
    lines = Look();
    ASSERT_EQ(lines.size(), 1u) << Texts(lines);
    EXPECT_EQ(lines[0].alpha, FadingOut(2));
    {
        BackBuffer frame(Device);
        const uint32_t bar = Over(WithAlpha(kBarColour, (kBarColour >> 24) * FadingOut(2) / 255), 0xFF000000);
        EXPECT_TRUE(Near(frame.At(kBarX, kBarY), bar));
        EXPECT_TRUE(Near(frame.At(kPortraitX, kPortraitY), Over(WithAlpha(kKeeperColour, FadingOut(2)), bar)));
    }
    Frames(0.25f);
    EXPECT_FALSE(m_loop->IsBusy()) << "the box reported \"conv\"";
    EXPECT_FALSE(m_dialogue->showing);
    EXPECT_TRUE(Look().empty());
    BackBuffer frame(Device);
    EXPECT_EQ(frame.At(kPortraitX, kPortraitY), 0xFF000000u);
    EXPECT_EQ(frame.At(kBarX, kBarY), 0xFF000000u);
}

// At sound volume 0 no voice line plays: the same conversation is silent once the
// short start sound is over, and each line waits for its click.
TEST_F(Conversation, SoundVolumeZeroPlaysNoVoice)
{
    m_state->options.soundVolume = 0;
    m_loop->AddEvents("conv keeper", nullptr);
    Frame();
    ASSERT_TRUE(m_loop->IsCurrentEvent("conv"));
    for (int i = 0; i < 80; ++i) {
        Frame();
        ASSERT_FALSE(m_sound->IsPlaying(kVoice1));
    }
    EXPECT_LT(LoudestOfLast(70), kSilent);
    EXPECT_EQ(ShownText(), kKeeper1) << "four seconds on, the line waits for a click";
    Click();
    Frames(3.0f);
    EXPECT_FALSE(m_sound->IsPlaying(kVoice2));
    EXPECT_LT(LoudestOfLast(60), kSilent);
    EXPECT_EQ(ShownText(), kKeeper2);
    Click();
    Frames(0.4f);
    Click();
    Frames(0.4f);
    EXPECT_FALSE(m_loop->IsBusy());

    // The same volume with sound on hears the voice: the silence above is the volume's.
    m_state->options.soundVolume = 7;
    m_loudness.clear();
    m_loop->AddEvents("conv keeper", nullptr);
    Frames(1.0f);
    EXPECT_GT(LoudestOfLast(10), kAudible);
}

// Which rows a conversation shows, clicked through ("c") or left to its voices and
// timers (""), and when the command ends: a narrator shows one row; a start line is
// counted from 1 and the rows after it follow without repeating it; a conversation
// without the row asked for ends at once.
TEST_F(Conversation, TheRowsAStartShows)
{
    Rows({{"keeper", "constable", "V1"}, // its voice, keeper_1, lasts 2 seconds
          {"tale", "constable", "N1"},
          {"tale", "constable", "N2"},
          {"chat", "keeper", "P1"},
          {"other", "keeper", "X"},
          {"chat", "hero", "P2"},
          {"chat", "keeper", "P3"}});
    struct Case {
        const char* script;
        bool click;
        const char* shown;
        float endsAfter, endsBefore; // seconds
    };
    const Case cases[] = {
        {"conv tale", false, "N1", 4.1f, 4.3f}, // 3.5 seconds, and the fades
        {"conv tale", true, "N1", 0.6f, 0.8f},
        {"conv tale 2", false, "N2", 4.1f, 4.3f},
        {"conv TALE", true, "N1", 0.6f, 0.8f},
        {"conv keeper", false, "V1", 2.3f, 2.8f}, // the end of its voice
        {"conv chat", true, "P1 P2 P3", 1.2f, 2.0f},
        {"conv chat 2", true, "P2 P3", 0.8f, 1.4f},
        {"conv chat 3", true, "P3", 0.6f, 0.8f},
        {"conv chat 4", true, "", 0.0f, kStep},
        {"conv chat 0", true, "", 0.0f, kStep},
        {"conv chat -2", true, "", 0.0f, kStep},
        {"conv chat -2147483648", true, "", 0.0f, kStep},
        {"conv nobody", true, "", 0.0f, kStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        m_loop->AddEvents(c.script, nullptr);
        testing::internal::CaptureStderr();
        // The line shown in full frame by frame, a run of equal frames counted once,
        // so a row shown twice over counts twice.
        std::vector<std::string> frames;
        float time = 0.0f;
        for (; time < 10.0f && m_loop->IsBusy(); time += kStep) {
            Frame();
            const std::string text = ShownText();
            if (frames.empty() || frames.back() != text)
                frames.push_back(text);
            if (!text.empty() && c.click)
                Click();
        }
        std::string shown;
        for (const std::string& text : frames) {
            if (!text.empty())
                shown += (shown.empty() ? "" : " ") + text;
        }
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown, c.shown);
        EXPECT_GE(time, c.endsAfter);
        EXPECT_LE(time, c.endsBefore + 0.01f);
        EXPECT_FALSE(m_loop->IsBusy());
        EXPECT_EQ(warnings.empty(), *c.shown != '\0') << warnings;
    }
}

// Rows whose pictures cannot be had still show: a speaker without a portrait is told
// of and draws none; a speaker that would climb out of the portraits' folder is
// refused, though a loose file lies at the end of the climb.
TEST_F(Conversation, RowsWithoutTheirPortraitsStillShow)
{
    Rows({{"odd", "nobody", "O1"}, {"odd", "..\\portraits\\keeper", "O2"}});
    testing::internal::CaptureStderr();
    m_loop->AddEvents("conv odd", nullptr);
    const uint32_t bar = Over(kBarColour, 0xFF000000);
    for (const char* text : {"O1", "O2"}) {
        SCOPED_TRACE(text);
        Frames(0.5f);
        EXPECT_EQ(ShownText(), text);
        EXPECT_TRUE(Near(BackBuffer(Device).At(kPortraitX, kPortraitY), bar)) << "the bar alone";
        Click();
    }
    Frames(0.4f);
    EXPECT_FALSE(m_loop->IsBusy());
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("no portrait \"scenes\\portraits\\nobody.png\""), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("\"..\\portraits\\keeper\" cannot be part of a file name"), std::string::npos)
        << warnings;
}

// A conversation started over one still on takes its place and silences its voice; a
// start that finds no row leaves the one on as it is.
TEST_F(Conversation, ANewConversationTakesThePlaceOfTheOneOn)
{
    ASSERT_TRUE(m_dialogue->StartConversation("keeper", -1));
    Frames(0.5f);
    EXPECT_TRUE(m_sound->IsPlaying(kVoice1));
    EXPECT_FALSE(m_dialogue->StartConversation("nobody", -1));
    EXPECT_EQ(ShownText(), kKeeper1);
    EXPECT_TRUE(m_sound->IsPlaying(kVoice1));
    ASSERT_TRUE(m_dialogue->StartConversation("keeper_again", -1));
    EXPECT_FALSE(m_sound->IsPlaying(kVoice1));
    Frames(0.5f);
    EXPECT_EQ(ShownText(), "The shed is behind the well.");
}

// A "gen_" conversation started without a line shows one of its first three rows at
// random; with fewer rows than the one drawn it ends at once.
TEST_F(Conversation, GenConversationsShowOneOfTheirFirstThreeRows)
{
    Rows({{"gen_many", "constable", "M1"},
          {"gen_many", "constable", "M2"},
          {"gen_many", "constable", "M3"},
          {"gen_many", "constable", "M4"},
          {"gen_few", "constable", "F1"},
          {"gen_few", "constable", "F2"}});
    std::map<std::string, int> seen;
    for (const char* script : {"conv gen_many", "conv gen_few", "conv gen_many 4"}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SeedGameRandom(seed);
            testing::internal::CaptureStderr();
            m_loop->AddEvents(script, nullptr);
            Frame();
            std::string shown = "(none)";
            if (m_loop->IsBusy()) {
                Frames(0.4f);
                shown = ShownText();
                Click();
                Frames(0.4f);
            }
            testing::internal::GetCapturedStderr();
            ASSERT_FALSE(m_loop->IsBusy());
            ++seen[std::string(script) + ": " + shown];
        }
    }
    std::vector<std::string> outcomes;
    for (const auto& [outcome, count] : seen)
        outcomes.push_back(outcome);
    const std::vector<std::string> expected = {
        "conv gen_few: (none)", "conv gen_few: F1",    "conv gen_few: F2",
        "conv gen_many 4: M4",  "conv gen_many: M1",   "conv gen_many: M2", "conv gen_many: M3",
    };
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(seen["conv gen_many 4: M4"], 40);
}

// The narrator's line: at the top of the screen in a shaded box that reaches just
// below its text, centred, for 3.5 seconds.
TEST_F(Conversation, NarratorLineInItsShadedBox)
{
    m_loop->AddEvents("conv intro", nullptr);
    Frames(0.5f);
    EXPECT_FALSE(m_dialogue->IsShownWithPortrait());
    const std::vector<Line> lines = Look(*m_dialogue, 0xFFFFFFFF);
    ASSERT_EQ(lines.size(), 1u) << Texts(lines);
    EXPECT_EQ(lines[0].alpha, kShownAlpha);
    int width = 0, height = 0;
    m_ui->MeasureText(3, lines[0].text, &width, &height);
    EXPECT_NEAR(lines[0].x + width / 2, 512, 1) << "centred";
    EXPECT_EQ(lines[0].y, 9) << "at the bottom of a box 10 pixels below its text";
    const Rect box = m_dialogue->GetTextBox();
    EXPECT_EQ(box.bottom, -1 + height + 10);
    BackBuffer frame(Device);
    EXPECT_TRUE(Near(frame.At(3, 2), 0xFF808080)) << "half the shown alpha of black";
    EXPECT_TRUE(Near(frame.At(3, box.bottom), 0xFF808080));
    EXPECT_EQ(frame.At(3, box.bottom + 1), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(kPortraitX, 200), 0xFFFFFFFFu) << "no bar, no portrait";
    // Shown after a third of a second; 3.5 seconds later it fades out.
    Frames(3.3f);
    EXPECT_TRUE(m_loop->IsCurrentEvent("conv"));
    Frames(0.5f);
    EXPECT_FALSE(m_loop->IsBusy());
}

// A subtitle box steps along its own clock: each row fades in at its start time and
// out once the clock passes its end; consecutive rows cross-fade; the bottom band
// holds them centred. It plays no voice, draws no portrait or bar, and never reports
// "conv", not even while the main box runs one.
TEST_F(Conversation, SubtitlesFollowTheirTimes)
{
    Rows({{"film", "hero", "A", 0.5f, 2.0f},
          {"film", "keeper", "B", 2.0f, 3.0f},
          {"film", "keeper", "C", 3.5f, 4.0f},
          {"talk", "keeper", "K"}});
    m_loop->AddEvents("conv talk", nullptr);
    Frame();
    ASSERT_TRUE(m_loop->IsCurrentEvent("conv"));

    CDialogue subtitles(true);
    ASSERT_TRUE(subtitles.StartConversation("film", -1));
    // Each text's alpha at each step: when it appears, is shown and is gone.
    std::map<std::string, float> appears, shown, gone;
    bool crossFaded = false;
    for (float time = kStep; time < 5.0f; time += kStep) {
        subtitles.Update(kStep);
        const std::vector<Line> lines = Look(subtitles);
        for (const Line& l : lines) {
            if (!appears.count(l.text))
                appears[l.text] = time;
            if (l.alpha == kShownAlpha && !shown.count(l.text))
                shown[l.text] = time;
            int width = 0, height = 0;
            m_ui->MeasureText(3, l.text, &width, &height);
            EXPECT_NEAR(l.x + width / 2, 512, 1);
            EXPECT_GE(l.y, 704);
            EXPECT_LT(l.y, 768);
        }
        if (lines.size() == 2 && lines[0].text == "A" && lines[1].text == "B")
            crossFaded = true;
        for (const auto& [text, at] : appears) {
            bool drawn = false;
            for (const Line& l : lines)
                drawn = drawn || l.text == text;
            if (!drawn && !gone.count(text))
                gone[text] = time;
        }
        BackBuffer frame(Device);
        EXPECT_EQ(frame.At(kPortraitX, kPortraitY), 0xFF000000u);
        EXPECT_EQ(frame.At(kBarX, kBarY), 0xFF000000u);
    }
    EXPECT_FALSE(subtitles.showing);
    EXPECT_TRUE(crossFaded);
    const float fade = 1.0f / 3.0f;
    const struct {
        const char* text;
        float start, end;
    } expected[] = {{"A", 0.5f, 2.0f}, {"B", 2.0f, 3.0f}, {"C", 3.5f, 4.0f}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.text);
        EXPECT_NEAR(appears[e.text], e.start + kStep, kStep + 0.01f);
        EXPECT_NEAR(shown[e.text], e.start + fade, kStep + 0.01f);
        EXPECT_NEAR(gone[e.text], e.end + fade, kStep + 0.06f);
    }
    EXPECT_TRUE(m_loop->IsCurrentEvent("conv")) << "the subtitles reported nothing";
}

// Subtitles of a conversation that has voice lines (keeper_1 is one): no voice plays
// and no portrait shows; the text sits centred in the bottom band.
TEST_F(Conversation, SubtitlesOfSpokenRowsPlayNoVoice)
{
    Rows({{"keeper", "keeper", "K1", 0.0f, 10.0f}, {"keeper", "hero", "K2", 10.0f, 20.0f}});
    CDialogue subtitles(true);
    ASSERT_TRUE(subtitles.StartConversation("keeper", -1));
    EXPECT_TRUE(subtitles.GetVoicePath().empty());
    for (int i = 0; i < 20; ++i) {
        Frame();
        subtitles.Update(kStep);
        ASSERT_FALSE(m_sound->IsPlaying(kVoice1));
    }
    EXPECT_LT(LoudestOfLast(12), kSilent) << "only the short start sound was heard";
    const std::vector<Line> lines = Look(subtitles);
    ASSERT_EQ(Texts(lines), "K1@206");
    int width = 0, height = 0;
    m_ui->MeasureText(3, lines[0].text, &width, &height);
    EXPECT_NEAR(lines[0].x + width / 2, 512, 1);
    EXPECT_NEAR(lines[0].y + height / 2, 736, 1);
    BackBuffer frame(Device);
    EXPECT_EQ(frame.At(kPortraitX, kPortraitY), 0xFF000000u);
    EXPECT_EQ(frame.At(kBarX, kBarY), 0xFF000000u);
}

// After the device is lost and reset, the bar and the portrait draw again; until the
// box has let go of them the device cannot be reset.
TEST_F(Conversation, BarAndPortraitsDrawAgainAfterDeviceReset)
{
    m_loop->AddEvents("conv keeper", nullptr);
    Frames(0.5f);
    auto draw = [&] {
        Look();
        std::vector<uint32_t> pixels;
        Device->ReadBackBuffer(&pixels);
        return pixels;
    };
    const std::vector<uint32_t> before = draw();
    EXPECT_TRUE(Near(BackBuffer(Device).At(kPortraitX, kPortraitY), kKeeperColour));
    Device->SimulateLoss(0, 0, true);
    ASSERT_EQ(Device->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
    m_bar->OnLostDevice();
    m_ui->OnLostDevice();
    EXPECT_NE(Device->Reset(&m_headless->Parameters()), gfx::Result::Ok) << "the box holds its pictures";
    m_dialogue->OnLostDevice();
    ASSERT_EQ(Device->Reset(&m_headless->Parameters()), gfx::Result::Ok);
    m_bar->OnResetDevice();
    m_ui->OnResetDevice();
    m_dialogue->OnResetDevice();
    EXPECT_TRUE(before == draw());
}

// The sample's village square: clicking the keeper runs his script; the conversation
// shows over the square with his portrait on the bar, his word on the amulet follows,
// and once both are over the keeper has been met, so the next click gives his third.
TEST_F(Conversation, TheKeeperTalksInTheVillageSquare)
{
    CScene square;
    ASSERT_TRUE(square.ReadSceneFile("scenes\\town\\town_square.slm"));
    square.Start(false, false);
    g_CurrentScene = &square;
    CGameObject* keeper = square.FindObjectByName("keeper", 0);
    ASSERT_NE(keeper, nullptr);
    std::string action;
    ASSERT_TRUE(keeper->GetAction(&action, false));
    m_loop->AddEvents(action.c_str(), keeper);
    Frames(0.5f);
    ASSERT_TRUE(m_loop->IsCurrentEvent("conv", "keeper"));
    g_lines.clear();
    Device->Clear(0xFF000000);
    square.Render();
    EXPECT_EQ(Texts(g_lines), std::string(kKeeper1) + "@206");
    BackBuffer frame(Device);
    EXPECT_TRUE(Near(frame.At(kPortraitX, kPortraitY), kKeeperColour));
    EXPECT_TRUE(Near(frame.At(kBarX, kBarY), Over(kBarColour, 0xFF739CCD), 4)) << "the bar over the sky";
    EXPECT_TRUE(Near(frame.At(400, 500), 0xFF586897)) << "the keeper's robe below the bar";

    for (int i = 0; i < 3; ++i) {
        Click();
        Frames(0.4f);
    }
    EXPECT_TRUE(m_loop->IsCurrentEvent("conv", "keeper_amulet"));
    EXPECT_EQ(GetNodeTag("met_keeper"), 0) << "met only once both conversations are over";
    Frames(0.5f);
    for (int i = 0; i < 2; ++i) {
        Click();
        Frames(0.4f);
    }
    EXPECT_FALSE(m_loop->IsBusy());
    EXPECT_EQ(GetNodeTag("met_keeper"), 1);
    m_loop->AddEvents(action.c_str(), keeper);
    Frames(0.5f);
    EXPECT_TRUE(m_loop->IsCurrentEvent("conv", "keeper_again"));
    EXPECT_EQ(ShownText(), "The shed is behind the well.");
    g_CurrentScene = nullptr;
}
