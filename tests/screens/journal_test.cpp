// The journal played on the sample game: pages in the order the script unlocked them,
// read back from the frame and turned with the page kept in the profile; the task list
// as conditions open and close tasks, its bullets and its two columns; the map's
// location marker by the open navigation scene and its pulses over the active
// markers; the opening and switching forms; the bar's buttons; device reset.
#include <gtest/gtest.h>

#include <set>

#include "journal_fixture.h"
#include "objects/emitter.h"
#include "objects/objsprite.h"

using namespace journal_fixture;
using testing_support::BackBuffer;

namespace {

constexpr uint32_t kBulletColour = 0xFF6A3A1A;
constexpr uint32_t kMarkerColour = 0xFFD03020;

// A point of each page picture, and the arrows' middles.
constexpr int kPointX = 180, kPointY = 150;
constexpr int kLeftX = kLeftPageX + kPointX, kRightX = kRightPageX + kPointX, kPagesY = kPageY + kPointY;
constexpr int kArrowLeftX = 128, kArrowLeftY = 576, kArrowRightX = 871, kArrowRightY = 578;
constexpr int kBookPagesX = 88, kBookPagesY = 40, kArrowPictureX = 108, kArrowPictureY = 556;
constexpr int kArrowPictureRightX = 851, kArrowPictureRightY = 558;

// What a picture of the journal shows at one of its points, read from the picture.
uint32_t Art(const char* picture, int x, int y)
{
    return testing_support::PixelOfPicture(testing_support::GameDir() + "/scenes/journal/art/" + picture + ".png", x,
                                           y) |
           0xFF000000u;
}
// Each page's own picture at the point, the book's pages under the points and the
// arrows, and the arrows.
uint32_t Arrival() { return Art("j_arrival", kPointX, kPointY); }
uint32_t Keeper() { return Art("j_keeper", kPointX, kPointY); }
uint32_t Door() { return Art("j_door", kPointX, kPointY); }
uint32_t BookPages(int x, int y) { return Art("journal_pages", x - kBookPagesX, y - kBookPagesY); }
uint32_t ArrowLeft() { return Art("arrow_left", kArrowLeftX - kArrowPictureX, kArrowLeftY - kArrowPictureY); }
uint32_t ArrowRight() { return Art("arrow_right", kArrowRightX - kArrowPictureRightX, kArrowRightY - kArrowPictureRightY); }

class JournalScreen : public ::testing::Test, protected JournalGame {
protected:
    // The titles queued on the journal scene's text queue by the last frame, in order.
    std::vector<const TextItem*> Titles(int font = kTaskTitleFont) const
    {
        std::vector<const TextItem*> titles;
        for (const auto& item : g_CurrentScene->texts.Items()) {
            if (item->font == font)
                titles.push_back(item.get());
        }
        return titles;
    }
    std::vector<std::string> TitleTexts() const
    {
        std::vector<std::string> texts;
        for (const TextItem* item : Titles())
            texts.push_back(item->text);
        return texts;
    }
};

} // namespace

