// The find-the-objects screen on a packed scene with its tables read by the game's
// loader: the list drawn (seeded) into the profile's records and saved to the slot
// file, the panel's cells column by column, finds and misses by clicks through the
// window procedure (a covered half, a transparent corner, an invisible item, empty
// floor), a continued game restoring the list from the file, the solve running the
// list's event after the wait and the second completion running the other, "finish",
// a stored list that does not fit (or names an unseen thing still to find) drawn anew,
// the hint, and found things staying gone when the scene is current again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/shell.h"
#include "backend/sys/messages.h"
#include "files/random.h"
#include "objects/objitem.h"
#include "screens/hog/puzzlehog.h"
#include "script/nodedata.h"
#include "ui/interface_fixture.h"

using namespace interface_test;

namespace {

constexpr int16_t kSlot = 3;
constexpr size_t kListOffset = 292 + 16 * kSlot;
constexpr size_t kFoundOffset = 548 + 16 * kSlot;

const char kTables[] = "events\n"
                       "hogtest1\ttag hog_done 1\n"
                       "hogtest2\ttag hog_done 2\n"
                       "tags\n"
                       "hogtest\n"
                       "hog_done\n"
                       "hog_action\n"
                       "puzzles\n"
                       "hogtest\thog\t0\t3\n"
                       "dialogue\n"
                       "gen_nothing\t1\tconstable\tNothing to find.\t0\n";

// Items on a grid of 40-pixel pictures: "Thing 00" is required and has an action,
// "Thing 05" is never visible, the left half of "Thing 06" lies under a crate,
// "Thing 09" is a ball (its corners are clear), and three coins make one set.
std::string HogScene()
{
    std::string source = "scene \"scenes\\hog\\hog_test.slm\"\n"
                         "screen \"puzzle_hog hogtest\"\n"
                         "hint \"\" \"hint hog\"\n"
                         "object 2DOB\n  file \"scenes\\hog\\hog_back.png\"\n  position 0 0 -5000\nend\n";
    for (int i = 0; i < 21; ++i) {
        const int x = 60 + 120 * (i % 7), y = 60 + 110 * (i / 7);
        const bool coin = i >= 18;
        char text[64];
        std::snprintf(text, sizeof text, coin ? "hog_coin%d" : "hog_thing%02d", coin ? i - 17 : i);
        source += "object ITEM\n  file \"scenes\\hog\\" + std::string(text) + ".png\"\n";
        std::snprintf(text, sizeof text, "Thing %02d", i);
        source += std::string("  name \"") + (coin ? "Coins" : text) + "\"\n";
        source += "  position " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
        if (coin)
            source += "  set 1\n";
        if (i == 0)
            source += "  required 1\n  action \"tag hog_action 1\"\n";
        if (i == 5)
            source += "  visible \"0\"\n";
        source += "end\n";
    }
    source += "object 2DOB\n  file \"scenes\\hog\\hog_crate.png\"\n  position 780 60 50\nend\n";
    return source + "done\n";
}

class HogScreen : public InterfaceFixture {
protected:
    void SetUp() override
    {
        IsAppActive = true;
        std::strcpy(WindowTitle, "HogTest");
        Sound("sounds\\hog_find.ogg", 880.0);
        Sound("sounds\\hog_miss.ogg", 220.0);
        Sound("sounds\\hint.ogg", 660.0);
        m_tree.Image("scenes\\hog\\hog_back.png", 1024, 768, kBackground, false);
        for (int i = 0; i < 18; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "scenes\\hog\\hog_thing%02d.png", i);
            if (i == 9)
                Ball(name);
            else
                m_tree.Image(name, 40, 40, 0xFF000000u | (0x101010u * static_cast<uint32_t>(i + 1)));
        }
        for (int i = 1; i <= 3; ++i)
            m_tree.Image("scenes\\hog\\hog_coin" + std::to_string(i) + ".png", 40, 40, 0xFFD4B040);
        m_tree.Image("scenes\\hog\\hog_crate.png", 20, 40, 0xFF7A5A3A);
        testing_support::WriteFile(m_tree.HostPath("text\\gen.txt"), kTables);
        Build({{"hog_test", HogScene()}});
        NewGame();
    }
    void TearDown() override
    {
        g_CurrentScene = nullptr;
        m_scenes.clear();
        FreeNodeData();
        IsAppActive = false;
        WindowTitle[0] = '\0';
        MouseX = 512.0f;
        MouseY = 384.0f;
    }

