// The inventory grid as the player sees it, on the sample game's items through the real
// event loop: after every take and use, each owned item shows in a cell of its own from
// the first slot on, with no empty cell before it and no two items in one cell, its
// pieces in its cell, and the profile holding the same slots. Also where the panel
// stands while an item flies to it, and a "take" in a scene that cannot present it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "bar_fixture.h"
#include "files/archive_fixture.h"

using namespace bar_fixture;
using namespace testing_support;

namespace {

class InventoryGrid : public BarFixture {
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        LoadNodeData();
    }

    // A fresh game's tables: nothing owned.
    void NewGame()
    {
        m_state.ClearProgress();
        LoadNodeData();
    }

    void RunScript(const char* script)
    {
        m_loop.AddEvents(script, nullptr);
        ASSERT_TRUE(RunToIdle());
        Run(0.5f); // a used item leaves its cell
    }

    // The panel opened with the mouse on its handle, then slot by slot the item that a
    // click in the cell takes up, up to the first cell without one, where the grid's
    // drawing stops too; the panel closes again afterwards.
    std::vector<std::string> Grid()
    {
        OpenPanel();
        std::vector<std::string> names;
        for (int16_t slot = 1; slot <= kLastSlot; ++slot) {
            int x, y;
            CellCentre(slot, &x, &y);
            const InventoryItem* item = Bar().ItemAt(x, y);
            if (!item)
                break;
            names.push_back(item->name);
        }
        Mouse(512, 100);
        for (int i = 0; i < 200 && Bar().panelState != kPanelClosed; ++i)
            Step();
        return names;
    }

    // The grid shows exactly these items in this order, every owned item among them
    // (none hidden under another in a shared slot), each owned piece in its whole's
    // cell, and the profile holds what the bar holds.
    void ExpectGrid(const std::vector<std::string>& expected)
    {
        EXPECT_EQ(Grid(), expected);
        std::vector<std::string> owned;
        for (const auto& item : Model().Items()) {
            EXPECT_EQ(m_state.GetItemState(item->index), item->state) << item->name << " in the profile";
            if (!CInventoryModel::IsInSlot(item.get()))
                continue;
            if (item->pieceNumber == 0) {
                owned.push_back(item->name);
                continue;
            }
            const InventoryItem* whole = Model().FindWholeItem(item->name.c_str());
            ASSERT_NE(whole, nullptr) << item->name;
            EXPECT_EQ(whole->state, item->state) << item->name << " lies in its whole's cell";
            EXPECT_GT(whole->pieceCount, 1) << item->name << " is owned beside a whole already joined";
        }
        std::vector<std::string> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        std::sort(owned.begin(), owned.end());
        EXPECT_EQ(owned, sorted) << "every owned item shows";
    }
};

// The same on an inventory table of the test's own, packed as the game packs its text;
// the bar's art stays the sample's.
class InventoryGridOfTable : public InventoryGrid {
protected:
    void UseTable(const std::string& rows)
    {
        archive_fixture::WriteTree(m_root.Path(), {{"text/inventory.txt", "inventory\n" + rows}});
        ASSERT_TRUE(archive_fixture::PackTree(m_root.Path()));
        m_tables = std::make_unique<archive_fixture::CacheIn>(m_root.Path());
        NewGame();
    }

    // The profile written and read back, and the tables read again over it, as the main
    // menu's Continue does.
    void SaveAndLoad()
    {
        m_state.SaveProfile();
        m_state.ClearProgress();
        FreeNodeData();
        ASSERT_EQ(m_state.LoadProfile(), kLoadOk);
        LoadNodeData();
    }

    TempDir m_root;
    std::unique_ptr<archive_fixture::CacheIn> m_tables;
};

struct Operation {
    const char* script;
    std::vector<std::string> grid;
};

} // namespace