// Two entries unlocked by one emptied queue take consecutive numbers in table order, a
// later one the next; the book shows them in that order, turns a spread at a time and
// keeps the page in the profile, and refuses turns past either end.
TEST_F(JournalScreen, PagesFollowTheUnlockOrderAndTurnWithThePageKept)
{
    ASSERT_TRUE(Play("scene change town_square"));
    ASSERT_TRUE(Play("tag door_open"));  // j_arrival (always) and j_door, in table order
    ASSERT_TRUE(Play("tag met_keeper")); // then j_keeper
    std::string saved = SavedProfile();
    EXPECT_EQ(Byte(saved, kJournalAt + 0), 1) << "j_arrival";
    EXPECT_EQ(Byte(saved, kJournalAt + 1), 3) << "j_keeper";
    EXPECT_EQ(Byte(saved, kJournalAt + 2), 0) << "j_shed stays locked";
    EXPECT_EQ(Byte(saved, kJournalAt + 3), 2) << "j_door";

    CJournal* journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->mode, kJournalBook);
    EXPECT_EQ(journal->lastOrder, 3);
    Frame();
    {
        BackBuffer frame(Device);
        EXPECT_TRUE(Shows(frame, kLeftX, kPagesY, Arrival())) << "order 1 on the left";
        EXPECT_TRUE(Shows(frame, kRightX, kPagesY, Door())) << "order 2 on the right";
        EXPECT_TRUE(Shows(frame, kArrowLeftX, kArrowLeftY, BookPages(kArrowLeftX, kArrowLeftY))) << "no way back from the first spread";
        EXPECT_TRUE(Shows(frame, kArrowRightX, kArrowRightY, ArrowRight()));
    }

    ASSERT_TRUE(Play("action right"));
    RunFor(0.6f); // the turn takes 0.4 s, the arrows' fades 0.51 s
    EXPECT_EQ(journal->page, 3);
    EXPECT_EQ(journal->turnTimer, 0.0f);
    Frame();
    {
        BackBuffer frame(Device);
        EXPECT_TRUE(Shows(frame, kLeftX, kPagesY, Keeper())) << "order 3 on the left";
        EXPECT_TRUE(Shows(frame, kRightX, kPagesY, BookPages(kRightX, kPagesY))) << "nothing has order 4";
        EXPECT_TRUE(Shows(frame, kArrowLeftX, kArrowLeftY, ArrowLeft())) << "the left arrow faded in";
        EXPECT_TRUE(Shows(frame, kArrowRightX, kArrowRightY, BookPages(kArrowRightX, kArrowRightY))) << "the right arrow faded out";
    }
    ASSERT_TRUE(Play("action right")); // past the last spread: refused
    RunFor(0.45f);
    EXPECT_EQ(journal->page, 3);
    EXPECT_EQ(Byte(SavedProfile(), kTagsAt + 0), 3) << "journal_page, the first tag, holds the page";

    // Closed and opened again, the book opens where it was left.
    ASSERT_TRUE(Play("scene close"));
    journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->page, 3);
    Frame();
    EXPECT_TRUE(Shows(BackBuffer(Device), kLeftX, kPagesY, Keeper()));

    ASSERT_TRUE(Play("action left"));
    RunFor(0.45f);
    EXPECT_EQ(journal->page, 1);
    ASSERT_TRUE(Play("action left")); // before the first spread: refused
    RunFor(0.45f);
    EXPECT_EQ(journal->page, 1);
    EXPECT_EQ(Byte(SavedProfile(), kTagsAt + 0), 1) << "never the 255 of a page before the first";
}

// A page kept even (a script's tag, a crafted profile) opens the spread that holds it, so
// that a turn to the left never reaches the locked entries' order 0.
TEST_F(JournalScreen, AnEvenKeptPageOpensTheSpreadThatHoldsIt)
{
    ASSERT_TRUE(Play("scene change town_square"));
    ASSERT_TRUE(Play("tag door_open, tag journal_page 2")); // orders 1 and 2; j_keeper and j_shed locked
    CJournal* journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->page, 1);
    EXPECT_FALSE(journal->TestAction("left", "")) << "no spread before the first";
    Frame();
    BackBuffer frame(Device);
    EXPECT_TRUE(Shows(frame, kLeftX, kPagesY, Arrival())) << "order 1 on the left";
    EXPECT_TRUE(Shows(frame, kRightX, kPagesY, Door())) << "order 2 on the right";
}

