// The story's turning points in the packed sample, through the real shell, frame loop,
// window procedure and event loop on a fake clock: the annex's fifth puzzle, as its
// close-up closes, breaks the last seal and the strongbox opens on the first amulet
// piece; the hall's lane door is dark until the lantern is used on it; the lane's
// chest opens on the fourth mark; the potion can be brewed only once the recipe is
// known, and brewing it gives the third piece, so the three join into the amulet; the
// amulet used on its niche in the hall runs the outro movie with its subtitles, and
// the credits follow.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "objects/gameobject.h"
#include "scene/movie.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "shell_fixture.h"
#include "state/gamestate.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

namespace {

class StoryPlay : public shell_fixture::PlayingShellTest {
protected:
    void SetUp() override
    {
        PlayingShellTest::SetUp();
        g_GameState->SetProfileName("Player");
        LoadNodeData();
        Go("scene change town_square, fade in");
    }
    void TearDown() override
    {
        FreeNodeData();
        PlayingShellTest::TearDown();
    }

    bool Idle() const { return g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy(); }
    // Frames until the player may act again (at most twenty seconds), clicking on at the
    // top of the screen every half second while a line or a take presentation waits.
    void Settle()
    {
        for (int i = 0; i < 1250 && !Idle(); ++i) {
            Frame();
            if (i % 30 == 29 && !Idle())
                Click(512, 40);
        }
        ASSERT_TRUE(Idle());
    }
    using PlayingShellTest::Click;
    // The current scene's object of the name, else the first whose picture's file holds the text.
    CGameObject* Object(const char* name) const
    {
        if (!g_CurrentScene)
            return nullptr;
        CGameObject* named = g_CurrentScene->FindObjectByName(name, 0);
        return named ? named : g_CurrentScene->FindObject(name, 0, 0);
    }
    bool Shows(const char* name) const
    {
        CGameObject* object = Object(name);
        return object && object->IsVisible();
    }
    // A click on the middle of a named object of the current scene, as the player makes it.
    void Click(const char* name)
    {
        CGameObject* object = Object(name);
        ASSERT_NE(object, nullptr) << name;
        ASSERT_TRUE(object->IsVisible()) << name;
        int16_t x = 0, y = 0;
        object->GetCenter(&x, &y);
        MouseX = x;
        MouseY = y;
        Frame();
        Click(x, y);
        Frame();
    }
    // Takes an item up from the bar: the mouse on the panel's handle until it has slid
    // up, then a click on the item's cell.
    void TakeUp(const char* item)
    {
        CInventoryBar& bar = *g_InventoryBar;
        const InventoryItem* found = bar.Model().FindItem(item);
        ASSERT_NE(found, nullptr) << item;
        ASSERT_TRUE(found->state >= 1 && found->state <= 98) << item << " lies in no cell";
        MouseX = 530;
        MouseY = static_cast<float>(bar.panelClosedY + 30);
        for (int i = 0; i < 200 && bar.panelState != kPanelOpen; ++i)
            Frame();
        ASSERT_EQ(bar.panelState, kPanelOpen);
        const Point16 corner = bar.CellCorner(found->state);
        Click(corner.x + 37, corner.y + 37);
        Frame();
        ASSERT_NE(bar.Model().HeldItem(), nullptr);
        ASSERT_EQ(std::string(bar.Model().HeldItem()->name), item);
    }
    void Go(const char* script)
    {
        g_EventLoop->AddEvents(script, nullptr);
        Settle();
    }
    bool In(const char* scene) const
    {
        return g_CurrentScene && g_CurrentScene->identifier.find(scene) != std::string::npos;
    }
    static int Tag(const char* name) { return GetNodeTag(name); }
};

// Every step of the welcome tip stands clear of the keeper the player is to click next.
TEST_F(StoryPlay, TheFirstTipLeavesTheKeeperInSight)
{
    CGameObject* keeper = Object("keeper");
    ASSERT_NE(keeper, nullptr);
    g_EventLoop->AddEvents("tutorial welcome", nullptr);
    std::set<const TutorialRow*> steps;
    for (int i = 0; i < 900 && g_EventLoop->IsBusy(); ++i) {
        Frame();
        const TutorialRow* step = g_Tutorial->step;
        if (!step || g_Tutorial->stepNumber < 0 || !g_Tutorial->Bar())
            continue;
        if (steps.insert(step).second) {
            const Rect bar{step->x, step->y, step->x + g_Tutorial->Bar()->m_width,
                           step->y + g_Tutorial->Bar()->m_height};
            EXPECT_FALSE(bar.Intersects(keeper->m_hitRect))
                << "step " << g_Tutorial->stepNumber << " at " << step->x << "," << step->y;
        }
        if (i % 30 == 29)
            Click(static_cast<int>(g_Tutorial->textBox.left + 20), static_cast<int>(g_Tutorial->textBox.top + 20));
    }
    EXPECT_FALSE(g_EventLoop->IsBusy());
    EXPECT_EQ(steps.size(), 3u);
}

TEST_F(StoryPlay, TheAnnexsFifthPuzzleOpensTheStrongboxOnTheFirstPiece)
{
    Go("tag door_open, fade out, scene change town_annex, fade in");
    ASSERT_TRUE(In("town_annex"));
    Click("strongbox");
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "strongbox_shut")) << "shut while a seal holds";
    Settle();
    Go("tag mine_done, tag shelves_done, tag statue_done, tag mill_done");
    EXPECT_TRUE(Shows("strongbox"));

    // The zodiac board from its picture, then solved: its event closes the close-up.
    CGameObject* board = g_CurrentScene->FindObject("village_annex_zodiac", 0, 0);
    ASSERT_NE(board, nullptr);
    int16_t x = 0, y = 0;
    board->GetCenter(&x, &y);
    Click(x, y);
    Settle();
    ASSERT_TRUE(In("puz_bedroom"));
    Go("event puz_bedroom");
    ASSERT_TRUE(In("town_annex"));
    EXPECT_EQ(Tag("annex_open"), 1);
    EXPECT_FALSE(Shows("strongbox"));
    EXPECT_TRUE(Shows("strongbox_open"));
    Click("piece1");
    Settle();
    EXPECT_TRUE(g_InventoryBar->Model().HasItem("amulet_1"));
    EXPECT_FALSE(Shows("piece1"));
}

