// The help screen's reading and layout on a packed tree with the sample's fonts and a
// help file of the test's own: rows of other topics and rows without a title left
// out, a title shown only where it changes, entries paged by the height they take in
// their fonts, no page left empty, and every page keeping its entries inside the box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/gfx/screen.h"
#include "files/filecache.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "screens/dialogs/uihelp.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"

using namespace testing_support;

namespace {

constexpr int kGap = 15;

struct Laid {
    std::string title; // "" when not shown
    std::string body;
    int page;
    bool operator==(const Laid&) const = default;
};

void PrintTo(const Laid& laid, std::ostream* out)
{
    *out << "{" << laid.title << "|" << laid.body << "|" << laid.page << "}";
}

class HelpLayout : public ::testing::Test {
protected:
    HelpLayout()
    {
        Device = m_headless.Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
    }
    ~HelpLayout() override
    {
        m_interface.reset();
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }

    // The tree with the sample's fonts and the help file, when there is one.
    void Open(const char* help)
    {
        m_tree.SampleFonts();
        if (help)
            WriteFile(m_tree.Root() + "/text/help.txt", help);
        m_tree.Open();
        m_interface = MakeInstalled<CInterface>();
        m_help.scene = &m_scene;
        m_h2 = Height(2);
        m_h3 = Height(3);
        ASSERT_GT(m_h2, 0);
        ASSERT_NE(m_h2, m_h3);
    }
    int Height(int font, const std::string& text = "Help")
    {
        int height = 0;
        m_interface->MeasureTextBox(font, Rect{100, 100, 600, 200}, text, nullptr, &height, 0);
        return height;
    }
    // Lays the topic out into a box of the height at (100, 100), 500 wide.
    void Load(const std::string& topic, int height)
    {
        m_help.helpBox = Rect{100, 100, 600, 100 + height};
        m_help.LoadTopic(topic);
    }

    std::vector<Laid> Entries() const
    {
        std::vector<Laid> laid;
        for (const HelpEntry& entry : m_help.entries)
            laid.push_back({entry.showTitle ? entry.title : "", entry.body, entry.page});
        return laid;
    }

