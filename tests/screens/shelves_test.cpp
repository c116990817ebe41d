// The shelf screen on the sample's close-up, opened from the annex through the real
// scene manager and event loop: sorted by clicks and the strip's arrow hot spots from a
// seeded new game and from a state saved half-way, each ending in "event puz_shelves"
// and its stored block; refused blocks deal a new game; the strip is clipped to the
// board while the held picture is carried over everything.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "objects/gameobject.h"
#include "puzzle_game.h"
#include "rulesblock.h"
#include "screens/puzzles/shelves.h"
#include "script/eventloop.h"

using namespace puzzle_game;

namespace {

class ShelvesScreen : public ::testing::Test {
protected:
    void Open(PuzzleGame& game)
    {
        game.OpenFromAnnex("village_annex_shelves");
        m_shelves = game.CurrentScreen<CPuzzleShelves>();
        ASSERT_NE(m_shelves, nullptr);
    }

    const CShelvesRules& Rules() const { return m_shelves->Rules(); }

    int SlotOf(int picture) const
    {
        for (int slot = 0; slot < kStripSlots; ++slot) {
            if (Rules().SlotPicture(slot) == picture)
                return slot;
        }
        return -1;
    }

    // Runs frames until the strip rests.
    void Rest(PuzzleGame& game)
    {
        for (int frame = 0; frame < 60 && m_shelves->State() != CPuzzleShelves::kIdle; ++frame)
            game.Frame();
        game.Frame();
    }

    // Scrolls the picture's slot into view with the arrows, takes it and puts it on
    // its own cell.
    void Place(PuzzleGame& game, int picture)
    {
        const int slot = SlotOf(picture);
        ASSERT_GE(slot, 0);
        while (slot >= Rules().Scroll() + kStripShown || slot < Rules().Scroll()) {
            const int scroll = Rules().Scroll();
            const char* arrow = slot < scroll ? "shelves_arrow_left" : "shelves_arrow_right";
            ASSERT_TRUE(game.Use(game.Object(arrow)));
            Rest(game);
            ASSERT_NE(Rules().Scroll(), scroll) << arrow;
        }
        ASSERT_TRUE(game.Click(Rules().SlotX(slot) + 50.0f, Rules().StripY() + 50.0f));
        ASSERT_EQ(Rules().HeldPicture(), picture);
        game.Frame();
        ASSERT_TRUE(game.Click(Rules().CellX(picture) + 50.0f, Rules().CellY(picture) + 50.0f));
        ASSERT_EQ(Rules().CellPicture(picture), picture);
        const CGameObject* sprite = game.Object(("object" + std::to_string(picture + 1)).c_str());
        EXPECT_EQ(sprite->m_position.x, Rules().CellX(picture));
        EXPECT_EQ(sprite->m_position.z, 0.0f);
        Rest(game);
    }

    // Every picture left in the strip onto its cell, in order; *halfway gets the block
    // stored after the eighth.
    void Solve(PuzzleGame& game, int16_t slot, PuzzleBlock* halfway)
    {
        int placed = 0;
        for (int picture = 0; picture < kShelfPictures; ++picture) {
            if (SlotOf(picture) < 0)
                continue;
            ASSERT_NO_FATAL_FAILURE(Place(game, picture));
            EXPECT_EQ(game.Block(slot), Rules().SaveBlock()) << "every placement is stored";
            if (++placed == 8 && halfway)
                *halfway = game.Block(slot);
        }
    }

    void ExpectReported(PuzzleGame& game, int16_t slot)
    {
        const PuzzleBlock solved = Rules().SaveBlock();
        EXPECT_EQ(Rules().StripCount(), 0);
        ASSERT_NO_FATAL_FAILURE(game.ExpectSolvedReport("shelves_done", 1));
        EXPECT_EQ(game.Block(slot), solved);
    }

    CPuzzleShelves* m_shelves = nullptr;
};

} // namespace

