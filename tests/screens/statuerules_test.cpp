// The statue's rules without a scene: row turns with their wrap, block slides, the
// solved test, new games that are never solved and always open at an end (also with
// a hostile random source), byte-exact saved blocks and refused bad ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "rulesblock.h"
#include "scripted_random.h"
#include "screens/puzzles/statuerules.h"

using namespace puzzle_fixture;
using namespace rules_block;

namespace {

// Rows top to bottom, four cells each: a digit is a block, '.' an empty cell.
using Rows = std::array<const char*, kStatueRows>;

// Builds the saved layout from a readable picture. The block is stored column by column, four
// bytes a column, so the cell at row r and column c is byte 4 * c + r. For "630." as the top row,
// 6 goes to byte 0, 3 to byte 4, 0 to byte 8 and 255, the empty cell, to byte 12.
PuzzleBlock StatueBlock(const Rows& rows)
{
    // Zeroed first, because the loops fill just three of each column's four bytes. The fourth byte
    // and everything from byte 16 on must stay 0, or Load refuses the block.
    PuzzleBlock block{};
    for (int row = 0; row < kStatueRows; ++row) {
        for (int column = 0; column < kStatueColumns; ++column) {
            const char c = rows[row][column];
            block[4 * column + row] = static_cast<uint8_t>(c == '.' ? 255 : c - '0');
        }
    }
    return block;
}

// Reads the board back through BlockAt, which takes the column before the row and gives a negative
// number for an empty cell. A failed comparison then prints rows that look like the tables below.
std::vector<std::string> Shown(const CStatueRules& rules)
{
    std::vector<std::string> rows;
    for (int row = 0; row < kStatueRows; ++row) {
        std::string text;
        for (int column = 0; column < kStatueColumns; ++column) {
            const int block = rules.BlockAt(column, row);
            text += block < 0 ? '.' : static_cast<char>('0' + block);
        }
        rows.push_back(text);
    }
    return rows;
}

// Turns the literals into strings so that EXPECT_EQ compares their text; comparing the char
// pointers would compare addresses.
std::vector<std::string> Expected(const Rows& rows)
{
    return std::vector<std::string>(rows.begin(), rows.end());
}

// The one solved arrangement: 678, 345 and 012 down the first three columns, with the last column
// empty.
const Rows kSolved = {"630.", "741.", "852."};

} // namespace

