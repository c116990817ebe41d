// The packed sample played headless through the real shell, frame loop and window
// procedure on a fake clock: the well in the square opens its close-up over the
// square, its water glints and splashes, a click beside its frame closes it; the
// hall's way out is a door to the square. Frames are read back from the renderer
// (and saved with MARROWICK_SCREENSHOTS set to a folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "shell_fixture.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "ui/interface.h"

namespace {

using shell_fixture::ShellTest;

class SamplePlay : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        g_GameState->options.fullScreen = 0;
        IsAppActive = true;
        sys::SetFakeClock(1000);
        ResetFrameClock();
    }
    void TearDown() override
    {
        sys::UseRealClock();
        ShellTest::TearDown();
    }

    void Frame()
    {
        sys::AdvanceFakeClock(16);
        RunFrameLoop(1);
    }
    // Frames until nothing runs and the player may act (at most ten seconds).
    void Settle()
    {
        for (int i = 0; i < 600 && !(g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy()); ++i)
            Frame();
        ASSERT_TRUE(g_Interface->IsInputAllowed());
    }
    void MoveTo(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        Frame();
    }
    void Click(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        sys::SendMessage(GameWindow, sys::WM_LBUTTONDOWN, 0, 0);
        sys::SendMessage(GameWindow, sys::WM_LBUTTONUP, 0, 0);
    }
    void Go(const char* script)
    {
        g_EventLoop->AddEvents(script, nullptr);
        Settle();
    }
    std::string Current() const { return g_CurrentScene ? g_CurrentScene->identifier : std::string(); }
    testing_support::BackBuffer Look(const char* name)
    {
        if (const char* folder = std::getenv("MARROWICK_SCREENSHOTS"); folder && *folder) {
            std::vector<uint32_t> pixels;
            if (Device->ReadBackBuffer(&pixels))
                testing_support::SavePng(std::string(folder) + "/" + name + ".png", 1024, 768, pixels, false);
        }
        return testing_support::BackBuffer(Device);
    }
};

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 4)
{
    if (testing_support::ColourNear(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << testing_support::Hex(actual) << " is not "
                                         << testing_support::Hex(expected);
}

// The well's close-up: its 560 by 360 view lies at (232, 142) to (792, 502) above the
// bar, its frame 20 pixels around it.
TEST_F(SamplePlay, TheWellOpensItsCloseUpOverTheSquareAndABesideClickClosesIt)
{
    Go("scene change town_square, fade in");
    ASSERT_EQ(Current(), "scenes\\town\\town_square.slm");

    // The game's own arrow follows the mouse over the square.
    MoveTo(700, 300);
    EXPECT_TRUE(Near(Look("square_cursor").At(705, 312), 0xFFF8F4E8)) << "the pointer's face";

    Click(500, 450);
    Settle();
    ASSERT_EQ(Current(), "scenes\\town\\town_well.slm");
    EXPECT_EQ(g_CurrentScene->depth, 1);
    EXPECT_EQ(g_SceneManager->Scenes().size(), 2u) << "over the square, which stays open";

    // The water glints while the mouse is over it, with its sound.
    CGameObject* glint = g_CurrentScene->FindObject("village_well_glint", 0, 0);
    ASSERT_NE(glint, nullptr);
    MoveTo(512, 322);
    EXPECT_TRUE(glint->IsVisible());
    EXPECT_TRUE(g_SoundManager->IsPlaying("sounds\\glint.ogg"));
    Look("well_glint");
    MoveTo(260, 200);
    EXPECT_FALSE(glint->IsVisible());

    // A click on the water splashes and rings the ripple out.
    CGameObject* ripple = g_CurrentScene->FindObject("village_well_ripple", 0, 0);
    ASSERT_NE(ripple, nullptr);
    Click(512, 322);
    EXPECT_TRUE(g_SoundManager->IsPlaying("sounds\\splash.ogg"));
    Settle();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_TRUE(ripple->IsVisible());
    EXPECT_EQ(ripple->m_scale.x, 1.0f) << "grown to its size";

    // The frame takes no click; beside it, on the dimmed square, the close-up closes.
    Click(222, 300);
    Settle();
    EXPECT_EQ(Current(), "scenes\\town\\town_well.slm");
    Click(100, 100);
    Settle();
    EXPECT_EQ(Current(), "scenes\\town\\town_square.slm");
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(g_SceneManager->Scenes().size(), 1u) << "the closed close-up is deleted";
}

// The hall's way out: a door hot spot whose action fades out, changes to the square
// and fades in again.
TEST_F(SamplePlay, TheHallDoorLeadsToTheSquare)
{
    Go("fade out, scene change town_hall, fade in");
    ASSERT_EQ(Current(), "scenes\\town\\town_hall.slm");
    MoveTo(512, 660);
    Click(512, 660);
    Frame();
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("fade", "out"));
    Settle();
    EXPECT_EQ(Current(), "scenes\\town\\town_square.slm");
    EXPECT_EQ(g_SceneManager->Scenes().size(), 1u);
    EXPECT_EQ(g_GameState->GetLastLocation(), "town_square");
}

} // namespace
