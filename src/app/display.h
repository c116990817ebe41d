// The display device as the game uses it: creation for the 1024x768 screen with
// the presentation parameters every reset reuses, release at exit, the full-screen
// gamma ramp, recovery after device loss, the switch between full screen and a
// window, and the viewport helpers with which screens clip their drawing.
#pragma once

#include <cstdint>

#include "backend/gfx/device.h"
#include "backend/sys/window.h"

extern gfx::CDirect3D* Direct3D;
extern gfx::CDevice* Device;                // every drawing part uses it
extern gfx::PresentParameters PresentParams;
extern uint32_t MaxTextureWidth;            // 256 until the device exists
extern uint32_t MaxTextureHeight;

// The saved full-screen option; false before the game state exists.
bool FullScreenOption();
// The game window's rectangle around the 1024x768 client area: for full screen at
// (0, 0) (its position is the system's), else centred on the desktop.
sys::RECT GameWindowRect(bool fullScreen);

bool CreateD3D(sys::HWND window);
void ReleaseD3D();
void SetGammaLevel(int level);
// At the end of every update: when the device is lost and may be reset, release
// every device resource, reset and restore them; a failed reset is tried again
// on the next update.
void RecoverLostDevice();
void AppLostDevice();
void AppResetDevice();
void ResizeForFullscreen();
void ToggleFullscreen();
void GetScreenViewport(gfx::Viewport* viewport);
void SetScreenViewport(const gfx::Viewport* viewport);
// The whole screen: 0, 0, 1024, 768, depth 0 to 1.
void ResetScreenViewport();
