// The conversation box and the movie subtitles (see dialogue.h). A line fades in over
// a third of a second, stays until it is moved on, and fades out while the next one
// fades in; a speaker's portrait cross-fades the same way when the speaker changes.
#include "ui/dialogue.h"

#include "base/eventlistener.h"
#include "base/warning.h"
#include "files/filecache.h"
#include "files/helpers.h"
#include "files/random.h"
#include "objects/objsprite.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/interface.h"

CDialogue* g_Dialogue = nullptr;

namespace {

constexpr int kTextFont = 3;
constexpr uint32_t kTextColour = 0xCEFFFFFFu;
constexpr uint32_t kNarratorFlags = kTextCentre | kTextBottom;
constexpr uint32_t kSubtitleFlags = kTextCentre | kTextMiddle;
constexpr float kFadeSpeed = 3.0f; // progress per second
constexpr float kNarratorTime = 3.5f;
constexpr const char* kNarrator = "constable";
constexpr const char* kBarImage = "interface\\uibar_dialog.png";

const Rect kPortraitTextBox = {190, 62, 880, 130};
const Rect kSubtitleTextBox = {100, 704, 924, 768};
const Rect kNarratorTextBox = {-1, -1, 1025, 101};

// The alpha of a text or portrait in a state: rising while it fades in, falling while
// it fades out.
int FadeAlpha(int16_t state, float progress)
{
    switch (state) {
    case kLineFadingIn: return static_cast<int>(progress * 255.0f);
    case kLineFadingOut: return static_cast<int>((1.0f - progress) * 255.0f);
    default: return 255;
    }
}

// Speakers, conversation names and line ids become parts of file paths: one that
// climbs out of its folder names no file.
bool IsPathPart(const std::string& text)
{
    if (text.find("..") == std::string::npos)
        return true;
    Warn(WarnArea::kConversation, "conversation: \"%s\" cannot be part of a file name; ignored", text.c_str());
    return false;
}

// Advances a fade; at its end the state becomes shown (after fading in) or none (after
// fading out). True when a fade ended.
bool StepFade(int16_t& state, float& progress, float dt)
{
    if (state != kLineFadingIn && state != kLineFadingOut)
        return false;
    progress += kFadeSpeed * dt;
    if (progress < 1.0f)
        return false;
    progress = 0.0f;
    state = state == kLineFadingIn ? kLineShown : kLineNone;
    return true;
}

} // namespace

CDialogue::CDialogue(bool subtitleMode) : m_subtitleMode(subtitleMode)
{
}

CDialogue::~CDialogue()
{
    if (g_Dialogue == this)
        g_Dialogue = nullptr;
}

const ConvLine* CDialogue::FindRow(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_rows.size()))
        return nullptr;
    return &m_rows[static_cast<size_t>(position)];
}

bool CDialogue::StartConversation(const char* name, int n)
{
    const std::string wanted = name ? name : "";
    if (n == -1 && ContainsNoCase(wanted.c_str(), "gen_"))
        n = GameRandom() % 3 + 1;
    // Wide, so that no line number read from a script can overflow it.
    const int64_t first = n == -1 ? 0 : int64_t(n) - 1;

    std::vector<ConvLine> rows;
    for (const std::unique_ptr<ConvLine>& row : ConversationRows()) {
        if (EqualsNoCase(row->conversation, wanted))
            rows.push_back(*row);
    }
    if (first < 0 || first >= static_cast<int64_t>(rows.size()))
        return false;

    // A conversation that replaces one still on silences its voice.
    StopVoice();
    line = nullptr;
    m_previousLine = nullptr;
    m_rows = std::move(rows);
    const ConvLine* row = FindRow(static_cast<int>(first));
    m_subtitleClock = 0.0f;
    m_narratorTimer = 0.0f;
    m_portraitMode = !EqualsNoCase(row->speaker, kNarrator);

    if (g_SoundManager)
        g_SoundManager->Play(m_portraitMode ? "sounds\\talk.ogg" : "sounds\\text.ogg", 0, false, false, false);

    m_bar.reset();
    m_portrait = nullptr;
    m_speaker.clear();
    if (m_portraitMode) {
        if (m_subtitleMode) {
            m_textBox = kSubtitleTextBox;
        } else {
            m_bar = std::make_unique<CObjSprite>();
            if (!m_bar->Load(kBarImage))
                Warn(WarnArea::kConversation, "conversation: no dialogue bar \"%s\"", kBarImage);
            m_textBox = kPortraitTextBox;
        }
        m_speaker = row->speaker;
        m_portrait = GetPortrait(m_speaker);
    } else {
        // The narrator's box reaches down just below its text.
        m_textBox = kNarratorTextBox;
        int width = 0, height = 0;
        if (g_Interface)
            g_Interface->MeasureTextBox(kTextFont, m_textBox, row->text, &width, &height, kNarratorFlags);
        m_textBox.bottom = m_textBox.top + height + 10;
    }

    line = row;
    m_lineState = kLineFadingIn;
    m_lineProgress = 0.0f;
    m_previousPortrait = nullptr;
    m_previousState = kLineNone;
    m_previousProgress = 0.0f;
    showing = true;
    // Counting on from the row shown, so a start past the first row repeats none.
    m_lineCounter = static_cast<int>(first);
    m_conversation = wanted;
    StartVoice();
    return true;
}