// A page kept past the last spread (a script's tag, a crafted profile) opens the last
// spread, so that the book never opens on blank pages with the way back a spread a turn.
TEST_F(JournalScreen, APageKeptPastTheLastSpreadOpensTheLastSpread)
{
    ASSERT_TRUE(Play("scene change town_square"));
    ASSERT_TRUE(Play("tag door_open, tag met_keeper, tag journal_page 99")); // arrival, keeper, door
    CJournal* journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->page, 3);
    EXPECT_FALSE(journal->TestAction("right", ""));
    Frame();
    EXPECT_TRUE(Shows(BackBuffer(Device), kLeftX, kPagesY, Door())) << "order 3 on the left";
    ASSERT_TRUE(Play("action left"));
    RunFor(0.45f);
    EXPECT_EQ(journal->page, 1) << "one turn back to the first spread";
}

// Halfway through a turn both spreads show, the old one going and the new one coming.
TEST_F(JournalScreen, ATurnCrossFadesTheSpreads)
{
    ASSERT_TRUE(Play("scene change town_square"));
    ASSERT_TRUE(Play("tag door_open, tag met_keeper")); // orders 1 2 3 in table order: arrival, keeper, door
    CJournal* journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    journal->OnAction("right", "");
    RunFor(0.2f); // the timer at 0.5
    Frame();
    BackBuffer frame(Device);
    // Over the book's pages the arrival page at about half, then the door page at about half.
    const uint32_t left = frame.At(kLeftX, kPagesY);
    const uint32_t bookPages = BookPages(kLeftX, kPagesY), arrivalPage = Arrival(), doorPage = Door();
    for (int shift = 0; shift < 24; shift += 8) {
        const int pages = (bookPages >> shift) & 0xFF, arrival = (arrivalPage >> shift) & 0xFF,
                  door = (doorPage >> shift) & 0xFF;
        const int expected = door / 2 + (arrival / 2 + pages / 2) / 2;
        EXPECT_NEAR(static_cast<int>((left >> shift) & 0xFF), expected, 4) << testing_support::Hex(left);
    }
}

// The list shows the open tasks: shown by their condition, gone once done.
TEST_F(JournalScreen, TheTaskListFollowsItsConditions)
{
    ASSERT_TRUE(Play("scene change town_square"));
    struct Stage {
        const char* script;
        std::vector<std::string> open;
    };
    const Stage stages[] = {
        {"", {"Find the key", "Find a light"}},
        {"tag met_keeper", {"Find the key", "Walk the east road", "Find a light"}},
        {"tag map_1", {"Find the key", "Find a light"}},
        {"take key noshow", {"Open the town hall", "Find a light"}},
        {"tag door_open",
         {"Rebuild the amulet", "Find a light", "Open the annex's strongbox", "Light the back lane"}},
        {"tag lantern_lit", {"Rebuild the amulet", "Open the annex's strongbox", "Light the back lane"}},
        {"tag lane_lit",
         {"Rebuild the amulet", "Open the annex's strongbox", "Open the witch's chest", "Brew the potion"}},
    };
    for (const Stage& stage : stages) {
        if (*stage.script) {
            ASSERT_TRUE(Play(stage.script));
        }
        ASSERT_NE(OpenJournal("tasks"), nullptr);
        Frame();
        EXPECT_EQ(TitleTexts(), stage.open) << "after \"" << stage.script << "\"";
        const std::vector<const TextItem*> titles = Titles();
        if (!titles.empty()) {
            EXPECT_EQ(titles[0]->box, (Rect{125, 65, 485, 593}));
            EXPECT_EQ(titles[0]->colour, kTaskColour);
        }
        // The first bullet hangs left of its title.
        EXPECT_TRUE(Shows(BackBuffer(Device), 125 - 22 + 8, 65 + 2 + 8, kBulletColour));
        ASSERT_TRUE(Play("scene close"));
    }
}

