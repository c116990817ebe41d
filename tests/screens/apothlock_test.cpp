// The sample game's sliding lock, played headless from the back lane through its three
// buttons: the first shift that stops at the gate, the refusals, the shortest solution
// (21 moves) with its faster opening shift and the report by name, a turned piece drawn
// across and a piece left of the wall clipped, and blocks that are not valid.
#include <cmath>
#include <string>

#include "puzzle_game.h"
#include "rulesblock.h"
#include "screens/puzzles/apothlock.h"

using namespace puzzle_game;

namespace {

constexpr uint32_t kPiece1Colour = 0xFFC0C8D0;
constexpr uint32_t kPiece2Colour = 0xFFC07838;
constexpr uint32_t kPiece3Colour = 0xFFB86A58;

class SlidingLock : public PuzzleTest {
protected:
    CPuzzleApothLock* Open() { return m_lock = OpenFromLane<CPuzzleApothLock>("village_lane_lock"); }

    CGameObject* Piece(int j) const { return Found("lock_piece", j); }
    float SlotX(int slot) const
    {
        return Found("border800")->m_position.x + static_cast<float>(kLockSlotStep * slot + kLockSlotLeft);
    }
    // The slot each piece stands in, from its picture, "?" between slots.
    std::string Slots() const
    {
        std::string slots;
        for (int j = 0; j < kLockPieces; ++j) {
            char slot = '?';
            for (int i = 0; i < kLockSlots; ++i) {
                if (Piece(j)->m_position.x == SlotX(i))
                    slot = static_cast<char>('0' + i);
            }
            slots += slot;
        }
        return slots;
    }
    // Presses the button and waits until the pieces stand still; the seconds it took.
    float Press(const char* word)
    {
        ClickOn(Found(("lock_btn_" + std::string(word)).c_str()));
        float seconds = 0.0f;
        while (m_lock->Motion() != kLockStill && seconds < 3.0f) {
            Frame();
            seconds += kFrame;
        }
        return seconds;
    }

    CPuzzleApothLock* m_lock = nullptr;
};

TEST_F(SlidingLock, TheShortestSolutionOpensTheLockAndReportsIt)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(Slots(), "5678");
    EXPECT_TRUE(IsEmptyBlock(Block())) << "a new game writes nothing";

    // The first unturned piece stops at the gate: one slot, a quarter of a second (the
    // pieces are still again a frame or two after they reach their slots).
    const float first = Press("shiftleft");
    EXPECT_NEAR(first, 0.25f, 4 * kFrame);
    EXPECT_EQ(Slots(), "4567");
    EXPECT_TRUE(Playing("sounds\\apolock_slide.ogg"));

    const char* const kRest[] = {"turn", "shiftright", "turn", "shiftleft", "turn", "shiftright", "turn",
                                 "shiftleft", "turn", "shiftright", "turn", "shiftleft", "turn", "shiftright",
                                 "turn", "shiftleft", "turn", "shiftright", "turn"};
    for (const char* word : kRest)
        Press(word);
    EXPECT_EQ(Slots(), "5678");
    for (int j = 0; j < kLockPieces; ++j)
        EXPECT_NEAR(Piece(j)->m_rotation.z, 90.0f * kDegreesToRadians, 1e-5f) << "piece " << j << " is turned";
    EXPECT_FALSE(m_lock->IsSolved());