    // A disc on a clear square.
    void Ball(const std::string& gamePath)
    {
        std::vector<uint32_t> pixels(40 * 40, 0);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                if ((x - 19.5) * (x - 19.5) + (y - 19.5) * (y - 19.5) < 20.0 * 20.0)
                    pixels[static_cast<size_t>(y) * 40 + x] = 0xFFC04040;
            }
        }
        const std::string file = m_tree.HostPath(gamePath);
        ASSERT_TRUE(testing_support::SavePng(file, 40, 40, pixels, true));
    }

    void NewGame()
    {
        m_state->LoadOptions(); // makes the save folder
        m_state->SetProfileName("Tester");
        LoadNodeData();
    }
    // A continued game: the profile read back from its file, the tables again.
    void ContinueGame()
    {
        Leave();
        m_state.reset();
        m_state = testing_support::MakeInstalled<CGameState>();
        ASSERT_EQ(m_state->LoadProfile(), kLoadOk);
        LoadNodeData();
    }
    CPuzzleHog& Open()
    {
        CScene* scene = Enter("hog_test");
        auto* screen = dynamic_cast<CPuzzleHog*>(scene->screen.get());
        EXPECT_NE(screen, nullptr);
        EXPECT_EQ(screen->name, "hogtest");
        EXPECT_EQ(screen->saveSlot, kSlot);
        return *screen;
    }
    void Leave()
    {
        g_CurrentScene = nullptr;
        m_scenes.clear();
    }

    HogRecord Stored(bool list) const
    {
        HogRecord record{};
        if (list)
            m_state->GetHogList(kSlot, record.data());
        else
            m_state->GetHogFound(kSlot, record.data());
        return record;
    }
    HogRecord OnDisk(size_t offset) const
    {
        const std::string bytes = testing_support::ReadFile(m_state->GetSlotPath(0));
        HogRecord record{};
        EXPECT_EQ(bytes.size(), sizeof(ProfileRecord));
        if (bytes.size() == sizeof(ProfileRecord))
            std::memcpy(record.data(), bytes.data() + offset, record.size());
        return record;
    }

    // The player clicks where the mouse is, through the window procedure.
    void Click(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        WndProc(nullptr, sys::WM_LBUTTONDOWN, 0, 0);
        WndProc(nullptr, sys::WM_LBUTTONUP, 0, 0);
    }
    // A point where the pixel pick answers with the object (its picture may be covered).
    bool PointOn(CGameObject* object, int* x, int* y)
    {
        const int left = static_cast<int>(object->m_position.x), top = static_cast<int>(object->m_position.y);
        for (int dy = object->m_height / 2; dy < object->m_height; ++dy) {
            for (int dx = object->m_width / 2; dx < object->m_width; ++dx) {
                if (g_CurrentScene->PickItem(left + dx, top + dy) == object) {
                    *x = left + dx;
                    *y = top + dy;
                    return true;
                }
            }
        }
        return false;
    }
    void Find(CGameObject* object)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(PointOn(object, &x, &y)) << object->GetObjectName();
        Click(x, y);
    }
    // Frames until the script is idle.
    void Settle(float seconds = 5.0f)
    {
        for (float t = 0.0f; t < seconds && m_loop->IsBusy(); t += 0.05f)
            Step(0.05f);
    }
    int16_t Tag(const char* name) const { return GetNodeTag(name); }
    void StopSounds()
    {
        for (int i = 0; i < 32; ++i)
            m_sound->StopByName("sounds\\hog_");
    }
    // The first single thing without an action of its own.
    static int PlainEntry(const CPuzzleHog& screen)
    {
        const std::vector<HogListEntry>& entries = screen.List().Entries();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            if (!entries[i].isPart && !screen.EntryObject(i)->HasAction())
                return i;
        }
        ADD_FAILURE() << "no plain thing listed";
        return 0;
    }

    // The panel's texts for this frame: cell corner to text, with the style checked.
    std::map<std::pair<int, int>, std::string> PanelTexts(CPuzzleHog& screen, int alpha = 255)
    {
        g_CurrentScene->texts.Clear();
        screen.DrawList();
        std::map<std::pair<int, int>, std::string> texts;
        for (const auto& item : g_CurrentScene->texts.Items()) {
            EXPECT_EQ(item->font, 2);
            EXPECT_EQ(item->colour, 0xCEFFFFFFu);
            EXPECT_EQ(item->flags, 5u);
            EXPECT_EQ(item->box.right - item->box.left, 150);
            EXPECT_EQ(item->box.bottom - item->box.top, 23);
            if (item->text == m_fading)
                m_fadingAlpha = item->alpha;
            else
                EXPECT_EQ(item->alpha, alpha) << item->text;
            texts[{item->box.left, item->box.top}] = item->text;
        }
        return texts;
    }
    // The cell of a position: the panel fills column by column.
    static std::pair<int, int> Cell(int p) { return {233 + 150 * (p / 4), 675 + 23 * (p % 4)}; }

    std::string m_fading;
    int m_fadingAlpha = -1;
};

