// The mine screen on the sample's close-up, opened from the annex through the real
// scene manager and event loop: solved by clicks from a seeded new game and from a
// board saved half-way, each ending in "event puz_mine" and its stored board; a saved
// block the rules refuse deals a new board; the board is clipped to its picture.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "objects/gameobject.h"
#include "puzzle_game.h"
#include "support/puzzle_answers.h"
#include "rulesblock.h"
#include "screens/puzzles/mine.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"

using namespace puzzle_game;

namespace {

using namespace puzzle_answers::mine;

int BrokenChains(const PuzzleBlock& block)
{
    int broken = 0;
    for (int cell = 0; cell < kMineCells; ++cell)
        broken += block[cell] >= kMineBrokenCode ? 1 : 0;
    return broken;
}

class MineScreen : public ::testing::Test {
protected:
    void Open(PuzzleGame& game)
    {
        game.OpenFromAnnex("village_annex_mine");
        m_mine = game.CurrentScreen<CPuzzleMine>();
        ASSERT_NE(m_mine, nullptr);
        const CGameObject* jewel = game.Object("jeweldarkblue");
        ASSERT_NE(jewel, nullptr);
        m_half = jewel->m_width / 2.0f;
    }

    bool ClickJewel(PuzzleGame& game, int cell)
    {
        return game.Click(m_mine->HomeX(cell) + m_half, m_mine->HomeY(cell) + m_half);
    }

    // Clicks the two jewels and runs until the board rests (or the screen has gone).
    void PlaySwap(PuzzleGame& game, Swap swap)
    {
        ASSERT_TRUE(ClickJewel(game, swap.a));
        game.Frame();
        ASSERT_TRUE(ClickJewel(game, swap.b));
        for (int frame = 0; frame < 3000; ++frame) {
            game.Frame();
            m_mine = game.CurrentScreen<CPuzzleMine>();
            if (!m_mine)
                return;
            const MineState state = m_mine->Rules().State();
            if (m_mine->IsIdle() && (state == MineState::Idle || state == MineState::Solved)) {
                game.Frame(); // the idle step stores a board that came to rest
                return;
            }
        }
        FAIL() << "the board never came to rest";
    }

    // Swaps until every chain is broken; *halfway gets the first stored board with
    // half of them broken.
    void Solve(PuzzleGame& game, int16_t slot, PuzzleBlock* halfway)
    {
        for (int move = 0; move < 500; ++move) {
            if (m_mine->Rules().AllChainsBroken())
                return;
            const Swap swap = BestSwap(m_mine->Rules());
            ASSERT_GE(swap.a, 0) << "no swap makes a run";
            const PuzzleBlock before = game.Block(slot);
            ASSERT_NO_FATAL_FAILURE(PlaySwap(game, swap));
            ASSERT_NE(m_mine, nullptr);
            if (!m_mine->Rules().AllChainsBroken())
                EXPECT_EQ(game.Block(slot), m_mine->Rules().SaveBlock()) << "a resolved swap is stored";
            else
                m_lastBefore = before;
            if (halfway && IsEmptyBlock(*halfway) && BrokenChains(game.Block(slot)) >= kMineCells / 2)
                *halfway = game.Block(slot);
        }
        FAIL() << "not solved in 500 swaps";
    }

    // The solve's report runs the sample's event: the tag, the "win" hold, the
    // close-up closing over the annex, whose plaque for the mine shows.
    void ExpectReported(PuzzleGame& game, int16_t slot)
    {
        const PuzzleBlock solved = m_mine->Rules().SaveBlock();
        ASSERT_NO_FATAL_FAILURE(game.ExpectSolvedReport("mine_done", 0));
        // The last swap is stored unless runs were left when the last chain broke.
        const PuzzleBlock stored = game.Block(slot);
        EXPECT_TRUE(stored == solved || stored == m_lastBefore) << rules_block::Hex(stored);
        if (stored == solved) {
            EXPECT_EQ(BrokenChains(stored), kMineCells);
        }
    }

