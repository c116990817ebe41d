// The rope board: arrows on the rope table (free ropes, loops, dead ends, ignored
// arrows), the full 49-rope trail, the saved block's layout, and refused blocks.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "screens/puzzles/roperules.h"
#include "screens/rulesblock.h"

using namespace rules_block;

namespace {

// Gathers the arrows that can be taken from the current peg, as a set so that a test can compare
// them all at once.
std::set<int> FreeDirections(const CRopeRules& rules)
{
    std::set<int> free;
    for (int direction = 0; direction < kRopeDirections; ++direction) {
        if (rules.IsFree(direction))
            free.insert(direction);
    }
    return free;
}

void Walk(CRopeRules& rules, const std::vector<int>& directions)
{
    // Only an ignored arrow fails, so a walk may end in a dead end. The failure leaves this helper
    // alone, and the calling test goes on.
    for (int direction : directions)
        ASSERT_NE(rules.TakeRope(direction).outcome, RopeOutcome::Ignored) << direction;
}

// A complete trail from peg 0: the arrow for each rope in turn.
const std::vector<int> kTrail = {3, 3, 2, 0, 4, 3, 1, 5, 4, 2, 6, 0, 0, 1, 6, 0, 5,
                                 3, 4, 3, 6, 6, 3, 5, 3, 7, 0, 0, 1, 0, 3, 5, 6, 3,
                                 5, 2, 2, 5, 6, 4, 0, 7, 5, 1, 0, 0, 2, 1, 7};
// Entry i is the peg reached by arrow i of kTrail: 3, 3, 2, 0 lead to pegs 1, 4, 5 and 5. A peg
// repeated at once marks a loop, and peg 0 comes up only at the very end.
const std::vector<int> kTrailPegs = {1, 4, 5, 5, 10, 14, 14, 19, 23, 23, 22, 18, 13,
                                     10, 9, 4, 8, 9, 13, 19, 18, 17, 22, 24, 24, 21, 16,
                                     12, 7, 3, 8, 7, 6, 12, 15, 16, 17, 21, 20, 20, 15,
                                     11, 11, 6, 2, 2, 3, 1, 0};

} // namespace

TEST(RopeRules, TableGivesEveryRopeTwoEndsAndPegZeroTwo)
{
    // Each rope is counted once per arrow that leads to it, so a loop counts twice on its own peg.
    // The sums agree: 24 pegs with 4 ends and peg 0 with 2 make 98, two for each of 49 ropes.
    std::vector<int> ends(kRopeCount, 0);
    for (int peg = 0; peg < kRopePegs; ++peg) {
        int degree = 0;
        for (int direction = 0; direction < kRopeDirections; ++direction) {
            const int rope = CRopeRules::RopeAt(peg, direction);
            if (rope >= 0) {
                ++ends.at(rope);
                ++degree;
            }
        }
        // An even number of ends on every peg is what lets one trail use all ropes and come back
        // to where it began.
        EXPECT_EQ(degree, peg == 0 ? 2 : 4) << peg;
    }
    for (int rope = 0; rope < kRopeCount; ++rope)
        EXPECT_EQ(ends[rope], 2) << rope;
}

TEST(RopeRules, NewBoardOffersArrowsThreeAndFive)
{
    CRopeRules rules;
    EXPECT_EQ(rules.CurrentPeg(), 0);
    EXPECT_EQ(FreeDirections(rules), (std::set<int>{3, 5}));
    for (int rope = 0; rope < kRopeCount; ++rope)
        EXPECT_FALSE(rules.IsRopeUsed(rope));
    // An untouched board saves as the empty block, so a game not yet begun can't be told from no
    // save.
    EXPECT_TRUE(IsEmptyBlock(rules.SaveBlock()));
}