    // Every piece turned: the group goes to the left end and the lock opens. The next
    // update finds it open and reports it, which closes the close-up.
    ClickOn(Found("lock_btn_shiftleft"));
    EXPECT_FALSE(m_lock->IsSolved());
    Frame();
    EXPECT_TRUE(m_lock->IsSolved());
    EXPECT_TRUE(Loop().IsBusy()) << "event puz_apothlock is queued";
    Settle();
    const PuzzleBlock open = SavedBlock("puz_apothlock");
    EXPECT_EQ(open[0], 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(open[i], 1);
    EXPECT_EQ(Tag("solved_lock"), 1) << "event puz_apothlock ran";
    EXPECT_TRUE(InLane());
}

TEST_F(SlidingLock, TheOpeningShiftGoesOneSlotFurtherAndFaster)
{
    SetSlotOf("puz_apothlock", rules_block::Leading({4, 1, 1, 1, 1}));
    ASSERT_TRUE(Open());
    EXPECT_EQ(Slots(), "4567");
    const float startX = Piece(0)->m_position.x;
    Loop().AddEvents("action shiftleft", nullptr);
    Frame(); // the action
    float seconds = 0.0f;
    bool reported = false;
    while (m_lock->Motion() != kLockStill && seconds < 3.0f) {
        Frame();
        seconds += kFrame;
        reported = reported || Loop().IsBusy();
    }
    EXPECT_NEAR(seconds, 4 * 0.25f / 1.7f, 4 * kFrame);
    EXPECT_FLOAT_EQ(Piece(0)->m_position.x, startX - 152.0f * 5);
    EXPECT_TRUE(reported) << "the report is queued while the slide runs";
    Loop().ClearEvents();
    // Nothing moves after the solve.
    Loop().AddEvents("action shiftright", nullptr);
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(Piece(0)->m_position.x, startX - 152.0f * 5);
}

TEST_F(SlidingLock, RefusedMovesChangeNothing)
{
    struct Case {
        const char* what;
        std::initializer_list<int> block;
        const char* word;
    } cases[] = {
        {"shift left with an unturned piece in the gate", {4, 0, 0, 0, 0}, "shiftleft"},
        {"turn with a turned piece in the gate", {4, 1, 0, 0, 0}, "turn"},
        {"shift right at the right end", {5, 1, 0, 0, 0}, "shiftright"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PuzzleBlock saved = rules_block::Leading(c.block);
        SetSlotOf("puz_apothlock", saved);
        ASSERT_TRUE(Open());
        const std::string slots = Slots();
        const float roll = Piece(1)->m_rotation.z;
        Press(c.word);
        EXPECT_EQ(Slots(), slots);
        EXPECT_EQ(Piece(1)->m_rotation.z, roll);
        EXPECT_EQ(Block(), saved) << "a refused move is not stored";
    }

    // While the pieces slide every word is refused.
    SetSlotOf("puz_apothlock", rules_block::Leading({4, 1, 1, 1, 1}));
    ASSERT_TRUE(Open());
    Loop().AddEvents("action shiftright", nullptr);
    Frame();
    Loop().AddEvents("action turn", nullptr);
    RunFor(1.0f);
    EXPECT_EQ(Slots(), "5678");
    EXPECT_EQ(Block()[1], 1) << "the piece in slot 5 was not turned back";
}

// A scene that lacks a piece: the screen goes on without it. Its turn ends like any
// other, so the bar takes the next move.
TEST_F(SlidingLock, ATurnOfAMissingPieceEndsAndTheBarGoesOn)
{
    SetSlotOf("puz_apothlock", rules_block::Leading({2, 1, 1, 0, 0})); // piece 3 in slot 5
    ASSERT_TRUE(Open());
    Piece(3)->m_fileName = "scenes\\puz\\lock\\gone.png"; // the scene lacks it now
    testing::internal::CaptureStderr();
    m_lock->Open("puz_apothlock", Game().Current());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("lock_piece"), std::string::npos);

    EXPECT_NEAR(Press("turn"), kLockTurnSeconds, 4 * kFrame);
    EXPECT_EQ(m_lock->Motion(), kLockStill);
    EXPECT_EQ(Block()[4], 1) << "the missing piece is turned all the same";
    Press("shiftright");
    EXPECT_EQ(Block()[0], 5) << "the next move is taken";
}

TEST_F(SlidingLock, ATurnBackRunsFromNinetyToNoDegrees)
{
    SetSlotOf("puz_apothlock", rules_block::Leading({5, 1, 0, 0, 0}));
    ASSERT_TRUE(Open());
    EXPECT_NEAR(Piece(0)->m_rotation.z, 90.0f * kDegreesToRadians, 1e-5f);
    Loop().AddEvents("action turn", nullptr);
    Frame();
    RunFor(0.125f);
    const float halfway = Piece(0)->m_rotation.z / kDegreesToRadians;
    EXPECT_GT(halfway, 30.0f);
    EXPECT_LT(halfway, 60.0f);
    RunFor(0.2f);
    EXPECT_EQ(Piece(0)->m_rotation.z, 0.0f);
    EXPECT_EQ(Block()[1], 0);
}

TEST_F(SlidingLock, ATurnedPieceIsDrawnAcrossAndNothingLeftOfTheBoardShows)
{
    // Pieces 0 and 1 left of the gate (slots 2 and 3, outside the window), piece 2 in
    // the gate and piece 3, turned, in slot 5.
    SetSlotOf("puz_apothlock", rules_block::Leading({2, 1, 1, 0, 1}));
    ASSERT_TRUE(Open());
    const testing_support::BackBuffer frame = Look("lock_turned");
    const CGameObject* turned = Piece(3);
    const int cx = static_cast<int>(turned->m_position.x) + turned->m_width / 2;
    const int cy = static_cast<int>(turned->m_position.y) + turned->m_height / 2;
    // Across: 60 pixels right of the centre lies on the piece, 50 above does not.
    EXPECT_TRUE(testing_support::ColourNear(frame.At(cx + 60, cy), kPiece3Colour, 4))
        << testing_support::Hex(frame.At(cx + 60, cy));
    EXPECT_FALSE(testing_support::ColourNear(frame.At(cx, cy - 50), kPiece3Colour, 4));
    // Piece 1 stands in slot 3, left of the board: clipped away.
    const CGameObject* hidden = Piece(1);
    const CGameObject* board = Found("apothlock_back");
    ASSERT_LT(hidden->m_position.x + hidden->m_width, board->m_position.x);
    EXPECT_FALSE(testing_support::ColourNear(frame.At(static_cast<int>(hidden->m_position.x) + 10, cy + 40),
                                             kPiece1Colour, 4));
    // The piece in the gate shows.
    EXPECT_TRUE(testing_support::ColourNear(
        frame.At(static_cast<int>(Piece(2)->m_position.x) + 18, cy + 40), kPiece2Colour, 4));
}

TEST_F(SlidingLock, ABlockOutsideTheBarOpensANewGame)
{
    struct Case {
        const char* what;
        std::initializer_list<int> block;
    } cases[] = {
        {"the group past the bar's end", {6, 0, 0, 0, 0}},
        {"the first slot far outside", {200, 1, 1, 1, 1}},
        {"an unturned piece left of the gate (the shift would go backwards)", {1, 0, 1, 1, 1}},
        {"a turned flag that is not 0 or 1", {5, 2, 0, 0, 0}},
        {"a byte past the flags", {5, 0, 0, 0, 0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PuzzleBlock bad = rules_block::Leading(c.block);
        SetSlotOf("puz_apothlock", bad);
        ASSERT_TRUE(Open());
        EXPECT_EQ(Slots(), "5678");
        for (int j = 0; j < kLockPieces; ++j)
            EXPECT_EQ(Piece(j)->m_rotation.z, 0.0f);
        EXPECT_EQ(Block(), bad) << "nothing is written at a new game";
        EXPECT_NEAR(Press("shiftleft"), 0.25f, 4 * kFrame);
        EXPECT_EQ(Slots(), "4567");
        EXPECT_EQ(Block()[0], 4) << "the first move stores the new game";
    }
}

} // namespace