// A bullet opens its task's detail under the title, again closes it, another moves it;
// once a task is done the open position belongs to the task now there.
TEST_F(JournalScreen, BulletsUnfoldTheDetail)
{
    ASSERT_TRUE(Play("scene change town_square, tag met_keeper"));
    CJournal* journal = OpenJournal("tasks");
    ASSERT_NE(journal, nullptr);
    Frame();
    const std::vector<const TextItem*> titles = Titles();
    ASSERT_EQ(titles.size(), 3u);
    const int secondTop = titles[1]->box.top;

    journal->OnMouseDown(125 - 22 + 4, 65 + 2 + 4); // the first bullet
    EXPECT_EQ(journal->expanded, 0);
    Frame();
    std::vector<const TextItem*> details = Titles(kTaskDetailFont);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0]->text, "The keeper lost it in the shed.");
    EXPECT_EQ(details[0]->box.top, 65 + (secondTop - 65 - kTaskGap)) << "under the title";
    const int movedTop = Titles()[1]->box.top;
    EXPECT_GT(movedTop, secondTop) << "the next task moves down by the detail";

    journal->OnMouseDown(125 - 22 + 4, 65 + 2 + 4);
    EXPECT_EQ(journal->expanded, -1) << "the same bullet closes it";
    journal->OnMouseDown(125 - 22 + 4, static_cast<int16_t>(secondTop + 2 + 4));
    EXPECT_EQ(journal->expanded, 1) << "the second task's bullet";
    Frame();
    details = Titles(kTaskDetailFont);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0]->text, "A road leads east from the square, past the hall door.");

    journal->OnMouseDown(300, 300); // not on a bullet
    EXPECT_EQ(journal->expanded, 1);
    journal->OnAction("journal", "");
    journal->OnMouseDown(125 - 22 + 4, 65 + 2 + 4); // the book takes no bullet clicks
    EXPECT_EQ(journal->expanded, -1) << "entering the book closes the detail";

    journal->OnAction("tasks", "");
    journal->expanded = 1;
    ASSERT_TRUE(Play("tag map_1")); // "Walk the east road" is done
    Frame();
    details = Titles(kTaskDetailFont);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0]->text, "A lantern stands by the well in the square.") << "the task now at position 1";
}

// A long list fills the left column to y 665, goes on at the top of the right one
// and ends where that is full; clicks there reach no task.
TEST_F(JournalScreen, TheListRunsIntoTheRightColumnAndEndsThere)
{
    g_NodeData.tasks.clear();
    for (int i = 0; i < 60; ++i) {
        g_NodeData.tasks.push_back(
            std::make_unique<TaskRow>(TaskRow{"Task number " + std::to_string(i), "1", "", "Details"}));
    }
    ASSERT_TRUE(Play("scene change town_square"));
    CJournal* journal = OpenJournal("tasks");
    ASSERT_NE(journal, nullptr);
    Frame();
    const std::vector<const TextItem*> titles = Titles();
    int lineHeight = 0;
    g_Interface->MeasureText(kTaskTitleFont, "Task number 0", nullptr, &lineHeight);
    ASSERT_GT(lineHeight, 0);
    const int perColumn = (kTaskColumnBottom - 65 - lineHeight) / (lineHeight + kTaskGap) + 1;
    ASSERT_EQ(static_cast<int>(titles.size()), 2 * perColumn);
    for (int i = 0; i < perColumn; ++i) {
        EXPECT_EQ(titles[i]->box.left, 125);
        EXPECT_EQ(titles[perColumn + i]->box.left, 536);
        EXPECT_EQ(titles[perColumn + i]->box.top, titles[i]->box.top) << "the columns line up";
        EXPECT_LE(titles[perColumn + i]->box.top + lineHeight, kTaskColumnBottom);
    }
    EXPECT_EQ(titles[perColumn]->box.top, 65);

    // Where the first task left out would have its bullet: nothing opens.
    const int below = titles.back()->box.top + lineHeight + kTaskGap;
    journal->OnMouseDown(536 - 22 + 4, static_cast<int16_t>(below + 2 + 4));
    EXPECT_EQ(journal->expanded, -1);
    journal->OnMouseDown(536 - 22 + 4, static_cast<int16_t>(titles.back()->box.top + 2 + 4));
    EXPECT_EQ(journal->expanded, 2 * perColumn - 1) << "the last task drawn";
}

