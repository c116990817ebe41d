// The inventory model on the sample game's tables and on items of a test's own, through
// the real event loop and the real game state, with the bar stepping it as the frame
// does: pieces read from the profile linked to their whole or joined, using items up
// and closing the gap they leave (only a cell of its own leaves one), and a take that
// ends a consumption first.
#include <gtest/gtest.h>

#include "bar_fixture.h"

using namespace bar_fixture;

namespace {

class InventoryModel : public BarFixture {
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        LoadNodeData();
    }
};

} // namespace

TEST_F(InventoryModel, LoadedPiecesAreLinkedOrJoined)
{
    m_state.SetItemState(2, 1); // the amulet in slot 1 with two of its three pieces
    m_state.SetItemState(3, 1);
    m_state.SetItemState(4, 1);
    LoadNodeData();
    InventoryItem* amulet = Model().FindItem("amulet");
    EXPECT_EQ(amulet->pieceCount, 3);
    for (const char* name : {"amulet_1", "amulet_2", "amulet_3"}) {
        EXPECT_EQ(Model().FindItem(name)->wholeItem, amulet) << name;
        EXPECT_TRUE(Model().FindItem(name)->icon) << name;
    }

    m_state.SetItemState(5, 1);
    LoadNodeData();
    amulet = Model().FindItem("amulet");
    EXPECT_EQ(amulet->pieceCount, 1);
    EXPECT_TRUE(Model().HasItem("amulet"));
    for (int16_t index : {3, 4, 5})
        EXPECT_EQ(m_state.GetItemState(index), 99);
}

TEST_F(InventoryModel, UsingAnItemClosesItsGapAThirdOfASecondLater)
{
    FreeNodeData();
    for (const char* name : {"a", "b", "c", "d", "e"})
        AddOwned(name, static_cast<int16_t>(*name - 'a' + 1));
    m_loop.AddEvents("use c", nullptr);
    Step();
    EXPECT_EQ(Model().ConsumedItem(), Model().FindItem("c"));
    Run(0.32f);
    EXPECT_EQ(m_state.GetItemState(2), 3) << "still in its cell";
    EXPECT_EQ(Model().CountSlotItems(), 4) << "but no longer counted";
    Run(0.03f);
    const int expected[5] = {1, 2, 99, 3, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Model().Items()[i]->state, expected[i]) << i;
        EXPECT_EQ(m_state.GetItemState(static_cast<int16_t>(i)), expected[i]) << i;
    }
    EXPECT_EQ(Model().FindItem("c")->icon, nullptr);
    EXPECT_TRUE(Model().IsItemUsed("c"));
    EXPECT_TRUE(Model().HasItem("c")) << "a used item still counts as had";
}

// Using an item that has no cell of its own must not close a gap that is not there:
// an item not owned would pull every owned item down and push slot 1 out of the bar.
TEST_F(InventoryModel, UsingWhatHasNoCellLeavesTheOthersWhereTheyAre)
{
    FreeNodeData();
    AddOwned("a", 1);
    InventoryItem* orb = AddOwned("orb", 2, 2);
    AddOwned("orb_1", 2);
    AddOwned("orb_2", 0);
    AddOwned("c", 3);
    AddOwned("f", 0);
    Model().RelinkPieces();
    m_loop.AddEvents("use f, use nosuch, use, use this", nullptr);
    ASSERT_TRUE(RunToIdle());
    Run(0.5f);
    EXPECT_EQ(Model().ConsumedItem(), nullptr);
    const int unchanged[6] = {1, 2, 2, 0, 3, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_state.GetItemState(static_cast<int16_t>(i)), unchanged[i]) << Model().Items()[i]->name;

    m_loop.AddEvents("use orb_1", nullptr);
    Run(0.5f);
    EXPECT_EQ(Model().FindItem("orb_1")->state, 99);
    EXPECT_EQ(orb->state, 2) << "a piece carries its whole's slot; nothing moves";
    EXPECT_EQ(Model().FindItem("c")->state, 3);
}

TEST_F(InventoryModel, ATakeEndsAConsumptionFirst)
{
    FreeNodeData();
    for (const char* name : {"a", "b", "c", "d", "e"})
        AddOwned(name, static_cast<int16_t>(*name - 'a' + 1));
    AddOwned("f", 0);
    m_loop.AddEvents("use b, take f noshow", nullptr);
    Step();
    Step();
    EXPECT_FALSE(m_loop.IsBusy());
    const int expected[6] = {1, 99, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Model().Items()[i]->state, expected[i]) << i;
}
