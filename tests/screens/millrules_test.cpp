// The mill's rules without a scene: five-step turns of the ring holding the square,
// the square sliding between the rings, the solved test, scatters that never put a
// special ball into the square or beside another, byte-exact saved blocks and
// refused bad ones.
#include <gtest/gtest.h>

#include "rulesblock.h"
#include "scripted_random.h"
#include "screens/puzzles/millrules.h"

using namespace puzzle_fixture;
using namespace rules_block;

namespace {

// Side, then the 18 codes of the left ring and the 18 of the right ring.
PuzzleBlock MillBlock(int side, const std::array<int, kMillPlaces>& left, const std::array<int, kMillPlaces>& right)
{
    PuzzleBlock block{};
    block[0] = static_cast<uint8_t>(side);
    for (int place = 0; place < kMillPlaces; ++place) {
        block[1 + place] = static_cast<uint8_t>(left[place]);
        block[19 + place] = static_cast<uint8_t>(right[place]);
    }
    return block;
}

constexpr std::array<int, kMillPlaces> kBareRing = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Special balls in places 5-8: one clockwise turn of the right ring brings them into the square.
constexpr std::array<int, kMillPlaces> kOneTurnRing = {1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};

std::array<int, kMillPlaces> RingOf(const CMillRules& rules, int ring)
{
    std::array<int, kMillPlaces> balls;
    for (int place = 0; place < kMillPlaces; ++place)
        balls[place] = rules.Ball(ring, place);
    return balls;
}

// A whole turn: the first step, then one step each time the ring comes to rest.
int Turn(CMillRules& rules, int ring, int direction)
{
    if (!rules.StartTurn(ring, direction))
        return 0;
    int steps = 1;
    while (rules.ContinueTurn(ring))
        ++steps;
    return steps;
}

} // namespace

TEST(MillRules, TheStartPutsTheBallsWhereTheSceneListsThem)
{
    CMillRules rules;
    EXPECT_EQ(rules.Side(), kMillSideRight);
    for (int place = 0; place < kMillPlaces; ++place) {
        EXPECT_EQ(rules.Ball(kMillRightRing, place), place < 4 ? kMillFirstSpecial + place : place - 4);
        EXPECT_EQ(rules.Ball(kMillLeftRing, place), place < 4 ? -1 : place - 4 + 14);
    }
    EXPECT_TRUE(rules.IsSolved());
}

TEST(MillRules, ATurnMovesEveryBallFivePlacesOneStepAtATime)
{
    struct Case {
        int direction;
        int shift; // where the ball of place k ends: k + shift
    };
    for (const Case& c : {Case{kMillDown, -5}, Case{kMillUp, 5}}) {
        CMillRules rules;
        const auto before = RingOf(rules, kMillRightRing);
        ASSERT_TRUE(rules.StartTurn(kMillRightRing, c.direction));
        EXPECT_TRUE(rules.IsRotating(kMillRightRing));
        EXPECT_FALSE(rules.StartTurn(kMillRightRing, c.direction)); // not while it turns
        EXPECT_FALSE(rules.ShiftLeft());                           // nor may the square slide
        EXPECT_FALSE(rules.IsSolved());                            // nor is a turning ring solved
        int steps = 1;
        while (rules.ContinueTurn(kMillRightRing))
            ++steps;
        EXPECT_EQ(steps, kMillTurnSteps);
        EXPECT_FALSE(rules.IsRotating(kMillRightRing));
        const auto after = RingOf(rules, kMillRightRing);
        for (int place = 0; place < kMillPlaces; ++place)
            EXPECT_EQ(after[WrapBelow(place + c.shift, kMillPlaces)], before[place]) << place;
    }
}

TEST(MillRules, EighteenTurnsRestoreARing)
{
    for (int direction : {kMillDown, kMillUp}) {
        CMillRules rules;
        const auto before = RingOf(rules, kMillRightRing);
        for (int turn = 0; turn < 18; ++turn)
            ASSERT_EQ(Turn(rules, kMillRightRing, direction), kMillTurnSteps);
        EXPECT_EQ(RingOf(rules, kMillRightRing), before);
    }
}