// A turn takes the whole row one cell along, gaps included, and returns one StatueMove for each
// block, none for a gap. "30.6" turned right becomes "630." with three moves. A bad row or
// direction gives no moves and leaves the board alone.
TEST(StatueRules, TurnsMoveEveryBlockOfTheRowAndWrapAtTheEnds)
{
    struct Case {
        const char* name;
        Rows before;
        int row;
        int direction;
        Rows after;
        int moved;
    };
    const Case cases[] = {
        {"right: the gap moves too, the last block wraps to the front", {"30.6", "7418", ".52."}, 0, 1,
         {"630.", "7418", ".52."}, 3},
        {"left: the first block wraps to the back", {"30.6", "7418", ".52."}, 0, -1, {"0.63", "7418", ".52."}, 3},
        {"a full row turns whole", {"30.6", "7418", ".52."}, 1, 1, {"30.6", "8741", ".52."}, 4},
        {"the bottom row", {"30.6", "7418", ".52."}, 2, -1, {"30.6", "7418", "52.."}, 2},
        {"no row 3", {"30.6", "7418", ".52."}, 3, 1, {"30.6", "7418", ".52."}, 0},
        {"no direction 0", {"30.6", "7418", ".52."}, 0, 0, {"30.6", "7418", ".52."}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStatueRules rules;
        ASSERT_EQ(rules.Load(StatueBlock(c.before)), BlockRead::Loaded);
        const std::vector<StatueMove> moves = rules.TurnRow(c.row, c.direction);
        EXPECT_EQ(Shown(rules), Expected(c.after));
        ASSERT_EQ(static_cast<int>(moves.size()), c.moved);
        for (const StatueMove& move : moves) {
            EXPECT_EQ(move.fromRow, c.row);
            // The block that wraps reports the same single step as the others: 6 going from column
            // 3 to column 0 has byColumns 1, not -3.
            EXPECT_EQ(move.byColumns, c.direction);
            EXPECT_EQ(move.byRows, 0);
            // The from cell is where the block stood before the turn, so it is looked up in the
            // old rows. The refused row 3 never indexes them, as it returns no moves.
            EXPECT_EQ(c.before[move.fromRow][move.fromColumn], '0' + move.block);
        }
    }
}

// A row has four cells, so four single steps bring the gap and the blocks back to where they
// began.
TEST(StatueRules, FourTurnsRestoreARow)
{
    CStatueRules rules;
    ASSERT_EQ(rules.Load(StatueBlock({"30.6", "7418", ".52."})), BlockRead::Loaded);
    for (int i = 0; i < 4; ++i)
        rules.TurnRow(0, 1);
    EXPECT_EQ(Shown(rules), Expected({"30.6", "7418", ".52."}));
}

// Direction 1 is down and -1 is up, one row at a time. Block 7 at the left of the middle row can
// go down into the gap below it, while 5 in the bottom row must stop there, although its column
// has a fourth byte in the saved layout.
TEST(StatueRules, BlocksSlideOnlyIntoAnEmptyCellInsideTheFrame)
{
    struct Case {
        const char* name;
        int block;
        int direction;
        bool moved;
        Rows after;
    };
    const Rows before = {"30.6", "7418", ".52."};
    const Case cases[] = {
        {"down into the gap", 7, 1, true, {"30.6", ".418", "752."}},
        {"up into the gap", 1, -1, true, {"3016", "74.8", ".52."}},
        {"against a full cell", 3, 1, false, before},
        {"up out of the frame", 3, -1, false, before},
        {"down out of the frame", 5, 1, false, before},
        {"up against a full cell", 2, -1, false, before},
        {"no such block", 9, 1, false, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStatueRules rules;
        ASSERT_EQ(rules.Load(StatueBlock(before)), BlockRead::Loaded);
        StatueMove move;
        EXPECT_EQ(rules.SlideBlock(c.block, c.direction, &move), c.moved);
        EXPECT_EQ(Shown(rules), Expected(c.after));
        // The move is checked just for a slide that happened; after a refusal the test expects
        // nothing of its contents.
        if (c.moved) {
            EXPECT_EQ(move.block, c.block);
            EXPECT_EQ(move.byRows, c.direction);
            EXPECT_EQ(move.byColumns, 0);
        }
    }
}

TEST(StatueRules, OneTurnSolvesTheStoredHalfWayState)
{
    // Read four bytes at a time, these are the columns 3 7 8, 0 4 5, gap 1 2 and 6 gap gap, each
    // closed by a 0. The literal bytes pin the layout independently of StatueBlock.
    const PuzzleBlock halfWay = Leading({3, 7, 8, 0, 0, 4, 5, 0, 255, 1, 2, 0, 6, 255, 255, 0});
    CStatueRules rules;
    ASSERT_EQ(rules.Load(ThroughProfile(halfWay, 7)), BlockRead::Loaded);
    EXPECT_EQ(Shown(rules), Expected({"30.6", "741.", "852."}));
    EXPECT_EQ(rules.SaveBlock(), halfWay);
    EXPECT_FALSE(rules.IsSolved());
    // Turning "30.6" right brings the 6 round to the front and gives "630.", the last row that was
    // wrong.
    rules.TurnRow(0, 1);
    EXPECT_TRUE(rules.IsSolved());
    EXPECT_EQ(rules.SaveBlock(), StatueBlock(kSolved));
    // Solved is judged from the current cells: "741." turned left is "41.7", and the test no
    // longer holds.
    rules.TurnRow(1, -1);
    EXPECT_FALSE(rules.IsSolved());
}

TEST(StatueRules, NewGamesAreNeverSolvedAndOpenAtAnEnd)
{
    for (unsigned int seed = 1; seed <= 500; ++seed) {
        SeedGameRandom(seed);
        CStatueRules rules;
        rules.NewGame();
        ASSERT_FALSE(rules.IsSolved()) << seed;
        ASSERT_TRUE(rules.HasOpenEnd()) << seed;
        const PuzzleBlock block = rules.SaveBlock();
        // Nine blocks in twelve cells leave three gaps. The count runs over the whole block, so it
        // also shows that no byte outside the cells is 255.
        EXPECT_EQ(std::count(block.begin(), block.end(), 255), 3);
        CStatueRules reread;
        ASSERT_EQ(reread.Load(block), BlockRead::Loaded) << seed;
    }
    // These sources repeat one value or a short cycle, including a negative one. A new game that
    // merely drew again until the board suited would hang on them.
    const PuzzleRandom hostile[] = {Constant(0), Constant(-1), Cycle({0, 4, 8}), Constant(32767)};
    for (const PuzzleRandom& source : hostile) {
        CStatueRules rules(source);
        rules.NewGame();
        EXPECT_FALSE(rules.IsSolved());
        EXPECT_TRUE(rules.HasOpenEnd());
        CStatueRules reread;
        EXPECT_EQ(reread.Load(rules.SaveBlock()), BlockRead::Loaded);
    }
}

TEST(StatueRules, BadBlocksAreRefused)
{
    // Its first bytes are 3, 7, 8, 0. Writing 3 to byte 1 therefore replaces block 7 with a second
    // 3, and writing 255 there leaves 7 nowhere on the board.
    const PuzzleBlock good = StatueBlock({"306.", "741.", "852."});
    struct Bad {
        const char* why;
        PuzzleBlock block;
    };
    const Bad bad[] = {
        {"block 9", With(good, 0, 9)},
        {"byte 254", With(good, 0, 254)},
        {"a block twice", With(good, 1, 3)},
        {"a block missing", With(good, 1, 255)},
        {"a row byte past the column", With(good, 3, 1)},
        {"the last column's pad byte", With(good, 15, 255)},
        {"a byte after the cells", With(good, 16, 1)},
        {"the last byte", With(good, 63, 1)},
    };
    CStatueRules rules;
    ASSERT_EQ(rules.Load(good), BlockRead::Loaded);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        ExpectRefused(rules, b.block);
    }
    // All zeros would otherwise read as block 0 in every cell, but Load reports it as Empty, apart
    // from the refused blocks.
    EXPECT_EQ(rules.Load(PuzzleBlock{}), BlockRead::Empty);
}
