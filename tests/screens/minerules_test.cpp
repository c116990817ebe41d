// The mine's rules without a scene: swaps that stay or go back, runs breaking jewels
// and chains, falls and cascades, the refill, the solved report and when the board is
// stored; the deal and refill loops end even with a hostile random source; saved
// blocks round-trip byte for byte and bad ones are refused.
#include <gtest/gtest.h>

#include <string>

#include "rulesblock.h"
#include "scripted_random.h"
#include "screens/puzzles/minerules.h"

using namespace puzzle_fixture;
using namespace rules_block;

namespace {

// Rows top to bottom: a digit is a jewel's colour on a whole chain, a letter a-e the
// colour 0-4 on a broken chain.
using Rows = std::array<const char*, kMineRows>;

// Builds a saved block straight from a drawn board, cell index being column + kMineColumns * row.
// The block starts zeroed and only its first kMineCells bytes are written, so the bytes after the
// cells stay zero; Load refuses a block in which they are not.
PuzzleBlock MineBlock(const Rows& rows)
{
    PuzzleBlock block{};
    for (int row = 0; row < kMineRows; ++row) {
        for (int column = 0; column < kMineColumns; ++column) {
            const char c = rows[row][column];
            // Lower-case letters sort after digits in the character set, so one comparison tells
            // the two kinds apart: '3' becomes 3, while 'c' becomes 2 + kMineBrokenCode.
            block[column + kMineColumns * row] =
                static_cast<uint8_t>(c >= 'a' ? c - 'a' + kMineBrokenCode : c - '0');
        }
    }
    return block;
}

// The reverse of MineBlock, but read through Colour and IsChainBroken instead of SaveBlock, so a
// board check does not depend on the save code. A failed comparison prints the rows in the same
// notation as the tables.
std::vector<std::string> Shown(const CMineRules& rules)
{
    std::vector<std::string> rows;
    for (int row = 0; row < kMineRows; ++row) {
        std::string text;
        for (int column = 0; column < kMineColumns; ++column) {
            const int cell = column + kMineColumns * row;
            text += static_cast<char>(rules.IsChainBroken(cell) ? 'a' + rules.Colour(cell) : '0' + rules.Colour(cell));
        }
        rows.push_back(text);
    }
    return rows;
}

// Rows holds const char pointers, which would compare by address; turning them into strings makes
// the comparison with Shown go by text.
std::vector<std::string> Expected(const Rows& rows)
{
    return std::vector<std::string>(rows.begin(), rows.end());
}

// Clicks two cells and advances the flow until it rests (a bounded number of steps).
std::vector<MineStep> PlaySwap(CMineRules& rules, int a, int b)
{
    // The first click only marks a cell, so Select returns false; the second completes the pair
    // and returns true. Nothing moves until Advance is called.
    EXPECT_FALSE(rules.Select(a));
    EXPECT_TRUE(rules.Select(b));
    std::vector<MineStep> steps;
    // The loop does not stop when the board comes to rest. The extra steps would show a save,
    // report or swap back that a resting board wrongly repeats, which is what makes the counts of
    // exactly one meaningful.
    for (int i = 0; i < 40; ++i)
        steps.push_back(rules.Advance());
    return steps;
}

// Gives one list per resolve, in order, so a cascade shows up as several lists and a swap without
// a run as none.
std::vector<std::vector<int>> MatchedOf(const std::vector<MineStep>& steps)
{
    std::vector<std::vector<int>> matched;
    for (const MineStep& step : steps) {
        if (step.resolved)
            matched.push_back(step.resolve.matched);
    }
    return matched;
}

// Runs parallel to MatchedOf, but a cell appears here only when its chain broke in that resolve. A
// cell whose chain was already broken is matched without being listed.
std::vector<std::vector<int>> ChainsOf(const std::vector<MineStep>& steps)
{
    std::vector<std::vector<int>> chains;
    for (const MineStep& step : steps) {
        if (step.resolved)
            chains.push_back(step.resolve.chainsBroken);
    }
    return chains;
}

// Takes the flag as a pointer to member, so one helper can count saves, reports and swaps back.
int Count(const std::vector<MineStep>& steps, bool MineStep::*flag)
{
    int count = 0;
    for (const MineStep& step : steps)
        count += (step.*flag) ? 1 : 0;
    return count;
}

// No run, and a move far from the top left: cells 34 and 42 make 0 0 0 in the bottom row.
const Rows kBase = {"01234012", "23401234", "40123401", "12340123", "34012340", "00234012"};

// One swap played to rest. The draws in random are used in order and start over when they run out;
// matched and chains hold one list per resolve, and both are compared with their order included.
struct SwapCase {
    const char* name;
    Rows before;
    int a;
    int b;
    std::vector<int> random;  // the refill's draws
    Rows after;
    std::vector<std::vector<int>> matched;
    std::vector<std::vector<int>> chains;
};

// Refill draws go to the empty cells row by row, left to right. In the last case the first resolve
// uses 1 3 0 for column 4; the second empties two cells in each of columns 4 to 6 and draws 2 4 1
// for the top row, then 3 0 2 for the next. Cells 28 and 44 are matched in both resolves, but
// their chains are listed only in the first. In the L, cell 42 belongs to both runs and is listed
// once, with the row's cells before the column's.
const SwapCase kSwapCases[] = {
    {"no run: the swap goes back", kBase, 0, 1, {0}, kBase, {}, {}},
    {"a vertical swap makes a row of three",
     {"01234012", "23401234", "40123401", "12340123", "34012340", "00234012"}, 34, 42, {3, 3, 1},
     {"33134012", "01201234", "23423401", "40140123", "12312340", "dec34012"}, {{40, 41, 42}}, {{40, 41, 42}}},
    {"a row of five breaks whole",
     {"01234012", "23401234", "40123401", "12340123", "34112340", "11211012"}, 34, 42, {3, 3, 0, 3, 1},
     {"33031012", "01234234", "23401401", "40123123", "12340340", "decbc012"}, {{40, 41, 42, 43, 44}},
     {{40, 41, 42, 43, 44}}},
    {"an L breaks its shared cell once",
     {"01234012", "23401234", "40123401", "12340123", "34312340", "33234012"}, 42, 43, {3, 3, 1, 2, 4},
     {"33134012", "01201234", "23423401", "40c40123", "12e12340", "deb24012"}, {{40, 41, 42, 26, 34}},
     {{40, 41, 42, 26, 34}}},
    {"a run over a broken chain only replaces its jewel",
     {"01234012", "23401234", "40123401", "12340123", "34012340", "0a234012"}, 34, 42, {3, 3, 1},
     {"33134012", "01201234", "23423401", "40140123", "12312340", "dec34012"}, {{40, 41, 42}}, {{40, 42}}},
    {"jewels that fall into a run break without a click",
     {"44310401", "32002021", "01221142", "32243003", "44143414", "02301314"}, 44, 45, {1, 3, 0, 2, 4},
     {"44312411", "32003021", "01221402", "3224dac3", "4414a144", "0230ceb4"},
     {{28, 36, 44}, {28, 29, 30, 44, 45, 46}}, {{28, 36, 44}, {29, 30, 45, 46}}},
};

} // namespace

