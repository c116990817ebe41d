// The sample game's node files, read from the packed sample archives through the real
// readers: what the engine relies on is there, "node" starts a new game, and a script
// run to an empty queue leaves a profile that reloads with the same progress. The
// parts a scene needs are not there yet, so their commands end at once.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/archive_fixture.h"
#include "files/helpers.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "app/shell.h"
#include "state/gamestate.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/inventorybar.h"


using namespace archive_fixture;
using namespace testing_support;

namespace {

struct Progress {
    std::vector<int> tags;
    std::vector<int> items;
    std::vector<int> journal;
    bool operator==(const Progress&) const = default;
};

Progress TakeProgress(CInventoryBar& bar)
{
    Progress progress;
    for (const auto& tag : g_NodeData.tags)
        progress.tags.push_back(tag->value);
    for (const char* name : {"key", "lantern", "amulet", "amulet_1", "amulet_2", "amulet_3"})
        progress.items.push_back(bar.Model().FindItem(name) ? bar.Model().FindItem(name)->state : -1);
    for (const auto& entry : g_NodeData.journal)
        progress.journal.push_back(entry->order);
    return progress;
}

class SampleGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::strcpy(WindowTitle, "Marrowick");
        m_cache = std::make_unique<CacheIn>(GameDir());
    }
    void TearDown() override
    {
        FreeNodeData();
        WindowTitle[0] = '\0';
    }

    bool RunToIdle(CEventLoop& loop)
    {
        for (int frame = 0; frame < 200 && loop.IsBusy(); ++frame)
            loop.Update(0.25f);
        return !loop.IsBusy();
    }

    std::unique_ptr<CacheIn> m_cache;
};

} // namespace

TEST_F(SampleGameTest, TablesHoldWhatTheEngineNames)
{
    Installed<CGameState> state;
    Installed<CInventoryBar> bar;
    LoadNodeData();
    EXPECT_FALSE(GetNodeEvent("game_start").empty());
    for (const char* name : {"gen_nothing", "gen_wrong", "gen_usewrong"}) {
        int rows = 0;
        for (const auto& line : g_NodeData.conversation)
            rows += line->conversation == name;
        EXPECT_GE(rows, 3) << name;
    }
    for (const char* tag : {"journal_page", "tut_hint", "tut_skip", "tut_part", "tut_com", "tut_map", "tut_tasks"})
        EXPECT_NE(GetNodeTag(tag), -1) << tag;
    std::string slot;
    GetNodeEvent("shed_list", nullptr, nullptr, &slot, nullptr);
    EXPECT_EQ(slot, "0");
    EXPECT_FALSE(GetNodeEvent("shed_list1").empty());
    EXPECT_FALSE(GetNodeEvent("shed_list2").empty());
    EXPECT_NE(bar.Model().FindItem("amulet_3"), nullptr);
    EXPECT_GE(g_NodeData.journal.size(), 3u);
    EXPECT_GE(g_NodeData.tasks.size(), 3u);
}

TEST_F(SampleGameTest, NodeOnAFreshProfileQueuesGameStart)
{
    Installed<CGameState> state;
    Installed<CInventoryBar> bar;
    Installed<CEventLoop> loop;
    state.LoadOptions();
    state.SetProfileName("Ada");
    loop.AddEvents("node", nullptr);
    loop.Update(0.016f);
    EXPECT_EQ(state.GetNode(), 1);
    std::vector<std::string> queued;
    for (const EventRecord& record : loop.GetQueue())
        queued.push_back(record.command + " " + record.argument1);
    const std::vector<std::string> expected = {"scene change", "fade in", "conv intro", "tutorial welcome"};
    EXPECT_EQ(queued, expected);
}

TEST_F(SampleGameTest, ProgressSurvivesTheSaveOfAnEmptiedQueue)
{
    Progress before;
    std::string savedPath;
    {
        Installed<CGameState> state;
        Installed<CInventoryBar> bar;
        Installed<CEventLoop> loop;
        state.LoadOptions();
        state.SetProfileName("Ada");
        state.SetItemState(1, 1); // the lantern lies in bar slot 1
        loop.AddEvents("node", nullptr);
        ASSERT_TRUE(RunToIdle(loop));
        loop.AddEvents("event keeper_talk, tag lantern_lit +2, tag shed_list", nullptr);
        ASSERT_TRUE(RunToIdle(loop));
        EXPECT_EQ(GetNodeTag("met_keeper"), 1);
        EXPECT_EQ(GetNodeTag("lantern_lit"), 2);
        EXPECT_TRUE(bar.Model().HasItem("lantern"));
        before = TakeProgress(bar);
        // j_arrival unlocked when the first queue emptied, then j_keeper and j_shed in table order.
        ASSERT_GE(before.journal.size(), 4u);
        EXPECT_EQ(before.journal[0], 1);
        EXPECT_EQ(before.journal[1], 2);
        EXPECT_EQ(before.journal[2], 3);
        EXPECT_EQ(before.journal[3], 0);
        savedPath = state.GetSlotPath(0);
        FreeNodeData();
    }
    ASSERT_TRUE(PathExists(savedPath));

    // A later run: load the profile and continue the saved game.
    Installed<CGameState> state;
    Installed<CInventoryBar> bar;
    Installed<CEventLoop> loop;
    state.LoadOptions();
    ASSERT_EQ(state.LoadProfile(), kLoadOk);
    EXPECT_EQ(state.GetNode(), 1);
    loop.AddEvents("node", nullptr);
    ASSERT_TRUE(RunToIdle(loop));
    EXPECT_EQ(TakeProgress(bar), before);

    std::string dump;
    EXPECT_EQ(RunCommand(BinPath("save-tool") + " dump " + savedPath, &dump), 0);
    EXPECT_NE(dump.find("valid"), std::string::npos);
    EXPECT_NE(dump.find("\"Ada\""), std::string::npos);
}

// Gates are decided when a script is added, so the door's own script must offer a way
// for every state it can be clicked in without the key in hand: locked (had or not),
// already open. (Used on the door, the key runs the door's "using key" action.)
TEST_F(SampleGameTest, TheHallDoorLetsThePlayerInAgainOnceOpen)
{
    Installed<CGameState> state;
    Installed<CInventoryBar> bar;
    Installed<CEventLoop> loop;
    LoadNodeData();
    InventoryItem* key = bar.Model().FindItem("key");
    ASSERT_NE(key, nullptr);
    struct Case {
        const char* what;
        int16_t keyState;
        int16_t doorOpen;
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"no key", 0, 0, {"conv door_locked"}},
        {"key in the bar, not in hand", 1, 0, {"conv door_locked"}},
        {"door opened earlier, key used up", 99, 1, {"fade out", "scene change", "fade in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loop.ClearEvents();
        key->state = c.keyState;
        SetNodeTag("door_open", c.doorOpen);
        loop.AddEvents("event hall_door", nullptr);
        std::vector<std::string> queued;
        for (const EventRecord& record : loop.GetQueue()) {
            queued.push_back(record.command + " " + record.argument1);
            if (EqualsNoCase(record.command, "scene")) {
                EXPECT_EQ(record.argument2, "town_hall");
            }
        }
        EXPECT_EQ(queued, c.queued);
    }
}
