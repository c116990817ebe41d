// The cave's letter wheels: the words at index 0, the wrap of a wheel, refused wheel
// numbers, the new-game shuffle (never a complete word), solves from a new game and
// from a seeded one, the saved block's layout, and refused blocks.
#include <gtest/gtest.h>

#include <string>

#include "files/random.h"
#include "screens/puzzles/caverules.h"
#include "screens/rulesblock.h"

using namespace rules_block;

namespace {

std::string Shown(const CCaveRules& rules)
{
    std::string text;
    for (int wheel = 0; wheel < kCaveWheels; ++wheel)
        text += rules.Letter(wheel);
    return text;
}

// Clicks every wheel round to its first letter, checking that only the last click solves.
void Solve(CCaveRules& rules)
{
    int clicksLeft = 0;
    // A wheel at index 2 of 5 needs 3 clicks; the outer remainder makes a wheel already at 0 count
    // 0 instead of 5.
    for (int wheel = 0; wheel < kCaveWheels; ++wheel)
        clicksLeft += (kCaveWheelLetters - rules.Index(wheel)) % kCaveWheelLetters;
    // With every wheel at 0 the loops below would check nothing. A failed ASSERT leaves only this
    // helper, which must return void for it to compile.
    ASSERT_GT(clicksLeft, 0);
    for (int wheel = 0; wheel < kCaveWheels; ++wheel) {
        while (rules.Index(wheel) != 0) {
            EXPECT_FALSE(rules.IsSolved());
            ASSERT_TRUE(rules.Advance(wheel));
            --clicksLeft;
        }
    }
    // Comes out at 0 only if the clicks made match the sum worked out beforehand, so a wheel that
    // moved by more or less than one index shows up here.
    EXPECT_EQ(clicksLeft, 0);
    EXPECT_TRUE(rules.IsSolved());
}

} // namespace

TEST(CaveRules, FirstLettersSpellTheFourWords)
{
    CCaveRules rules;
    // One byte per wheel, in word order. Wheels 4, 9 and 14 are already at index 0, so they show
    // the o of "yellow", the d of "cold" and the r of "round" from the start.
    ASSERT_EQ(rules.Load(Leading({1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4})), BlockRead::Loaded);
    EXPECT_EQ(Shown(rules), "frncorwcgdsrpvriekt");
    for (int wheel = 0; wheel < kCaveWheels; ++wheel) {
        while (rules.Index(wheel) != 0)
            rules.Advance(wheel);
    }
    // The adjacent literals join into one 19-letter string, as Shown puts no gap between words.
    EXPECT_EQ(Shown(rules), "yellow" "cold" "loud" "round");
}

TEST(CaveRules, WheelWrapsAndOutOfRangeWheelsAreRefused)
{
    CCaveRules rules;
    // Index 4 is a wheel's last, so one click wraps it to 0. The other wheels are at 0 already,
    // which makes that click the solving one.
    ASSERT_EQ(rules.Load(With(PuzzleBlock{}, 18, 4)), BlockRead::Loaded);
    EXPECT_EQ(rules.Letter(18), 't');
    EXPECT_FALSE(rules.IsSolved());
    EXPECT_TRUE(rules.Advance(18));
    EXPECT_EQ(rules.Index(18), 0);
    EXPECT_TRUE(rules.IsSolved());

    const PuzzleBlock before = rules.SaveBlock();
    for (int wheel : {-1, 19, 1000, -32768})
        EXPECT_FALSE(rules.Advance(wheel)) << wheel;
    EXPECT_EQ(rules.SaveBlock(), before);
    EXPECT_EQ(rules.Letter(19), '\0');
}

TEST(CaveRules, NewGameNeverStartsWithACompleteWord)
{
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        SeedGameRandom(seed);
        CCaveRules rules;
        rules.NewGame();
        for (int word = 0; word < kCaveWords; ++word)
            ASSERT_FALSE(rules.IsWordComplete(word)) << "seed " << seed;
        const PuzzleBlock block = rules.SaveBlock();
        // A block of zeros reads back as Empty, not Loaded, so a new game stored that way would be
        // lost on reopening.
        ASSERT_FALSE(IsEmptyBlock(block));
        CCaveRules reopened;
        ASSERT_EQ(reopened.Load(block), BlockRead::Loaded);
        ASSERT_EQ(reopened.SaveBlock(), block);
    }
}

TEST(CaveRules, SolvesFromANewGameAndFromASeededOne)
{
    // Nothing saved: the screen starts a new game.
    CCaveRules fresh;
    ASSERT_EQ(fresh.Load(PuzzleBlock{}), BlockRead::Empty);
    fresh.NewGame();
    Solve(fresh);

    SeedGameRandom(19);
    CCaveRules seeded;
    seeded.NewGame();
    CCaveRules reopened;
    ASSERT_EQ(reopened.Load(ThroughProfile(seeded.SaveBlock(), 4)), BlockRead::Loaded);
    // Solved on the reopened copy, so the indices must have survived the saved block.
    Solve(reopened);
}

TEST(CaveRules, SavedBlockHasTheLayout)
{
    CCaveRules rules;
    ASSERT_EQ(rules.Load(Leading({4, 4, 4, 4, 4, 4})), BlockRead::Loaded);
    rules.Advance(0);
    rules.Advance(7);
    rules.Advance(7);
    // Wheel 0 wraps from 4 to 0 and wheel 7 goes from 0 to 2, each in the byte of its own number.
    EXPECT_EQ(Hex(rules.SaveBlock()), Hex(Leading({0, 4, 4, 4, 4, 4, 0, 2})));
}

TEST(CaveRules, CorruptBlocksAreRefused)
{
    // In turn: an index one past the highest, a bad index on the last wheel, then a stray value in
    // the first byte after the wheels and in the block's last byte.
    const PuzzleBlock blocks[] = {
        Leading({5}), With(Leading({1}), 18, 255), With(Leading({1}), 19, 1), With(Leading({1}), 63, 1),
    };
    CCaveRules rules;
    ASSERT_EQ(rules.Load(Leading({1, 2, 3})), BlockRead::Loaded);
    for (const PuzzleBlock& block : blocks)
        ExpectRefused(rules, block);
}
