// Helpers for the puzzle-rules suites: blocks written out by hand as the save layout
// gives them, the trip through the profile record's puzzle blocks, and the check that
// a refused block leaves the rules as they were.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "screens/puzzles/blocklayout.h"
#include "state/gamestate.h"
#include "support/managers.h"

namespace rules_block {

// The leading bytes given, zeros after them.
inline PuzzleBlock Leading(std::initializer_list<int> bytes)
{
    PuzzleBlock block{};
    int at = 0;
    for (int byte : bytes)
        block[at++] = static_cast<uint8_t>(byte);
    return block;
}

inline PuzzleBlock With(PuzzleBlock block, int offset, int value)
{
    block[offset] = static_cast<uint8_t>(value);
    return block;
}

inline std::string Hex(const PuzzleBlock& block)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : block) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Stores the block in a profile's save slot, checks it lies in the record at
// 804 + 64 * slot, and reads it back as a screen would.
inline PuzzleBlock ThroughProfile(const PuzzleBlock& block, int16_t slot)
{
    testing_support::Installed<CGameState> state;
    state.options.currentProfile = 1;
    state.SetPuzzleState(slot, block.data());
    const auto* record = reinterpret_cast<const uint8_t*>(state.CurrentRecord());
    EXPECT_EQ(std::memcmp(record + 804 + 64 * slot, block.data(), kPuzzleBlockSize), 0);
    PuzzleBlock back{};
    EXPECT_EQ(state.GetPuzzleState(slot, back.data()), !IsEmptyBlock(block));
    return back;
}

// A refused block is reported and changes nothing.
template <class Rules>
void ExpectRefused(Rules& rules, const PuzzleBlock& block)
{
    const PuzzleBlock before = rules.SaveBlock();
    EXPECT_EQ(rules.Load(block), BlockRead::Refused) << Hex(block);
    EXPECT_EQ(rules.SaveBlock(), before) << Hex(block);
}

} // namespace rules_block
