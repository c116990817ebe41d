// The sliding lock: shifts and turns from boards given as saved blocks, the shortest
// solution found by searching every reachable board, the saved block's layout, and
// refused blocks (none of which can make a shift go the wrong way).
#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <string>
#include <vector>

#include "screens/puzzles/lockrules.h"
#include "screens/rulesblock.h"

using namespace rules_block;

namespace {

// 'L' shift left, 'R' shift right, 'T' turn; true when the move was accepted.
bool Apply(CLockRules& rules, char move)
{
    // Shifts report acceptance in a struct, while a turn answers with the number of the piece it
    // turned. Piece 0 is a valid answer, so the test is >= 0. Anything other than 'L' or 'R'
    // counts as a turn.
    switch (move) {
    case 'L':
        return rules.ShiftLeft().accepted;
    case 'R':
        return rules.ShiftRight().accepted;
    default:
        return rules.Turn() >= 0;
    }
}

// Builds a game standing on the given board, so that a test can start from any position without
// playing up to it.
CLockRules FromBlock(const PuzzleBlock& block)
{
    CLockRules rules;
    rules.NewGame();
    // Loading an all-zero block answers Empty instead of Loaded, so such a block is not loaded and
    // the new game stands.
    if (!IsEmptyBlock(block)) {
        EXPECT_EQ(rules.Load(block), BlockRead::Loaded) << Hex(block);
    }
    return rules;
}

} // namespace

TEST(LockRules, NewGameHasTheGroupAtTheRightEnd)
{
    CLockRules rules;
    rules.NewGame();
    EXPECT_EQ(rules.FirstSlot(), 5);
    // The four pieces lie side by side from the first slot on: slot 5 holds piece 0 and slot 8
    // holds piece 3, while slots 0 to 4 are empty.
    for (int slot = 0; slot < kLockSlots; ++slot)
        EXPECT_EQ(rules.PieceInSlot(slot), slot >= 5 ? slot - 5 : -1) << slot;
    // Numbers off either end of the bar answer -1, just as an empty slot does.
    EXPECT_EQ(rules.PieceInSlot(-1), -1);
    EXPECT_EQ(rules.PieceInSlot(9), -1);
    EXPECT_FALSE(rules.IsOpen());
    // Byte 0 is the slot of the first piece; bytes 1 to 4 are the turned flags of pieces 0 to 3.
    EXPECT_EQ(Hex(rules.SaveBlock()), Hex(Leading({5, 0, 0, 0, 0})));
}