TEST_F(ShelvesScreen, SortedByClicksFromANewGameAndFromTheStateSavedHalfWay)
{
    PuzzleBlock halfway{};
    {
        PuzzleGame game(3);
        const int16_t slot = PuzzleGame::SaveSlotOf("puz_shelves");
        ASSERT_NO_FATAL_FAILURE(Open(game));
        // A new game is stored at once: scroll 0, sixteen in the strip, the fixed four on the shelf.
        const PuzzleBlock start = game.Block(slot);
        EXPECT_EQ(start[0], 0);
        EXPECT_EQ(start[1], 16);
        for (int cell = 0; cell < kShelfCells; ++cell) {
            const bool fixed = cell == 3 || cell == 9 || cell == 12 || cell == 16;
            EXPECT_EQ(start[18 + cell], fixed ? cell : 255) << cell;
            EXPECT_EQ(start[38 + cell], fixed ? 1 : 0) << cell;
        }
        ASSERT_NO_FATAL_FAILURE(Solve(game, slot, &halfway));
        ASSERT_NO_FATAL_FAILURE(ExpectReported(game, slot));
    }
    {
        PuzzleGame game(4);
        const int16_t slot = PuzzleGame::SaveSlotOf("puz_shelves");
        game.SetBlock(slot, halfway);
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_EQ(Rules().StripCount(), 8);
        EXPECT_EQ(Rules().SaveBlock(), halfway);
        // The pictures stand where the saved state has them.
        for (int cell = 0; cell < kShelfCells; ++cell) {
            const int picture = Rules().CellPicture(cell);
            if (picture >= 0) {
                EXPECT_EQ(game.Object(("object" + std::to_string(picture + 1)).c_str())->m_position.y,
                          Rules().CellY(cell));
            }
        }
        ASSERT_NO_FATAL_FAILURE(Solve(game, slot, nullptr));
        ASSERT_NO_FATAL_FAILURE(ExpectReported(game, slot));
    }
}

// While a script runs, while the strip slides and after the solve, clicks and the
// scroll words do nothing; the words compare letter case.
TEST_F(ShelvesScreen, InputWaitsForTheScriptAndTheStrip)
{
    PuzzleGame game(3);
    ASSERT_NO_FATAL_FAILURE(Open(game));
    const int slot = Rules().Scroll();
    const float x = Rules().SlotX(slot) + 50.0f, y = Rules().StripY() + 50.0f;

    game.Loop().AddEvents("wait 0.5", nullptr);
    game.Frame();
    m_shelves->OnMouseDown(static_cast<int16_t>(x), static_cast<int16_t>(y));
    EXPECT_EQ(Rules().HeldPicture(), -1) << "busy: the click is ignored";
    ASSERT_TRUE(game.RunUntilSettled());

    m_shelves->OnAction("invShiftLeft", "");
    EXPECT_EQ(m_shelves->State(), CPuzzleShelves::kIdle);
    m_shelves->OnAction("invshiftleft", "");
    EXPECT_EQ(m_shelves->State(), CPuzzleShelves::kSlidingLeft);
    m_shelves->OnMouseDown(static_cast<int16_t>(x), static_cast<int16_t>(y));
    EXPECT_EQ(Rules().HeldPicture(), -1) << "sliding: the click is ignored";
    m_shelves->OnAction("invshiftleft", "");
    game.Frames(13);
    EXPECT_EQ(m_shelves->State(), CPuzzleShelves::kIdle);
    EXPECT_EQ(Rules().Scroll(), 1) << "one slot per word";
}

