// The mill screen on the sample's close-up, opened from the annex through the real
// scene manager and event loop: solved through the buttons' hot spots from a seeded new
// game and from a state saved half-way, each ending in "event puz_mill" and its stored
// block; when turns and slides are stored; refused blocks; and a state saved with the
// square on the left drawn there.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "objects/gameobject.h"
#include "puzzle_game.h"
#include "support/puzzle_answers.h"
#include "rulesblock.h"
#include "screens/puzzles/mill.h"

using namespace puzzle_game;

namespace {

using namespace puzzle_answers::mill;

class MillScreen : public ::testing::Test {
protected:
    void Open(PuzzleGame& game)
    {
        game.OpenFromAnnex("village_annex_mill");
        m_mill = game.CurrentScreen<CPuzzleMill>();
        ASSERT_NE(m_mill, nullptr);
    }

    CGameObject* Ball(PuzzleGame& game, int ball) const
    {
        return CMillRules::IsSpecial(ball) ? game.Object("ball2", ball - kMillFirstSpecial) : game.Object("ball1", ball);
    }

    // Every ball rests on its place.
    void ExpectBallsInPlace(PuzzleGame& game) const
    {
        for (int ring : {kMillLeftRing, kMillRightRing}) {
            for (int place = 0; place < kMillPlaces; ++place) {
                const int ball = m_mill->Rules().Ball(ring, place);
                if (ball < 0)
                    continue;
                EXPECT_EQ(Ball(game, ball)->m_position.x, m_mill->PlaceX(ring, place)) << ring << " " << place;
                EXPECT_EQ(Ball(game, ball)->m_position.y, m_mill->PlaceY(ring, place)) << ring << " " << place;
            }
        }
    }

    bool AtRest() const
    {
        return m_mill->State() != CPuzzleMill::kSliding && !m_mill->Rules().IsRotating(kMillLeftRing) &&
               !m_mill->Rules().IsRotating(kMillRightRing);
    }

    // Presses the buttons in turn, each after the one before has come to rest.
    void Play(PuzzleGame& game, const std::vector<int>& buttons)
    {
        for (int button : buttons) {
            const PuzzleBlock before = game.Block(m_slot);
            ASSERT_TRUE(game.Use(game.Object(kButtons[button]))) << kButtons[button];
            for (int frame = 0; frame < 120 && !AtRest(); ++frame)
                game.Frame();
            ASSERT_TRUE(AtRest());
            game.Frames(2);
            m_mill = game.CurrentScreen<CPuzzleMill>();
            ASSERT_NE(m_mill, nullptr);
            ASSERT_NE(game.Block(m_slot), before) << kButtons[button] << " changed nothing";
            EXPECT_EQ(game.Block(m_slot), m_mill->Rules().SaveBlock()) << "stored";
            ExpectBallsInPlace(game);
        }
    }

    void ExpectReported(PuzzleGame& game)
    {
        EXPECT_TRUE(m_mill->Rules().IsSolved());
        EXPECT_EQ(m_mill->State(), CPuzzleMill::kSolved);
        const PuzzleBlock solved = m_mill->Rules().SaveBlock();
        ASSERT_NO_FATAL_FAILURE(game.ExpectSolvedReport("mill_done", 3));
        EXPECT_EQ(game.Block(m_slot), solved);
    }

    CPuzzleMill* m_mill = nullptr;
    int16_t m_slot = 0;
};

// The state the solve block below leaves: the square on the right holding plain balls,
// the gold ones spread over both rings.
PuzzleBlock SquareLeftBlock()
{
    PuzzleBlock block{};
    block[0] = kMillSideLeft;
    for (int place = 0; place < kMillPlaces; ++place) {
        block[1 + place] = place == 9 || place == 14 ? 2 : 1;                                     // left ring
        block[19 + place] = place < kMillSquarePlaces ? 0 : place == 6 || place == 12 ? 2 : 1;  // right ring
    }
    return block;
}

} // namespace

TEST_F(MillScreen, SolvedThroughItsButtonsFromANewGameAndFromTheStateSavedHalfWay)
{
    PuzzleBlock halfway{};
    {
        PuzzleGame game(5);
        m_slot = PuzzleGame::SaveSlotOf("puz_mill");
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_EQ(game.Block(m_slot), m_mill->Rules().SaveBlock()) << "a new game is stored at once";
        for (int place = 0; place < kMillSquarePlaces; ++place)
            EXPECT_FALSE(CMillRules::IsSpecial(m_mill->Rules().Ball(kMillRightRing, place))) << "none in the square";
        ExpectBallsInPlace(game);
        const std::vector<int> buttons = Solve(game.Block(m_slot));
        ASSERT_GE(buttons.size(), 2u);
        const std::vector<int> first(buttons.begin(), buttons.begin() + buttons.size() / 2);
        ASSERT_NO_FATAL_FAILURE(Play(game, first));
        halfway = game.Block(m_slot);
        ASSERT_NO_FATAL_FAILURE(Play(game, std::vector<int>(buttons.begin() + buttons.size() / 2, buttons.end())));
        ASSERT_NO_FATAL_FAILURE(ExpectReported(game));
    }
    {
        PuzzleGame game(6);
        m_slot = PuzzleGame::SaveSlotOf("puz_mill");
        game.SetBlock(m_slot, halfway);
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_EQ(m_mill->Rules().SaveBlock(), halfway);
        ExpectBallsInPlace(game);
        const std::vector<int> buttons = Solve(halfway);
        ASSERT_FALSE(buttons.empty());
        ASSERT_NO_FATAL_FAILURE(Play(game, buttons));
        ASSERT_NO_FATAL_FAILURE(ExpectReported(game));
    }
}

