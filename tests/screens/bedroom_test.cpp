// The zodiac screen on the sample's close-up, opened from the annex through the real
// scene manager and event loop: solved by clicks from a new game and from a board
// saved half-way, each ending in "event puz_bedroom" and its stored block; the held
// pin and "clear"; refused blocks; and the fixed pins drawn reddened.
#include <gtest/gtest.h>

#include <string>

#include "objects/gameobject.h"
#include "puzzle_game.h"
#include "rulesblock.h"
#include "screens/puzzles/bedroom.h"

using namespace puzzle_game;

namespace {

// The sample lays the pins out solved: cell c = column + 5 * row shows sign (row + column) mod 5.
int SignOfCell(int cell)
{
    return (cell / kBedroomSide + cell % kBedroomSide) % kZodiacSigns;
}

class BedroomScreen : public ::testing::Test {
protected:
    void Open(PuzzleGame& game)
    {
        game.OpenFromAnnex("village_annex_zodiac");
        m_zodiac = game.CurrentScreen<CPuzzleBedroom>();
        ASSERT_NE(m_zodiac, nullptr);
    }

    const CBedroomRules& Rules() const { return m_zodiac->Rules(); }

    // The middle of a cell's square (the scene marks each with a cell picture) and of a tray.
    bool ClickCell(PuzzleGame& game, int cell)
    {
        const CGameObject* square = game.Object("zodiac_cell", cell);
        return game.Click(square->m_position.x + 29.0f, square->m_position.y + 29.0f);
    }
    bool ClickTray(PuzzleGame& game, int tray)
    {
        const CGameObject* square = game.Current()->FindObjectByName(("Storage" + std::to_string(tray + 1)).c_str(), 0);
        return game.Click(square->m_position.x + 29.0f, square->m_position.y + 29.0f);
    }
    CGameObject* Pin(PuzzleGame& game, int pin)
    {
        return game.Current()->FindObjectByName(("Slot" + std::to_string(pin + 1)).c_str(), 0);
    }

    // Every empty cell gets a pin of its sign from that sign's tray; *halfway gets the
    // block stored after the tenth.
    void Solve(PuzzleGame& game, PuzzleBlock* halfway)
    {
        int placed = 0;
        for (int cell = 0; cell < kBedroomCells; ++cell) {
            if (Rules().CellPin(cell) >= 0)
                continue;
            ASSERT_TRUE(ClickTray(game, SignOfCell(cell)));
            const int pin = Rules().HeldPin();
            ASSERT_GE(pin, 0);
            EXPECT_EQ(Pin(game, pin)->m_position.z, 10.0f) << "a held pin lies over the others";
            game.Frame();
            ASSERT_TRUE(ClickCell(game, cell));
            ASSERT_EQ(Rules().CellPin(cell), pin);
            EXPECT_EQ(game.Block(m_slot), Rules().SaveBlock()) << "every set-down is stored";
            game.Frames(14); // the 0.2 s slide
            EXPECT_EQ(Pin(game, pin)->m_position.x, game.Object("zodiac_cell", cell)->m_position.x);
            EXPECT_EQ(Pin(game, pin)->m_position.z, 0.0f);
            m_zodiac = game.CurrentScreen<CPuzzleBedroom>();
            ASSERT_NE(m_zodiac, nullptr);
            if (++placed == 10 && halfway)
                *halfway = game.Block(m_slot);
        }
    }

    void ExpectReported(PuzzleGame& game)
    {
        EXPECT_TRUE(Rules().IsSolved());
        const PuzzleBlock solved = Rules().SaveBlock();
        ASSERT_NO_FATAL_FAILURE(game.ExpectSolvedReport("zodiac_done", 4));
        EXPECT_EQ(game.Block(m_slot), solved);
    }

    CPuzzleBedroom* m_zodiac = nullptr;
    int16_t m_slot = 0;
};

} // namespace

TEST_F(BedroomScreen, SolvedByClicksFromANewGameAndFromTheBoardSavedHalfWay)
{
    PuzzleBlock halfway{};
    {
        PuzzleGame game;
        m_slot = PuzzleGame::SaveSlotOf("puz_bedroom");
        ASSERT_NO_FATAL_FAILURE(Open(game));
        // Only the fixed pins on the board, every other in its sign's tray, stored at once.
        for (int cell = 0; cell < kBedroomCells; ++cell)
            EXPECT_EQ(Rules().CellPin(cell), CBedroomRules::IsFixed(cell) ? cell : -1) << cell;
        EXPECT_EQ(game.Block(m_slot), Rules().SaveBlock());
        EXPECT_EQ(Pin(game, 0)->m_position.x, game.Current()->FindObjectByName("Storage1", 0)->m_position.x);
        ASSERT_NO_FATAL_FAILURE(Solve(game, &halfway));
        ASSERT_NO_FATAL_FAILURE(ExpectReported(game));
    }
    {
        PuzzleGame game;
        m_slot = PuzzleGame::SaveSlotOf("puz_bedroom");
        game.SetBlock(m_slot, halfway);
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_EQ(Rules().SaveBlock(), halfway);
        for (int cell = 0; cell < kBedroomCells; ++cell) {
            if (Rules().CellPin(cell) >= 0) {
                EXPECT_EQ(Pin(game, Rules().CellPin(cell))->m_position.y,
                          game.Object("zodiac_cell", cell)->m_position.y);
            }
        }
        ASSERT_NO_FATAL_FAILURE(Solve(game, nullptr));
        ASSERT_NO_FATAL_FAILURE(ExpectReported(game));
    }
}

