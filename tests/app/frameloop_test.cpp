// The frame loop on a fake clock: steps from the integer clock difference, the
// clock restart on activation, the end at the quit message, and no frames while
// inactive or paused.
#include <gtest/gtest.h>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "shell_fixture.h"
#include "state/gamestate.h"

namespace {

using FrameLoop = shell_fixture::ShellTest;

TEST_F(FrameLoop, TheStepIsTheClockDifferenceAlsoAcrossTheWrap)
{
    ASSERT_TRUE(Start());
    sys::SetFakeClock(0xFFFFFFF0u);
    ResetFrameClock();
    sys::AdvanceFakeClock(0x20); // wraps to 0x10
    TotalTime = 0.0f;
    RunFrameLoop(1);
    EXPECT_FLOAT_EQ(TotalTime, 0.032f);

    sys::AdvanceFakeClock(17);
    RunFrameLoop(1);
    EXPECT_FLOAT_EQ(TotalTime, 0.049f);
}

TEST_F(FrameLoop, ActivationRestartsTheFrameClock)
{
    ASSERT_TRUE(Start());
    sys::SetFakeClock(1000);
    ResetFrameClock();
    sys::SendMessage(GameWindow, sys::WM_ACTIVATEAPP, 0, 0);
    sys::AdvanceFakeClock(60000); // a minute in the background
    sys::SendMessage(GameWindow, sys::WM_ACTIVATEAPP, 1, 0);
    sys::AdvanceFakeClock(20);
    TotalTime = 0.0f;
    RunFrameLoop(1);
    EXPECT_FLOAT_EQ(TotalTime, 0.020f);
}

TEST_F(FrameLoop, RunsOneFramePerEmptyQueueAndPresentsEach)
{
    ASSERT_TRUE(Start());
    gfx::ResetPresentCount();
    RunFrameLoop(3);
    EXPECT_EQ(gfx::GetPresentCount(), 3);
    EXPECT_TRUE(IsAppRunning);
}

TEST_F(FrameLoop, TheQuitMessageEndsTheLoopBeforeAnotherFrame)
{
    ASSERT_TRUE(Start());
    DestroyGameWindow(); // the script command "quit"
    EXPECT_EQ(GameWindow, nullptr);
    gfx::ResetPresentCount();
    RunFrameLoop(10);
    EXPECT_FALSE(IsAppRunning);
    EXPECT_EQ(gfx::GetPresentCount(), 0);
}

TEST_F(FrameLoop, InactiveOrPausedGamesWaitInsteadOfRunningFrames)
{
    ASSERT_TRUE(Start());
    g_GameState->options.fullScreen = 0;
    sys::SendMessage(GameWindow, sys::WM_ACTIVATEAPP, 0, 0);
    sys::SetMessageWaitLimit(30);
    gfx::ResetPresentCount();
    TotalTime = 0.0f;
    RunFrameLoop(5); // returns when the test's wait limit runs out
    EXPECT_EQ(gfx::GetPresentCount(), 0);
    EXPECT_EQ(TotalTime, 0.0f);

    // A repaint while inactive in a window draws the last picture once.
    sys::InvalidateRect(GameWindow, nullptr, false);
    RunFrameLoop(5);
    EXPECT_EQ(gfx::GetPresentCount(), 1);
    EXPECT_EQ(TotalTime, 0.0f) << "repainting does not update";

    sys::SendMessage(GameWindow, sys::WM_ACTIVATEAPP, 1, 0);
    IsAppPaused = true;
    RunFrameLoop(5);
    EXPECT_EQ(gfx::GetPresentCount(), 1) << "paused: no frames either";
}

} // namespace