    CHeadlessDevice m_headless;
    SceneTree m_tree;
    std::unique_ptr<CInterface> m_interface;
    CScene m_scene;
    CUiHelp m_help;
    int m_h2 = 0, m_h3 = 0;
};

const char kHelp[] = "topic\tA\tone\n"
                     "TOPIC\ta\ttwo\n"            // the same title in other letters: not shown again
                     "other\tX\tnot this topic\n"
                     "topic\n"                     // no title: left out
                     "\"topic\"\t\"B\"\t\"three\"\n" // quoted cells lose their quotes
                     "topic\tB\tfour\r\n"
                     "topic\tC\n"                  // no body
                     "topic\tD\tfive\n"
                     "\n"
                     "topic\tE\tafter the end\n";

TEST_F(HelpLayout, RowsOfTheTopicTitlesShownWhereTheyChange)
{
    Open(kHelp);
    Load("Topic", 600);
    const std::vector<Laid> expected = {
        {"A", "one", 0}, {"", "two", 0}, {"B", "three", 0}, {"", "four", 0}, {"C", "", 0}, {"D", "five", 0},
    };
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(m_help.pageCount, 1);
    EXPECT_EQ(m_help.entries[0].titleHeight, m_h3);
    EXPECT_EQ(m_help.entries[1].titleHeight, 0);
    EXPECT_EQ(m_help.entries[0].bodyHeight, m_h2);
    EXPECT_EQ(m_help.entries[4].bodyHeight, 0);
    EXPECT_FALSE(m_help.TestAction("next", ""));
    EXPECT_FALSE(m_help.TestAction("prev", ""));
    EXPECT_TRUE(m_help.TestAction("win", ""));

    // The page draws each shown title and then its body, one under the other.
    m_help.DrawOver();
    struct Drawn {
        std::string text;
        int font, top;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> drawn;
    for (const auto& item : m_scene.texts.Items())
        drawn.push_back({item->text, item->font, item->box.top});
    const int t = 100, e = m_h3 + m_h2 + kGap, b = m_h2 + kGap;
    const std::vector<Drawn> layout = {
        {"A", 3, t},
        {"one", 2, t + m_h3},
        {"two", 2, t + e},
        {"B", 3, t + e + b},
        {"three", 2, t + e + b + m_h3},
        {"four", 2, t + 2 * e + b},
        {"C", 3, t + 2 * e + 2 * b},
        {"D", 3, t + 2 * e + 2 * b + m_h3 + kGap},
        {"five", 2, t + 2 * e + 2 * b + 2 * m_h3 + kGap},
    };
    ASSERT_EQ(drawn.size(), layout.size());
    for (size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(drawn[i].text, layout[i].text) << i;
        EXPECT_EQ(drawn[i].font, layout[i].font) << layout[i].text;
        EXPECT_EQ(drawn[i].top, layout[i].top) << layout[i].text;
    }
}

TEST_F(HelpLayout, EntriesThatDoNotFitGoOnTheNextPage)
{
    Open("t\tA\tone\n"
         "t\tA\ttwo\n"
         "t\tB\tthree\n"
         "t\tB\tfour\n"
         "t\tC\tfive\n");
    struct Case {
        const char* what;
        int height; // of the box, in terms of the fonts' line heights below
        std::vector<int> pages;
    };
    const int h2 = m_h2, h3 = m_h3;
    const Case cases[] = {
        {"everything fits", 3 * h3 + 5 * h2 + 4 * kGap, {0, 0, 0, 0, 0}},
        {"a title entry and one more, exactly", h3 + 2 * h2 + kGap, {0, 0, 1, 1, 2}},
        {"one pixel short of that", h3 + 2 * h2 + kGap - 1, {0, 1, 2, 3, 4}},
        // Without its gap the entry after a page's first would fit, but would then
        // be drawn past the bottom of the box.
        {"the gap counts on every page", h3 + 2 * h2 + kGap - 5, {0, 1, 2, 3, 4}},
        // Taller than the box: each stays on a page of its own, and no page is empty.
        {"a box lower than any entry", h2 / 2, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load("t", c.height);
        std::vector<int> pages;
        for (const HelpEntry& entry : m_help.entries)
            pages.push_back(entry.page);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(m_help.pageCount, c.pages.back() + 1);

        // Every page draws something, and inside the box when the entries fit it.
        for (int page = 0; page < m_help.pageCount; ++page) {
            m_help.currentPage = page;
            m_scene.texts.Clear();
            m_help.DrawOver();
            EXPECT_FALSE(m_scene.texts.Items().empty()) << "page " << page;
            for (const auto& item : m_scene.texts.Items()) {
                if (c.height >= h3 + h2) {
                    EXPECT_LE(item->box.top + Height(item->font, item->text), m_help.helpBox.bottom) << item->text;
                }
            }
        }
    }
}

TEST_F(HelpLayout, PagesTurnRoundFromEitherEnd)
{
    Open("t\tA\tone\nt\tB\ttwo\nt\tC\tthree\n");
    Load("t", m_h3 + m_h2);
    ASSERT_EQ(m_help.pageCount, 3);
    EXPECT_TRUE(m_help.TestAction("next", ""));
    EXPECT_TRUE(m_help.TestAction("PREV", ""));
    const struct {
        const char* word;
        int page;
    } steps[] = {{"next", 1}, {"next", 2}, {"next", 0}, {"prev", 2}, {"Prev", 1}, {"other", 1}, {"win", 1}};
    for (const auto& step : steps) {
        m_help.OnAction(step.word, "");
        EXPECT_EQ(m_help.currentPage, step.page) << step.word;
    }
    EXPECT_FALSE(m_help.winHoldRunning) << "the help screen has no win";
}

TEST_F(HelpLayout, WithoutAHelpFileTheHelpIsEmpty)
{
    Open(nullptr);
    Load("default", 400);
    EXPECT_TRUE(m_help.entries.empty());
    EXPECT_EQ(m_help.pageCount, 1);
    m_help.DrawOver();
    EXPECT_TRUE(m_scene.texts.Items().empty());
}

TEST_F(HelpLayout, LongBodiesAreKeptWhole)
{
    const std::string body(900, 'w');
    Open(("t\tLong\t" + body + "\n").c_str());
    Load("t", 700);
    ASSERT_EQ(m_help.entries.size(), 1u);
    EXPECT_EQ(m_help.entries[0].body, body);
    EXPECT_GT(m_help.entries[0].bodyHeight, m_h2) << "it wraps";
}

} // namespace
