// Fonts and text: the font table and the archive's font files, measuring, word wrap
// and every layout flag, the shadow and stroke with their alpha rules, the text
// queue, and text drawn on the software renderer (non-ASCII letters, effects, and
// again after a device reset).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/gfx/fontfile.h"
#include "backend/gfx/screen.h"
#include "files/filecache.h"
#include "files/packer.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"
#include "ui/textmanager.h"

using namespace testing_support;

namespace {

// A row's place in this table is its font number: 0 is plain, 1 has the shadow, 2 the stroke, 3
// both, 4 is the bold serif, 5 names a face that no packed file holds, and 6 gives no size.
// Nothing from "end" on may make a font, so the 40-point row after it shows whether reading really
// stopped. Inserting a row shifts the numbers the tests below use.
const char* const kFontTable =
    "face\tsize\tstyle\teffects\n"
    "DejaVu Sans Mono\t12\tregular\tnone\n"
    "DejaVu Sans Mono\t12\tregular\tshadow\n"
    "DejaVu Sans Mono\t12\tregular\tstroke\n"
    "DejaVu Sans Mono\t12\tregular\tshadow stroke\n"
    "DejaVu Serif\t12\tBold\tnone\n"
    "Nowhere Grotesque\t12\tregular\tnone\n"
    "DejaVu Sans\n"
    "end\n"
    "DejaVu Sans\t40\tregular\tnone\n";

// One call of the text draw observer. A single text can leave several of these, one for each
// shadow or stroke copy and one for the letters themselves.
struct Drawn {
    int font;
    int x, y;
    uint32_t colour;
    std::string text;
};

// Filled in drawing order by RecordDraw. Tests that draw more than once clear it in between, so
// that indexes count from the latest drawing.
std::vector<Drawn> g_drawn;

// The observer is handed the device font, not the font number the tests speak of, so the number is
// found by comparing that pointer with each loaded font's. It stays -1 when no interface is
// installed or no font matches.
void RecordDraw(const gfx::CFont* font, int x, int y, uint32_t colour, std::string_view text)
{
    int index = -1;
    for (int i = 0; i < kFontCount; ++i) {
        if (g_Interface && g_Interface->GetFont(i) && g_Interface->GetFont(i)->DeviceFont() == font)
            index = i;
    }
    // The text arrives as a view, so it is copied into a string that outlives the draw call.
    g_drawn.push_back({index, x, y, colour, std::string(text)});
}

// A data tree with the font files and the table above, packed once for the suite.
class Text : public ::testing::Test {
protected:
    // Packing happens once because the tests only read the archives. The faces are copied from the
    // system's DejaVu folder, so the machine running the suite must have them there.
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
        for (const char* face : {"DejaVuSansMono", "DejaVuSans", "DejaVuSerif", "DejaVuSerif-Bold"})
            WriteFile(*s_dir / (std::string("interface/fonts/") + face + ".ttf"), ReadFile(dejavu + face + ".ttf"));
        // Lies among the fonts so that the count of four registered fonts also proves that entries
        // with another ending are passed over.
        WriteFile(*s_dir / "interface/fonts/readme.txt", "not a font");
        WriteFile(*s_dir / "text/font.txt", kFontTable);
        // PackArchives takes no path, so the tree is made the game folder for as long as the
        // packing runs.
        ScopedGameFolder here(s_dir->Path());
        ASSERT_TRUE(PackArchives());
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Registered fonts outlive an interface, so the registry is emptied first; otherwise fonts
    // left by an earlier test would spoil the counts. The folder is set before the file cache is
    // made, since the cache works on the archives in it.
    void SetUp() override
    {
        gfx::ClearRegisteredFonts();
        g_drawn.clear();
        gfx::SetTextDrawObserver(RecordDraw);
        m_folder = std::make_unique<ScopedGameFolder>(s_dir->Path());
        m_cache = MakeInstalled<CFileCache>();
    }
    // Undoes the set-up from the top down: the interface goes first, while the device its fonts
    // hold still exists, then the device, and the cache before the folder it was made in.
    void TearDown() override
    {
        m_interface.reset();
        Device = nullptr;
        m_headless.reset();
        gfx::SetTextDrawObserver(nullptr);
        m_cache.reset();
        m_folder.reset();
        gfx::ClearRegisteredFonts();
    }