TEST(LockRules, MoveTable)
{
    // Shift distances are signed, with left negative. A refused shift has distance 0 and a refused
    // turn has piece -1. Rows read only the fields of their own kind of move.
    struct Case {
        const char* name;
        PuzzleBlock start;
        char move;
        bool accepted;
        int slots;  // shifts
        bool opens; // shifts
        int piece;  // turns
        PuzzleBlock after;
    };
    const PuzzleBlock fresh = Leading({5, 0, 0, 0, 0});
    // The gate is slot 4. A shift left runs until an unturned piece stands there: from {5, 1, 0,
    // 0, 0} piece 0 passes on to slot 3 and piece 1 stops in slot 4, a distance of -2.
    const Case cases[] = {
        {"first unturned piece stops at the gate", fresh, 'L', true, -1, false, -1, Leading({4, 0, 0, 0, 0})},
        {"a turned first piece passes, the next stops", Leading({5, 1, 0, 0, 0}), 'L', true, -2, false, -1,
         Leading({3, 1, 0, 0, 0})},
        {"all turned: the group goes to the left end", Leading({5, 1, 1, 1, 1}), 'L', true, -5, true, -1,
         Leading({0, 1, 1, 1, 1})},
        {"unturned piece in the gate", Leading({4, 0, 1, 0, 0}), 'L', false, 0, false, -1, Leading({4, 0, 1, 0, 0})},
        {"turned piece in the gate shifts on", Leading({4, 1, 0, 0, 0}), 'L', true, -1, false, -1,
         Leading({3, 1, 0, 0, 0})},
        {"the open lock shifts no further left", Leading({0, 1, 1, 1, 1}), 'L', false, 0, false, -1,
         Leading({0, 1, 1, 1, 1})},
        {"right end: no shift right", fresh, 'R', false, 0, false, -1, fresh},
        {"shift right always goes to slots 5-8", Leading({2, 1, 1, 0, 1}), 'R', true, 3, false, -1,
         Leading({5, 1, 1, 0, 1})},
        {"the gate does not stop a shift right", Leading({4, 0, 1, 0, 0}), 'R', true, 1, false, -1,
         Leading({5, 0, 1, 0, 0})},
        {"turn the piece in slot 5", fresh, 'T', true, 0, false, 0, Leading({5, 1, 0, 0, 0})},
        {"turn it back", Leading({5, 1, 0, 0, 0}), 'T', true, 0, false, 0, fresh},
        {"turn the second piece when the first waits in the gate", Leading({4, 0, 0, 0, 0}), 'T', true, 0, false,
         1, Leading({4, 0, 1, 0, 0})},
        {"no turn with a turned piece in the gate", Leading({4, 1, 0, 0, 0}), 'T', false, 0, false, -1,
         Leading({4, 1, 0, 0, 0})},
        {"no turn with slot 5 empty", Leading({1, 1, 1, 1, 0}), 'T', false, 0, false, -1, Leading({1, 1, 1, 1, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLockRules rules = FromBlock(c.start);
        if (c.move == 'T') {
            const int piece = rules.Turn();
            EXPECT_EQ(piece >= 0, c.accepted);
            EXPECT_EQ(piece, c.piece);
        } else {
            const LockShift shift = c.move == 'L' ? rules.ShiftLeft() : rules.ShiftRight();
            EXPECT_EQ(shift.accepted, c.accepted);
            EXPECT_EQ(shift.slots, c.slots);
            EXPECT_EQ(shift.opens, c.opens);
        }
        // Compared after refused moves too, which must leave the board as it was.
        EXPECT_EQ(Hex(rules.SaveBlock()), Hex(c.after));
    }
}

TEST(LockRules, ShortestSolutionHasTwentyOneMovesAmongThirtyTwoBoards)
{
    // A breadth-first search: boards leave the queue in order of their distance from the new game,
    // so the first open board met gives the shortest solution. The map holds each board's distance
    // and also marks it as seen. The search goes on past the solution in order to count the
    // boards.
    CLockRules start;
    start.NewGame();
    std::map<PuzzleBlock, int> depth{{start.SaveBlock(), 0}};
    std::queue<PuzzleBlock> open;
    open.push(start.SaveBlock());
    int shortest = -1;
    while (!open.empty()) {
        const PuzzleBlock board = open.front();
        open.pop();
        for (char move : std::string("LRT")) {
            // A move changes the game, so each one is tried on a fresh copy of the board.
            CLockRules rules = FromBlock(board);
            if (!Apply(rules, move))
                continue;
            const PuzzleBlock next = rules.SaveBlock();
            // emplace leaves a known board alone and returns false in second, so a board keeps its
            // first, shortest distance and is queued once.
            if (depth.emplace(next, depth[board] + 1).second) {
                open.push(next);
                if (rules.IsOpen() && shortest < 0)
                    shortest = depth[next];
            }
        }
    }
    EXPECT_EQ(shortest, 21);
    // Sixteen flag patterns, each with the group at the right end or where a shift left stops it.
    EXPECT_EQ(depth.size(), 32u);

    // Every reachable board is one that the loader takes back.
    for (const auto& [board, moves] : depth) {
        CLockRules reopened;
        EXPECT_EQ(reopened.Load(board), BlockRead::Loaded) << Hex(board);
    }

    // The solution: turn each piece in slot 5, bringing the next one there.
    const std::string solution = "LTRTLTRTLTRTLTRTLTRTL";
    CLockRules rules;
    rules.NewGame();
    for (size_t i = 0; i < solution.size(); ++i) {
        SCOPED_TRACE(i);
        // Checked before each move, so the lock must open on the last move and no sooner.
        EXPECT_FALSE(rules.IsOpen());
        EXPECT_TRUE(Apply(rules, solution[i]));
    }
    EXPECT_TRUE(rules.IsOpen());
}

TEST(LockRules, SavedBlockHasTheLayoutAndReopens)
{
    CLockRules rules;
    rules.NewGame();
    ASSERT_TRUE(Apply(rules, 'L'));
    ASSERT_TRUE(Apply(rules, 'T'));
    const PuzzleBlock block = rules.SaveBlock();
    // The shift puts piece 0 in the gate and piece 1 in slot 5, so the turn sets the flag of piece
    // 1, which is byte 2.
    EXPECT_EQ(Hex(block), Hex(Leading({4, 0, 1, 0, 0})));

    CLockRules reopened;
    reopened.NewGame();
    ASSERT_EQ(reopened.Load(ThroughProfile(block, 9)), BlockRead::Loaded);
    EXPECT_EQ(reopened.FirstSlot(), 4);
    EXPECT_FALSE(reopened.IsTurned(0));
    EXPECT_TRUE(reopened.IsTurned(1));
    EXPECT_EQ(reopened.SaveBlock(), block);
    EXPECT_EQ(reopened.Load(PuzzleBlock{}), BlockRead::Empty);

    // A saved open lock is found open again.
    ASSERT_EQ(reopened.Load(Leading({0, 1, 1, 1, 1})), BlockRead::Loaded);
    EXPECT_TRUE(reopened.IsOpen());
}

TEST(LockRules, CorruptBlocksAreRefused)
{
    // Each block breaks one rule. With the first piece in slot 6 the last would be in slot 9, past
    // the end. In {2, 1, 0, 1, 1} the unturned piece 1 is in slot 3, which it could not have
    // reached through the gate.
    const PuzzleBlock blocks[] = {
        Leading({6, 1, 1, 1, 1}),   // the group would leave the bar
        Leading({255, 0, 0, 0, 0}),
        Leading({5, 2, 0, 0, 0}),   // a turned flag other than 0 or 1
        Leading({5, 0, 0, 0, 0, 1}), // a byte past the flags
        With(Leading({5}), 63, 1),
        Leading({0, 1, 1, 1, 0}),   // an unturned piece left of the gate
        Leading({2, 1, 0, 1, 1}),
        Leading({3, 0, 1, 1, 1}),
    };
    CLockRules rules;
    rules.NewGame();
    for (const PuzzleBlock& block : blocks)
        ExpectRefused(rules, block);
}

TEST(LockRules, NoAcceptedBlockGivesABackwardShiftOrLeavesTheBar)
{
    // Tries first slots beyond the valid 5 as well, with all sixteen flag patterns, and lets the
    // loader choose which boards are played.
    for (int first = 0; first <= 7; ++first) {
        for (int flags = 0; flags < 16; ++flags) {
            // Bit n of flags is the turned flag of piece n: 5 turns pieces 0 and 2.
            PuzzleBlock block = Leading({first});
            for (int piece = 0; piece < kLockPieces; ++piece)
                block[1 + piece] = (flags >> piece) & 1;
            CLockRules rules;
            rules.NewGame();
            if (rules.Load(block) != BlockRead::Loaded)
                continue;
            for (char move : std::string("LTLRTLL")) {
                if (move == 'L') {
                    const LockShift shift = rules.ShiftLeft();
                    // An unturned piece already left of the gate would make the distance to the
                    // gate positive: from {2, 1, 0, 1, 1} the group would have to go right to slot
                    // 3. A refused shift has no distance to check.
                    EXPECT_TRUE(!shift.accepted || shift.slots < 0) << Hex(block);
                } else {
                    // The result is ignored because a turn may be refused here; only the bounds
                    // below matter.
                    Apply(rules, move);
                }
                EXPECT_GE(rules.FirstSlot(), 0);
                // The first piece can be in slot 5 at most, as 5 + 4 is the full nine slots.
                EXPECT_LE(rules.FirstSlot() + kLockPieces, kLockSlots);
            }
        }
    }
}