// The location marker goes by the name of the open navigation scene, the rows and
// their name parts tested in order.
TEST(JournalMap, LocationsByName)
{
    struct Case {
        const char* name;
        bool found;
        MapPoint point;
    };
    const Case cases[] = {
        {"scenes\\nav\\nav_horseroad.slm", true, {465, 446}},
        {"scenes\\nav\\nav_eroad.slm", true, {625, 444}},
        {"NAV_TSQUARE", true, {529, 443}},
        {"nav_barnint", true, {840, 372}},     // "barn" is met first, in the same row
        {"nav_mineshaft", true, {681, 249}},   // "mine" first
        {"nav_sroad_well", true, {522, 511}},  // the earlier row wins
        {"nav_cave", true, {257, 220}},
        {"nav_nowhere", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        MapPoint point{-1, -1};
        EXPECT_EQ(CJournal::LocationFor(c.name, &point), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(point.x, c.point.x) << c.name;
            EXPECT_EQ(point.y, c.point.y) << c.name;
        }
    }
}

TEST_F(JournalScreen, TheMapMarksTheOpenNavigationScene)
{
    ASSERT_TRUE(Play("scene change nav_eroad"));
    CJournal* journal = OpenJournal("map");
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->mode, kJournalMap);
    CGameObject* marker = g_CurrentScene->FindObject("pulse_", 0, 0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->m_position.x, 625.0f);
    EXPECT_EQ(marker->m_position.y, 444.0f);
    Frame();
    EXPECT_TRUE(Shows(BackBuffer(Device), 625 + 4, 444 + 16, kMarkerColour)) << "the ring on the east road";

    // From a scene that is no navigation scene the marker stays where the scene put it.
    ASSERT_TRUE(Play("scene close, scene change town_square"));
    ASSERT_NE(OpenJournal("map"), nullptr);
    marker = g_CurrentScene->FindObject("pulse_", 0, 0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->m_position.x, 529.0f);
    EXPECT_EQ(marker->m_position.y, 443.0f);
}

// The first pulse comes a second after the map shows, then one every 2.5 seconds, each
// a single-particle emitter on the next active marker in turn.
TEST_F(JournalScreen, MapPulsesGoRoundTheActiveMarkers)
{
    ASSERT_TRUE(Play("scene change town_square"));
    ASSERT_TRUE(Play("tag map_1")); // markers 3, 4 and 7 join marker 1
    EXPECT_EQ(CJournal::CountMapMarkers(), 4);
    m_loop.AddEvents("scene open journal_base map", nullptr);
    Step(); // the journal opens
    CJournal* journal = CurrentJournal();
    ASSERT_NE(journal, nullptr);

    const MapPoint expected[] = {{604, 625}, {741, 458}, {813, 362}, {806, 407}, {604, 625}};
    std::vector<float> times;
    float t = 0.0f;
    int16_t index = journal->markerIndex;
    for (const MapPoint& point : expected) {
        while (journal->markerIndex == index && t < 20.0f) {
            Step();
            t += kStep;
        }
        index = journal->markerIndex;
        times.push_back(t);
        const CEmitterList& list = g_CurrentScene->emitters;
        ASSERT_GT(list.Count(), 0u);
        const CBaseEmitter* pulse = list.At(list.Count() - 1);
        EXPECT_FLOAT_EQ(pulse->position.x, point.x + 16.0f - 512.0f);
        EXPECT_FLOAT_EQ(pulse->position.y, 384.0f - (point.y + 16.0f));
        EXPECT_EQ(pulse->LiveCount(), 1) << "one particle, emitted once";
        EXPECT_FALSE(pulse->persistent);
    }
    EXPECT_NEAR(times[0], 1.0f, 0.03f);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], kMapPulseInterval, 0.03f);
}