// Blocks the rules refuse start a new game, which is stored over them at once.
TEST_F(ShelvesScreen, ARefusedBlockStartsANewGame)
{
    const PuzzleBlock valid = [] {
        PuzzleBlock block{};
        block[1] = 1;                     // one picture in the strip, in slot 0
        block[2] = 0;
        for (int s = 1; s < 6; ++s)
            block[2 + s] = 255;
        block[8] = 255;                   // cell 0 empty
        for (int cell = 1; cell < kShelfCells; ++cell)
            block[8 + cell] = static_cast<uint8_t>(cell);
        for (int cell : {3, 9, 12, 16})
            block[28 + cell] = 1;
        return block;
    }();
    const BadByte cases[] = {
        {"a strip longer than its sixteen slots", 1, 60},
        {"a picture past the twenty", 2, 20},
        {"a picture twice", 8, 1},
        {"a fixed flag of 2", 28, 2},
        {"a scroll past the strip's end", 0, 3},
    };
    std::vector<std::pair<std::string, PuzzleBlock>> blocks;
    for (const BadByte& c : cases)
        blocks.emplace_back(c.what, rules_block::With(valid, c.offset, c.value));
    // Cells 3 and 7 exchanged: the fixed cell 3 holds a picture that can never go home.
    blocks.emplace_back("a fixed cell with another cell's picture",
                        rules_block::With(rules_block::With(valid, 8 + 3, 7), 8 + 7, 3));
    for (const auto& [what, block] : blocks) {
        SCOPED_TRACE(what);
        PuzzleGame game(5);
        const int16_t slot = PuzzleGame::SaveSlotOf("puz_shelves");
        game.SetBlock(slot, block);
        testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(Open(game));
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_NE(warnings.find("puz_shelves"), std::string::npos);
        EXPECT_EQ(Occurrences(warnings, "\"puz_shelves\""), 1) << "one warning: " << warnings;
        EXPECT_EQ(Rules().StripCount(), 16);
        EXPECT_EQ(game.Block(slot), Rules().SaveBlock());
    }
    PuzzleGame game(5);
    const int16_t slot = PuzzleGame::SaveSlotOf("puz_shelves");
    game.SetBlock(slot, valid);
    ASSERT_NO_FATAL_FAILURE(Open(game));
    EXPECT_EQ(Rules().StripCount(), 1) << "the valid block itself is taken";
}

// The strip is cut at the board's edge (the walls hidden, the annex shows beside it);
// the held picture follows the mouse at depth 5005, over the walls and unclipped.
TEST_F(ShelvesScreen, TheStripIsClippedAndTheHeldPictureIsDrawnOverEverything)
{
    // The pictures' fill by column (the sample's art).
    const uint32_t kColumnColour[kShelfColumns] = {0xFFE06050, 0xFFF0D040, 0xFF60C060, 0xFF60A0E0, 0xFFB080D0};
    auto Colour = [&](int picture) { return kColumnColour[CShelvesRules::ColumnKind(picture)]; };
    PuzzleGame game(3);
    ASSERT_NO_FATAL_FAILURE(Open(game));
    const CGameObject* board = game.Object("puz_shelves_back");
    const int right = static_cast<int>(board->m_position.x) + board->m_width;
    const int y = static_cast<int>(Rules().StripY()) + 20;
    const int shown = Rules().SlotPicture(kStripShown - 1), hidden = Rules().SlotPicture(kStripShown);
    ASSERT_GE(shown, 0);
    ASSERT_GE(hidden, 0);
    EXPECT_EQ(game.Object(("object" + std::to_string(hidden + 1)).c_str())->m_position.x, right)
        << "the seventh slot lies just beyond the board";

    game.Render();
    const uint32_t wall = testing_support::BackBuffer(game.Device()).At(right + 60, y);
    game.HideObjects("shelves_wall");
    game.Render();
    {
        testing_support::BackBuffer frame(game.Device());
        EXPECT_TRUE(testing_support::ColourNear(frame.At(right - 90, y), Colour(shown), 3)) << "the sixth slot";
        EXPECT_FALSE(testing_support::ColourNear(frame.At(right + 60, y), Colour(hidden), 3)) << "the seventh: cut";
        EXPECT_NE(frame.At(right + 60, y), wall);
    }

    // Held and carried over the left wall: drawn there from the next frame.
    ASSERT_TRUE(game.Run("update")); // the walls back
    ASSERT_TRUE(game.Click(Rules().SlotX(Rules().Scroll()) + 50.0f, Rules().StripY() + 50.0f));
    const int held = Rules().HeldPicture();
    ASSERT_GE(held, 0);
    game.MoveMouse(100.0f, 300.0f);
    game.Frame();
    game.Render();
    game.Render();
    game.Screenshot("puz_shelves");
    const CGameObject* sprite = game.Object(("object" + std::to_string(held + 1)).c_str());
    EXPECT_EQ(sprite->m_position.z, 5005.0f);
    EXPECT_EQ(sprite->m_position.x, 50.0f);
    EXPECT_EQ(sprite->m_position.y, 250.0f);
    testing_support::BackBuffer frame(game.Device());
    EXPECT_TRUE(testing_support::ColourNear(frame.At(70, 260), Colour(held), 3)) << "over the wall";
    EXPECT_EQ(frame.At(right + 60, y), wall);
}
