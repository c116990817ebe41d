// The sample game's pumpkin, whose screen adds nothing to the base: its three hot spots
// carve it, the third holds the screen's "win" for half a second and runs "event
// puz_pumpkin"; the base's action word "win" alone starts the hold, and other words
// and clicks on the screen do nothing.
#include <string>

#include "puzzle_game.h"
#include "screens/puzzles/pumpkin.h"
#include "script/condition.h"

using namespace puzzle_game;

namespace {

class Pumpkin : public PuzzleTest {
protected:
    CPuzzlePumpkin* Open() { return OpenFromLane<CPuzzlePumpkin>("village_lane_pumpkin"); }
};

TEST_F(Pumpkin, ThreeCutsHoldTheWinAndReport)
{
    ASSERT_TRUE(Open());
    for (const char* cut : {"eyeleft", "mouth"}) {
        ClickOn(Named((std::string("cut_") + cut).c_str()));
        EXPECT_TRUE(Found((std::string("pumpkin_") + cut).c_str())->IsVisible()) << cut;
        EXPECT_FALSE(Named((std::string("cut_") + cut).c_str())->IsVisible()) << "carved once";
    }
    EXPECT_EQ(Tag("pumpkin_cuts"), 2);
    Look("pumpkin");

    // The last cut queues the solution's event too, whose expansion leaves the script
    // without its "this": the spot is named, so it hides like the others.
    ::testing::internal::CaptureStderr();
    Click(Named("cut_eyeright")->m_hitRect.left + 10, Named("cut_eyeright")->m_hitRect.top + 10);
    float held = 0.0f;
    for (int i = 0; i < 120 && !Loop().IsCurrentEvent("win"); ++i)
        Frame();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(Loop().IsCurrentEvent("win"));
    EXPECT_FALSE(Named("cut_eyeright")->IsVisible()) << "carved once";
    while (Loop().IsCurrentEvent("win") && held < 2.0f) {
        Frame();
        held += kFrame;
    }
    EXPECT_NEAR(held, kWinHoldSeconds, 2 * kFrame) << "the screen's win hold";
    Settle();
    EXPECT_EQ(Tag("solved_pumpkin"), 1) << "event puz_pumpkin ran";
    EXPECT_TRUE(InLane());
    RunFor(0.6f);
    Look("lane");
}

TEST_F(Pumpkin, TheScreenAnswersOnlyTheBasesWin)
{
    CPuzzlePumpkin* pumpkin = Open();
    ASSERT_TRUE(pumpkin);
    Loop().AddEvents("action carve, action win", nullptr);
    RunFor(0.1f);
    EXPECT_TRUE(pumpkin->winHoldRunning) << "\"action win\" starts the hold";
    EXPECT_FALSE(Loop().IsBusy()) << "the word itself completes at once";
    RunFor(0.5f);
    EXPECT_FALSE(pumpkin->winHoldRunning);
    EXPECT_FALSE(EvaluateCondition("action win"));
    pumpkin->OnMouseDown(512, 300);
    RunFor(0.1f);
    EXPECT_EQ(Tag("pumpkin_cuts"), 0);
    EXPECT_FALSE(Loop().IsBusy());
}

} // namespace
