// The dot rings: the rings a turn word names, turns and their wrap, the one solution
// (up to turning every ring alike) found by search, the turns that reach it, the saved
// block's layout, and refused blocks.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "screens/puzzles/dotringsrules.h"
#include "screens/rulesblock.h"

using namespace rules_block;

namespace {

std::array<int, kDotRings> Steps(const CDotRingsRules& rules)
{
    std::array<int, kDotRings> steps{};
    for (int ring = 0; ring < kDotRings; ++ring)
        steps[ring] = rules.Step(ring);
    return steps;
}

// Builds a board standing at the given steps by writing them as a saved block, one byte per ring,
// and loading it. Steps must lie in 0 to 11, or the load expectation fails.
CDotRingsRules WithSteps(const std::array<int, kDotRings>& steps)
{
    CDotRingsRules rules;
    PuzzleBlock block{};
    for (int ring = 0; ring < kDotRings; ++ring)
        block[ring] = static_cast<uint8_t>(steps[ring]);
    // All steps at zero make an empty block, which Load reports as Empty rather than Loaded. The
    // fresh rules are returned as they stand in that case, and the search below meets it at code
    // 0.
    if (!IsEmptyBlock(block)) {
        EXPECT_EQ(rules.Load(block), BlockRead::Loaded);
    }
    return rules;
}

} // namespace