TEST(MineRules, SwapsResolveAsTheTableSays)
{
    for (const SwapCase& c : kSwapCases) {
        SCOPED_TRACE(c.name);
        CMineRules rules(Cycle(c.random));
        ASSERT_EQ(rules.Load(MineBlock(c.before)), BlockRead::Loaded);
        // A run already on the board would be resolved as well, and the matched lists would no
        // longer describe the swap alone.
        ASSERT_FALSE(rules.HasRun());
        const std::vector<MineStep> steps = PlaySwap(rules, c.a, c.b);

        EXPECT_EQ(Shown(rules), Expected(c.after));
        EXPECT_EQ(MatchedOf(steps), c.matched);
        EXPECT_EQ(ChainsOf(steps), c.chains);
        EXPECT_EQ(rules.State(), MineState::Idle);
        EXPECT_EQ(rules.FirstCell(), -1);
        EXPECT_EQ(rules.SecondCell(), -1);
        EXPECT_EQ(Count(steps, &MineStep::report), 0);
        // A swap that made runs is stored once, at rest; one that made none is not.
        EXPECT_EQ(Count(steps, &MineStep::save), c.matched.empty() ? 0 : 1);
        EXPECT_EQ(rules.SaveBlock(), MineBlock(c.after));
        // The swap is announced by the very first step after the second click, with the cells in
        // click order.
        EXPECT_EQ(steps[0].swapA, c.a);
        EXPECT_EQ(steps[0].swapB, c.b);
        EXPECT_EQ(Count(steps, &MineStep::swapBack), c.matched.empty() ? 1 : 0);
    }
}