// The held pin follows the mouse; "clear" while it is held (taken from a cell) lets
// it go first and sends it to its tray with the others, so it is never recorded twice.
TEST_F(BedroomScreen, ClearWhileAPinIsHeldLetsItGoFirst)
{
    PuzzleGame game;
    m_slot = PuzzleGame::SaveSlotOf("puz_bedroom");
    ASSERT_NO_FATAL_FAILURE(Open(game));
    ASSERT_TRUE(ClickTray(game, SignOfCell(0)));
    game.Frame();
    ASSERT_TRUE(ClickCell(game, 0));
    game.Frames(14);
    ASSERT_TRUE(ClickCell(game, 0)); // taken up again from its cell
    const int pin = Rules().HeldPin();
    ASSERT_GE(pin, 0);
    EXPECT_EQ(Rules().SourceCell(), 0);
    game.MoveMouse(700.0f, 400.0f);
    game.Frame();
    EXPECT_EQ(Pin(game, pin)->m_position.x, 700.0f - 29.0f);
    EXPECT_EQ(Pin(game, pin)->m_position.y, 400.0f - 29.0f);

    ASSERT_TRUE(game.Use(game.Object("zodiac_clear")));
    EXPECT_EQ(Rules().HeldPin(), -1);
    EXPECT_EQ(Rules().CellPin(0), -1);
    game.Frames(14);
    const CGameObject* tray = game.Current()->FindObjectByName(("Storage" + std::to_string(SignOfCell(0) + 1)).c_str(), 0);
    EXPECT_EQ(Pin(game, pin)->m_position.x, tray->m_position.x) << "back in its tray, and it stays there";
    game.MoveMouse(100.0f, 100.0f);
    game.Frames(2);
    EXPECT_EQ(Pin(game, pin)->m_position.x, tray->m_position.x);
    int seen = 0;
    const PuzzleBlock block = game.Block(m_slot);
    for (int i = 0; i < 50; ++i)
        seen += block[i] == pin ? 1 : 0;
    EXPECT_EQ(seen, 1) << rules_block::Hex(block);

    // A click while a script runs is ignored.
    game.Loop().AddEvents("wait 0.3", nullptr);
    game.Frame();
    m_zodiac->OnMouseDown(static_cast<int16_t>(tray->m_position.x + 29), static_cast<int16_t>(tray->m_position.y + 29));
    EXPECT_EQ(Rules().HeldPin(), -1);
}

TEST_F(BedroomScreen, ARefusedBlockStartsANewGame)
{
    PuzzleBlock valid{};
    for (int cell = 0; cell < kBedroomCells; ++cell)
        valid[cell] = static_cast<uint8_t>(cell);
    for (int i = kBedroomCells; i < 50; ++i)
        valid[i] = 255;
    const BadByte cases[] = {
        {"a pin past the 25", 0, 25},
        {"a pin twice", 1, 0},
        {"a fixed cell without its own pin", 7, 255},
        {"a byte after the trays", 55, 1},
    };
    for (const BadByte& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleGame game;
        m_slot = PuzzleGame::SaveSlotOf("puz_bedroom");
        game.SetBlock(m_slot, rules_block::With(valid, c.offset, c.value));
        testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("puz_bedroom"), std::string::npos);
        for (int cell = 0; cell < kBedroomCells; ++cell)
            EXPECT_EQ(Rules().CellPin(cell), CBedroomRules::IsFixed(cell) ? cell : -1) << cell;
        EXPECT_EQ(game.Block(m_slot), Rules().SaveBlock());
    }
}

// The fixed pins are tinted with their red and half their green and blue, and their
// own pictures make up for it: each shows on the board in the colour of its sign's
// pins in the trays (read at the same point of both).
TEST_F(BedroomScreen, TheFixedPinsShowTheirSignsColoursUnderTheirTint)
{
    PuzzleGame game;
    ASSERT_NO_FATAL_FAILURE(Open(game));
    game.Render();
    game.Screenshot("puz_bedroom");
    testing_support::BackBuffer frame(game.Device());
    const struct {
        int cell;          // a fixed cell, whose pin is the cell's own
        const char* tray;  // the tray of its sign
    } fixed[] = {{7, "Storage4"}, {12, "Storage5"}, {22, "Storage2"}, {23, "Storage3"}};
    for (const auto& f : fixed) {
        SCOPED_TRACE(f.cell);
        const CGameObject* pin = Pin(game, f.cell);
        EXPECT_EQ(pin->m_position.x, game.Object("zodiac_cell", f.cell)->m_position.x);
        EXPECT_FLOAT_EQ(pin->m_tint.x, 1.0f);
        EXPECT_FLOAT_EQ(pin->m_tint.y, 0.5f);
        EXPECT_FLOAT_EQ(pin->m_tint.z, 0.5f);
        const CGameObject* tray = game.Current()->FindObjectByName(f.tray, 0);
        ASSERT_NE(tray, nullptr);
        // A point of the disc left of the sign's glyph.
        for (const int dy : {20, 29, 40}) {
            const uint32_t onBoard = frame.At(static_cast<int>(pin->m_position.x) + 8, static_cast<int>(pin->m_position.y) + dy);
            const uint32_t inTray = frame.At(static_cast<int>(tray->m_position.x) + 8, static_cast<int>(tray->m_position.y) + dy);
            EXPECT_TRUE(testing_support::ColourNear(onBoard, inTray, 4))
                << testing_support::Hex(onBoard) << " on the board, " << testing_support::Hex(inTray) << " in the tray";
        }
    }
}
