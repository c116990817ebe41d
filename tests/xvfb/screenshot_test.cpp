// The sample square in a real window on an X server (Xvfb): the managers as start-up
// makes them, the key taken up from the bar's panel with a click, and the frame
// presented; the X server's copy of the window shows the bar along the bottom and the
// key's icon on the game's cursor (saved as a picture with MARROWICK_SCREENSHOTS set).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "backend/gfx/device.h"
#include "backend/gfx/screen.h"
#include "backend/sys/sdlwindow.h"
#include "backend/sys/window.h"
#include "base/shellstate.h"
#include "files/filecache.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

namespace {

using namespace testing_support;

// The window's pixels as the X server holds them (0xRRGGBB, row by row).
std::vector<uint32_t> ServerPixels(Display* display, Window window)
{
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, window, 0, 0, 1024, 768, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.resize(1024 * 768);
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x)
            pixels[static_cast<size_t>(y) * 1024 + x] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
}

class XvfbScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("SDL_VIDEODRIVER");
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X server: run under xvfb-run";
        ASSERT_TRUE(sys::Init());
    }
    void TearDown() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* m_display = nullptr;
};

TEST_F(XvfbScreenshot, TheSquareShowsTheBarAndTheHeldKeyOnTheCursor)
{
    CHeadlessDevice windowed(false);
    Device = windowed.Get();
    MaxTextureWidth = MaxTextureHeight = 2048;
    {
        ScopedGameFolder game(GameDir());
        Installed<CFileCache> cache;
        Installed<CGameState> state;
        state.SetItemState(0, 1); // the key, first of the items table, in the first slot
        Installed<CInventoryBar> bar;
        Installed<CInterface> ui;
        Installed<CSceneManager> scenes;
        Installed<CEventLoop> loop;
        LoadNodeData();
        ASSERT_TRUE(scenes.Change("town_square", nullptr));
        auto frame = [&](float dt) {
            scenes.Update(dt);
            loop.Update(dt);
            ui.Update(dt);
        };
        for (int i = 0; i < 200 && !ui.IsInputAllowed(); ++i)
            frame(0.016f);
        ASSERT_TRUE(ui.IsInputAllowed());

        // The panel opens under the mouse on its handle; a click on the key's cell takes it up.
        MouseX = 530.0f;
        MouseY = static_cast<float>(bar.panelClosedY + 30);
        for (int i = 0; i < 100 && bar.panelState != kPanelOpen; ++i)
            frame(0.016f);
        InventoryItem* key = bar.Model().FindItem("key");
        ASSERT_NE(key, nullptr);
        const Point16 cell = bar.CellCorner(key->state);
        ui.OnLeftButtonDown(cell.x + 37, cell.y + 37);
        ASSERT_EQ(bar.Model().HeldItem(), key);
        MouseX = 300.0f;
        MouseY = 250.0f;
        for (int i = 0; i < 60; ++i)
            frame(0.016f); // the panel slides back down

        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(sys::GetSdlWindow(windowed.Window()), &wm));
        std::vector<uint32_t> shown;
        for (int attempt = 0; attempt < 50; ++attempt) {
            Device->Clear(0xFF000000);
            Device->BeginScene();
            scenes.Render();
            ui.Render();
            Device->EndScene();
            Device->Present();
            XSync(m_display, False);
            shown = ServerPixels(m_display, wm.info.x11.window);
            if (!shown.empty() && ColourNear(shown[700 * 1024 + 500], 0xFFB09070, 8))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(shown.empty());
        if (const char* folder = std::getenv("MARROWICK_SCREENSHOTS"); folder && *folder)
            SavePng(std::string(folder) + "/xvfb_square_held_key.png", 1024, 768, shown, false);
        auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * 1024 + x]; };
        EXPECT_TRUE(ColourNear(at(500, 700), 0xFFB09070, 8)) << Hex(at(500, 700)) << ": the bar along the bottom";
        // The key's icon, 75 pixels across, centred on the mouse: its shaft to the right,
        // its bow to the left.
        EXPECT_TRUE(ColourNear(at(300 + 27, 250), 0xFFD4B040, 12)) << Hex(at(327, 250)) << ": the held key";
        EXPECT_TRUE(ColourNear(at(300 - 33, 250), 0xFFD4B040, 12)) << Hex(at(267, 250));
        FreeNodeData();
        g_CurrentScene = nullptr;
    }
    Device = nullptr;
    MaxTextureWidth = MaxTextureHeight = 256;
}

} // namespace
