// The display device as the shell manages it: creation for the 1024x768 screen
// with the presentation parameters every reset reuses, release at exit, the
// full-screen gamma ramp, recovery after device loss and the switch between full
// screen and a window. The device itself, its texture limits and the viewport
// helpers are in backend/gfx/screen.h, for the parts that draw.
#pragma once

#include <cstdint>

#include "backend/gfx/device.h"
#include "backend/gfx/screen.h"
#include "backend/sys/window.h"
#include "base/shellcalls.h" // ToggleFullscreen, SetGammaLevel

extern gfx::CDirect3D* Direct3D;
extern gfx::PresentParameters PresentParams;

// The saved full-screen option; false before the game state exists.
bool FullScreenOption();
// The game window's rectangle around the 1024x768 client area: for full screen at
// (0, 0) (its position is the system's), else centred on the desktop.
sys::RECT GameWindowRect(bool fullScreen);

bool CreateD3D(sys::HWND window);
void ReleaseD3D();
// At the end of every update: when the device is lost and may be reset, release
// every device resource, reset and restore them; a failed reset is tried again
// on the next update.
void RecoverLostDevice();
void AppLostDevice();
void AppResetDevice();
void ResizeForFullscreen();
