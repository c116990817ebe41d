// The sample's main menu in a real window on an X server (Xvfb), in this process: the
// pointer is moved by the X server and the buttons and keys come as X events, so the
// players' and the options popups are reached as a player reaches them; the X
// server's copy of the window shows each popup over the dimmed menu, and Esc leaves
// them (saving the options on the way). Screenshots are saved with
// MARROWICK_SCREENSHOTS set to a folder.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell.h"
#include "app/shell_fixture.h"
#include "backend/audio/output.h"
#include "backend/sys/clock.h"
#include "backend/sys/sdlwindow.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "ui/interface.h"

namespace {

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

class DialogsOnScreen : public shell_fixture::ShellTest {
protected:
    void SetUp() override
    {
        unsetenv("SDL_VIDEODRIVER");
        audio::SetOfflineMode(true);
        ShellTest::SetUp();
        sys::SetDesktopSize(0, 0); // the X server's own, so the window lies on it
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X server: run under xvfb-run";
        XSetErrorHandler(IgnoreXErrors);
        // One player, and options asking for a window.
        const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Quenbury/" +
                                   shell_fixture::SampleText("title");
        std::string player(1828, '\0');
        player.replace(0, 3, "Ada");
        testing_support::WriteFile(folder + "/slot0.slm", player);
        testing_support::WriteFile(folder + "/options.slm",
                                   std::string("\x00\x05\x07\x00\x05\x01", 6) + std::string(10, '\0'));
        m_options = folder + "/options.slm";
        sys::SetFakeClock(10000);
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        if (m_display)
            XCloseDisplay(m_display);
        audio::SetOfflineMode(false);
    }

    Window GameXWindow() const
    {
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        SDL_Window* window = sys::GetSdlWindow(GameWindow);
        return window && SDL_GetWindowWMInfo(window, &wm) ? wm.info.x11.window : 0;
    }
    void Frame()
    {
        sys::AdvanceFakeClock(16);
        RunFrameLoop(1);
    }
    // Frames (with a little real time for the X server between them) until the test holds.
    bool RunUntil(const std::function<bool()>& test, int frames = 600)
    {
        for (int i = 0; i < frames && !test(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return test();
    }
    static bool Idle() { return g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy(); }
    static std::string Current() { return g_CurrentScene ? g_CurrentScene->identifier : std::string(); }

    // The X server moves the pointer over the object, then a left click arrives there.
    void ClickOn(const char* name)
    {
        CGameObject* object = g_CurrentScene ? g_CurrentScene->FindObject(name, 0, 0) : nullptr;
        ASSERT_NE(object, nullptr) << name;
        const int x = static_cast<int>((object->m_hitRect.left + object->m_hitRect.right) / 2);
        const int y = static_cast<int>((object->m_hitRect.top + object->m_hitRect.bottom) / 2);
        const Window window = GameXWindow();
        XWarpPointer(m_display, None, window, 0, 0, 0, 0, x, y);
        XSync(m_display, False);
        ASSERT_TRUE(RunUntil([&] { return static_cast<int>(MouseX) == x && static_cast<int>(MouseY) == y; }, 200))
            << "the pointer did not reach the game";
        for (const int type : {ButtonPress, ButtonRelease}) {
            XEvent event = {};
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            Send(type, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }
    }
    void PressEscape()
    {
        for (const int type : {KeyPress, KeyRelease}) {
            XEvent event = {};
            event.xkey.keycode = XKeysymToKeycode(m_display, XK_Escape);
            Send(type, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
    }
    // A button or key event to the game's window, as the keyboard or the mouse sends it.
    // (The two event kinds share their leading fields.)
    void Send(int type, long mask, XEvent* event)
    {
        const Window window = GameXWindow();
        XKeyEvent& common = event->xkey;
        common.type = type;
        common.display = m_display;
        common.window = window;
        common.root = DefaultRootWindow(m_display);
        common.time = CurrentTime;
        common.same_screen = True;
        XSendEvent(m_display, window, True, mask, event);
        XFlush(m_display);
    }
    // The window's client area as the X server holds it, once it shows the colour at (x, y).
    std::vector<uint32_t> Shown(int x, int y, uint32_t colour, const char* name)
    {
        std::vector<uint32_t> pixels;
        for (int attempt = 0; attempt < 100; ++attempt) {
            Frame();
            XSync(m_display, False);
            XImage* image = XGetImage(m_display, GameXWindow(), 0, 0, 1024, 768, AllPlanes, ZPixmap);
            if (image) {
                pixels.assign(1024 * 768, 0);
                for (int py = 0; py < 768; ++py)
                    for (int px = 0; px < 1024; ++px)
                        pixels[size_t(py) * 1024 + px] = 0xFF000000u | (XGetPixel(image, px, py) & 0xFFFFFF);
                XDestroyImage(image);
                if (testing_support::ColourNear(pixels[size_t(y) * 1024 + x], colour, 10))
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (const char* folder = std::getenv("MARROWICK_SCREENSHOTS"); folder && *folder && !pixels.empty())
            testing_support::SavePng(std::string(folder) + "/" + name + ".png", 1024, 768, pixels, false);
        return pixels;
    }

    Display* m_display = nullptr;
    std::string m_options;
};

TEST_F(DialogsOnScreen, ThePlayersAndTheOptionsOpenFromTheMainMenu)
{
    ASSERT_TRUE(Start());
    IsAppActive = true;
    ResetFrameClock();
    g_EventLoop->ClearEvents();
    g_EventLoop->AddEvents("scene change menu_main, fade in, action profiles", nullptr);
    ASSERT_TRUE(RunUntil([] { return Idle(); }));
    ASSERT_EQ(Current(), "scenes\\menu\\menu_main.slm");
    ASSERT_NE(GameXWindow(), 0u);

    const struct {
        const char* button;
        const char* scene;
        const char* shot;
        int x, y;        // a point of the popup's title picture, as centred on the screen
        bool savesOptions; // on the way out
    } popups[] = {
        {"menu_players", "scenes\\ui\\ui_profiles.slm", "xvfb_players", 380, 190, false},
        {"menu_options", "scenes\\ui\\ui_options.slm", "xvfb_options", 380, 180, true},
    };
    for (const auto& popup : popups) {
        SCOPED_TRACE(popup.scene);
        ClickOn(popup.button);
        ASSERT_TRUE(RunUntil([&] { return Current() == popup.scene && Idle(); })) << Current();
        const std::vector<uint32_t> shown = Shown(popup.x, popup.y, 0xFF3A4A6A, popup.shot);
        ASSERT_FALSE(shown.empty());
        auto at = [&](int x, int y) { return shown[size_t(y) * 1024 + x]; };
        EXPECT_TRUE(testing_support::ColourNear(at(popup.x, popup.y), 0xFF3A4A6A, 10))
            << testing_support::Hex(at(popup.x, popup.y)) << ": the popup's title";
        // The menu's own buttons below, left of the popup, are dimmed.
        const uint32_t beside = at(380, 640);
        EXPECT_LT(beside & 0xFF, 0x4A) << testing_support::Hex(beside);

        std::remove(m_options.c_str());
        PressEscape();
        ASSERT_TRUE(RunUntil([] { return Current() == "scenes\\menu\\menu_main.slm" && Idle(); })) << Current();
        EXPECT_EQ(testing_support::PathExists(m_options), popup.savesOptions);
    }
}

} // namespace