// Calls Swap and Resolve directly, without the step flow, to see the movement data of a single
// resolve.
TEST(MineRules, AResolveReportsWhereEveryJewelWent)
{
    CMineRules rules(Cycle({3, 3, 1}));
    ASSERT_EQ(rules.Load(MineBlock({"01234012", "23401234", "40123401", "12340123", "34012340", "00234012"})), BlockRead::Loaded);
    ASSERT_TRUE(rules.Swap(34, 42));
    const MineResolve resolve = rules.Resolve();
    // Columns 0-2 fall by one cell; the three broken jewels drop in at the top.
    for (int column = 0; column < kMineColumns; ++column) {
        for (int row = 0; row < kMineRows; ++row) {
            const int cell = column + kMineColumns * row;
            const bool fell = column <= 2;
            // Only the top cell of each of the three columns is fresh. A fallen jewel names the
            // cell above as its source, and a fresh one names the cell of the broken jewel it
            // replaces: cell 0 has source 40, cell 1 has 41 and cell 2 has 42.
            EXPECT_EQ(resolve.fresh[cell], fell && row == 0) << cell;
            if (!fell)
                EXPECT_EQ(resolve.source[cell], cell);
            else if (row > 0)
                EXPECT_EQ(resolve.source[cell], cell - kMineColumns);
            else
                EXPECT_EQ(resolve.source[cell], 40 + column);
        }
    }
    EXPECT_FALSE(resolve.dealtAgain);
}

TEST(MineRules, SwapDirectionsOnlyJoinNeighbours)
{
    struct Case {
        int from, to;
        MineDirection direction;
    };
    // Indices that differ by one are not enough: 7 ends the top row and 8 starts the next. The
    // other refusals are a cell with itself, a diagonal, and an index just outside the board at
    // either end.
    const Case cases[] = {{9, 10, kMineRight}, {10, 9, kMineLeft}, {9, 17, kMineDown}, {17, 9, kMineUp},
                          {7, 8, kMineNotNeighbours}, {8, 7, kMineNotNeighbours}, {3, 3, kMineNotNeighbours},
                          {0, 9, kMineNotNeighbours}, {47, 48, kMineNotNeighbours}, {-1, 0, kMineNotNeighbours}};
    for (const Case& c : cases)
        EXPECT_EQ(CMineRules::SwapDirection(c.from, c.to), c.direction) << c.from << "->" << c.to;
}

TEST(MineRules, CellsThatAreNoNeighboursOnlyClearTheSelection)
{
    CMineRules rules(Constant(0));
    ASSERT_EQ(rules.Load(MineBlock(kBase)), BlockRead::Loaded);
    EXPECT_FALSE(rules.Select(-1)); // beside the cells: nothing selected
    EXPECT_EQ(rules.FirstCell(), -1);
    rules.Select(3);
    EXPECT_FALSE(rules.Select(-1)); // a second click beside the cells keeps the first
    EXPECT_EQ(rules.FirstCell(), 3);
    EXPECT_TRUE(rules.Select(12)); // diagonal to 3
    // Select accepts any second cell; it is Advance that finds the pair is not adjacent. It
    // reports no swap, yet still passes through SwappingBack, and the next step clears the
    // selection without the swapBack flag because no jewel had moved.
    const MineStep go = rules.Advance();
    EXPECT_EQ(go.swapA, -1);
    EXPECT_EQ(rules.State(), MineState::SwappingBack);
    const MineStep back = rules.Advance();
    EXPECT_FALSE(back.swapBack);
    EXPECT_EQ(Shown(rules), Expected(kBase));
    EXPECT_EQ(rules.FirstCell(), -1);
    EXPECT_EQ(rules.State(), MineState::Idle);
}