// A turn is stored one second after it started and refuses other words until it has
// come to rest; a slide is stored at once.
TEST_F(MillScreen, ATurnIsStoredAfterASecondAndASlideAtOnce)
{
    PuzzleGame game;
    m_slot = PuzzleGame::SaveSlotOf("puz_mill");
    game.SetBlock(m_slot, SquareLeftBlock());
    ASSERT_NO_FATAL_FAILURE(Open(game));
    const PuzzleBlock start = game.Block(m_slot);

    game.Loop().AddEvents("action rotateleft clockwise, action shiftright", nullptr);
    int frames = 0;
    while (game.Block(m_slot) == start && frames < 120) {
        game.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, 1.0f, 0.05f);
    EXPECT_EQ(m_mill->Rules().Side(), kMillSideLeft) << "the slide came while the ring turned";
    for (int frame = 0; frame < 30 && !AtRest(); ++frame)
        game.Frame();
    ExpectBallsInPlace(game);

    game.Loop().AddEvents("action ShiftRight", nullptr);
    game.Frame();
    EXPECT_EQ(m_mill->Rules().Side(), kMillSideRight);
    EXPECT_EQ(game.Block(m_slot)[0], kMillSideRight) << "stored at once";
    EXPECT_EQ(m_mill->State(), CPuzzleMill::kSliding);
    game.Loop().AddEvents("action rotateright clockwise", nullptr);
    game.Frame();
    EXPECT_FALSE(m_mill->Rules().IsRotating(kMillRightRing)) << "refused while the square slides";
}

// One long frame early in a turn delays its last steps past the second after its
// start: the board stored then is already the one the turn ends on, never one of its
// steps between.
TEST_F(MillScreen, ATurnDelayedByALongFrameIsStoredAsItEnds)
{
    PuzzleGame game;
    m_slot = PuzzleGame::SaveSlotOf("puz_mill");
    game.SetBlock(m_slot, SquareLeftBlock());
    ASSERT_NO_FATAL_FAILURE(Open(game));
    game.Loop().AddEvents("action rotateleft clockwise", nullptr);
    game.Frame();
    ASSERT_TRUE(m_mill->Rules().IsRotating(kMillLeftRing));
    game.Frame(0.45f);
    for (int frame = 0; frame < 120 && !AtRest(); ++frame)
        game.Frame();
    ASSERT_TRUE(AtRest());
    ExpectBallsInPlace(game);
    EXPECT_EQ(game.Block(m_slot), m_mill->Rules().SaveBlock()) << "the board the turn ended on";
    EXPECT_NE(game.Block(m_slot), SquareLeftBlock());
}

TEST_F(MillScreen, ARefusedBlockStartsANewGame)
{
    const BadByte cases[] = {
        {"a side of 3", 0, 3},
        {"a code of 3", 10, 3},
        {"a fifth gold ball", 5, 2},
        {"a ball in the bare ring's square places", 19, 1},
        {"a byte after the rings", 40, 1},
    };
    for (const BadByte& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleGame game(9);
        m_slot = PuzzleGame::SaveSlotOf("puz_mill");
        game.SetBlock(m_slot, rules_block::With(SquareLeftBlock(), c.offset, c.value));
        testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(Open(game));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("puz_mill"), std::string::npos);
        EXPECT_EQ(m_mill->Rules().Side(), kMillSideRight);
        EXPECT_EQ(game.Block(m_slot), m_mill->Rules().SaveBlock()) << "the new game is stored over it";
        ExpectBallsInPlace(game);
    }
}

// A state saved with the square on the left shows the square and its four balls 62
// pixels left of where the scene puts them.
TEST_F(MillScreen, ASquareSavedOnTheLeftIsDrawnThere)
{
    PuzzleGame game;
    m_slot = PuzzleGame::SaveSlotOf("puz_mill");
    game.SetBlock(m_slot, SquareLeftBlock());
    ASSERT_NO_FATAL_FAILURE(Open(game));
    const CGameObject* square = game.Object("square");
    game.Render();
    game.Screenshot("puz_mill");
    testing_support::BackBuffer frame(game.Device());
    const int squareX = 509, placeX = 523 + 20; // the scene's square, and its place 0's middle
    EXPECT_EQ(square->m_position.x, squareX - 62.0f);
    const int y = static_cast<int>(m_mill->PlaceY(kMillLeftRing, 0)) + 20;
    EXPECT_TRUE(testing_support::ColourNear(frame.At(placeX - 62, y), 0xFFA0A0A8, 3))
        << testing_support::Hex(frame.At(placeX - 62, y)) << ": a plain ball in the square, on the left";
    EXPECT_TRUE(testing_support::ColourNear(frame.At(squareX - 62 + 6, y), 0xFFB08040, 3)) << "the square, on the left";
    EXPECT_FALSE(testing_support::ColourNear(frame.At(placeX, y), 0xFFA0A0A8, 3)) << "nothing on the right";
}
