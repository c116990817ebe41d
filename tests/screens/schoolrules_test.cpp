// The school's letter slots: the shortened alphabet cycle, refused slot numbers,
// solves from blank and from a seeded saved board, the saved block's layout, and
// refused blocks.
#include <gtest/gtest.h>

#include <string>

#include "files/random.h"
#include "screens/puzzles/schoolrules.h"
#include "screens/rulesblock.h"

using namespace rules_block;

namespace {

// Drives the rules object directly, without a screen or scene, through clicks on slots and the
// 64-byte block it saves and loads. A slot holds an alphabet position, 0 for blank and 1 for 'a',
// and a click moves it on to the next letter that is shown. Each test sets up its own rules with
// NewGame or Load before it clicks. These codes are the solved board and spell "xftmahsikg".
const int kSolution[kSchoolSlots] = {24, 6, 20, 13, 1, 8, 19, 9, 11, 7};

// Clicks every slot on to its solution letter, checking that only the last click solves.
void Solve(CSchoolRules& rules)
{
    for (int slot = 0; slot < kSchoolSlots; ++slot) {
        // The cycle has 18 states, so 17 clicks reach any of them; the limit ends a loop that
        // would run forever on a letter that is never shown.
        for (int clicks = 0; rules.Code(slot) != kSolution[slot]; ++clicks) {
            ASSERT_LT(clicks, 18) << "slot " << slot;
            EXPECT_FALSE(rules.IsSolved());
            ASSERT_GE(rules.Advance(slot), 0);
        }
    }
    EXPECT_TRUE(rules.IsSolved());
}

} // namespace

TEST(SchoolRules, EighteenClicksRunTheShortenedAlphabet)
{
    CSchoolRules rules;
    rules.NewGame();
    std::string shown;
    int blanks = 0;
    for (int click = 0; click < 18; ++click) {
        const int code = rules.Advance(3);
        if (code == 0)
            ++blanks;
        else
            shown += rules.Letter(3);
    }
    EXPECT_EQ(shown, "abfghijkmopqstvxz");
    EXPECT_EQ(blanks, 1);
    EXPECT_EQ(rules.Code(3), 0);
    EXPECT_EQ(rules.Letter(3), '\0');
}

TEST(SchoolRules, OutOfRangeSlotsAreRefused)
{
    CSchoolRules rules;
    rules.NewGame();
    // Puts 'a' in the last valid slot, so that a refused call which cleared the board would show
    // in the comparison.
    rules.Advance(9);
    const PuzzleBlock before = rules.SaveBlock();
    for (int slot : {-1, 10, 19, 32767})
        EXPECT_EQ(rules.Advance(slot), -1) << slot;
    EXPECT_EQ(rules.SaveBlock(), before);
}

TEST(SchoolRules, SolvesFromBlank)
{
    // Counted along the shown letters, not the codes: 'g' is code 7 but comes fourth (a, b, f, g),
    // so slot 9 takes 4 clicks.
    const int clicks[kSchoolSlots] = {16, 3, 14, 9, 1, 5, 13, 6, 8, 4};
    CSchoolRules rules;
    ASSERT_EQ(rules.Load(PuzzleBlock{}), BlockRead::Empty);
    rules.NewGame();
    for (int slot = 0; slot < kSchoolSlots; ++slot) {
        for (int i = 0; i < clicks[slot]; ++i) {
            EXPECT_FALSE(rules.IsSolved());
            rules.Advance(slot);
        }
    }
    EXPECT_TRUE(rules.IsSolved());
    std::string word;
    for (int slot = 0; slot < kSchoolSlots; ++slot)
        word += rules.Letter(slot);
    EXPECT_EQ(word, "xftmahsikg");
}

TEST(SchoolRules, SolvesFromASeededSavedBoard)
{
    SeedGameRandom(7);
    CSchoolRules dealt;
    dealt.NewGame();
    for (int slot = 0; slot < kSchoolSlots; ++slot) {
        for (int i = GameRandom() % 18; i > 0; --i)
            dealt.Advance(slot);
    }
    CSchoolRules rules;
    ASSERT_EQ(rules.Load(ThroughProfile(dealt.SaveBlock(), 12)), BlockRead::Loaded);
    EXPECT_EQ(rules.SaveBlock(), dealt.SaveBlock());
    Solve(rules);

    CSchoolRules oneShort;
    // Only slot 9 is wrong: it holds 6 ('f'), and one click takes it to 7 ('g').
    ASSERT_EQ(oneShort.Load(Leading({24, 6, 20, 13, 1, 8, 19, 9, 11, 6})), BlockRead::Loaded);
    EXPECT_FALSE(oneShort.IsSolved());
    EXPECT_EQ(oneShort.Advance(9), 7);
    EXPECT_TRUE(oneShort.IsSolved());
}

TEST(SchoolRules, SavedBlockHasTheLayout)
{
    CSchoolRules rules;
    rules.NewGame();
    rules.Advance(0);
    for (int i = 0; i < 3; ++i)
        rules.Advance(9);
    // Three clicks pass a, b and f, so byte 9 holds the code 6 and not the click count 3.
    EXPECT_EQ(Hex(rules.SaveBlock()), Hex(With(Leading({1}), 9, 6)));
}

TEST(SchoolRules, CorruptBlocksAreRefused)
{
    // Bytes 10 and 63 are the first and last after the ten slots, and must be zero. The leading 1
    // is valid, so the later byte alone causes the refusal.
    const PuzzleBlock blocks[] = {
        Leading({27}), Leading({255}),
        Leading({3}),                  // 'c' is never shown
        With(Leading({1}), 9, 14),     // nor 'n'
        With(Leading({1}), 10, 1), With(Leading({1}), 63, 1),
    };
    CSchoolRules rules;
    rules.NewGame();
    rules.Advance(2);
    for (const PuzzleBlock& block : blocks)
        ExpectRefused(rules, block);
}