// The panel's names are drawn in white: the list bar behind them is dark enough for
// them to read (a contrast of 4.5 to 1 or more), wherever a name may stand.
TEST_F(HogScreen, TheNamesReadOnTheListBar)
{
    const std::string bar = testing_support::GameDir() + "/interface/uibar_list.png";
    const auto luminance = [](uint32_t colour) {
        double sum = 0.0;
        const double weights[] = {0.0722, 0.7152, 0.2126}; // blue, green, red
        for (int i = 0; i < 3; ++i) {
            const double c = ((colour >> (8 * i)) & 0xFF) / 255.0;
            sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    for (int x = kHogListPanel.left + 10; x < kHogListPanel.right; x += 50) {
        for (int y = kHogListPanel.top + 4; y < kHogListPanel.bottom; y += 23) {
            const uint32_t under = testing_support::PixelOfPicture(bar, x, y - 600);
            EXPECT_GE(1.05 / (luminance(under) + 0.05), 4.5) << x << "," << y << ": " << testing_support::Hex(under);
        }
    }
}

TEST_F(HogScreen, ABuiltListIsSavedAndAContinuedGameShowsItAgain)
{
    SeedGameRandom(11);
    CPuzzleHog& screen = Open();
    const HogRecord list = Stored(true);
    ASSERT_TRUE(CHogList::HasList(list));
    EXPECT_EQ(Stored(false), HogRecord{});
    EXPECT_EQ(OnDisk(kListOffset), list) << "saved at once";
    EXPECT_TRUE(screen.findTheObjects);
    EXPECT_TRUE(screen.keepVisibility);

    // Every position shows its thing's name in its cell; the coins count themselves.
    std::map<std::pair<int, int>, std::string> expected;
    int coins = -1;
    for (int p = 0; p < kHogPositions; ++p) {
        CGameObject* object = g_CurrentScene->FindObjectByType(kTagITEM, list[p]);
        ASSERT_NE(object, nullptr);
        const std::string name = object->GetObjectName();
        expected[Cell(p)] = name == "Coins" ? "Coins (3)" : name;
        if (name == "Coins")
            coins = p;
        EXPECT_NE(name, "Thing 05") << "an invisible thing is never listed";
    }
    ASSERT_GE(coins, 0) << "this seed lists the coins";
    EXPECT_EQ(PanelTexts(screen), expected);
    // The list's own bar lies over the bar's middle, where the inventory would be: the
    // frame shows that picture's own pixel there (the bar's top is 600).
    const uint32_t listBar =
        testing_support::PixelOfPicture(testing_support::GameDir() + "/interface/uibar_list.png", 500, 720 - 600);
    EXPECT_TRUE(ColourIs(Draw().At(500, 720), listBar | 0xFF000000u));

    // Two finds: a coin and the first single thing; the names leave the panel.
    CGameObject* coin = g_CurrentScene->FindObjectByName("Coins", 1);
    Find(coin);
    EXPECT_TRUE(m_sound->IsPlaying("sounds\\hog_find.ogg"));
    EXPECT_EQ(dynamic_cast<CObjItem*>(coin)->m_foundPhase, 1) << "the found effect runs";
    Settle();
    const int single = coins == 0 ? 1 : 0;
    CGameObject* thing = g_CurrentScene->FindObjectByType(kTagITEM, list[single]);
    Find(thing);
    Settle();
    for (int i = 0; i < 40; ++i)
        Step(0.05f);
    EXPECT_FALSE(coin->IsVisible());
    EXPECT_FALSE(thing->IsVisible());
    expected[Cell(coins)] = "Coins (2)";
    expected.erase(Cell(single));
    EXPECT_EQ(PanelTexts(screen), expected);
    HogRecord found{};
    found[coins] = 2;
    found[single] = 1;
    EXPECT_EQ(Stored(false), found);
    EXPECT_EQ(OnDisk(kFoundOffset), found) << "each find is saved";

    // The file read back gives the same list, the finds hidden at once.
    ContinueGame();
    CPuzzleHog& again = Open();
    EXPECT_EQ(Stored(true), list);
    EXPECT_EQ(again.List().completedCount, 1);
    EXPECT_FALSE(g_CurrentScene->FindObjectByName("Coins", 1)->IsVisible());
    EXPECT_TRUE(g_CurrentScene->FindObjectByName("Coins", 0)->IsVisible());
    EXPECT_FALSE(g_CurrentScene->FindObjectByType(kTagITEM, list[single])->IsVisible());
    EXPECT_EQ(PanelTexts(again), expected);
}

TEST_F(HogScreen, MissesChangeNothing)
{
    SeedGameRandom(5);
    CPuzzleHog& screen = Open();
    const HogRecord list = Stored(true);
    struct Miss {
        const char* what;
        int x, y;
    };
    const Miss misses[] = {
        {"empty floor", 20, 20},
        {"the crate over Thing 06's left half", 785, 80},
        {"a ball's clear corner", 60 + 120 * 2 + 1, 170 + 1},
        {"the place of an invisible thing", 60 + 120 * 5 + 20, 80},
    };
    for (const Miss& miss : misses) {
        SCOPED_TRACE(miss.what);
        StopSounds();
        Click(miss.x, miss.y);
        EXPECT_TRUE(m_sound->IsPlaying("sounds\\hog_miss.ogg"));
        EXPECT_FALSE(m_sound->IsPlaying("sounds\\hog_find.ogg"));
        EXPECT_FALSE(m_loop->IsBusy());
    }
    EXPECT_EQ(screen.List().completedCount, 0);
    EXPECT_EQ(Stored(false), HogRecord{});
    EXPECT_EQ(Stored(true), list);

    // A found thing clicked again is a miss too.
    CGameObject* thing = screen.EntryObject(PlainEntry(screen));
    Find(thing);
    Settle();
    StopSounds();
    int x = 0, y = 0;
    ASSERT_TRUE(PointOn(thing, &x, &y));
    Click(x, y);
    EXPECT_TRUE(m_sound->IsPlaying("sounds\\hog_miss.ogg")) << "found already, though still shrinking";
    EXPECT_EQ(screen.List().completedCount, 1);
}

TEST_F(HogScreen, ASolveByClicksRunsTheListsEventAndTheNextListTheOther)
{
    SeedGameRandom(23);
    CPuzzleHog& screen = Open();
    const HogRecord list = Stored(true);
    std::vector<CGameObject*> objects;
    for (int i = 0; i < static_cast<int>(screen.List().Entries().size()); ++i)
        objects.push_back(screen.EntryObject(i));
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(objects[i]->GetObjectName());
        EXPECT_FALSE(m_loop->IsBusy());
        Find(objects[i]);
        if (i + 1 < objects.size())
            Settle();
    }
    EXPECT_EQ(Tag("hog_action"), 1) << "the required thing's own action ran";
    // The last find: the wait, then the first completion's script.
    std::vector<std::string> queue = QueueText(*m_loop);
    ASSERT_GE(queue.size(), 2u);
    EXPECT_EQ(queue[queue.size() - 2], "wait 1.5");
    EXPECT_EQ(queue.back(), "tag hog_done");
    EXPECT_EQ(Stored(true), HogRecord{}) << "the next visit draws a new list";
    EXPECT_EQ(Tag("hogtest"), 1);
    Step(1.0f);
    EXPECT_EQ(Tag("hog_done"), 0) << "still waiting";
    Settle();
    EXPECT_EQ(Tag("hog_done"), 1);
    EXPECT_EQ(OnDisk(kListOffset), HogRecord{}) << "saved when the queue ran empty";

    // The next visit: a new list with its found masks cleared; "finish" completes it
    // without the wait and runs the second completion's script.
    Leave();
    SeedGameRandom(24);
    CPuzzleHog& next = Open();
    EXPECT_TRUE(CHogList::HasList(Stored(true)));
    EXPECT_NE(Stored(true), list);
    EXPECT_EQ(Stored(false), HogRecord{});
    EXPECT_EQ(next.List().completedCount, 0);
    StopSounds();
    m_loop->AddEvents("action finish", nullptr);
    Step(0.01f);
    EXPECT_EQ(QueueText(*m_loop), (std::vector<std::string>{"tag hog_done"}));
    EXPECT_FALSE(m_sound->IsPlaying("sounds\\hog_find.ogg"));
    Settle();
    EXPECT_EQ(Tag("hog_done"), 2);
    EXPECT_EQ(Tag("hogtest"), 2);
    for (int i = 0; i < static_cast<int>(next.List().Entries().size()); ++i)
        EXPECT_FALSE(next.EntryObject(i)->IsVisible());
}

TEST_F(HogScreen, AStoredListThatDoesNotFitIsDrawnAnew)
{
    struct Case {
        const char* name;
        HogRecord list;
    };
    const Case cases[] = {
        {"an item the scene lacks", {1, 2, 200, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"one item twice", {1, 2, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state->SetHogList(kSlot, c.list.data());
        HogRecord found;
        found.fill(0xFF);
        m_state->SetHogFound(kSlot, found.data());
        CPuzzleHog& screen = Open();
        const HogRecord list = Stored(true);
        EXPECT_NE(list, c.list);
        for (const uint8_t index : list)
            EXPECT_NE(g_CurrentScene->FindObjectByType(kTagITEM, index), nullptr);
        EXPECT_EQ(Stored(false), HogRecord{});
        EXPECT_EQ(screen.List().completedCount, 0);
        EXPECT_EQ(PanelTexts(screen).size(), 16u);
        Leave();
    }
}

// A stored list whose every position is found (its completion never cleared it) would
// hide every thing and never complete again: it counts as no list.
TEST_F(HogScreen, AStoredListFoundToTheEndIsDrawnAnew)
{
    const HogRecord stored = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    HogRecord found;
    found.fill(1);
    m_state->SetHogList(kSlot, stored.data());
    m_state->SetHogFound(kSlot, found.data());
    SeedGameRandom(4);
    testing::internal::CaptureStderr();
    CPuzzleHog& screen = Open();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("list \"hogtest\""), std::string::npos)
        << "no list is no fault";
    EXPECT_TRUE(CHogList::HasList(Stored(true)));
    EXPECT_EQ(Stored(false), HogRecord{}) << "the new list starts with nothing found";
    EXPECT_EQ(OnDisk(kFoundOffset), HogRecord{});
    EXPECT_EQ(screen.List().completedCount, 0);
    EXPECT_EQ(PanelTexts(screen).size(), 16u);
    for (int i = 0; i < static_cast<int>(screen.List().Entries().size()); ++i)
        EXPECT_TRUE(screen.EntryObject(i)->IsVisible()) << screen.EntryObject(i)->GetObjectName();
}

// A stored list naming a thing still to find that the scene does not show (item 5 is
// never visible) could never be completed by clicks: it is drawn anew from what shows.
TEST_F(HogScreen, AStoredListWithAnUnseenThingLeftIsDrawnAnew)
{
    const HogRecord stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    m_state->SetHogList(kSlot, stored.data());
    const HogRecord none{};
    m_state->SetHogFound(kSlot, none.data());
    SeedGameRandom(4);
    CPuzzleHog& screen = Open();
    EXPECT_NE(Stored(true), stored);
    for (int i = 0; i < static_cast<int>(screen.List().Entries().size()); ++i)
        EXPECT_TRUE(screen.EntryObject(i)->IsVisible()) << screen.EntryObject(i)->GetObjectName();
    EXPECT_EQ(PanelTexts(screen).size(), 16u);
    Leave();

    // Found before it was hidden, it stays found and the list stands.
    HogRecord found{};
    found[4] = 1;
    m_state->SetHogList(kSlot, stored.data());
    m_state->SetHogFound(kSlot, found.data());
    CPuzzleHog& again = Open();
    EXPECT_EQ(Stored(true), stored);
    EXPECT_EQ(again.List().completedCount, 1);
}

TEST_F(HogScreen, TheHintPointsAtTheThingsLeftAndThenAtNothing)
{
    SeedGameRandom(9);
    CPuzzleHog& screen = Open();
    const std::vector<HogListEntry>& entries = screen.List().Entries();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        if (entries[i].position != 15) {
            Find(screen.EntryObject(i));
            Settle();
        }
    }
    for (int round = 0; round < 20; ++round) {
        CGameObject* hinted = screen.GetHintObject();
        int entry = -1;
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            if (screen.EntryObject(i) == hinted)
                entry = i;
        }
        ASSERT_GE(entry, 0);
        EXPECT_EQ(entries[entry].position, 15) << "only the last position is left";
    }
    StopSounds(); // the finds' sounds fill the group in the offline mixer
    m_loop->AddEvents("hint hog", nullptr);
    Step(0.01f);
    EXPECT_NE(g_CurrentScene->hintRing, nullptr);
    EXPECT_TRUE(m_sound->IsPlaying("sounds\\hint.ogg"));

    m_loop->AddEvents("action finish", nullptr);
    Settle();
    EXPECT_EQ(screen.GetHintObject(), nullptr);
    m_loop->AddEvents("hint hog", nullptr);
    Step(0.01f);
    EXPECT_EQ(QueueText(*m_loop), (std::vector<std::string>{"conv gen_nothing"}));
}

TEST_F(HogScreen, FoundThingsStayGoneWhenTheSceneIsCurrentAgain)
{
    SeedGameRandom(3);
    CPuzzleHog& screen = Open();
    CGameObject* thing = screen.EntryObject(PlainEntry(screen));
    Find(thing);
    // The name fades at 250 a second while the thing pops and shrinks away.
    m_fading = thing->GetObjectName();
    Step(0.5f);
    PanelTexts(screen);
    EXPECT_NEAR(m_fadingAlpha, 130, 1);
    for (int i = 0; i < 40; ++i)
        Step(0.05f);
    EXPECT_FALSE(thing->IsVisible());
    EXPECT_EQ(screen.lastFound, -1);
    EXPECT_EQ(PanelTexts(screen).size(), 15u);

    g_CurrentScene->Reactivate();
    EXPECT_FALSE(thing->IsVisible()) << "the scene keeps visibilities as they are";
}

} // namespace
