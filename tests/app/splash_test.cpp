// The game's first frames on the packed sample, through the real frame loop on a
// fake clock: the start-up script opens the splash scene on a black screen, so the
// scene reports at once and the fade from black starts in the same frame; when it has
// ended the queue is idle and the splash picture is on screen.
#include <gtest/gtest.h>

#include <typeinfo>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/menus/menusplash.h"
#include "script/eventloop.h"
#include "shell_fixture.h"
#include "support/drawing.h"
#include "ui/interface.h"

namespace {

using SplashStart = shell_fixture::ShellTest;

TEST_F(SplashStart, TheFirstScriptOpensTheSplashSceneFadingInFromBlack)
{
    ASSERT_TRUE(Start());
    sys::SetFakeClock(1000);
    ResetFrameClock();
    auto Frame = [] {
        sys::AdvanceFakeClock(16);
        RunFrameLoop(1);
    };

    Frame();
    ASSERT_NE(g_CurrentScene, nullptr);
    EXPECT_EQ(g_CurrentScene->identifier, "scenes\\menu\\menu_splash.slm");
    ASSERT_NE(g_CurrentScene->screen, nullptr);
    const CPuzzle& screen = *g_CurrentScene->screen;
    EXPECT_EQ(typeid(screen), typeid(CMenuSplash));
    EXPECT_FALSE(g_CurrentScene->fadingIn) << "the screen is black: the scene itself does not fade";
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("fade", "in")) << "the fade from black started at once";
    // The interface stepped the fade once after it started: 16 of 255 let through.
    const testing_support::BackBuffer first(Device);
    EXPECT_TRUE(testing_support::ColourNear(first.At(512, 767), 0xFF030406, 2))
        << testing_support::Hex(first.At(512, 767));

    // 255 alpha units at 1000 a second: 16 frames of 16 ms.
    int frames = 1;
    while (g_EventLoop->IsBusy() && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(g_Interface->screenFadeMode, ScreenFade::Idle);
    EXPECT_TRUE(g_Interface->IsScreenFadeIdle());
    EXPECT_EQ(g_CurrentScene->identifier, "scenes\\menu\\menu_splash.slm");
    Frame();
    // The logo's gradient runs from black at the top to 30406A at the bottom.
    const testing_support::BackBuffer shown(Device);
    EXPECT_TRUE(testing_support::ColourNear(shown.At(512, 767), 0xFF30406A, 3))
        << testing_support::Hex(shown.At(512, 767));
    sys::UseRealClock();
}

} // namespace