    // The interface, which loads the fonts; with a device when drawing is looked at.
    CInterface& Interface(bool withDevice = false)
    {
        // The global Device has to be set before the interface is made, as the fonts are loaded
        // while it is constructed. Without a device the layout tests still work, because they look
        // at the recorded calls and not at pixels.
        if (withDevice) {
            m_headless = std::make_unique<testing_support::CHeadlessDevice>();
            Device = m_headless->Get();
            Device->Clear(0xFF000000);
        }
        m_interface = MakeInstalled<CInterface>();
        return *m_interface;
    }
    // Font 0 is monospaced, so the width of one "x" is the width of any letter or blank, and
    // expected positions can be written as multiples of it.
    int Advance() { return Width("x"); }
    // Needs Interface() to have been called. Starting from -1 keeps a measurement that writes
    // nothing from passing as the 0 of an empty text.
    int Width(const std::string& text)
    {
        int w = -1, h = -1;
        m_interface->MeasureText(0, text, &w, &h);
        return w;
    }
    int LineHeight()
    {
        int w = 0, h = 0;
        m_interface->MeasureText(0, "x", &w, &h);
        return h;
    }

    static TempDir* s_dir;
    // Declared in the order they are made, so that even without TearDown they would be destroyed
    // in the reverse order, the interface first.
    std::unique_ptr<ScopedGameFolder> m_folder;
    std::unique_ptr<CFileCache> m_cache;
    std::unique_ptr<testing_support::CHeadlessDevice> m_headless;
    std::unique_ptr<CInterface> m_interface;
};

TempDir* Text::s_dir = nullptr;

} // namespace