// Every pulse the sample's map can show lies on the map's picture, whole: the markers'
// places are the engine's, so the map is drawn around them.
TEST_F(JournalScreen, EveryPulseLiesOnTheMap)
{
    ASSERT_TRUE(Play("scene change town_square, tag map_1, tag door_open"));
    m_loop.AddEvents("scene open journal_base map", nullptr);
    Step();
    ASSERT_NE(CurrentJournal(), nullptr);
    const CGameObject* map = g_CurrentScene->FindObject("map_back", 0, 0);
    ASSERT_NE(map, nullptr);
    const float half = 25.0f / 2.0f; // a pulse's particle is 25 pixels across
    const int count = CJournal::CountMapMarkers();
    ASSERT_GT(count, 0);
    for (int n = 0; n < count; ++n) {
        MapPoint point{};
        ASSERT_TRUE(CJournal::GetMapMarker(n, &point));
        const float x = point.x + 16.0f, y = point.y + 16.0f;
        SCOPED_TRACE("the pulse at " + std::to_string(point.x) + "," + std::to_string(point.y));
        EXPECT_GE(x - half, map->m_position.x);
        EXPECT_GE(y - half, map->m_position.y);
        EXPECT_LE(x + half, map->m_position.x + map->m_width);
        EXPECT_LE(y + half, map->m_position.y + map->m_height);
    }
}

// Opened on a mode, the journal shows it at once, without the book's sound and fades;
// switching plays the sound and fades the tabs by script. The first map and task list
// with tips on queue their tip once.
TEST_F(JournalScreen, OpeningShowsAModeAtOnceSwitchingFadesAndSounds)
{
    ASSERT_TRUE(Play("scene change town_square, tag door_open, tag met_keeper"));
    m_state.SetTutorialsOff(0);
    m_loop.AddEvents("scene open journal_base tasks", nullptr);
    Step();
    CJournal* journal = CurrentJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->mode, kJournalTasks);
    EXPECT_EQ(journal->tasksFade, 0.0f);
    EXPECT_FALSE(m_sound->IsPlaying("sounds\\book.ogg"));
    EXPECT_EQ(Queue(), (std::vector<std::string>{"scene|open|journal_base|tasks", "tag|tut_tasks",
                                                 "tutorial|tasklist"}))
        << "the scene's fade-in, then the tip, and no fades";
    EXPECT_TRUE(g_CurrentScene->FindObject("tasks_tabs", 0, 0)->IsVisible());
    EXPECT_FALSE(g_CurrentScene->FindObject("journal_tabs", 0, 0)->IsVisible());

    // The tip shows; a click after its fade-in closes it.
    RunFor(1.0f);
    ASSERT_TRUE(m_loop.IsCurrentEvent("tutorial", "tasklist"));
    m_loop.OnMouseDown(10, 10);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(GetNodeTag("tut_tasks"), 1);

    journal->OnAction("journal", "");
    EXPECT_EQ(Queue(), (std::vector<std::string>{"fadea|out|tasks_tabs", "fadea|in|journal_tabs",
                                                 "fadea|in|arrow_right"}));
    EXPECT_TRUE(m_sound->IsPlaying("sounds\\book.ogg"));
    EXPECT_EQ(journal->journalFade, 1.0f);
    EXPECT_EQ(journal->tasksFade, 1.0f);
    ASSERT_TRUE(RunToIdle());
    RunFor(0.6f);
    EXPECT_FALSE(g_CurrentScene->FindObject("tasks_tabs", 0, 0)->IsVisible()) << "faded out";
    EXPECT_TRUE(g_CurrentScene->FindObject("arrow_right", 0, 0)->IsVisible());

    m_sound->StopByName("book");
    journal->OnAction("map", "");
    EXPECT_EQ(Queue(), (std::vector<std::string>{"fadea|out|journal_tabs", "fadea|out|arrow_right",
                                                 "fadea|in|map_back", "fadea|in|map_tabs", "fadea|in|pulse",
                                                 "tag|tut_map", "tutorial|map"}));
    EXPECT_TRUE(m_sound->IsPlaying("sounds\\book.ogg"));
    CGameObject* piece = g_CurrentScene->FindObject("map_1", 0, 0);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->IsVisible());
    EXPECT_EQ(piece->m_fadeMode, kFadeIn) << "the map's pieces fade in without a script";
    EXPECT_FALSE(g_CurrentScene->FindObject("map_2", 0, 0)->IsVisible()) << "its condition does not hold";
    RunFor(1.0f);
    m_loop.OnMouseDown(10, 10);
    ASSERT_TRUE(RunToIdle());

    // Later maps and task lists give no tip.
    journal->OnAction("tasks", "");
    journal->OnAction("map", "");
    for (const std::string& record : Queue())
        EXPECT_EQ(record.find("tutorial"), std::string::npos) << record;
}

