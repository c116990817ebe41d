// Small builders for the puzzle rules tests: save blocks from byte lists and
// scripted random sources.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "screens/puzzles/blockfields.h"

namespace puzzle_fixture {

// The listed bytes from offset 0, the rest zero.
inline PuzzleBlock BlockOf(std::initializer_list<int> bytes)
{
    PuzzleBlock block{};
    int at = 0;
    for (int byte : bytes)
        block[at++] = static_cast<uint8_t>(byte);
    return block;
}

inline PuzzleBlock WithByte(PuzzleBlock block, int offset, int value)
{
    block[offset] = static_cast<uint8_t>(value);
    return block;
}

// Returns the values in turn, starting again after the last.
inline PuzzleRandom Cycle(std::vector<int> values)
{
    auto next = std::make_shared<size_t>(0);
    return [values = std::move(values), next] { return values[(*next)++ % values.size()]; };
}

inline PuzzleRandom Constant(int value)
{
    return [value] { return value; };
}

} // namespace puzzle_fixture
