// The frame loop on a fake clock: steps from the integer clock difference, the
// clock restart on activation and on the click that ends a pause, the order of a
// frame's update and render, the end at the quit message, no frames while inactive
// or paused, and only the rows that changed sent to the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "shell_fixture.h"
#include "state/gamestate.h"
#include "ui/interface.h"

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

// Drawn on the processor, every frame still runs and presents, but a screen where
// nothing moves sends nothing to the window, and in the square only the rows of what
// moves there go to it: the wheel and the fire (videos), the flag (an animation) and
// the bell, never the whole picture.
class FramesSent : public shell_fixture::PlayingShellTest {
protected:
    void Settle()
    {
        for (int i = 0; i < 600 && !(g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy()); ++i)
            Frame();
        for (int i = 0; i < 10; ++i)
            Frame(); // the last fade's frame is shown
    }
};

TEST_F(FramesSent, AStillScreenSendsNothingAndTheSquareOnlyTheRowsOfWhatMoves)
{
    g_EventLoop->AddEvents("scene change menu_main, fade in", nullptr);
    Settle();
    ASSERT_EQ(g_CurrentScene->identifier, "scenes\\menu\\menu_main.slm");
    gfx::ResetPresentCount();
    for (int i = 0; i < 60; ++i) {
        Frame();
        int first = 0, end = 0;
        gfx::GetLastPresentedRows(&first, &end);
        ASSERT_EQ(end - first, 0) << "frame " << i << " sent rows " << first << " to " << end;
    }
    EXPECT_EQ(gfx::GetPresentCount(), 60) << "every frame presents";

    g_EventLoop->AddEvents("scene change town_square, fade in", nullptr);
    Settle();
    int sent = 0, lowest = 768, highest = 0;
    for (int i = 0; i < 60; ++i) {
        Frame();
        int first = 0, end = 0;
        gfx::GetLastPresentedRows(&first, &end);
        if (end > first) {
            ++sent;
            lowest = std::min(lowest, first);
            highest = std::max(highest, end);
        }
        EXPECT_LT(end - first, 768) << "frame " << i;
    }
    EXPECT_GT(sent, 10) << "the videos play";
    EXPECT_LT(sent, 60) << "not every frame changes";
    // The flag's top at 120, the fire's foot at 586 (the fire's 256 rows from 330).
    EXPECT_GE(lowest, 110);
    EXPECT_LE(highest, 600);
}