TEST(MineRules, TheLastChainStoresTheBoardOnlyWhenNoRunIsLeft)
{
    // Every chain broken but cell 0's; swapping cells 2 and 3 makes 4 4 4 over it.
    const Rows board = {"4eaeeabc", "cdeabcde", "eabcdeab", "bcdeabcd", "deabcdea", "abcdaaba"};
    struct Case {
        std::vector<int> refill;
        bool stored;
    };
    // The refill decides whether a run is left when the last chain breaks. Draws 0 1 2 leave none
    // and the board is stored; draws 4 4 4 put the same run back, so the solve is reported but the
    // board is not stored.
    const Case cases[] = {{{0, 1, 2}, true}, {{4, 4, 4}, false}};
    for (const Case& c : cases) {
        CMineRules rules(Cycle(c.refill));
        ASSERT_EQ(rules.Load(MineBlock(board)), BlockRead::Loaded);
        const PuzzleBlock before = rules.SaveBlock();
        const std::vector<MineStep> steps = PlaySwap(rules, 2, 3);
        EXPECT_TRUE(rules.AllChainsBroken());
        EXPECT_EQ(rules.State(), MineState::Solved);
        EXPECT_EQ(Count(steps, &MineStep::report), 1);
        EXPECT_EQ(Count(steps, &MineStep::save), c.stored ? 1 : 0);
        EXPECT_EQ(rules.HasRun(), !c.stored);
        if (!c.stored) {
            // The remainder strips the broken code, leaving the colour: cell 0 now holds 4 +
            // kMineBrokenCode.
            EXPECT_EQ(rules.SaveBlock()[0] % kMineBrokenCode, 4); // the runs stay on the board
        }
        EXPECT_NE(rules.SaveBlock(), before);
    }
}

TEST(MineRules, AStoredSolvedBoardReportsAtOnceAndStillTakesSwaps)
{
    CMineRules rules(Cycle({0, 1, 2}));
    ASSERT_EQ(rules.Load(MineBlock({"ddaddabc", "cdeabcde", "eabcdeab", "bcdeabcd", "deabcdea", "abcdaaba"})), BlockRead::Loaded);
    // No click is needed: the first step after loading finds every chain broken and reports. It
    // asks for no save, since the board is unchanged, and the following step does not report
    // again.
    const MineStep first = rules.Advance();
    EXPECT_TRUE(first.report);
    EXPECT_FALSE(first.save);
    EXPECT_EQ(rules.State(), MineState::Solved);
    EXPECT_FALSE(rules.Advance().report);

    // The solved state blocks no swap; one that comes to rest reports again.
    const std::vector<MineStep> steps = PlaySwap(rules, 2, 3);
    EXPECT_EQ(Count(steps, &MineStep::report), 1);
    EXPECT_EQ(rules.State(), MineState::Solved);
}

TEST(MineRules, NewBoardsHaveNoRunAndAMove)
{
    for (unsigned int seed = 1; seed <= 300; ++seed) {
        // The seed is set before the deal and printed on failure, so a failing board can be dealt
        // again.
        SeedGameRandom(seed);
        CMineRules rules;
        rules.NewGame();
        ASSERT_FALSE(rules.HasRun()) << seed;
        ASSERT_TRUE(rules.HasMove()) << seed;
        for (int cell = 0; cell < kMineCells; ++cell)
            ASSERT_FALSE(rules.IsChainBroken(cell));
        EXPECT_EQ(rules.State(), MineState::Idle);
    }
}

TEST(MineRules, HostileRandomSourcesStillDealAPlayableBoard)
{
    // These sources offer too little variety for an ordinary deal: a single value, a negative one,
    // multiples of five, or just two colours. A deal that kept retrying would show up as a test
    // that never returns.
    const PuzzleRandom sources[] = {Constant(0), Constant(32767), Constant(-3), Cycle({0, 5, 10}), Cycle({0, 1})};
    for (const PuzzleRandom& source : sources) {
        CMineRules rules(source);
        rules.NewGame();
        EXPECT_FALSE(rules.HasRun());
        EXPECT_TRUE(rules.HasMove());
    }
    CMineRules fallback;
    PuzzleBlock block{};
    for (int cell = 0; cell < kMineCells; ++cell)
        block[cell] = static_cast<uint8_t>(CMineRules::FallbackColours()[cell]);
    // Load refuses whole chains on a board without a move, so being loaded already shows that the
    // fallback board can be played.
    ASSERT_EQ(fallback.Load(block), BlockRead::Loaded);
    EXPECT_FALSE(fallback.HasRun());
    EXPECT_TRUE(fallback.HasMove());
}

