// The answers of the puzzles whose rules the tests and the play bot solve by search
// or by a strategy: the statue's fewest moves, the mill's fewest presses and the mine's
// best swap, each worked out on the rules alone (the screens play them).
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "screens/puzzles/blocklayout.h"
#include "screens/puzzles/millrules.h"
#include "screens/puzzles/minerules.h"
#include "screens/puzzles/statuerules.h"

namespace puzzle_answers {

namespace statue {

// An arrangement, cell column * 3 + row: the block in it, -1 empty.
using Cells = std::array<int8_t, kStatueCells>;

struct Move {
    bool turn = true; // a row turn, else a block's slide
    int index = 0;    // the row, or the block
    int by = 0;       // -1 left or up, +1 right or down
};

uint64_t Key(const Cells& cells);
// Every move from an arrangement and where it leads.
std::vector<std::pair<Move, Cells>> Moves(const Cells& from);
// The moves from start to the solved arrangement; empty when none was found.
std::vector<Move> Solve(const Cells& start);

} // namespace statue

namespace mill {

// The hot spots' pictures, in the order of Turn below.
inline constexpr const char* kButtons[] = {"mill_right_cw", "mill_right_ccw", "mill_left_cw", "mill_left_ccw",
                                    "mill_slide_left", "mill_slide_right"};

// What one button does to the rules, the turn played to its end.
bool Press(CMillRules& rules, int button);
// The buttons from the state to a solved one, breadth first over whole turns and slides.
std::vector<int> Solve(const PuzzleBlock& start);

} // namespace mill

namespace mine {

using Colours = std::array<int, kMineCells>;

struct Swap {
    int a = -1;
    int b = -1;
};

// The cells lying in a row or column run of three or more.
std::array<bool, kMineCells> RunCells(const Colours& colour);
// The neighbours whose swap makes runs over the most whole chains (any run, when none
// covers a whole chain); a = -1 when no swap makes a run.
Swap BestSwap(const CMineRules& rules);

} // namespace mine

} // namespace puzzle_answers
