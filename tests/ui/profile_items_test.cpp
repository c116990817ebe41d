// A saved profile whose item slots the grid could not draw whole (a gap, two items in
// one slot, a piece away from its whole, a whole without its piece's slot), read with
// the sample's item table as a game start or continue reads it: the model's items and
// the profile come out closed up in their order, each slot from 1 holding one item
// of its own, said in one line; a profile in order reads as it was, silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bar_fixture.h"

using namespace bar_fixture;

namespace {

class ProfileItems : public BarFixture {};

// The sample's rows: key, lantern, amulet (three pieces), amulet_1 to amulet_3, egg,
// sunflower, coco, fish.
TEST_F(ProfileItems, SlotsAreClosedUpWhenTheTablesAreRead)
{
    struct Case {
        const char* what;
        std::map<std::string, int> saved; // item states by name; the rest 0
        std::map<std::string, int> read;
    };
    const Case cases[] = {
        {"in order", {{"key", 1}, {"amulet", 2}, {"amulet_1", 2}, {"egg", 99}}, {}},
        {"a gap", {{"key", 1}, {"lantern", 3}}, {{"lantern", 2}}},
        {"two in one slot", {{"key", 2}, {"lantern", 1}, {"egg", 1}}, {{"key", 3}, {"egg", 2}}},
        {"a piece away from its whole", {{"key", 1}, {"amulet", 2}, {"amulet_1", 2}, {"amulet_2", 1}},
         {{"amulet_2", 2}}},
        {"a whole not yet given its piece's slot", {{"key", 1}, {"amulet_3", 2}, {"fish", 3}}, {{"amulet", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeNodeData();
        for (int16_t i = 0; i < kItemSlots; ++i)
            m_state.SetItemState(i, 0);
        std::map<std::string, int> expected = c.saved;
        for (const auto& [name, state] : c.read)
            expected[name] = state;
        LoadNodeData(); // the rows, to know their places
        for (const auto& [name, state] : c.saved) {
            ASSERT_NE(Model().FindItem(name.c_str()), nullptr) << name;
            m_state.SetItemState(Model().FindItem(name.c_str())->index, state);
        }

        testing::internal::CaptureStderr();
        LoadNodeData();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), c.read.empty() ? 0 : 1) << told;

        std::vector<int> slots; // the slots of the items of their own
        for (const auto& item : Model().Items()) {
            const auto found = expected.find(item->name);
            const int state = found == expected.end() ? 0 : found->second;
            EXPECT_EQ(item->state, state) << item->name;
            EXPECT_EQ(m_state.GetItemState(item->index), state) << item->name << " in the profile";
            if (item->pieceNumber == 0 && item->state >= 1 && item->state <= 98)
                slots.push_back(item->state);
            if (item->pieceNumber != 0 && item->state >= 1 && item->state <= 98) {
                EXPECT_EQ(item->wholeItem, Model().FindItem("amulet")) << item->name << " is linked";
            }
        }
        // What the grid draws: slots 1, 2, 3 ... each with one item, none left out.
        std::sort(slots.begin(), slots.end());
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(slots[i], static_cast<int>(i + 1));
        EXPECT_EQ(Model().CountSlotItems(), static_cast<int>(slots.size()));
    }
}

} // namespace