TEST(MillRules, OnlyTheRingHoldingTheSquareTurnsAndTheSquareSlidesToTheOther)
{
    CMillRules rules;
    const auto square = RingOf(rules, kMillRightRing);
    EXPECT_FALSE(rules.StartTurn(kMillLeftRing, kMillUp));
    EXPECT_FALSE(rules.ShiftRight()); // already on the right
    ASSERT_TRUE(rules.ShiftLeft());
    EXPECT_EQ(rules.Side(), kMillSideLeft);
    EXPECT_EQ(rules.SquareRing(), kMillLeftRing);
    for (int place = 0; place < 4; ++place) {
        EXPECT_EQ(rules.Ball(kMillLeftRing, place), square[place]);
        EXPECT_EQ(rules.Ball(kMillRightRing, place), -1);
    }
    EXPECT_TRUE(rules.IsSolved()); // the square took its special balls along
    EXPECT_FALSE(rules.ShiftLeft());
    EXPECT_FALSE(rules.StartTurn(kMillRightRing, kMillDown));
    EXPECT_EQ(Turn(rules, kMillLeftRing, kMillUp), kMillTurnSteps);
    EXPECT_FALSE(rules.IsSolved());
    ASSERT_TRUE(rules.ShiftRight());
    EXPECT_EQ(rules.Side(), kMillSideRight);
    EXPECT_EQ(rules.SaveBlock()[0], kMillSideRight);
}

TEST(MillRules, OneTurnSolvesTheStoredHalfWayState)
{
    const PuzzleBlock halfWay = MillBlock(kMillSideRight, kBareRing, kOneTurnRing);
    CMillRules rules;
    ASSERT_EQ(rules.Load(ThroughProfile(halfWay, 15)), BlockRead::Loaded);
    EXPECT_EQ(rules.SaveBlock(), halfWay);
    EXPECT_FALSE(rules.IsSolved());
    ASSERT_TRUE(rules.StartTurn(kMillRightRing, kMillDown));
    for (int step = 1; step < kMillTurnSteps; ++step) {
        EXPECT_FALSE(rules.IsSolved());
        ASSERT_TRUE(rules.ContinueTurn(kMillRightRing));
    }
    EXPECT_FALSE(rules.IsSolved()); // the last step still moves
    EXPECT_FALSE(rules.ContinueTurn(kMillRightRing));
    EXPECT_TRUE(rules.IsSolved());
}