    CPuzzleMine* m_mine = nullptr;
    float m_half = 0.0f;
    PuzzleBlock m_lastBefore{};
};

} // namespace

TEST_F(MineScreen, SolvedByClicksFromANewGameAndFromTheBoardSavedHalfWay)
{
    PuzzleBlock halfway{};
    {
        PuzzleGame game(7);
        const int16_t slot = PuzzleGame::SaveSlotOf("puz_mine");
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_TRUE(IsEmptyBlock(game.Block(slot))) << "a new board is stored only after its first resolved swap";
        EXPECT_FALSE(m_mine->Rules().HasRun());
        EXPECT_TRUE(m_mine->Rules().HasMove());
        ASSERT_NO_FATAL_FAILURE(Solve(game, slot, &halfway));
        ASSERT_NO_FATAL_FAILURE(ExpectReported(game, slot));
    }
    ASSERT_FALSE(IsEmptyBlock(halfway));
    {
        PuzzleGame game(8);
        const int16_t slot = PuzzleGame::SaveSlotOf("puz_mine");
        game.SetBlock(slot, halfway);
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_EQ(m_mine->Rules().SaveBlock(), halfway) << "the saved board is where the game goes on";
        ASSERT_NO_FATAL_FAILURE(Solve(game, slot, nullptr));
        ASSERT_NO_FATAL_FAILURE(ExpectReported(game, slot));
    }
}

// A swap without a run goes there and back (0.4 s each) and stores nothing; a chain
// breaking plays its sound.
TEST_F(MineScreen, ASwapWithoutARunComesBackAndAChainBreaksWithItsSound)
{
    PuzzleGame game;
    const int16_t slot = PuzzleGame::SaveSlotOf("puz_mine");
    // Every chain broken but cell 0's; swapping cells 2 and 3 makes 4 4 4 in the top row.
    PuzzleBlock block{};
    const std::array<int, kMineCells>& colours = CMineRules::FallbackColours();
    for (int cell = 0; cell < kMineCells; ++cell)
        block[cell] = static_cast<uint8_t>(colours[cell] + (cell == 0 ? 0 : kMineBrokenCode));
    game.SetBlock(slot, block);
    ASSERT_NO_FATAL_FAILURE(Open(game));

    ASSERT_TRUE(ClickJewel(game, 8));
    game.Frame();
    ASSERT_TRUE(ClickJewel(game, 9)); // 2 3: no run either way
    int frames = 0;
    for (game.Frame(); !(m_mine->IsIdle() && m_mine->Rules().State() == MineState::Idle) && frames < 200; ++frames)
        game.Frame();
    EXPECT_NEAR(frames, 48, 2) << "0.4 s there and 0.4 s back";
    EXPECT_EQ(m_mine->Rules().SaveBlock(), block);
    EXPECT_EQ(game.Block(slot), block);
    EXPECT_FLOAT_EQ(m_mine->JewelX(8), m_mine->HomeX(8));

    ASSERT_TRUE(ClickJewel(game, 2));
    game.Frame();
    ASSERT_TRUE(ClickJewel(game, 3));
    bool chainHeard = false;
    for (int frame = 0; frame < 120 && game.Tag("mine_done") == 0; ++frame) {
        game.Frame();
        chainHeard = chainHeard || game.Sound().IsPlaying("sounds\\mine_chain.ogg");
    }
    EXPECT_TRUE(chainHeard);
    EXPECT_EQ(game.Tag("mine_done"), 1) << "the last chain broken: the event ran";
}