// The bar's buttons open the journal in its three modes, and its journal button closes it.
TEST_F(JournalScreen, TheBarOpensAndClosesTheJournal)
{
    ASSERT_TRUE(Play("scene change town_square"));
    CScene* square = g_CurrentScene;
    struct Button {
        int x, y;
        int32_t mode;
    };
    const Button buttons[] = {{40, 720, kJournalBook}, {910, 720, kJournalTasks}, {985, 720, kJournalMap}};
    for (const Button& button : buttons) {
        ASSERT_TRUE(m_bar->OnMouseDown(button.x, button.y, g_CurrentScene));
        EXPECT_TRUE(m_sound->IsPlaying("sounds\\journal_open.ogg"));
        ASSERT_TRUE(RunToIdle());
        CJournal* journal = CurrentJournal();
        ASSERT_NE(journal, nullptr) << button.x;
        EXPECT_EQ(journal->mode, button.mode) << button.x;
        EXPECT_EQ(g_CurrentScene->depth, 1);
        ASSERT_TRUE(m_bar->OnMouseDown(40, 720, g_CurrentScene));
        EXPECT_TRUE(m_sound->IsPlaying("sounds\\journal_close.ogg"));
        ASSERT_TRUE(RunToIdle());
        EXPECT_EQ(g_CurrentScene, square);
        m_sound->StopByName("journal");
    }
}

// After a device reset the pages and the bullets draw as before: the journal let go of
// its pictures (the device cannot be reset while they hold textures) and restored them.
TEST_F(JournalScreen, PagesAndBulletsDrawAgainAfterDeviceReset)
{
    ASSERT_TRUE(Play("scene change town_square, tag door_open"));
    CJournal* journal = OpenJournal("tasks");
    ASSERT_NE(journal, nullptr);
    journal->expanded = 0;
    journal->OnAction("journal", "");
    RunFor(0.6f);
    auto draw = [&] {
        Frame();
        std::vector<uint32_t> pixels;
        Device->ReadBackBuffer(&pixels);
        return pixels;
    };
    const std::vector<uint32_t> book = draw();
    journal->OnAction("tasks", "");
    journal->expanded = 0;
    RunFor(0.6f);
    const std::vector<uint32_t> tasks = draw();

    Device->SimulateLoss(0, 0, true);
    m_bar->OnLostDevice();
    m_interface.OnLostDevice();
    for (const auto& object : g_CurrentScene->Objects())
        object->OnLostDevice();
    m_scenes->Scenes()[0]->OnLostDevice();
    g_CurrentScene->emitters.OnLostDevice();
    EXPECT_NE(Device->Reset(&m_headless.Parameters()), gfx::Result::Ok) << "the journal holds its pictures";
    journal->OnLostDevice();
    ASSERT_EQ(Device->Reset(&m_headless.Parameters()), gfx::Result::Ok);
    m_bar->OnResetDevice();
    m_interface.OnResetDevice();
    m_scenes->OnResetDevice();
    EXPECT_TRUE(tasks == draw());
    journal->OnAction("journal", "");
    RunFor(0.6f);
    EXPECT_TRUE(book == draw());
}