TEST_F(Text, FontTableAndArchiveFonts)
{
    CInterface& ui = Interface();
    for (int i = 0; i <= 6; ++i)
        EXPECT_NE(ui.GetFont(i), nullptr) << i;
    for (int i = 7; i < kFontCount; ++i)
        EXPECT_EQ(ui.GetFont(i), nullptr) << "the table ends at its short line; row " << i;
    // Numbers just outside the table on either side give null instead of reading past it.
    EXPECT_EQ(ui.GetFont(-1), nullptr);
    EXPECT_EQ(ui.GetFont(13), nullptr);
    EXPECT_EQ(gfx::RegisteredFonts().size(), 4u) << "only the .ttf entries";
    EXPECT_EQ(ui.GetFont(1)->StyleFlags(), kFontShadow);
    EXPECT_EQ(ui.GetFont(2)->StyleFlags(), kFontStroke);
    EXPECT_EQ(ui.GetFont(3)->StyleFlags(), kFontShadow | kFontStroke);
    EXPECT_EQ(ui.GetFont(4)->StyleFlags(), kFontBold);
    EXPECT_TRUE(ui.GetFont(5)->HasFont()) << "an unknown face falls back to a registered one";
    EXPECT_TRUE(ui.GetFont(6)->HasFont()) << "a row without a size takes 12 points";

    // A second interface registers nothing twice.
    Installed<CInterface> again;
    EXPECT_EQ(gfx::RegisteredFonts().size(), 4u);

    // An empty slot measures nothing and draws nothing.
    int w = 7, h = 9;
    // The 7 and 9 must come back untouched, which tells "not written" from "set to zero".
    ui.MeasureText(9, "abc", &w, &h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    // The return value is still 1 line although nothing is drawn, so it cannot be used to tell
    // whether a font exists.
    EXPECT_EQ(ui.DrawTextBox(9, Rect{0, 0, 100, 100}, 0xFFFFFFFF, "abc", 255, 0), 1);
    EXPECT_TRUE(g_drawn.empty());
}

TEST_F(Text, PointsAtNinetySixPixelsAnInch)
{
    // Pixels are points times 96 / 72, rounded to the nearest: 8 points make 10.67 and so 11,
    // while 10 points make 13.33 and so 13.
    const int table[][2] = {{8, 11}, {9, 12}, {10, 13}, {11, 15}, {12, 16}, {13, 17}, {14, 19}, {18, 24}, {24, 32}};
    for (const auto& row : table)
        EXPECT_EQ(PointsToPixels(row[0]), row[1]) << row[0];
    CInterface& ui = Interface();
    int w = 0, h = 0;
    ui.MeasureText(0, "abcd", &w, &h);
    EXPECT_EQ(w, 4 * Advance());
    // Font 0 has 12 points, which is 16 pixels, and a line is at least as high as that.
    EXPECT_GE(h, 16);
    ui.MeasureText(0, "", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, LineHeight()) << "every text has the line height";
    int bold = 0, regular = 0;
    // The height pointer may be null when only the width is wanted. Font 6 is DejaVu Sans, so the
    // two fonts differ in face as well as in weight.
    ui.MeasureText(4, "Serif", &bold, nullptr);
    ui.MeasureText(6, "Serif", &regular, nullptr);
    EXPECT_NE(bold, regular);
}

// Layout in a box with the monospaced font: a = the advance, H = the line height.
TEST_F(Text, LayoutFlagsAndWrapTable)
{
    Interface();
    const int a = Advance(), H = LineHeight();
    struct Line {
        int x, y;
        std::string text;
    };
    struct Case {
        const char* what;
        std::string text;
        Rect box;
        uint32_t flags;
        // What DrawTextBox returns, kept apart from the lines drawn because they can differ:
        // "abcdefgh" in the three-letter box counts 2 but draws a single line, at the top of the
        // box.
        int count;
        std::vector<Line> lines;
    };
    const Rect box = {100, 50, 300, 150};
    const int w = 200, h = 100;
    const Rect narrow = {100, 50, 100 + 6 * a, 250};  // "aaaa" fits with a blank, "aaaa bbbb" does not
    // Three advances wide: "aa" with its blank just fits, "aa bb" needs five, so each word gets a
    // line of its own.
    const Rect tiny = {100, 50, 100 + 3 * a, 250};
    // Close lines: each line top 0.75 of a line height below the last, truncated.
    const int y1 = static_cast<int>(50 + 0.75f * H), y2 = static_cast<int>(y1 + 0.75f * H);
    // Positions follow from the box and the measured a and H; centred "abc", for one, starts at
    // 100 + (200 - 3a) / 2. Close lines are cut to whole pixels at every step: with H = 18 the
    // tops are 50, 63 and 76, while adding both steps before cutting would give 77.
    const Case cases[] = {
        {"fits", "abc", box, 0, 1, {{100, 50, "abc"}}},
        {"centre", "abc", box, kTextCentre, 1, {{100 + (w - 3 * a) / 2, 50, "abc"}}},
        {"right", "abc", box, kTextRight, 1, {{300 - 3 * a, 50, "abc"}}},
        {"right wins", "abc", box, kTextRight | kTextCentre, 1, {{300 - 3 * a, 50, "abc"}}},
        {"middle", "abc", box, kTextMiddle, 1, {{100, 50 + (h - H) / 2, "abc"}}},
        {"bottom", "abc", box, kTextBottom, 1, {{100, 150 - H, "abc"}}},
        {"bottom wins", "abc", box, kTextBottom | kTextMiddle, 1, {{100, 150 - H, "abc"}}},
        {"no effect bit", "abc", box, 0x100000, 1, {{100, 50, "abc"}}},
        {"two words break", "aaaa bbbb", narrow, 0, 2, {{100, 50, "aaaa"}, {100, 50 + H, "bbbb"}}},
        {"runs of blanks are one cut", "aaaa   bbbb  ", narrow, 0, 2, {{100, 50, "aaaa"}, {100, 50 + H, "bbbb"}}},
        {"word wider than the box", "abcdefgh", tiny, 0, 2, {{100, 50, "abcdefgh"}}},
        {"close lines", "aa bb cc", tiny, kTextCloseLines, 3, {{100, 50, "aa"}, {100, y1, "bb"}, {100, y2, "cc"}}},
        {"centred lines", "aa bbb", tiny, kTextCentre, 2, {{100 + (3 * a - 2 * a) / 2, 50, "aa"}, {100, 50 + H, "bbb"}}},
        {"right lines at the bottom", "aa bbb", tiny, kTextRight | kTextBottom, 2,
         {{100 + a, 250 - 2 * H, "aa"}, {100, 250 - H, "bbb"}}},
        {"middle block", "aa bbb", tiny, kTextMiddle, 2, {{100, 50 + (200 - 2 * H) / 2, "aa"}, {100, 50 + (200 - 2 * H) / 2 + H, "bbb"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_drawn.clear();
        EXPECT_EQ(g_Interface->DrawTextBox(0, c.box, 0xFF102030, c.text, 255, c.flags), c.count);
        ASSERT_EQ(g_drawn.size(), c.lines.size());
        // Colour is compared too: at alpha 255 the given colour must arrive unchanged.
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(g_drawn[i].x, c.lines[i].x) << i;
            EXPECT_EQ(g_drawn[i].y, c.lines[i].y) << i;
            EXPECT_EQ(g_drawn[i].text, c.lines[i].text) << i;
            EXPECT_EQ(g_drawn[i].colour, 0xFF102030u);
        }
    }
}

TEST_F(Text, MeasuredBoxes)
{
    Interface();
    const int a = Advance(), H = LineHeight();
    const Rect tiny = {0, 0, 3 * a, 500};
    struct Case {
        std::string text;
        uint32_t flags;
        int count, width, height;
    };
    // Wrapped text reports the box's full 3a even where its words are only 2a wide, while a single
    // line reports its own width. Close lines take a quarter of H off for every line but one:
    // three lines are 2.5 H high, and one line keeps its whole H.
    const Case cases[] = {
        {"ab", 0, 1, 2 * a, H},
        {"abcdefgh", 0, 2, 3 * a, 2 * H},           // one oversized word counts two lines
        {"aa bb cc", 0, 3, 3 * a, 3 * H},
        {"aa bb cc", kTextCloseLines, 3, 3 * a, static_cast<int>(3 * H - 2 * H * 0.25f)},
        {"ab", kTextCloseLines, 1, 2 * a, H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int width = -1, height = -1;
        EXPECT_EQ(g_Interface->MeasureTextBox(0, tiny, c.text, &width, &height, c.flags), c.count);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// The shadow lies right and below, the stroke on the four diagonals, the text last;
// a font with both draws the shadow. Underscores are drawn as blanks.
TEST_F(Text, EffectsPlacesAndAlphas)
{
    Interface();
    struct Case {
        int font;
        int alpha;
        std::vector<std::pair<int, int>> effectOffsets;
        uint32_t effect, text;
    };
    // Alpha 255 leaves the colour's own 0xCE, and the lower values take its place: 200 gives 0xC8.
    // The black effect follows the same alpha but stops at 0x80, so 200 gives 0x80, 100 gives 0x64
    // and 40 gives 0x28.
    const Case cases[] = {
        {0, 255, {}, 0, 0xCEFFFFFF},
        {1, 255, {{1, 0}, {0, 1}, {1, 1}}, 0x80000000, 0xCEFFFFFF},
        {1, 100, {{1, 0}, {0, 1}, {1, 1}}, 0x64000000, 0x64FFFFFF},
        {1, 200, {{1, 0}, {0, 1}, {1, 1}}, 0x80000000, 0xC8FFFFFF},
        {2, 255, {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}, 0x80000000, 0xCEFFFFFF},
        {3, 40, {{1, 0}, {0, 1}, {1, 1}}, 0x28000000, 0x28FFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "font " << c.font << " alpha " << c.alpha);
        g_drawn.clear();
        g_Interface->DrawTextEffects(c.font, 40, 60, 0xCEFFFFFF, "a_b", c.alpha);
        // One more than the effect copies, for the text itself, which must come last so that it
        // lies on top.
        ASSERT_EQ(g_drawn.size(), c.effectOffsets.size() + 1);
        for (size_t i = 0; i < c.effectOffsets.size(); ++i) {
            EXPECT_EQ(g_drawn[i].x, 40 + c.effectOffsets[i].first);
            EXPECT_EQ(g_drawn[i].y, 60 + c.effectOffsets[i].second);
            EXPECT_EQ(g_drawn[i].colour, c.effect);
        }
        EXPECT_EQ(g_drawn.back().x, 40);
        EXPECT_EQ(g_drawn.back().y, 60);
        EXPECT_EQ(g_drawn.back().colour, c.text);
        EXPECT_EQ(g_drawn.back().text, "a b");
    }
}

TEST_F(Text, QueueKeepsDrawsAndForgetsRequests)
{
    Interface();
    CTextManager queue;
    const Rect box = {10, 10, 500, 100};
    queue.AddText(4, box, 0xFFFFFFFF, "upper", 255, 0);
    queue.AddText(0, box, 0xFFFFFFFF, "lower", 255, 0);
    queue.AddTextAt(2, 30, 40, 0xFF00FF00, "at", 255);
    queue.Render();
    // Font by font: the later-added font 0 text first, whatever the order of adding.
    ASSERT_EQ(g_drawn.size(), 1u + 5u + 1u);
    // The seven draws are "lower" at 0, four stroke copies of "at" at 1 to 4, its letters at 5 and
    // "upper" at 6. That is why the exact place 30, 40 is looked for at index 5.
    EXPECT_EQ(g_drawn[0].text, "lower");
    EXPECT_EQ(g_drawn[1].font, 2);
    EXPECT_EQ(g_drawn[5].x, 30);
    EXPECT_EQ(g_drawn[5].y, 40);
    EXPECT_EQ(g_drawn.back().text, "upper");

    // Added again (in another case and with other settings): one request, updated.
    g_drawn.clear();
    queue.AddText(0, box, 0xFFFFFFFF, "lower", 255, 0);
    queue.AddText(1, box, 0xFF00FF00, "LOWER", 100, kTextRight);
    queue.Render();
    // The text without regard to case is what identifies a request; font, colour, alpha and flags
    // are simply replaced. "upper" and "at" were not added since the last Render, so this one
    // drops them.
    ASSERT_EQ(queue.Items().size(), 1u) << "requests not added again are forgotten";
    EXPECT_EQ(queue.Items()[0]->font, 1);
    EXPECT_EQ(queue.Items()[0]->alpha, 100);
    EXPECT_EQ(queue.Items()[0]->flags, kTextRight);
    // Font 1 draws three shadow copies and then the letters.
    ASSERT_EQ(g_drawn.size(), 4u);
    EXPECT_EQ(g_drawn.back().text, "LOWER") << "drawn as last given";
    EXPECT_EQ(g_drawn.back().colour, 0x6400FF00u);
    EXPECT_EQ(g_drawn.back().x, 500 - 5 * Advance());

    g_drawn.clear();
    // Rendering without adding anything first draws nothing and leaves the queue empty, so a text
    // meant to stay must be added before every Render.
    queue.Render();
    EXPECT_TRUE(g_drawn.empty());
    EXPECT_TRUE(queue.Items().empty());
}

namespace {

// Columns of a row where the frame is brighter than the background.
bool Brighter(uint32_t pixel, uint32_t background)
{
    // Only the lowest byte is compared, which is enough for white or black on grey. The margin
    // ignores faint letter edges: on 0x80, which is 128, a pixel counts from 169 up.
    return (pixel & 0xFF) > (background & 0xFF) + 40;
}

bool Darker(uint32_t pixel, uint32_t background)
{
    // On the same grey a pixel counts as dark below 108; half-transparent black brings 128 down to
    // about 64.
    return (pixel & 0xFF) + 20 < (background & 0xFF);
}

} // namespace

// On the software renderer: the shadow darkens the pixels right and below the
// letters, the stroke those around them; a Windows-1252 letter is drawn as itself.
TEST_F(Text, EffectsAndNonAsciiOnScreen)
{
    CInterface& ui = Interface(true);
    const uint32_t grey = 0xFF808080;
    // The frame is cleared to grey each time, so a buffer holds one drawing only, and both darker
    // and brighter pixels can show against it.
    auto draw = [&](int font, const std::string& text) {
        Device->Clear(grey);
        ui.BeginText(font);
        ui.DrawTextEffects(font, 100, 100, 0xFFFFFFFF, text, 255);
        ui.EndText(font);
        return BackBuffer(Device);
    };
    const BackBuffer plain = draw(0, "I");
    const BackBuffer shadow = draw(1, "I");
    const BackBuffer stroke = draw(2, "I");
    int right = -1, left = 10000, row = -1;
    // Finds the first row with a bright pixel and goes five rows further down, away from the
    // letter's top edge. The outer loop ends as soon as row is set.
    for (int y = 100; y < 130 && row < 0; ++y)
        for (int x = 100; x < 130; ++x)
            if (Brighter(plain.At(x, y), grey)) {
                row = y + 5;
                break;
            }
    ASSERT_GE(row, 0) << "the letter is drawn";
    // Takes the letter's leftmost and rightmost bright columns in that row from the plain drawing;
    // the shadow and stroke are then looked for one pixel outside them.
    for (int x = 95; x < 130; ++x)
        if (Brighter(plain.At(x, row), grey)) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    EXPECT_TRUE(Darker(shadow.At(right + 1, row), grey)) << Hex(shadow.At(right + 1, row));
    EXPECT_FALSE(Darker(shadow.At(left - 1, row), grey)) << "no shadow on the left";
    EXPECT_TRUE(Brighter(shadow.At(left, row), grey)) << "the text lies over its shadow";
    EXPECT_TRUE(Darker(stroke.At(right + 1, row), grey));
    EXPECT_TRUE(Darker(stroke.At(left - 1, row), grey));

    // "e" and the e acute of Windows-1252 differ only above the x-height.
    const BackBuffer e = draw(0, "e");
    const BackBuffer acute = draw(0, "\xE9");
    int above = 0, below = 0;
    // Differing pixels are split at a third of the line height: the accent must show above that,
    // and the letter below it must be identical.
    for (int y = 100; y < 100 + LineHeight(); ++y)
        for (int x = 100; x < 100 + Advance(); ++x)
            if (e.At(x, y) != acute.At(x, y))
                (y < 100 + LineHeight() / 3 ? above : below)++;
    EXPECT_GT(above, 3);
    EXPECT_EQ(below, 0);
}

// After the device is lost and reset (its renderer made anew), text draws again.
TEST_F(Text, FontsDrawAgainAfterDeviceReset)
{
    CInterface& ui = Interface(true);
    auto draw = [&]() {
        Device->Clear(0xFF000000);
        CTextManager queue;
        queue.AddText(1, Rect{50, 50, 600, 200}, 0xFFFFFFFF, "Marrowick \xE9t\xE9", 255, kTextCentre);
        queue.Render();
        std::vector<uint32_t> pixels;
        Device->ReadBackBuffer(&pixels);
        return pixels;
    };
    const std::vector<uint32_t> before = draw();
    // From here the order matters: Reset is refused while the fonts still hold the device,
    // OnLostDevice makes them let go, and OnResetDevice may only follow a Reset that succeeded.
    Device->SimulateLoss(0, 0, true);
    ASSERT_EQ(Device->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
    EXPECT_NE(Device->Reset(&m_headless->Parameters()), gfx::Result::Ok) << "the fonts hold the device";
    ui.OnLostDevice();
    ASSERT_EQ(Device->Reset(&m_headless->Parameters()), gfx::Result::Ok);
    ui.OnResetDevice();
    const std::vector<uint32_t> after = draw();
    // Shows that the first frame really had text in it; two black frames would be equal as well.
    int lit = 0;
    for (uint32_t p : before)
        lit += (p & 0xFF) > 0x80 ? 1 : 0;
    EXPECT_GT(lit, 100);
    EXPECT_TRUE(before == after);
}

// The sample game's table defines all thirteen fonts from its packed DejaVu files.
TEST(SampleFonts, ThirteenFonts)
{
    // This test has no fixture, so it empties the font registry itself, before and after. The
    // inner block makes sure the interface and cache are gone before the second time.
    gfx::ClearRegisteredFonts();
    {
        ScopedGameFolder game(GameDir());
        Installed<CFileCache> cache;
        Installed<CInterface> ui;
        for (int i = 0; i < kFontCount; ++i) {
            ASSERT_NE(ui.GetFont(i), nullptr) << i;
            EXPECT_TRUE(ui.GetFont(i)->HasFont()) << i;
        }
        int w = 0, h = 0;
        ui.MeasureText(3, "Village", &w, &h);
        EXPECT_GT(w, 30);
        EXPECT_GT(h, 10);
    }
    gfx::ClearRegisteredFonts();
}

// A size in the font table above what the glyph atlas holds is taken at the most it
// holds, told with its row, and the font draws; nothing asks for memory by the size.
TEST(FontTableSizes, HugeSizesAreTakenAtTheLargestTheAtlasHolds)
{
    gfx::ClearRegisteredFonts();
    TempDir dir;
    WriteFile(dir / "interface/fonts/DejaVuSans.ttf", ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // Row 0 is an ordinary size, row 1 the huge one, and row 2 asks for exactly the largest size,
    // as the measure for row 1.
    WriteFile(dir / "text/font.txt", "face\tsize\tstyle\teffects\n"
                                     "DejaVu Sans\t12\tregular\tnone\n"
                                     "DejaVu Sans\t2000000000\tregular\tnone\n"
                                     "DejaVu Sans\t96\tregular\tnone\n");
    {
        ScopedGameFolder here(dir.Path());
        ASSERT_TRUE(PackArchives());
        testing_support::CHeadlessDevice headless;
        Device = headless.Get();
        Device->Clear(0xFF000000);
        Installed<CFileCache> cache;
        // Captured only around the making of the interface, because that is when the font table is
        // read and the warning given.
        testing::internal::CaptureStderr();
        std::unique_ptr<CInterface> ui = MakeInstalled<CInterface>();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("font row 1 asks for 2000000000 points; 96 taken"), std::string::npos) << told;
        // One line in all, so the row asking for exactly 96 points is not warned about.
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
        ASSERT_TRUE(ui->GetFont(1) && ui->GetFont(1)->HasFont());
        int hugeHeight = 0, largestHeight = 0, w = 0;
        ui->MeasureText(1, "Hall", &w, &hugeHeight);
        ui->MeasureText(2, "Hall", &w, &largestHeight);
        EXPECT_EQ(hugeHeight, largestHeight);
        // 96 points are 128 pixels, so a font that had fallen back to a small size would fail
        // here.
        EXPECT_GT(hugeHeight, 100);

        ui->BeginText(1);
        ui->DrawTextBox(1, Rect{0, 0, 1024, 768}, 0xFFFFFFFF, "Hall", 255, 0);
        ui->EndText(1);
        std::vector<uint32_t> pixels;
        Device->ReadBackBuffer(&pixels);
        EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFF) > 0x80; }), 1000);
        // The interface is released by hand while Device is still set; left to the end of the
        // block, its fonts would go only after Device had been set to null.
        ui.reset();
        Device = nullptr;
    }
    gfx::ClearRegisteredFonts();
}
