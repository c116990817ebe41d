// The statue screen on the sample's close-up, opened from the annex through the real
// scene manager and event loop: solved from a seeded new game and from an arrangement
// saved half-way, by the row arrows' hot spots and by dragging blocks up and down, each
// ending in "event puz_statue" and its stored arrangement; the drag rules, the row
// words' letter case, a press that leaves the window; refused blocks; and the copies
// of a turning row, cut at the board's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/shell.h"
#include "objects/gameobject.h"
#include "puzzle_game.h"
#include "support/puzzle_answers.h"
#include "rulesblock.h"
#include "screens/puzzles/statue.h"
#include "sound/soundmanager.h"

using namespace puzzle_game;

namespace {

using namespace puzzle_answers::statue;

class StatueScreen : public ::testing::Test {
protected:
    void Open(PuzzleGame& game)
    {
        game.OpenFromAnnex("village_annex_statue");
        m_statue = game.CurrentScreen<CPuzzleStatue>();
        ASSERT_NE(m_statue, nullptr);
    }

    Cells Board() const
    {
        Cells cells;
        for (int cell = 0; cell < kStatueCells; ++cell)
            cells[cell] = static_cast<int8_t>(m_statue->Rules().BlockAt(cell / 3, cell % 3));
        return cells;
    }

    void RestAfterMove(PuzzleGame& game)
    {
        for (int frame = 0; frame < 60 && m_statue->State() == CPuzzleStatue::kMoving; ++frame)
            game.Frame();
        ASSERT_NE(m_statue->State(), CPuzzleStatue::kMoving);
    }

    // Presses on the block, drags 30 pixels up or down and lets the button go.
    void Drag(PuzzleGame& game, int block, int by)
    {
        int column = 0, row = 0;
        ASSERT_TRUE(m_statue->Rules().FindBlock(block, &column, &row));
        const float x = m_statue->PlaceX(column) + 91.0f, y = m_statue->PlaceY(row) + 56.0f;
        ASSERT_TRUE(game.Press(x, y));
        ASSERT_EQ(m_statue->HeldBlock(), block);
        game.MoveMouse(x, y + 30.0f * by);
        game.Frame();
        game.Release();
    }

    // Plays the moves: turns through the arrows' hot spots, slides by dragging.
    void Play(PuzzleGame& game, const std::vector<Move>& moves, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const Move& move = moves[i];
            Cells expected{};
            bool known = false;
            for (auto& [m, to] : Moves(Board())) {
                if (m.turn == move.turn && m.index == move.index && m.by == move.by) {
                    expected = to;
                    known = true;
                }
            }
            ASSERT_TRUE(known) << "move " << i << " cannot be made";
            if (move.turn) {
                ASSERT_TRUE(game.Use(game.Object(move.by < 0 ? "statue_left" : "statue_right", move.index)));
            } else {
                ASSERT_NO_FATAL_FAILURE(Drag(game, move.index, move.by));
            }
            ASSERT_NO_FATAL_FAILURE(RestAfterMove(game));
            m_statue = game.CurrentScreen<CPuzzleStatue>();
            ASSERT_NE(m_statue, nullptr);
            ASSERT_EQ(Key(Board()), Key(expected)) << "move " << i;
            EXPECT_EQ(game.Block(m_slot), m_statue->Rules().SaveBlock()) << "stored when the blocks rest";
        }
    }

    void ExpectReported(PuzzleGame& game)
    {
        EXPECT_TRUE(m_statue->Rules().IsSolved());
        const PuzzleBlock solved = m_statue->Rules().SaveBlock();
        ASSERT_NO_FATAL_FAILURE(game.ExpectSolvedReport("statue_done", 2));
        EXPECT_EQ(game.Block(m_slot), solved);
    }

    CPuzzleStatue* m_statue = nullptr;
    int16_t m_slot = 0;
};

} // namespace

