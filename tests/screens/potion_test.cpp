// The sample game's potion bench, played headless from the back lane with clicks: the
// bar's skip button neither charging nor working until the four ingredients from the
// lane's basket are held, the whole recipe through the tag "potion_status" (the pestle
// and cleaver dropped on their ingredients, the drill clicked over the coconut) to the
// brewed potion, a held tool that follows the mouse in place of the cursor, and tools
// used at the wrong step or the wrong place sent back.
#include <cstdint>
#include <string>

#include "app/shell.h"
#include "objects/objanim.h"
#include "puzzle_game.h"
#include "screens/puzzles/potion.h"
#include "screens/puzzles/puzzleglue.h"
#include "script/condition.h"
#include "state/gamestate.h"
#include "ui/inventorybar.h"

using namespace puzzle_game;

namespace {

const char* const kIngredients[] = {"egg", "sunflower", "coco", "fish"};

class PotionBench : public PuzzleTest {
protected:
    // The recipe is known once the school, the cave and the tile board are solved; only
    // then does the lane's door open the bench.
    CPuzzlePotion* Open()
    {
        Loop().AddEvents("tag solved_school, tag solved_cave, tag solved_shed", nullptr);
        return m_potion = OpenFromLane<CPuzzlePotion>("village_lane_potion");
    }
    // The basket in the lane first: its four ingredients go to the bar.
    CPuzzlePotion* OpenWithIngredients()
    {
        Loop().AddEvents("scene change town_lane", nullptr);
        Settle();
        ClickOn(Found("village_lane_basket"));
        for (const char* item : kIngredients)
            EXPECT_TRUE(Bar().Model().HasItem(item)) << item;
        return Open();
    }
    // A press on the bar's skip button.
    void ClickSkip() { Click(950, 700); }
    // Takes the tool from the rack; it follows the mouse from the next frame.
    void TakeTool(const char* tool)
    {
        ClickOn(Found((std::string(tool) + "_cutout").c_str()));
        ASSERT_TRUE(m_potion->HeldTool()) << tool;
    }
    void ClickAt(int x, int y)
    {
        Click(x, y);
        Settle();
    }
    int Status() const { return Tag("potion_status"); }

