// Backend-internal: the SDL window behind a window handle, shared by the message
// queue, the cursor and the display device. Game code never includes this file.
#pragma once

#include <SDL.h>

#include "backend/sys/window.h"

namespace sys {

struct CWindow {
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    WNDPROC windowProc = nullptr;
    HCURSOR classCursor = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool destroyed = false;
    bool paintPending = false;
    bool iconicOverride = false; // SetIconic: minimized as far as IsIconic can tell
    int references = 1;          // the window's own, dropped by DestroyWindow
    int clientWidth = 0;         // the size the display gives it (RefreshClientSize)
    int clientHeight = 0;
};

// The live (not destroyed) window with that SDL id, or null.
CWindow* FindWindowBySdlId(uint32_t id);
// The most recently created live window: the one the cursor functions act on.
CWindow* GetMainWindow();
// The SDL window of a live window, or null.
SDL_Window* GetSdlWindow(HWND window);
// A display device holds the SDL window while its renderer lives: the SDL window is
// destroyed only when the window is destroyed and no holder is left.
void AcquireWindow(HWND window);
void ReleaseWindow(HWND window);

// Marks the application active and sends the new window WM_ACTIVATEAPP(1).
void SendFirstActivation(HWND window);
// Forgets the activation of a destroyed window, so that the next window starts afresh.
void ForgetActivation(HWND window);

// The mouse as the last SDL event showed it, in window points.
struct MouseState {
    int x = 0;
    int y = 0;
    bool overWindow = false;
};
MouseState& GetMouseState();
// Frees the confinement and the capture of a window that is going away.
void ReleaseCursorOf(HWND window);
// Frees the SDL cursors before SDL stops (it frees its own list, so a kept one
// would dangle); the next LoadCursor makes them again.
void FreeCursors();
// Sets the main window's SDL mouse rectangle from the confinement (ClipCursor's
// logical rectangle, or none) for the window's present size: after every resize.
void ApplyCursorClip(const CWindow* window);

// The window's size in window pixels as the display has it: what the picture is drawn
// for and the mouse is mapped through. Taken again after every mode change and size
// event; SDL's own size is not taken on trust, since SDL counts a full-screen request
// as granted before the window manager has answered it.
void GetClientSize(const CWindow* window, int* width, int* height);
void RefreshClientSize(CWindow* window);
// The X server's size of the window, where SDL's video driver is X11; false elsewhere.
bool QueryX11ClientSize(SDL_Window* window, int* width, int* height);

// Where the logical screen lies in an output of this size: scaled to fit, keeping
// its shape, centred (letterbox or pillarbox bars around it).
SDL_Rect LetterboxRect(int outputWidth, int outputHeight);
// True when the window's client area covers the desktop.
bool IsFullScreenStyle(DWORD style);

} // namespace sys