TEST_F(InventoryGrid, EveryOwnedItemShowsInACellOfItsOwnAfterEachOperation)
{
    struct Case {
        const char* what;
        std::vector<Operation> operations;
    };
    const Case cases[] = {
        {"a whole taken while its pieces are partly found keeps its cell",
         {{"take key noshow", {"key"}},
          {"take amulet_1 noshow", {"key", "amulet"}},
          {"take lantern noshow", {"key", "amulet", "lantern"}},
          {"take amulet", {"key", "amulet", "lantern"}}}},
        {"a whole taken with none of its pieces takes the next cell",
         {{"take key", {"key"}}, {"take amulet", {"key", "amulet"}}, {"take amulet_2", {"key", "amulet"}}}},
        {"a used whole takes its pieces with it",
         {{"take amulet_1", {"amulet"}},
          {"take key noshow", {"amulet", "key"}},
          {"use amulet", {"key"}},
          {"take amulet_2", {"key"}},
          {"take amulet_3", {"key"}},
          {"take lantern noshow", {"key", "lantern"}}}},
        {"pieces share their whole's cell, the last joins them",
         {{"take key noshow", {"key"}},
          {"take amulet_2", {"key", "amulet"}},
          {"take lantern", {"key", "amulet", "lantern"}},
          {"take amulet_1 noshow", {"key", "amulet", "lantern"}},
          {"take amulet_3", {"key", "amulet", "lantern"}},
          {"use key", {"amulet", "lantern"}}}},
        {"a piece taken while its whole is still being used up goes with it",
         {{"take key noshow, take amulet_2 noshow", {"key", "amulet"}},
          {"use amulet, take amulet_1 noshow", {"key"}},
          {"take lantern noshow", {"key", "lantern"}}}},
        {"a piece presented while its whole is still being used up brings nothing back",
         {{"take key noshow, take amulet_2 noshow, take amulet_3 noshow", {"key", "amulet"}},
          {"use amulet, take amulet_1", {"key"}},
          {"take lantern noshow", {"key", "lantern"}}}},
        {"a used piece leaves its whole in its cell, where the pieces found later join it",
         {{"take amulet_1 noshow, take key noshow, use amulet_1", {"amulet", "key"}},
          {"take amulet_2, take amulet_3", {"amulet", "key"}},
          {"take lantern", {"amulet", "key", "lantern"}}}},
        {"a used item's gap closes and the next take lands after the others",
         {{"take key noshow, take lantern noshow, take egg noshow", {"key", "lantern", "egg"}},
          {"use lantern", {"key", "egg"}},
          {"take fish", {"key", "egg", "fish"}},
          {"take lantern", {"key", "egg", "fish"}},
          {"use key, use fish", {"egg"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewGame();
        for (const Operation& operation : c.operations) {
            SCOPED_TRACE(operation.script);
            RunScript(operation.script);
            ExpectGrid(operation.grid);
        }
    }
}

TEST_F(InventoryGrid, AUsedWholeStaysUsedWhenItsLastPiecesTurnUp)
{
    RunScript("take amulet_1, take amulet_2 noshow, use amulet");
    for (const char* name : {"amulet", "amulet_1", "amulet_2", "amulet_3"}) {
        EXPECT_TRUE(Model().IsItemUsed(name)) << name;
        EXPECT_FALSE(Model().FindItem(name)->icon) << name;
    }
    EXPECT_TRUE(Model().HasItem("amulet")) << "a used item counts as had";
    RunScript("take amulet_3");
    EXPECT_TRUE(Model().IsItemUsed("amulet")) << "the last piece brings nothing back";
    EXPECT_EQ(Model().CountSlotItems(), 0);
    const std::string saved = SavedProfile();
    for (const char* name : {"amulet", "amulet_1", "amulet_2", "amulet_3"})
        EXPECT_EQ(Byte(saved, kItemsAt + Model().FindItem(name)->index), 99) << name;
}

// A name that reads as a piece ("_1" to "_4" anywhere in it) of no whole in the table
// (none of that name, a whole of fewer pieces, a single item, a name cut to its field)
// is an item of its own: it takes a cell of its own and shows there, once told.
TEST_F(InventoryGridOfTable, ANameReadAsAPieceOfNoWholeIsAnItemOfItsOwn)
{
    testing::internal::CaptureStderr();
    UseTable("key\tKey\nnote_1a\tNote\namulet\tAmulet\t3\namulet_1\tPiece\namulet_2\tPiece\namulet_3\tPiece\n"
             "amulet_4\tStray\nring\tRing\nring_1\tRing piece\nfive\tFive\t5\nfive_1\tFive piece\n"
             "ring_2_of_the_king_and_his_men\tLong\n");
    const std::string told = testing::internal::GetCapturedStderr();
    for (const char* name : {"note_1a", "amulet_4", "ring_1", "five_1", "ring_2_of_the_k"}) {
        const std::string line = std::string("warning: inventory: item \"") + name + "\" reads as a piece";
        EXPECT_NE(told.find(line), std::string::npos) << name << "\n" << told;
    }
    for (const char* name : {"amulet_1", "amulet_2", "amulet_3"})
        EXPECT_EQ(told.find(std::string("\"") + name + "\" reads as a piece"), std::string::npos) << told;

    const Operation operations[] = {
        {"take note_1a", {"note_1a"}},
        {"take key noshow", {"note_1a", "key"}},
        {"take amulet_4", {"note_1a", "key", "amulet_4"}},
        {"take amulet_2 noshow", {"note_1a", "key", "amulet_4", "amulet"}},
        {"take ring_1, take five_1 noshow", {"note_1a", "key", "amulet_4", "amulet", "ring_1", "five_1"}},
        {"take ring_2_of_the_k", {"note_1a", "key", "amulet_4", "amulet", "ring_1", "five_1", "ring_2_of_the_k"}},
        {"use note_1a", {"key", "amulet_4", "amulet", "ring_1", "five_1", "ring_2_of_the_k"}},
        {"take amulet_1 noshow, take amulet_3 noshow, take ring noshow",
         {"key", "amulet_4", "amulet", "ring_1", "five_1", "ring_2_of_the_k", "ring"}},
        {"use amulet", {"key", "amulet_4", "ring_1", "five_1", "ring_2_of_the_k", "ring"}},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.script);
        RunScript(operation.script);
        ExpectGrid(operation.grid);
        testing::internal::CaptureStderr(); // the table's warnings again
        SaveAndLoad();
        testing::internal::GetCapturedStderr();
        ExpectGrid(operation.grid);
    }
}

// The ninth item goes to the second row: a panel standing open with one row slides up
// to it, so the item flies to a cell on the screen, where the grid then draws it.
TEST_F(InventoryGrid, TheNinthItemTakenIntoAnOpenPanelFliesToACellOnTheScreen)
{
    FreeNodeData();
    std::vector<std::string> expected;
    for (int16_t i = 0; i < 8; ++i) {
        expected.push_back("thing" + std::to_string(i));
        AddOwned(expected.back().c_str(), static_cast<int16_t>(i + 1));
    }
    AddOwned("key", 0);
    OpenPanel();
    ASSERT_EQ(Bar().PanelY(), Bar().panelClosedY - 90) << "one row";

    m_loop.AddEvents("take key", nullptr);
    for (int i = 0; i < 2000 && Bar().takeState != TakeState::Settle; ++i)
        Step();
    ASSERT_EQ(Bar().takeState, TakeState::Settle) << "landed";
    EXPECT_EQ(Bar().PanelY(), Bar().panelClosedY - 180) << "the panel opened to the second row";
    const Point16 cell = Bar().CellCorner(9);
    EXPECT_LE(cell.y + 75, 768) << "the ninth cell lies on the screen";
    EXPECT_EQ(Bar().takeTarget.x, cell.x + 37 - 128) << "the flight ended on that cell";
    EXPECT_EQ(Bar().takeTarget.y, cell.y + 37 - 128);
    ASSERT_TRUE(RunToIdle());
    expected.push_back("key");
    EXPECT_EQ(Grid(), expected);
}

TEST_F(InventoryGrid, APanelLeftOpenClosesWhenAFindScreenBecomesCurrent)
{
    struct Case {
        const char* what;
        int steps; // with the mouse on the handle
    };
    const Case cases[] = {{"open", 100}, {"still opening", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_location.screen.reset();
        Mouse(530, static_cast<float>(Bar().panelClosedY + 30));
        for (int i = 0; i < c.steps; ++i)
            Step();
        ASSERT_NE(Bar().panelState, kPanelClosed);
        m_location.screen = std::make_unique<CTestScreen>(true, false);
        Run(1.0f);
        EXPECT_EQ(Bar().panelState, kPanelClosed);
        EXPECT_EQ(Bar().PanelY(), Bar().panelClosedY);
    }
}

// Where no scene shows the bar the presentation would never be stepped: the item is
// taken as without it, "take" completes at once and one warning says so.
TEST_F(InventoryGrid, ATakeWhereNoSceneShowsTheBarTakesTheItemAtOnce)
{
    CScene noBar;
    noBar.identifier = "scenes\\town\\town_nobar.slm";
    noBar.showsBar = 0;
    struct Case {
        const char* what;
        CScene* scene;
        const char* before; // in a scene with the bar
        const char* script;
        std::vector<std::string> grid;
        const char* had;
    };
    const Case cases[] = {
        {"a scene without the bar", &noBar, "", "take key", {"key"}, "key"},
        {"no current scene", nullptr, "", "take key", {"key"}, "key"},
        {"a piece", &noBar, "take lantern noshow", "take amulet_2", {"lantern", "amulet"}, "lantern"},
        {"the last piece joins its whole", nullptr, "take amulet_1 noshow, take amulet_3 noshow", "take amulet_2",
         {"amulet"}, "amulet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewGame();
        RunScript(c.before);
        g_CurrentScene = c.scene;
        testing::internal::CaptureStderr();
        m_loop.AddEvents(c.script, nullptr);
        Step();
        Step();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m_loop.IsCurrentEvent("take"), false) << "completed at once";
        EXPECT_EQ(Bar().takeItem, nullptr) << "no presentation";
        EXPECT_TRUE(Model().HasItem(c.had));
        int warnings = 0;
        std::istringstream lines(told);
        for (std::string line; std::getline(lines, line);)
            warnings += line.rfind("warning:", 0) == 0 && line.find(c.script) != std::string::npos;
        EXPECT_EQ(warnings, 1) << told;
        g_CurrentScene = &m_location;
        m_loop.ClearEvents();
        ExpectGrid(c.grid);
    }
}
