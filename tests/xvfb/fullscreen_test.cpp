// Full screen on an X server without a window manager (Xvfb): SDL counts full screen
// as granted and reports the desktop's size, while nothing resizes the X window, which
// keeps its 1024x768. The shell in this process, on the sample's splash: after starting
// in full screen, after Alt+Enter to a window and back, and after the options box's
// tick, the X server's copy of the window is the frame the game drew, pixel for pixel
// (the window's own size at 1:1, no band, nothing cut), and the pointer at a corner of
// the window is at that corner of the game's screen.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/messages.h"
#include "backend/sys/sdlwindow.h"
#include "base/shellstate.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/dialogs/uioptions.h"
#include "script/eventloop.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/playthrough.h"
#include "ui/interface.h"

namespace {

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

struct Placement {
    int width = 0;
    int height = 0;
};

class XvfbFullScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("SDL_VIDEODRIVER");
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X server: run under xvfb-run";
        XSetErrorHandler(&IgnoreXErrors);
        ASSERT_GT(DisplayWidth(m_display, DefaultScreen(m_display)), 1024) << "a desktop larger than the game";
        ASSERT_TRUE(m_session.Start());
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    }
    void TearDown() override
    {
        m_session.Stop();
        if (m_display)
            XCloseDisplay(m_display);
    }

    Window GameXWindow() const
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Window* sdl = sys::GetSdlWindow(GameWindow);
        return sdl && SDL_GetWindowWMInfo(sdl, &info) ? info.info.x11.window : 0;
    }
    Placement XPlacement() const
    {
        XWindowAttributes attributes;
        Placement placement;
        if (XGetWindowAttributes(m_display, GameXWindow(), &attributes)) {
            placement.width = attributes.width;
            placement.height = attributes.height;
        }
        return placement;
    }
    // Frames until the player may act and nothing runs.
    bool Settle()
    {
        for (int i = 0; i < 600 && !(g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy()); ++i)
            m_session.Frame();
        return g_Interface->IsInputAllowed();
    }

    // The window as the X server shows it against the frame the game drew: every
    // eighth pixel each way, and the four corners.
    void ExpectTheWindowShowsTheFrame(const char* when)
    {
        m_session.Frame();
        XSync(m_display, False);
        const Placement placement = XPlacement();
        EXPECT_EQ(placement.width, 1024) << when << ": Xvfb has no window manager to resize the window";
        EXPECT_EQ(placement.height, 768) << when;
        std::vector<uint32_t> drawn;
        ASSERT_TRUE(Device->ReadBackBuffer(&drawn));
        XImage* image = XGetImage(m_display, GameXWindow(), 0, 0, 1024, 768, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr) << when;
        int differing = 0;
        auto compare = [&](int x, int y) {
            const uint32_t shown = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFF);
            const uint32_t expected = drawn[static_cast<size_t>(y) * 1024 + x];
            if (!testing_support::ColourNear(shown, expected, 1) && ++differing <= 3)
                ADD_FAILURE() << when << ": at (" << x << ", " << y << ") the window shows "
                              << testing_support::Hex(shown) << ", the game drew " << testing_support::Hex(expected);
        };
        for (int y = 0; y < 768; y += 8) {
            for (int x = 0; x < 1024; x += 8)
                compare(x, y);
        }
        for (const auto& [x, y] : {std::pair{1023, 0}, std::pair{0, 767}, std::pair{1023, 767}})
            compare(x, y);
        XDestroyImage(image);
        EXPECT_EQ(differing, 0) << when;

        // The pointer at the window's far corner is at the screen's far corner.
        XWarpPointer(m_display, None, GameXWindow(), 0, 0, 0, 0, 1000, 700);
        XSync(m_display, False);
        for (int i = 0; i < 50 && !(MouseX == 1000.0f && MouseY == 700.0f); ++i) {
            SDL_Delay(10);
            m_session.Frame();
        }
        EXPECT_EQ(MouseX, 1000.0f) << when;
        EXPECT_EQ(MouseY, 700.0f) << when;
    }

    Display* m_display = nullptr;
    playthrough::CSession m_session{true};
};

TEST_F(XvfbFullScreen, ThePictureIsDrawnForTheWindowsOwnSizeAfterEveryModeChange)
{
    ASSERT_EQ(g_GameState->options.fullScreen, 1) << "the default options ask for full screen";
    ASSERT_TRUE(Settle());
    ExpectTheWindowShowsTheFrame("started in full screen");

    sys::SendMessage(GameWindow, sys::WM_SYSCOMMAND, sys::SC_KEYMENU, 13); // Alt+Enter
    ASSERT_EQ(g_GameState->options.fullScreen, 0);
    ExpectTheWindowShowsTheFrame("Alt+Enter to a window");

    sys::SendMessage(GameWindow, sys::WM_SYSCOMMAND, sys::SC_KEYMENU, 13);
    ASSERT_EQ(g_GameState->options.fullScreen, 1);
    ExpectTheWindowShowsTheFrame("Alt+Enter to full screen");

    // The options box's tick for full screen, clicked as the player clicks it.
    g_EventLoop->AddEvents("scene open ui_options", nullptr);
    ASSERT_TRUE(Settle());
    const auto* options = dynamic_cast<const CUiOptions*>(g_CurrentScene->screen.get());
    ASSERT_NE(options, nullptr);
    MouseX = static_cast<float>((options->fullScreenBox.left + options->fullScreenBox.right) / 2);
    MouseY = static_cast<float>((options->fullScreenBox.top + options->fullScreenBox.bottom) / 2);
    sys::SendMessage(GameWindow, sys::WM_LBUTTONDOWN, 0, 0);
    sys::SendMessage(GameWindow, sys::WM_LBUTTONUP, 0, 0);
    ASSERT_EQ(g_GameState->options.fullScreen, 0) << "the tick took the window";
    ExpectTheWindowShowsTheFrame("the options box's tick");
}

} // namespace
