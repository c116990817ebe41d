// The sample game's dot rings, played headless from the back lane through the ring
// buttons: the eight turns from a new board to the report by name, a turn that ends on
// its step (counter-clockwise from 0 is 11), the block written when a turn ends, turns
// refused while one runs, one word turning two rings, the dots drawn round the centre,
// and blocks that are not valid.
#include <cmath>
#include <numbers>
#include <string>

#include "puzzle_game.h"
#include "rulesblock.h"
#include "screens/puzzles/witch1.h"
#include "sound/soundmanager.h"

using namespace puzzle_game;

namespace {

const char* const kColours[kDotRings] = {"yellow", "red", "purple", "pink", "green", "blue"};
constexpr uint32_t kYellow = 0xFFF0D020;
constexpr float kCentreX = 512.0f, kCentreY = 360.0f; // where the sample's rings turn

class DotRings : public PuzzleTest {
protected:
    CPuzzleWitch1* Open() { return m_rings = OpenFromLane<CPuzzleWitch1>("village_lane_witch1"); }

    // Clicks the ring's button and waits until the turn has ended.
    void Turn(int ring, bool clockwise)
    {
        ClickOn(Found(("turn_" + std::string(kColours[ring]) + (clockwise ? "_cw" : "_ccw")).c_str()));
        for (int i = 0; i < 60 && m_rings->State() == kRingsTurning; ++i)
            Frame();
    }
    std::string Steps() const
    {
        std::string steps;
        for (int i = 0; i < kDotRings; ++i) {
            if (i)
                steps += ',';
            steps += std::to_string(m_rings->Rules().Step(i));
        }
        return steps;
    }
    // Where the centre of a dot of ring 0 lies, at an angle (radians) on track 0.
    static void DotAt(float angle, int* x, int* y)
    {
        *x = static_cast<int>(std::lround(kCentreX + 232.0f * std::sin(angle)));
        *y = static_cast<int>(std::lround(kCentreY - 232.0f * std::cos(angle)));
    }

    CPuzzleWitch1* m_rings = nullptr;
};

TEST_F(DotRings, EightTurnsSolveANewBoardAndReportIt)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(Steps(), "0,0,0,0,0,0");
    EXPECT_EQ(m_rings->State(), kRingsIdle) << "a new board is not solved";

    struct Move {
        int ring;
        bool clockwise;
        int times;
    } moves[] = {{0, true, 2}, {2, true, 1}, {3, false, 3}, {4, false, 2}};
    for (const Move& move : moves) {
        for (int i = 0; i < move.times; ++i)
            Turn(move.ring, move.clockwise);
    }
    EXPECT_EQ(Steps(), "2,0,1,9,10,0");
    EXPECT_EQ(rules_block::Hex(SavedBlock("puz_witch1")).substr(0, 12), "020001090a00");
    Frame(); // the win test of the next idle frame
    EXPECT_EQ(m_rings->State(), kRingsSolved);
    Settle();
    EXPECT_EQ(Tag("solved_witch1"), 1) << "event puz_witch1 ran";
    EXPECT_TRUE(InLane());
}

TEST_F(DotRings, ATurnEndsExactlyOnItsStepAndIsStoredThen)
{
    ASSERT_TRUE(Open());
    CGameObject* ring = Found("ring", 0);
    ClickOn(Found("turn_yellow_ccw"));
    EXPECT_EQ(m_rings->State(), kRingsTurning);
    EXPECT_EQ(Found("yellowdot")->m_alpha, kRingDotTurningAlpha) << "the turning ring's dots are faint";
    EXPECT_EQ(SavedBlock("puz_witch1")[0], 0) << "not stored when the turn starts";

    // Refused while the ring turns.
    Loop().AddEvents("action rotateringclockwise 1", nullptr);
    Frame();
    RunFor(0.4f);
    EXPECT_EQ(m_rings->State(), kRingsIdle);
    EXPECT_EQ(Steps(), "11,0,0,0,0,0");
    EXPECT_EQ(ring->m_rotation.z, 11.0f * (std::numbers::pi_v<float> / 6.0f)) << "11 steps, not -1";
    EXPECT_EQ(Found("ring_yellow")->m_rotation.z, Found("yellowslots")->m_rotation.z);
    EXPECT_EQ(Found("yellowdot")->m_alpha, 255);
    EXPECT_EQ(SavedBlock("puz_witch1")[0], 11) << "stored when the turn ends";
}

TEST_F(DotRings, OneWordTurnsEveryRingItNames)
{
    ASSERT_TRUE(Open());
    const int before = Sound().GetGroupCount(0);
    Loop().AddEvents("action rotateringclockwise 13", nullptr);
    Frame();
    EXPECT_EQ(Sound().GetGroupCount(0), before + 2) << "a rotate sound for each ring";
    RunFor(0.4f);
    EXPECT_EQ(Steps(), "0,1,0,1,0,0");
    Loop().AddEvents("action rotateringclockwise 789", nullptr);
    Frame();
    EXPECT_EQ(m_rings->State(), kRingsIdle) << "no ring named: nothing turns";
}

TEST_F(DotRings, TheDotsAreDrawnRoundTheRingsCentre)
{
    ASSERT_TRUE(Open());
    // Ring 0 has a dot at position 1 on track 0, drawn 0.02 radians past its place.
    const float angle = std::numbers::pi_v<float> / 6.0f + 0.02f;
    int x = 0, y = 0;
    DotAt(angle, &x, &y);
    EXPECT_TRUE(testing_support::ColourNear(Look("rings_new").At(x, y), kYellow, 6));
    Turn(0, true);
    int x2 = 0, y2 = 0;
    DotAt(angle + std::numbers::pi_v<float> / 6.0f, &x2, &y2);
    const testing_support::BackBuffer frame = Look("rings_turned");
    EXPECT_TRUE(testing_support::ColourNear(frame.At(x2, y2), kYellow, 6)) << testing_support::Hex(frame.At(x2, y2));
    EXPECT_FALSE(testing_support::ColourNear(frame.At(x, y), kYellow, 6)) << "the dot went round with its ring";
}

TEST_F(DotRings, ABlockWithAStepBeyondElevenOpensANewBoard)
{
    for (const auto& bytes : {std::initializer_list<int>{12, 0, 0, 0, 0, 0},
                              std::initializer_list<int>{0, 0, 0, 0, 0, 255},
                              std::initializer_list<int>{1, 1, 1, 1, 1, 1, 1}}) {
        const PuzzleBlock bad = rules_block::Leading(bytes);
        SetSlotOf("puz_witch1", bad);
        ASSERT_TRUE(Open());
        EXPECT_EQ(Steps(), "0,0,0,0,0,0") << rules_block::Hex(bad);
        EXPECT_TRUE(IsEmptyBlock(Block())) << "the new board is stored at once";
    }
}

} // namespace
