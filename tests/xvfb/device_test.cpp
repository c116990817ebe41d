// The display device and the cursor on a real X server (Xvfb), in this process:
// where GL rasterises on the processor (as it always does under Xvfb) the device
// draws with SDL's software renderer, whose frames reach the window; and the
// system cursor still works after SDL has been stopped and started again.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "backend/gfx/device.h"
#include "backend/sys/cursor.h"
#include "backend/sys/sdlwindow.h"
#include "backend/sys/window.h"
#include "support/drawing.h"

namespace {

class XvfbInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("SDL_VIDEODRIVER");
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X server: run under xvfb-run";
        ASSERT_TRUE(sys::Init());
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    }
    void TearDown() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* m_display = nullptr;
};

// The window's pixel at (x, y) as the X server holds it (0xRRGGBB).
unsigned long ServerPixel(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFFu;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

TEST_F(XvfbInProcess, AProcessorGlGivesWayToTheSoftwareRendererWhoseFramesReachTheWindow)
{
    testing_support::CHeadlessDevice windowed(false);
    gfx::CDevice* device = windowed.Get();
    ASSERT_NE(device, nullptr);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(device->GetRenderer(), &info), 0);
    EXPECT_STREQ(info.name, "software") << "GL under Xvfb costs cores for every frame";

    SDL_Window* sdl = sys::GetSdlWindow(windowed.Window());
    ASSERT_NE(sdl, nullptr);
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdl, &wm));
    const Window window = wm.info.x11.window;

    unsigned long pixel = 0;
    for (int attempt = 0; attempt < 50 && pixel != 0x336699; ++attempt) {
        device->Clear(0x00336699);
        device->Present();
        XSync(m_display, False);
        pixel = ServerPixel(m_display, window, 512, 384);
        if (pixel != 0x336699)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(pixel, 0x336699ul) << "the presented frame is in the window";
}

TEST_F(XvfbInProcess, TheArrowCursorWorksAgainAfterSdlIsStartedAnew)
{
    sys::SetCursor(sys::LoadCursor(sys::IDC_ARROW));
    ASSERT_NE(SDL_GetCursor(), SDL_GetDefaultCursor()) << "the arrow is a cursor of the game's own";

    sys::Shutdown(); // SDL frees every cursor it made
    ASSERT_TRUE(sys::Init());
    sys::SetCursor(sys::LoadCursor(sys::IDC_ARROW));
    EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor()) << "a cursor kept across SDL_Quit is refused";
    sys::SetCursor(nullptr);
}

} // namespace