CObjSprite* CDialogue::GetPortrait(const std::string& speaker)
{
    if (m_subtitleMode || !IsPathPart(speaker))
        return nullptr;
    const std::string path = "scenes\\portraits\\" + speaker + ".png";
    for (const std::unique_ptr<CObjSprite>& portrait : m_portraits) {
        if (EqualsNoCase(portrait->GetFileName(), path))
            return portrait.get();
    }
    auto portrait = std::make_unique<CObjSprite>();
    if (!portrait->Load(path.c_str()))
        Warn(WarnArea::kConversation, "conversation: no portrait \"%s\"", path.c_str());
    m_portraits.push_back(std::move(portrait));
    return m_portraits.back().get();
}

void CDialogue::StartVoice()
{
    m_voicePath.clear();
    if (m_subtitleMode || !line || !g_SoundManager)
        return;
    if (g_GameState && g_GameState->options.soundVolume == 0)
        return;
    if (!IsPathPart(line->conversation) || !IsPathPart(line->lineId))
        return;
    const std::string path = "sounds\\VO\\" + line->conversation + "_" + line->lineId + ".ogg";
    // Lines without a recording are usual; only a voice the archives hold is played (and
    // told when it cannot be).
    if (!g_FileCache || !g_FileCache->HasFile(path.c_str()))
        return;
    if (g_SoundManager->Play(path.c_str(), 0, false, false, false))
        m_voicePath = path;
}

void CDialogue::StopVoice()
{
    if (m_voicePath.empty())
        return;
    if (g_SoundManager)
        g_SoundManager->StopByName(m_voicePath.c_str());
    m_voicePath.clear();
}

void CDialogue::ShowLine(const ConvLine* row)
{
    m_previousLine = line;
    line = row;
    m_lineCounter = static_cast<int>(row - m_rows.data());
    if (m_lineState != kLineNone) {
        m_previousSpeaker = m_speaker;
        m_previousPortrait = m_portrait;
        m_previousState = kLineFadingOut;
        m_previousProgress = 0.0f;
    }
    m_lineState = kLineFadingIn;
    m_lineProgress = 0.0f;
    m_speaker = row->speaker;
    m_portrait = GetPortrait(m_speaker);
    StartVoice();
}

void CDialogue::NextLine()
{
    StopVoice();
    m_narratorTimer = 0.0f;
    ++m_lineCounter;
    const ConvLine* next = FindRow(m_lineCounter);
    // A narrator shows one line only.
    if (next && m_portraitMode)
        ShowLine(next);
    else
        Close();
}

void CDialogue::Close()
{
    if (m_lineState == kLineNone) {
        End();
        return;
    }
    m_lineState = kLineFadingOut;
    m_lineProgress = 0.0f;
    m_previousPortrait = nullptr;
    m_previousState = kLineNone;
}