TEST_F(StatueScreen, SolvedByArrowsAndDragsFromANewGameAndFromTheArrangementSavedHalfWay)
{
    PuzzleBlock halfway{};
    {
        PuzzleGame game(11);
        m_slot = PuzzleGame::SaveSlotOf("puz_statue");
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_FALSE(m_statue->Rules().IsSolved());
        EXPECT_EQ(game.Block(m_slot), m_statue->Rules().SaveBlock()) << "a new game is stored at once";
        const std::vector<Move> moves = Solve(Board());
        ASSERT_GE(moves.size(), 4u);
        ASSERT_NO_FATAL_FAILURE(Play(game, moves, moves.size() / 2));
        halfway = game.Block(m_slot);
        ASSERT_NO_FATAL_FAILURE(Play(game, std::vector<Move>(moves.begin() + moves.size() / 2, moves.end()),
                                     moves.size() - moves.size() / 2));
        ASSERT_NO_FATAL_FAILURE(ExpectReported(game));
    }
    {
        PuzzleGame game(12);
        m_slot = PuzzleGame::SaveSlotOf("puz_statue");
        game.SetBlock(m_slot, halfway);
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_EQ(m_statue->Rules().SaveBlock(), halfway);
        for (int cell = 0; cell < kStatueCells; ++cell) {
            const int block = Board()[cell];
            if (block < 0)
                continue;
            char text[32];
            std::snprintf(text, sizeof text, "statue_col%d_%d", block / 3 + 1, block % 3 + 1);
            EXPECT_EQ(game.Object(text)->m_position.x, m_statue->PlaceX(cell / 3)) << text;
            EXPECT_EQ(game.Object(text)->m_position.y, m_statue->PlaceY(cell % 3)) << text;
        }
        const std::vector<Move> moves = Solve(Board());
        ASSERT_FALSE(moves.empty());
        ASSERT_NO_FATAL_FAILURE(Play(game, moves, moves.size()));
        ASSERT_NO_FATAL_FAILURE(ExpectReported(game));
    }
}

// A press holds the block while the button is down until the mouse is more than 20
// pixels away; sideways turns its row with the slide sound, stopped when the blocks
// rest. A release decides at its point: nearer lets the block go, beyond turns or
// slides it as a drag would. A press whose cursor leaves the window is let go.
TEST_F(StatueScreen, ADragDecidesOnlyBeyondTwentyPixelsAndEndsWhenTheCursorLeaves)
{
    PuzzleGame game;
    m_slot = PuzzleGame::SaveSlotOf("puz_statue");
    // Cells column by column: row 0 holds 3 _ 6 0, so block 3 is in column 0.
    game.SetBlock(m_slot, rules_block::Leading({3, 7, 8, 0, 255, 4, 5, 0, 6, 1, 2, 0, 0, 255, 255, 0}));
    ASSERT_NO_FATAL_FAILURE(Open(game));
    const float x = m_statue->PlaceX(0) + 50.0f, y = m_statue->PlaceY(0) + 50.0f;
    // Released 20 pixels away: let go, and the mouse going on later moves nothing.
    ASSERT_TRUE(game.Press(x, y));
    ASSERT_EQ(m_statue->HeldBlock(), 3);
    game.MoveMouse(x + 20.0f, y + 20.0f);
    game.Release();
    EXPECT_EQ(m_statue->HeldBlock(), -1);
    game.MoveMouse(x + 100.0f, y);
    game.Frames(2);
    EXPECT_EQ(m_statue->State(), CPuzzleStatue::kIdle);
    EXPECT_EQ(m_statue->Rules().BlockAt(0, 0), 3);

    ASSERT_TRUE(game.Press(x, y));
    ASSERT_EQ(m_statue->HeldBlock(), 3);
    CGameObject* block = game.Object("statue_col2_1");
    EXPECT_FALSE(block->m_visible) << "the screen draws the held block itself";
    game.MoveMouse(x + 20.0f, y - 20.0f);
    game.Frames(3);
    EXPECT_EQ(m_statue->HeldBlock(), 3) << "20 pixels decide nothing";
    game.MoveMouse(x + 21.0f, y);
    game.Frame();
    EXPECT_EQ(m_statue->State(), CPuzzleStatue::kMoving);
    EXPECT_TRUE(block->m_visible);
    EXPECT_TRUE(game.Sound().IsPlaying("sounds\\stone_slide.ogg"));
    ASSERT_NO_FATAL_FAILURE(RestAfterMove(game));
    EXPECT_EQ(m_statue->Rules().BlockAt(1, 0), 3);
    EXPECT_EQ(m_statue->Rules().BlockAt(0, 0), 0) << "the block at the end wrapped round";
    EXPECT_FALSE(game.Sound().IsPlaying("sounds\\stone_slide.ogg"));

    game.Release();

    // A blocked slide moves nothing but passes through a move and stores.
    ASSERT_NO_FATAL_FAILURE(Drag(game, 3, -1));
    EXPECT_EQ(m_statue->State(), CPuzzleStatue::kMoving);
    ASSERT_NO_FATAL_FAILURE(RestAfterMove(game));
    EXPECT_EQ(m_statue->Rules().BlockAt(1, 0), 3);

    // A drag faster than a frame: the release 30 pixels to the left turns the row back.
    const float bx = m_statue->PlaceX(1) + 50.0f, by = m_statue->PlaceY(0) + 50.0f;
    ASSERT_TRUE(game.Press(bx, by));
    game.MoveMouse(bx - 30.0f, by);
    game.Release();
    EXPECT_EQ(m_statue->State(), CPuzzleStatue::kMoving);
    ASSERT_NO_FATAL_FAILURE(RestAfterMove(game));
    EXPECT_EQ(m_statue->Rules().BlockAt(0, 0), 3);

    ASSERT_TRUE(game.Press(x, y));
    ASSERT_EQ(m_statue->HeldBlock(), 3);
    IsCursorOutside = true; // the cursor leaves the window and comes back 100 pixels away
    game.Frame();
    IsCursorOutside = false;
    game.MoveMouse(x + 100.0f, y);
    game.Frames(2);
    EXPECT_EQ(m_statue->HeldBlock(), -1);
    EXPECT_EQ(m_statue->State(), CPuzzleStatue::kIdle) << "nothing moved";
    EXPECT_TRUE(block->m_visible);
    EXPECT_EQ(m_statue->Rules().BlockAt(0, 0), 3);
    game.Release();
}