TEST_F(StoryPlay, TheLanternLightsTheLaneWhoseChestAndPotionGiveTheOtherPieces)
{
    Go("take lantern noshow, tag lantern_lit, tag door_open, event piece_1");
    Go("fade out, scene change town_hall, fade in");
    Click("lane_door");
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "lane_dark"));
    Settle();
    ASSERT_TRUE(In("town_hall"));
    TakeUp("lantern");
    Click("lane_door");
    Settle();
    ASSERT_TRUE(In("town_lane"));
    EXPECT_EQ(Tag("lane_lit"), 1);

    // The chest: three marks are not enough; the pumpkin's close-up, closed by its
    // event, lights the fourth.
    Go("tag solved_witch2, tag solved_witch1, tag solved_lock, event scene");
    EXPECT_TRUE(Shows("chest"));
    Go("fade out, scene open puz_pumpkin, fade in");
    Go("event puz_pumpkin");
    ASSERT_TRUE(In("town_lane"));
    EXPECT_EQ(Tag("chest_open"), 1);
    Click("piece2");
    Settle();
    EXPECT_TRUE(g_InventoryBar->Model().HasItem("amulet_2"));

    // The potion's door tells that the recipe is missing until all three are solved.
    CGameObject* door = g_CurrentScene->FindObject("village_lane_potion", 0, 0);
    ASSERT_NE(door, nullptr);
    int16_t x = 0, y = 0;
    door->GetCenter(&x, &y);
    Go("tag solved_school, tag solved_cave");
    Click(x, y);
    Frame();
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "potion_norecipe"));
    Settle();
    Go("tag solved_shed");
    Click("village_lane_basket");
    Settle();
    Click(x, y);
    Settle();
    ASSERT_TRUE(In("puz_potion"));
    Go("tag potion_status 12, event potion_brewed");
    ASSERT_TRUE(In("town_lane"));
    for (const char* item : {"egg", "sunflower", "coco", "fish"})
        EXPECT_TRUE(g_InventoryBar->Model().IsItemUsed(item)) << item;
    EXPECT_TRUE(g_InventoryBar->Model().HasItem("amulet")) << "the third piece joins the other two";
    Click(x, y);
    Frame();
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "annex_solved")) << "brewed only once";
    Settle();
}

TEST_F(StoryPlay, TheAmuletOnItsNicheRunsTheOutroWithSubtitlesAndThenTheCredits)
{
    Go("tag door_open, fade out, scene change town_hall, fade in");
    Click("niche");
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "niche_empty"));
    Settle();
    Go("event piece_1, event piece_2, event piece_3");
    ASSERT_TRUE(g_InventoryBar->Model().HasItem("amulet"));
    TakeUp("amulet");
    Click("niche");

    bool movie = false, subtitles = false;
    for (int i = 0; i < 2500 && !In("menu_credits"); ++i) {
        Frame();
        if (g_CurrentScene && g_CurrentScene->movie) {
            movie = true;
            subtitles = subtitles || g_CurrentScene->movie->subtitles != nullptr;
        } else if (!movie && i % 30 == 29) {
            Click(512, 40); // on through the amulet's line
        }
    }
    EXPECT_TRUE(movie) << "the outro played";
    EXPECT_TRUE(subtitles) << "with its subtitles";
    EXPECT_TRUE(In("menu_credits"));
    EXPECT_TRUE(g_InventoryBar->Model().IsItemUsed("amulet"));
}

} // namespace