// The stored form holds boards at rest only: a turn under way is stored as the board
// it will end on, whichever of its steps the screen has come to, in either direction
// and on either ring.
TEST(MillRules, ABlockTakenDuringATurnHoldsTheBoardTheTurnEndsOn)
{
    struct Case {
        const char* what;
        int side;
        int ring;
        int direction;
    };
    const Case cases[] = {
        {"the right ring clockwise", kMillSideRight, kMillRightRing, kMillDown},
        {"the right ring counterclockwise", kMillSideRight, kMillRightRing, kMillUp},
        {"the left ring clockwise", kMillSideLeft, kMillLeftRing, kMillUp},
        {"the left ring counterclockwise", kMillSideLeft, kMillLeftRing, kMillDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::array<int, kMillPlaces> spread = {1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        const std::array<int, kMillPlaces> other = {0, 0, 0, 0, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1};
        const PuzzleBlock start =
            c.side == kMillSideRight ? MillBlock(c.side, other, spread) : MillBlock(c.side, spread, other);
        CMillRules ended;
        ASSERT_EQ(ended.Load(start), BlockRead::Loaded);
        ASSERT_EQ(Turn(ended, c.ring, c.direction), kMillTurnSteps);
        const PuzzleBlock end = ended.SaveBlock();
        ASSERT_NE(end, start);

        CMillRules rules;
        ASSERT_EQ(rules.Load(start), BlockRead::Loaded);
        ASSERT_TRUE(rules.StartTurn(c.ring, c.direction));
        for (int step = 1; step < kMillTurnSteps; ++step) {
            EXPECT_EQ(rules.SaveBlock(), end) << "after step " << step;
            ASSERT_TRUE(rules.ContinueTurn(c.ring));
        }
        EXPECT_EQ(rules.SaveBlock(), end) << "the last step still moving";
        EXPECT_FALSE(rules.ContinueTurn(c.ring));
        EXPECT_EQ(rules.SaveBlock(), end) << "at rest";
        EXPECT_EQ(RingOf(rules, c.ring), RingOf(ended, c.ring)) << "taking the block moved no ball";
    }
}

TEST(MillRules, LoadingNumbersTheBallsInPlaceOrderLeftRingFirst)
{
    // The square on the left holding special, plain, special, plain.
    std::array<int, kMillPlaces> left = {2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2};
    std::array<int, kMillPlaces> right = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const PuzzleBlock block = MillBlock(kMillSideLeft, left, right);
    CMillRules rules;
    ASSERT_EQ(rules.Load(block), BlockRead::Loaded);
    EXPECT_EQ(rules.Side(), kMillSideLeft);
    EXPECT_EQ(rules.SquareRing(), kMillLeftRing);
    EXPECT_EQ(rules.Ball(kMillLeftRing, 0), 28);
    EXPECT_EQ(rules.Ball(kMillLeftRing, 1), 0);
    EXPECT_EQ(rules.Ball(kMillLeftRing, 2), 29);
    EXPECT_EQ(rules.Ball(kMillLeftRing, 3), 1);
    EXPECT_EQ(rules.Ball(kMillLeftRing, 14), 30);
    EXPECT_EQ(rules.Ball(kMillLeftRing, 17), 31);
    EXPECT_EQ(rules.Ball(kMillRightRing, 0), -1);
    EXPECT_EQ(rules.Ball(kMillRightRing, 4), 14);
    EXPECT_EQ(rules.Ball(kMillRightRing, 17), 27);
    EXPECT_EQ(rules.SaveBlock(), block);
    EXPECT_TRUE(rules.StartTurn(kMillLeftRing, kMillDown));
}

TEST(MillRules, NewGamesNeverScatterIntoTheSquareOrSideBySide)
{
    auto check = [](const CMillRules& rules) {
        int specials = 0;
        for (int ring : {kMillLeftRing, kMillRightRing}) {
            for (int place = 0; place < kMillPlaces; ++place) {
                const bool special = CMillRules::IsSpecial(rules.Ball(ring, place));
                specials += special ? 1 : 0;
                if (special && place < 4)
                    return false;
                if (special && place + 1 < kMillPlaces && CMillRules::IsSpecial(rules.Ball(ring, place + 1)))
                    return false;
            }
        }
        CMillRules reread;
        return specials == kMillSpecialBalls && rules.Side() == kMillSideRight && !rules.IsSolved() &&
               reread.Load(rules.SaveBlock()) == BlockRead::Loaded;
    };
    for (unsigned int seed = 1; seed <= 10000; ++seed) {
        SeedGameRandom(seed);
        CMillRules rules;
        rules.NewGame();
        ASSERT_TRUE(check(rules)) << seed;
    }
    // A source that always sends a ball to the same place never settles: the fixed scatter.
    for (const PuzzleRandom& source : {Constant(0), Constant(-7), Cycle({1, 0})}) {
        CMillRules rules(source);
        rules.NewGame();
        EXPECT_TRUE(check(rules));
    }
}

TEST(MillRules, BadBlocksAreRefused)
{
    const PuzzleBlock good = MillBlock(kMillSideRight, kBareRing, kOneTurnRing);
    struct Bad {
        const char* why;
        PuzzleBlock block;
    };
    const Bad bad[] = {
        {"side 3", With(good, 0, 3)},
        {"side 6", With(good, 0, 6)},
        {"code 3", With(good, 19 + 5, 3)},
        {"a special ball made plain", With(good, 19 + 5, 1)},
        {"a plain ball made special", With(good, 19 + 9, 2)},
        {"a plain ball missing", With(good, 19 + 9, 0)},
        {"a ball in the square's places of the ring without it",
         With(With(good, 1 + 0, 1), 19 + 9, 0)},
        {"a byte after the rings", With(good, 37, 1)},
        {"the last byte", With(good, 63, 1)},
    };
    CMillRules rules;
    ASSERT_EQ(rules.Load(good), BlockRead::Loaded);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        ExpectRefused(rules, b.block);
    }
    EXPECT_EQ(rules.Load(PuzzleBlock{}), BlockRead::Empty);
}