TEST(MineRules, ARefillThatNeverGivesAMoveDealsTheBoardAgain)
{
    // Refilling the three top cells with 0 1 0 / 1 0 1 never makes a move on this board.
    CMineRules rules(Cycle({0, 1}));
    // The same board and swap keep their refill with draws 3 3 1 in the swap table; only the draws
    // differ here.
    ASSERT_EQ(rules.Load(MineBlock({"01234012", "23401234", "40123401", "12340123", "34012340", "00234012"})), BlockRead::Loaded);
    const std::vector<MineStep> steps = PlaySwap(rules, 34, 42);
    bool dealt = false;
    for (const MineStep& step : steps) {
        if (step.resolved && step.resolve.dealtAgain) {
            dealt = true;
            // A new deal replaces all the jewels, including those in columns the run never
            // touched, so every cell has to be marked fresh.
            for (bool fresh : step.resolve.fresh)
                EXPECT_TRUE(fresh);
        }
    }
    EXPECT_TRUE(dealt);
    EXPECT_EQ(rules.State(), MineState::Idle);
    EXPECT_FALSE(rules.HasRun());
    EXPECT_TRUE(rules.HasMove());
    EXPECT_EQ(Count(steps, &MineStep::save), 1);
    // The chains keep what the swap broke.
    for (int cell = 0; cell < kMineCells; ++cell)
        EXPECT_EQ(rules.IsChainBroken(cell), cell >= 40 && cell <= 42) << cell;
}

TEST(MineRules, SavedBlocksRoundTripAndBadOnesAreRefused)
{
    const PuzzleBlock saved = MineBlock({"4eaeeabc", "cdeabcde", "eabcdeab", "bcdeabcd", "deabcdea", "abcdaaba"});
    CMineRules rules;
    ASSERT_EQ(rules.Load(ThroughProfile(saved, 3)), BlockRead::Loaded);
    EXPECT_EQ(rules.SaveBlock(), saved);
    EXPECT_EQ(rules.Colour(0), 4);
    EXPECT_FALSE(rules.IsChainBroken(0));
    EXPECT_TRUE(rules.IsChainBroken(1));

    // Kept from before the refusals and compared after them: a refused block must leave the board
    // already loaded as it was.
    const std::vector<std::string> shown = Shown(rules);
    struct Bad {
        const char* why;
        PuzzleBlock block;
    };
    // Valid codes form two bands of five, 0 to 4 and kMineBrokenCode to kMineBrokenCode + 4. The
    // values 5, 47 and 53 lie just outside their edges, and 255 far beyond. Bytes 48 to 63 follow
    // the cells and must be zero. The last two boards have valid codes but can never be finished;
    // a single whole chain is enough to refuse them.
    const Bad bad[] = {
        {"colour 5", With(saved, 7, 5)},
        {"between the codes", With(saved, 7, 47)},
        {"broken colour 5", With(saved, 7, 53)},
        {"far past the codes", With(saved, 47, 255)},
        {"a byte after the cells", With(saved, 48, 1)},
        {"the last byte", With(saved, 63, 1)},
        {"chains left and no swap that makes a run",
         MineBlock({"01234012", "23401234", "40123401", "12340123", "34012340", "01234012"})},
        {"one chain left and no swap that makes a run",
         MineBlock({"abcdeabc", "cdeabcde", "eabcdeab", "bcdeabcd", "deabcdea", "abcdeab2"})},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        ExpectRefused(rules, b.block);
    }
    EXPECT_EQ(Shown(rules), shown);
    // Read literally, zeros would mean colour 0 on whole chains everywhere; Load reports them as
    // Empty instead.
    EXPECT_EQ(rules.Load(PuzzleBlock{}), BlockRead::Empty); // nothing saved
    // Differs from the refused one-chain board only in the last cell, whose chain is broken here.
    // With no chain left, a missing move no longer matters.
    const Rows stuck = {"abcdeabc", "cdeabcde", "eabcdeab", "bcdeabcd", "deabcdea", "abcdeabc"};
    EXPECT_EQ(rules.Load(MineBlock(stuck)), BlockRead::Loaded) << "no move, but every chain broken: solved";
    EXPECT_EQ(Shown(rules), Expected(stuck));
}