// A click on a block of the bottom row, then the top row's left arrow: the way to the
// arrow moves nothing, and the arrow turns its own row.
TEST_F(StatueScreen, AfterAClickOnABlockEachArrowTurnsItsOwnRow)
{
    PuzzleGame game;
    m_slot = PuzzleGame::SaveSlotOf("puz_statue");
    // Rows left to right: 3 _ 6 0, then 7 4 1 _, then 8 5 2 _.
    game.SetBlock(m_slot, rules_block::Leading({3, 7, 8, 0, 255, 4, 5, 0, 6, 1, 2, 0, 0, 255, 255, 0}));
    ASSERT_NO_FATAL_FAILURE(Open(game));
    const Cells before = Board();
    const float x = m_statue->PlaceX(2) + 91.0f, y = m_statue->PlaceY(2) + 56.0f; // block 2
    ASSERT_TRUE(game.Click(x, y));
    EXPECT_EQ(m_statue->HeldBlock(), -1) << "released where it was pressed: let go";
    CGameObject* arrow = game.Object("statue_left", 0);
    ASSERT_NE(arrow, nullptr);
    for (int step = 1; step <= 10; ++step) { // the pointer travels to the arrow
        game.MoveMouse(x + (120.0f - x) * step / 10, y + (247.0f - y) * step / 10);
        game.Frame();
    }
    EXPECT_EQ(m_statue->State(), CPuzzleStatue::kIdle) << "nothing moved on the way";
    ASSERT_TRUE(game.Use(arrow));
    ASSERT_NO_FATAL_FAILURE(RestAfterMove(game));
    const Cells after = Board();
    for (int column = 0; column < kStatueColumns; ++column) {
        EXPECT_EQ(after[column * 3 + 0], before[((column + 1) % kStatueColumns) * 3 + 0]) << "the top row turned left";
        EXPECT_EQ(after[column * 3 + 1], before[column * 3 + 1]) << "the middle row stays";
        EXPECT_EQ(after[column * 3 + 2], before[column * 3 + 2]) << "the bottom row stays";
    }
}