void CDialogue::End()
{
    line = nullptr;
    m_previousLine = nullptr;
    showing = false;
    ClearPortraits();
    m_bar.reset();
    m_rows.clear();
    // Last, as the report may start the next command at once.
    if (!m_subtitleMode) {
        if (CEventListener* listener = GameEventListener())
            listener->CompleteEvent("conv");
    }
}

void CDialogue::ClearPortraits()
{
    m_portrait = nullptr;
    m_previousPortrait = nullptr;
    m_portraits.clear();
}

void CDialogue::UpdateFades(float dt)
{
    if (StepFade(m_previousState, m_previousProgress, dt) && m_previousState == kLineNone)
        m_previousPortrait = nullptr;
    // A subtitle waits for its start time before it fades in.
    if (m_subtitleMode && line && line->start > m_subtitleClock)
        return;
    if (StepFade(m_lineState, m_lineProgress, dt) && m_lineState == kLineNone)
        End();
}

void CDialogue::Update(float dt)
{
    if (!showing)
        return;
    UpdateFades(dt);
    if (!showing)
        return;

    if (m_subtitleMode && line) {
        m_subtitleClock += dt;
        if (m_subtitleClock > line->end && m_lineState == kLineShown)
            NextLine();
        return;
    }

    // A line with a voice stays until the voice ends.
    if (!m_voicePath.empty() && m_lineState == kLineShown &&
        !(g_SoundManager && g_SoundManager->IsPlaying(m_voicePath.c_str()))) {
        StopVoice();
        NextLine();
    }
    if (!m_portraitMode && !m_subtitleMode && m_lineState == kLineShown) {
        m_narratorTimer += dt;
        if (m_narratorTimer >= kNarratorTime)
            NextLine();
    }
}

void CDialogue::OnMouseDown(int x, int y)
{
    if (showing && line && m_lineState == kLineShown && !m_subtitleMode)
        NextLine();
}

void CDialogue::Render()
{
    if (!showing)
        return;
    const uint32_t flags = !m_portraitMode ? kNarratorFlags : (m_subtitleMode ? kSubtitleFlags : 0);

    if (m_previousState != kLineNone && m_previousLine) {
        const int alpha = FadeAlpha(m_previousState, m_previousProgress);
        if (alpha > 0)
            m_text.AddText(kTextFont, m_textBox, kTextColour, m_previousLine->text, alpha, flags);
    }

    int alpha = 0;
    if (m_lineState != kLineNone && line) {
        alpha = FadeAlpha(m_lineState, m_lineProgress);
        if (!m_portraitMode) {
            if (g_Interface)
                g_Interface->DrawShade(alpha / 2, &m_textBox);
        } else if (!m_subtitleMode && m_bar) {
            // The bar fades in with the first line and out with the last, and stays
            // while the lines between cross-fade.
            const bool steady = m_previousLine && m_lineState != kLineFadingOut;
            m_bar->DrawAt(0.0f, 0.0f, 0.0f, steady ? 255 : alpha, 0.0f);
        }
        if (alpha > 0)
            m_text.AddText(kTextFont, m_textBox, kTextColour, line->text, alpha, flags);
    }

    m_text.Render();
    if (m_portraitMode)
        DrawPortraits(alpha);
}

void CDialogue::DrawPortraits(int alpha)
{
    if (m_previousState != kLineNone && m_previousPortrait && m_previousPortrait != m_portrait)
        m_previousPortrait->DrawAt(0.0f, 0.0f, 0.0f, FadeAlpha(m_previousState, m_previousProgress), 0.0f);
    if (m_portrait && m_lineState != kLineNone)
        m_portrait->DrawAt(0.0f, 0.0f, 0.0f, m_portrait == m_previousPortrait ? 255 : alpha, 0.0f);
}

void CDialogue::OnLostDevice()
{
    for (const std::unique_ptr<CObjSprite>& portrait : m_portraits)
        portrait->OnLostDevice();
    if (m_bar)
        m_bar->OnLostDevice();
}

void CDialogue::OnResetDevice()
{
    for (const std::unique_ptr<CObjSprite>& portrait : m_portraits)
        portrait->OnResetDevice();
    if (m_bar)
        m_bar->OnResetDevice();
}
