// Random sources for the puzzle rules tests: scripted sequences and constants, to
// force a deal or refill and to try hostile ones.
#pragma once

#include <memory>
#include <vector>

#include "screens/puzzles/blockfields.h"

namespace puzzle_fixture {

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
