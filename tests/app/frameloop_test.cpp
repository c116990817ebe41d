// The frame loop on a fake clock: steps from the integer clock difference, the
// clock restart on activation and on the click that ends a pause, the order of a
// frame's update and render, the end at the quit message, and no frames while
// inactive or paused.
#include <gtest/gtest.h>

#include <SDL.h>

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

TEST_F(FrameLoop, TheClickThatEndsAPauseRestartsTheFrameClock)
{
    ASSERT_TRUE(Start());
    g_GameState->options.fullScreen = 0;
    sys::SetFakeClock(1000);
    ResetFrameClock(); // activated again, still behind the pause notice
    IsAppPaused = true;
    sys::AdvanceFakeClock(60000); // a minute before the player clicks
    sys::SendMessage(GameWindow, sys::WM_LBUTTONDOWN, 0, 0);
    ASSERT_FALSE(IsAppPaused);
    sys::AdvanceFakeClock(20);
    TotalTime = 0.0f;
    RunFrameLoop(1);
    EXPECT_FLOAT_EQ(TotalTime, 0.020f) << "the first step does not span the pause";
}

const std::vector<std::string> kUpdateOrder = {"SceneManager.Update", "Dialogue.Update",     "Tutorial.Update",
                                               "EventLoop.Update",    "Interface.Update",    "VideoManager.Update",
                                               "SoundManager.Update"};
const std::vector<std::string> kRenderOrder = {"SceneManager.Render", "Interface.Render"};

TEST_F(FrameLoop, AFrameUpdatesEveryManagerInOrderThenDrawsTheScenesUnderTheInterface)
{
    ASSERT_TRUE(Start());
    RunFrameLoop(1);
    std::vector<std::string> frame = kUpdateOrder;
    frame.insert(frame.end(), kRenderOrder.begin(), kRenderOrder.end());
    EXPECT_EQ(Calls(), frame);
}

TEST_F(FrameLoop, RenderClearsFirstAndDrawsNothingWhenTheSceneCannotBegin)
{
    ASSERT_TRUE(Start());
    SDL_Renderer* renderer = Device->GetRenderer();
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    SDL_RenderFillRect(renderer, nullptr); // last frame's picture

    gfx::FailNextBeginScene();
    AppRender();
    EXPECT_TRUE(Calls().empty()) << "no manager draws";
    EXPECT_FALSE(Device->IsInScene());
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(Device->ReadBackBuffer(&pixels));
    EXPECT_EQ(pixels[384 * 1024 + 512], 0xFF000000u) << "the clear came before the scene";

    AppRender();
    EXPECT_EQ(Calls(), kRenderOrder);
    EXPECT_FALSE(Device->IsInScene()) << "the scene was ended";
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