TEST(RopeRules, ArrowTable)
{
    // Each row walks the "before" arrows on a new board and then tries one more. For an ignored
    // arrow the rope is -1 and toPeg is the peg the trail already stood on.
    struct Case {
        const char* name;
        std::vector<int> before;
        int direction;
        RopeOutcome outcome;
        int rope;
        int toPeg;
        std::set<int> freeAfter;
    };
    // In the dead end row, arrow 3 takes rope 0 to peg 1 and arrow 7 takes rope 24 back to peg 0.
    // Both ropes of peg 0 are then used, so no arrow is left.
    const Case cases[] = {
        {"first rope down to peg 1", {}, 3, RopeOutcome::Moved, 0, 1, {3, 5, 7}},
        {"the other rope from peg 0", {}, 5, RopeOutcome::Moved, 24, 1, {1, 3, 5}},
        {"a loop stays on its peg", {3, 3, 2}, 0, RopeOutcome::Moved, 3, 5, {4}},
        {"the loop's other end", {3, 3, 2}, 2, RopeOutcome::Moved, 3, 5, {4}},
        {"back up the other rope is a dead end", {3}, 7, RopeOutcome::DeadEnd, 24, 0, {}},
        {"no rope in that direction", {}, 0, RopeOutcome::Ignored, -1, 0, {3, 5}},
        {"the rope just taken", {3}, 1, RopeOutcome::Ignored, -1, 1, {3, 5, 7}},
        {"direction below 0", {}, -1, RopeOutcome::Ignored, -1, 0, {3, 5}},
        {"direction above 7", {}, 8, RopeOutcome::Ignored, -1, 0, {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRopeRules rules;
        Walk(rules, c.before);
        // Block and peg are taken before the move, to compare with afterwards.
        const PuzzleBlock before = rules.SaveBlock();
        const int fromPeg = rules.CurrentPeg();
        const RopeMove move = rules.TakeRope(c.direction);
        EXPECT_EQ(move.outcome, c.outcome);
        EXPECT_EQ(move.rope, c.rope);
        EXPECT_EQ(rules.CurrentPeg(), c.toPeg);
        EXPECT_EQ(FreeDirections(rules), c.freeAfter);
        // An ignored arrow must leave the saved state exactly as it was; its fromPeg and toPeg
        // aren't checked.
        if (c.outcome == RopeOutcome::Ignored) {
            EXPECT_EQ(rules.SaveBlock(), before);
        } else {
            EXPECT_EQ(move.fromPeg, fromPeg);
            EXPECT_EQ(move.toPeg, c.toPeg);
            EXPECT_TRUE(rules.IsRopeUsed(c.rope));
        }
    }
}

TEST(RopeRules, LoopUsesBothItsEnds)
{
    CRopeRules rules;
    Walk(rules, {3, 3, 2, 0});
    // Only arrow 0 was taken, yet arrow 2 is used as well, since both are ends of rope 3.
    // Otherwise the same loop could be taken twice.
    EXPECT_EQ(rules.EndState(5, 0), RopeEnd::Used);
    EXPECT_EQ(rules.EndState(5, 2), RopeEnd::Used);
    EXPECT_EQ(rules.EndState(5, 4), RopeEnd::Free);
    EXPECT_EQ(rules.EndState(5, 1), RopeEnd::None);
}

TEST(RopeRules, DeadEndThenResetGivesTheNewBoard)
{
    CRopeRules rules;
    EXPECT_EQ(rules.TakeRope(3).outcome, RopeOutcome::Moved);
    // The dead-end move is still carried out and its rope used up; the board then waits for Reset.
    EXPECT_EQ(rules.TakeRope(7).outcome, RopeOutcome::DeadEnd);
    EXPECT_FALSE(rules.HasFreeRope());
    rules.Reset();
    EXPECT_EQ(rules.CurrentPeg(), 0);
    EXPECT_EQ(FreeDirections(rules), (std::set<int>{3, 5}));
    EXPECT_TRUE(IsEmptyBlock(rules.SaveBlock()));
}

TEST(RopeRules, FullTrailUsesEveryRopeAndEndsAtPegZero)
{
    CRopeRules rules;
    PuzzleBlock beforeLast{};
    for (size_t i = 0; i < kTrail.size(); ++i) {
        SCOPED_TRACE(i);
        // Overwritten before every arrow, so after the loop it holds the board with 48 ropes used.
        beforeLast = rules.SaveBlock();
        const RopeMove move = rules.TakeRope(kTrail[i]);
        // The last move also leaves no free rope, but with all ropes used it must report Solved
        // and not DeadEnd.
        EXPECT_EQ(move.outcome, i + 1 == kTrail.size() ? RopeOutcome::Solved : RopeOutcome::Moved);
        EXPECT_EQ(move.toPeg, kTrailPegs[i]);
    }
    EXPECT_TRUE(rules.AllRopesUsed());
    EXPECT_EQ(rules.CurrentPeg(), 0);
    EXPECT_FALSE(rules.HasFreeRope());

    // The board one rope short: everything used but rope 24, the trail at peg 1.
    PuzzleBlock expected{};
    for (int rope = 0; rope < kRopeCount; ++rope)
        expected[rope] = rope == 24 ? 0 : 1;
    // Bytes 0 to 48 are the used flags, one per rope, and byte 50 is the peg where the trail
    // stands.
    expected[50] = 1;
    EXPECT_EQ(Hex(beforeLast), Hex(expected));
    CRopeRules reopened;
    ASSERT_EQ(reopened.Load(ThroughProfile(beforeLast, 3)), BlockRead::Loaded);
    // From peg 1 the one rope left is 24, by arrow 7, and it closes the trail at peg 0.
    EXPECT_EQ(FreeDirections(reopened), (std::set<int>{7}));
    EXPECT_EQ(reopened.TakeRope(7).outcome, RopeOutcome::Solved);
}

TEST(RopeRules, SavedBlockHasTheLayoutAndReopens)
{
    CRopeRules rules;
    Walk(rules, {3, 3});
    const PuzzleBlock block = rules.SaveBlock();
    // Arrows 3 and 3 take ropes 0 and 1, from peg 0 over peg 1 to peg 4: flags 0 and 1 are set and
    // byte 50 is 4.
    EXPECT_EQ(Hex(block), Hex(With(Leading({1, 1}), 50, 4)));

    CRopeRules reopened;
    ASSERT_EQ(reopened.Load(ThroughProfile(block, 15)), BlockRead::Loaded);
    EXPECT_EQ(reopened.CurrentPeg(), 4);
    EXPECT_TRUE(reopened.IsRopeUsed(0));
    EXPECT_TRUE(reopened.IsRopeUsed(1));
    EXPECT_FALSE(reopened.IsRopeUsed(2));
    // Peg 4 has four rope ends, and the one the trail came in by is used, which leaves three.
    EXPECT_EQ(FreeDirections(reopened), (std::set<int>{2, 4, 5}));
    EXPECT_EQ(reopened.SaveBlock(), block);

    CRopeRules empty;
    // A block of zeros reports Empty, which is a result apart from a refusal.
    EXPECT_EQ(empty.Load(PuzzleBlock{}), BlockRead::Empty);
}

TEST(RopeRules, CorruptBlocksAreRefused)
{
    PuzzleBlock complete{};
    for (int rope = 0; rope < kRopeCount; ++rope)
        complete[rope] = 1;
    // A valid block, the same as two arrows from a new board give; the first five blocks below
    // each spoil a single byte of it.
    const PuzzleBlock atPeg4 = With(Leading({1, 1}), 50, 4);
    const PuzzleBlock blocks[] = {
        With(atPeg4, 50, 25),             // no such peg
        With(atPeg4, 50, 255),
        With(atPeg4, 49, 1),              // a byte outside the fields
        With(atPeg4, 63, 1),
        With(atPeg4, 2, 2),               // a used flag other than 0 or 1
        With(Leading({1}), 50, 5),        // rope 0 does not end at peg 5
        With(Leading({1, 1}), 50, 1),     // the trail's end is not peg 1
        Leading({0, 0, 0, 1}),            // loop 3 not joined to peg 0
        With(complete, 50, 0),            // the finished board is never saved
        With(With(Leading({1}), 24, 1), 50, 0), // a dead end is never saved
    };
    CRopeRules rules;
    // The board is in mid-game at peg 5, so a refused block that changed it anyway would show in
    // the peg checked at the end.
    Walk(rules, {3, 3, 2});
    for (const PuzzleBlock& block : blocks)
        ExpectRefused(rules, block);
    EXPECT_EQ(rules.CurrentPeg(), 5);
}