// "moverow1" ignores letter case, "moverow2" and "moverow3" do not; the argument does.
TEST_F(StatueScreen, TheRowWordsAndTheirLetterCase)
{
    PuzzleGame game;
    m_slot = PuzzleGame::SaveSlotOf("puz_statue");
    game.SetBlock(m_slot, rules_block::Leading({3, 7, 8, 0, 255, 4, 5, 0, 6, 1, 2, 0, 0, 255, 255, 0}));
    ASSERT_NO_FATAL_FAILURE(Open(game));
    struct Case {
        const char* script;
        int row;        // the row that turns, -1 none
        bool moves;     // passes through a move
    };
    const Case cases[] = {
        {"action MOVEROW1 right", 0, true},
        {"action MOVEROW2 right", -1, false},
        {"action moverow2 LEFT", 1, true},
        {"action moverow3 up", -1, true},
        {"action Moverow3 left", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Cells before = Board();
        game.Loop().AddEvents(c.script, nullptr);
        game.Frame();
        EXPECT_EQ(m_statue->State() == CPuzzleStatue::kMoving, c.moves);
        ASSERT_TRUE(game.RunUntilSettled());
        ASSERT_NO_FATAL_FAILURE(RestAfterMove(game));
        for (int row = 0; row < kStatueRows; ++row) {
            bool same = true;
            for (int column = 0; column < kStatueColumns; ++column)
                same = same && Board()[column * 3 + row] == before[column * 3 + row];
            EXPECT_EQ(same, row != c.row) << "row " << row;
        }
    }
}

TEST_F(StatueScreen, ARefusedBlockStartsANewGame)
{
    const PuzzleBlock valid = rules_block::Leading({3, 7, 8, 0, 255, 4, 5, 0, 6, 1, 2, 0, 0, 255, 255, 0});
    const BadByte cases[] = {
        {"a block number past 8", 0, 9},
        {"a block twice", 1, 3},
        {"a byte between the columns", 3, 1},
        {"a byte after the cells", 40, 7},
    };
    for (const BadByte& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleGame game(21);
        m_slot = PuzzleGame::SaveSlotOf("puz_statue");
        game.SetBlock(m_slot, rules_block::With(valid, c.offset, c.value));
        testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("puz_statue"), std::string::npos);
        EXPECT_FALSE(m_statue->Rules().IsSolved());
        EXPECT_TRUE(m_statue->Rules().HasOpenEnd());
        EXPECT_EQ(game.Block(m_slot), m_statue->Rules().SaveBlock()) << "the new game is stored over it";
        EXPECT_NE(game.Block(m_slot), rules_block::With(valid, c.offset, c.value));
    }
}

// Half-way through a turn to the right, the block leaving the last cell is cut at the
// board's edge while its copy four cells to the left enters the first cell.
TEST_F(StatueScreen, ATurningRowShowsTheWrappingBlockAtBothEndsWithinTheBoard)
{
    PuzzleGame game;
    m_slot = PuzzleGame::SaveSlotOf("puz_statue");
    // Row 0: 3 _ 6 0 ... column 3's block is 0 in row 0.
    game.SetBlock(m_slot, rules_block::Leading({3, 7, 8, 0, 255, 4, 5, 0, 6, 1, 2, 0, 0, 255, 255, 0}));
    ASSERT_NO_FATAL_FAILURE(Open(game));
    game.HideObjects("statue_wall");
    game.HideObjects("statue_plate");
    game.HideObjects("border800");
    const CGameObject* board = game.Object("puz_statue_back");
    const int left = static_cast<int>(board->m_position.x), right = left + board->m_width;
    const int y = static_cast<int>(m_statue->PlaceY(0)) + 20;
    game.Render();
    const uint32_t outsideLeft = testing_support::BackBuffer(game.Device()).At(left - 20, y);
    const uint32_t outsideRight = testing_support::BackBuffer(game.Device()).At(right + 20, y);
    // Block 0, of the statue's right column, read from its own picture where it is.
    CGameObject* block0 = game.Object("statue_col1_1");
    ASSERT_NE(block0, nullptr);

    ASSERT_TRUE(game.Use(game.Object("statue_right", 0)));
    // Use ran until the script was idle: the turn has just started.
    for (int frame = 0; frame < 40 && game.Object("statue_col1_1")->m_position.x < m_statue->PlaceX(3) + 91.0f; ++frame)
        game.Frame();
    ASSERT_EQ(m_statue->State(), CPuzzleStatue::kMoving);
    game.Render();
    game.Screenshot("puz_statue");
    testing_support::BackBuffer frame(game.Device());
    const int bx = static_cast<int>(block0->m_position.x), by = static_cast<int>(block0->m_position.y);
    const std::string art = block0->GetFileName();
    EXPECT_TRUE(testing_support::NearPictureAround(frame.At(right - 20, y), art, right - 20 - bx, y - by))
        << "leaving the last cell";
    EXPECT_EQ(frame.At(right + 20, y), outsideRight) << "cut at the board's right edge";
    EXPECT_TRUE(testing_support::NearPictureAround(frame.At(left + 20, y), art, left + 20 - (bx - 728), y - by))
        << "its copy enters the first";
    EXPECT_EQ(frame.At(left - 20, y), outsideLeft) << "cut at the board's left edge";
}