// Blocks the rules refuse (a colour past the five, a code past the broken colours, a
// byte outside the board, a board that can never be solved) deal a new board with
// every chain whole, with one warning.
TEST_F(MineScreen, ARefusedBlockDealsANewBoard)
{
    PuzzleBlock broken{};
    for (int cell = 0; cell < kMineCells; ++cell)
        broken[cell] = static_cast<uint8_t>(CMineRules::FallbackColours()[cell] + kMineBrokenCode);
    std::vector<std::pair<std::string, PuzzleBlock>> blocks;
    for (const auto& [offset, value] : {std::pair{0, 5}, std::pair{7, 53}, std::pair{3, 255}, std::pair{50, 1}})
        blocks.emplace_back("byte " + std::to_string(offset), rules_block::With(broken, offset, value));
    // Whole chains on a board where no swap of neighbours makes a run: never solved.
    PuzzleBlock stuck{};
    for (int cell = 0; cell < kMineCells; ++cell)
        stuck[cell] = static_cast<uint8_t>((cell % kMineColumns + 2 * (cell / kMineColumns)) % kMineColours);
    blocks.emplace_back("chains left and no swap that makes a run", stuck);
    for (const auto& [what, block] : blocks) {
        SCOPED_TRACE(what);
        PuzzleGame game;
        const int16_t slot = PuzzleGame::SaveSlotOf("puz_mine");
        ASSERT_EQ(slot, 1);
        game.SetBlock(slot, block);
        testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(Open(game));
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_NE(warnings.find("puz_mine"), std::string::npos) << warnings;
        EXPECT_EQ(Occurrences(warnings, "\"puz_mine\""), 1) << "one warning: " << warnings;
        for (int cell = 0; cell < kMineCells; ++cell)
            EXPECT_FALSE(m_mine->Rules().IsChainBroken(cell));
        EXPECT_FALSE(m_mine->Rules().HasRun());
        EXPECT_TRUE(m_mine->Rules().HasMove());
        game.Frames(5);
    }
}

// Jewels dropping in from above are cut at the board picture's top edge (with the
// walls around the board hidden, the annex shows there); the title over the board
// (depth 4500) is drawn whole although it lies outside the board.
TEST_F(MineScreen, FallingJewelsAreClippedToTheBoard)
{
    PuzzleGame game;
    const int16_t slot = PuzzleGame::SaveSlotOf("puz_mine");
    PuzzleBlock block{};
    for (int cell = 0; cell < kMineCells; ++cell)
        block[cell] = static_cast<uint8_t>(CMineRules::FallbackColours()[cell]);
    game.SetBlock(slot, block);
    ASSERT_NO_FATAL_FAILURE(Open(game));
    const CGameObject* board = game.Object("mine_back");
    ASSERT_NE(board, nullptr);
    const int top = static_cast<int>(board->m_position.y);
    const int x = static_cast<int>(m_mine->HomeX(0) + m_half); // the middle of column 0
    game.HideObjects("mine_wall"); // the walls would hide what the clip cut: the annex shows
    game.Render();
    const uint32_t above = testing_support::BackBuffer(game.Device()).At(x, top - 4);
    const uint32_t inside = testing_support::BackBuffer(game.Device()).At(x, top + 6);

    ASSERT_TRUE(ClickJewel(game, 2));
    game.Frame();
    ASSERT_TRUE(ClickJewel(game, 3)); // 4 4 4 in the top row: three new jewels drop into it
    bool seen = false;
    for (int frame = 0; frame < 120 && !seen; ++frame) {
        game.Frame();
        // A drawn jewel (0.7 of the template, centred) spanning the board's top edge.
        const float drawnTop = m_mine->JewelY(0) + m_half * 0.3f;
        const float drawnBottom = m_mine->JewelY(0) + m_half * 1.7f;
        if (drawnTop >= top - 4 || drawnBottom <= top + 6)
            continue;
        seen = true;
        game.Render();
        game.Screenshot("puz_mine");
        testing_support::BackBuffer frameNow(game.Device());
        EXPECT_EQ(frameNow.At(x, top - 4), above) << "cut away above the board";
        EXPECT_NE(frameNow.At(x, top + 6), inside) << "drawn inside it";
        EXPECT_TRUE(testing_support::ColourNear(frameNow.At(320, 95), 0xFFB09060, 3))
            << testing_support::Hex(frameNow.At(320, 95)) << ": the title over the board";
    }
    EXPECT_TRUE(seen) << "no frame showed a jewel on the board's edge";
}