    CPuzzlePotion* m_potion = nullptr;
};

TEST_F(PotionBench, TheSkipStaysBlockedUntilTheFourIngredientsAreHeld)
{
    ASSERT_TRUE(Open());
    EXPECT_TRUE(m_potion->SkipBlocked());
    g_GameState->skipCharge = 100.0f;
    RunFor(1.0f);
    EXPECT_EQ(g_GameState->skipCharge, 100.0f) << "no charging while blocked";
    g_GameState->skipCharge = 120.0f;
    ClickSkip();
    Settle();
    EXPECT_EQ(Status(), 0) << "a full charge does not skip either";
    EXPECT_EQ(g_GameState->skipCharge, 120.0f);

    ASSERT_TRUE(OpenWithIngredients());
    EXPECT_FALSE(m_potion->SkipBlocked());
    g_GameState->skipCharge = 100.0f;
    RunFor(1.0f);
    EXPECT_GT(g_GameState->skipCharge, 100.5f) << "charging";
    g_GameState->skipCharge = 120.0f;
    ClickSkip();
    Settle();
    EXPECT_EQ(Status(), 12);
    EXPECT_EQ(Tag("solved_potion"), 1);
    EXPECT_TRUE(InLane());
}

TEST_F(PotionBench, TheRecipeAdvancesThePotionStatusToTheBrew)
{
    ASSERT_TRUE(Open());
    // Without the ingredients the fire stays out.
    ClickOn(Named("cauldron"));
    EXPECT_EQ(Status(), 0);
    ASSERT_TRUE(OpenWithIngredients());
    ClickOn(Named("cauldron"));
    EXPECT_EQ(Status(), 1);

    // The pestle follows the mouse, in place of the cursor, and cracks the egg.
    TakeTool("pestle");
    CGameObject* pestle = m_potion->HeldTool();
    EXPECT_TRUE(Loop().GetQueue().empty());
    EXPECT_TRUE(EvaluateCondition("action dragging"));
    EXPECT_TRUE(m_potion->HidesCursor());
    MouseX = 200.0f;
    MouseY = 600.0f;
    Frame();
    EXPECT_EQ(pestle->m_position.x, 200.0f - pestle->m_width / 2);
    EXPECT_EQ(pestle->m_position.z, kHeldDepth);
    Look("potion_bench");
    Click(Named("spot_egg")->m_hitRect.left + 20, Named("spot_egg")->m_hitRect.top + 20);
    Frame(); // the spot's "action drop"
    EXPECT_FALSE(m_potion->HeldTool());
    EXPECT_FALSE(EvaluateCondition("action dragging"));
    const CGameObject* back = Found("puz_potion_back");
    EXPECT_EQ(pestle->m_position.x, back->m_position.x - kPotionReferenceLeft + 416.0f);
    EXPECT_EQ(pestle->m_position.y, back->m_position.y + 222.0f);
    EXPECT_EQ(static_cast<CObjAnim*>(pestle)->m_state, kAnimForward) << "its animation plays";
    Settle();
    EXPECT_EQ(Status(), 2);
    EXPECT_TRUE(Found("egg_cracked")->IsVisible());
    EXPECT_FALSE(pestle->IsVisible());

    ClickOn(Named("spot_egg")); // the egg goes in
    EXPECT_EQ(Status(), 3);
    ClickOn(Named("spot_flower"));
    EXPECT_EQ(Status(), 4);

    // The drill counts where it is clicked over the coconut, which has no hot spot then.
    TakeTool("drill");
    Rect target;
    Named("use_hs")->GetPolygonBounds(&target);
    ClickAt((target.left + target.right) / 2, (target.top + target.bottom) / 2 - kDrillReach);
    EXPECT_EQ(Status(), 5);
    EXPECT_TRUE(Found("coco_drilled")->IsVisible());
    ClickOn(Named("spot_coco"));
    EXPECT_EQ(Status(), 10);

    TakeTool("cleaver");
    ClickOn(Named("spot_fish"));
    EXPECT_EQ(Status(), 11);
    ClickOn(Named("spot_fish")); // in with the fish: the potion is brewed
    EXPECT_EQ(Status(), 12);
    EXPECT_EQ(Tag("solved_potion"), 1);
    EXPECT_TRUE(InLane());
    for (const char* item : kIngredients)
        EXPECT_TRUE(Bar().Model().IsItemUsed(item)) << item;
}

TEST_F(PotionBench, AToolAtTheWrongStepOrPlaceGoesBack)
{
    ASSERT_TRUE(OpenWithIngredients());
    ClickOn(Named("cauldron"));
    ASSERT_EQ(Status(), 1);

    // The drill on the egg at step 1: the wrong-use script with its own name.
    TakeTool("drill");
    Click(Named("spot_egg")->m_hitRect.left + 20, Named("spot_egg")->m_hitRect.top + 20);
    Frame();
    EXPECT_FALSE(m_potion->HeldTool());
    ASSERT_FALSE(Loop().GetQueue().empty());
    EXPECT_EQ(Loop().GetQueue().front().argument2, "drill_01");
    Settle();
    EXPECT_EQ(Status(), 1);
    EXPECT_FALSE(Found("drill_01")->IsVisible());
    EXPECT_TRUE(Found("drill_cutout")->IsVisible()) << "back on the rack";

    // The pestle clicked where the drill would count, and off every ingredient.
    Loop().AddEvents("tag potion_status 4", nullptr);
    Settle();
    Rect target;
    Named("use_hs")->GetPolygonBounds(&target);
    for (int y : {(target.top + target.bottom) / 2 - kDrillReach, 590}) {
        TakeTool("pestle");
        ClickAt((target.left + target.right) / 2, y);
        EXPECT_FALSE(m_potion->HeldTool());
        EXPECT_EQ(Status(), 4);
        EXPECT_TRUE(Found("pestle_cutout")->IsVisible());
    }
    // The drill off its target.
    TakeTool("drill");
    ClickAt(target.left - 40, target.top - kDrillReach);
    EXPECT_EQ(Status(), 4);
    // A drop with no tool held does nothing.
    Loop().AddEvents("action drop", nullptr);
    Settle();
    EXPECT_EQ(Status(), 4);
    EXPECT_TRUE(Loop().GetQueue().empty());
}

// The drill's target reaches up to the top of the 32-bit range: the reach above it is
// measured without wrapping round, so the click there still counts.
TEST_F(PotionBench, TheDrillCountsOverATargetReachingTheTopOfTheRange)
{
    ASSERT_TRUE(OpenWithIngredients());
    Loop().AddEvents("tag potion_status 4", nullptr);
    Settle();
    Named("use_hs")->m_polygon = {{300, INT32_MIN}, {700, INT32_MIN}, {700, 700}, {300, 700}};
    TakeTool("drill");
    ClickAt(500, 500);
    EXPECT_EQ(Status(), 5);
}

TEST_F(PotionBench, ADraggedNameIsKeptShortAndAnUnknownToolHoldsNothing)
{
    ASSERT_TRUE(Open());
    Loop().AddEvents("action drag spoon", nullptr);
    Settle();
    EXPECT_FALSE(m_potion->HeldTool());
    EXPECT_FALSE(m_potion->HidesCursor());
    const std::string longName(60, 'p');
    m_potion->OnAction("drag", longName.c_str());
    EXPECT_EQ(m_potion->ToolName().size(), kPotionToolNameMax);
}

} // namespace