TEST(DotRingsRules, ArgumentDigitsNameRings)
{
    struct Case {
        const char* argument;
        unsigned rings;
    };
    // Digit n sets bit n, so "25" gives bits 2 and 5. Digits past the last ring and other
    // characters add nothing, and a repeated digit sets its bit once.
    const Case cases[] = {
        {"0", 0b000001}, {"25", 0b100100}, {"13", 0b001010}, {"5", 0b100000},
        {"6789", 0},     {"", 0},          {"x5-", 0b100000}, {"000", 0b000001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDotRingsRules::RingsNamed(c.argument), c.rings) << c.argument;
}

TEST(DotRingsRules, TurnsStepAndWrap)
{
    CDotRingsRules rules;
    rules.NewGame();
    // Turn returns the mask of the rings it moved. A counterclockwise turn from step 0 wraps to
    // 11, and the clockwise turn after it wraps back to 0.
    EXPECT_EQ(rules.Turn(0b000001, false), 0b000001u);
    EXPECT_EQ(rules.Step(0), 11);
    EXPECT_EQ(rules.Turn(0b000001, true), 0b000001u);
    EXPECT_EQ(rules.Step(0), 0);
    EXPECT_EQ(rules.Turn(CDotRingsRules::RingsNamed("13"), true), 0b001010u);
    EXPECT_EQ(Steps(rules), (std::array<int, kDotRings>{0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(rules.Turn(0, true), 0u);
    EXPECT_EQ(rules.Turn(0b1000000, true), 0u) << "bit 6 names no ring";
    EXPECT_EQ(Steps(rules), (std::array<int, kDotRings>{0, 1, 0, 1, 0, 0}));
}

TEST(DotRingsRules, NewBoardIsNotSolved)
{
    CDotRingsRules rules;
    rules.NewGame();
    EXPECT_TRUE(CDotRingsRules::HasDot(0, 1, 0));
    EXPECT_TRUE(CDotRingsRules::HasDot(1, 1, 0));
    EXPECT_FALSE(CDotRingsRules::HasDot(0, 0, 0));
    // Rings run from 0 to 5, so ring 6 has no dot even at a place where rings 0 and 1 have one.
    EXPECT_FALSE(CDotRingsRules::HasDot(6, 1, 0));
    EXPECT_FALSE(rules.IsSolved());
}

TEST(DotRingsRules, OneSolutionUpToTurningAllRingsAlike)
{
    // Turning every ring by the same step turns the covered places with them, so the
    // search keeps ring 0 at step 0.
    std::vector<std::array<int, kDotRings>> found;
    std::array<int, kDotRings> steps{};
    for (int code = 0; code < 12 * 12 * 12 * 12 * 12; ++code) {
        // Reads code as five base-12 digits, ring 1 lowest: 222334 gives 10, 11, 7, 8, 10 for
        // rings 1 to 5.
        for (int ring = 1, rest = code; ring < kDotRings; ++ring, rest /= 12)
            steps[ring] = rest % 12;
        if (WithSteps(steps).IsSolved())
            found.push_back(steps);
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (std::array<int, kDotRings>{0, 10, 11, 7, 8, 10}));
    for (int turn = 0; turn < kDotPositions; ++turn) {
        std::array<int, kDotRings> turned{};
        for (int ring = 0; ring < kDotRings; ++ring)
            turned[ring] = (found[0][ring] + turn) % kDotPositions;
        EXPECT_TRUE(WithSteps(turned).IsSolved()) << turn;
        // Moves one ring a step further to break the alignment. At turn 2 the solved steps are 2,
        // 0, 1, 9, 10, 0, and ring 2 goes from 1 to 2.
        turned[turn % kDotRings] = (turned[turn % kDotRings] + 1) % kDotPositions;
        EXPECT_FALSE(WithSteps(turned).IsSolved()) << turn;
    }
}

TEST(DotRingsRules, TurnWordsSolveTheNewBoard)
{
    struct Turn {
        const char* argument;
        bool clockwise;
    };
    // From all zeros, the first two turns bring ring 0 to 2 and ring 2 to 1. The rest take ring 3
    // back to 9 and ring 4 to 10, which is the searched solution with all rings turned by 2.
    const Turn turns[] = {
        {"02", true}, {"0", true}, {"34", false}, {"34", false}, {"3", false},
    };
    CDotRingsRules rules;
    rules.NewGame();
    for (const Turn& turn : turns) {
        // Checked before the turn, so the board must stay unsolved until the last one.
        EXPECT_FALSE(rules.IsSolved()) << turn.argument;
        EXPECT_NE(rules.Turn(CDotRingsRules::RingsNamed(turn.argument), turn.clockwise), 0u);
    }
    EXPECT_EQ(Steps(rules), (std::array<int, kDotRings>{2, 0, 1, 9, 10, 0}));
    EXPECT_TRUE(rules.IsSolved());
}

TEST(DotRingsRules, SavedBlockHasTheLayoutAndReopens)
{
    CDotRingsRules rules;
    rules.NewGame();
    rules.Turn(0b100001, false);
    rules.Turn(0b000100, true);
    const PuzzleBlock block = rules.SaveBlock();
    EXPECT_EQ(Hex(block), Hex(Leading({11, 0, 1, 0, 0, 11})));

    CDotRingsRules reopened;
    ASSERT_EQ(reopened.Load(ThroughProfile(block, 0)), BlockRead::Loaded);
    EXPECT_EQ(Steps(reopened), Steps(rules));
    EXPECT_EQ(reopened.Load(PuzzleBlock{}), BlockRead::Empty);

    // One turn from the solution.
    CDotRingsRules last;
    // Ring 5 stands at 11, so one clockwise turn wraps it to 0 and completes the solution.
    ASSERT_EQ(last.Load(Leading({2, 0, 1, 9, 10, 11})), BlockRead::Loaded);
    EXPECT_FALSE(last.IsSolved());
    last.Turn(CDotRingsRules::RingsNamed("5"), true);
    EXPECT_TRUE(last.IsSolved());
}

TEST(DotRingsRules, CorruptBlocksAreRefused)
{
    // The first two hold a step above 11, in the first and last ring. The others have valid steps
    // but a nonzero byte after the six rings, at index 6 and at index 63.
    const PuzzleBlock blocks[] = {
        Leading({12}), Leading({0, 0, 0, 0, 0, 255}), Leading({1, 1, 1, 1, 1, 1, 1}), With(Leading({1}), 63, 1),
    };
    CDotRingsRules rules;
    rules.NewGame();
    rules.Turn(0b10, true);
    for (const PuzzleBlock& block : blocks)
        ExpectRefused(rules, block);
}
