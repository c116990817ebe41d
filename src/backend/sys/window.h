// The game window as the shell sees it: a window class, styles, placement and
// system metrics, over one SDL window whose client area is the 1024x768 logical
// screen. Sizes and client coordinates are logical pixels; the window has no
// frame of its own (the window manager draws it), so outer size = client size.
#pragma once

#include <cstdint>

namespace sys {

struct CWindow;
using HWND = CWindow*;
using UINT = uint32_t;
using DWORD = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct CCursor;
using HCURSOR = CCursor*;

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// WM_GETMINMAXINFO's lParam points at one: the sizes and position a window may take.
struct MINMAXINFO {
    POINT reserved;
    POINT maxSize;
    POINT maxPosition;
    POINT minTrackSize;
    POINT maxTrackSize;
};

// The logical screen every window presents.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Window styles. A window without a caption is the full-screen window: it covers
// the desktop (SDL's desktop full screen, no mode switch) and shows the logical
// screen letterboxed; a window with a caption shows it at 1:1.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CYFRAME = 33;

constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_STYLE = -16;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
// The z-order argument of SetWindowPos: stacking is the window manager's, so only
// "not topmost" exists and it changes nothing.
inline const HWND HWND_NOTOPMOST = nullptr;

// The resource id of the class icon is kept for readability; no icon resources exist.
struct WNDCLASS {
    UINT style = 0;
    WNDPROC windowProc = nullptr;
    int icon = 0;
    HCURSOR cursor = nullptr;
    const char* className = nullptr;
};

// Starts SDL's video and event parts (idempotent; every function here calls it).
// SIGINT and SIGTERM then arrive as the close command. False without a video driver.
bool Init();
// Destroys what is left and stops SDL; the process entry calls it last.
void Shutdown();

bool RegisterClass(const WNDCLASS& windowClass);
// Creates the window of a registered class, sends it WM_CREATE and then, because
// no platform here activates a new window by itself, WM_ACTIVATEAPP(1). The title
// is Windows-1252 text. Width and height are the logical client size; the
// position is in desktop pixels (CW_USEDEFAULT: the system's choice).
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int width, int height);
// Sends WM_DESTROY, then hides the window; the handle is invalid afterwards.
// Messages still queued for it are dropped.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
bool IsIconic(HWND window);
// Outer rectangle for a client rectangle: unchanged (see the top of this file).
bool AdjustWindowRect(RECT* rect, DWORD style, bool menu);
// SM_CXSCREEN/SM_CYSCREEN: the desktop size; SM_CYCAPTION and SM_CYFRAME: 0.
int GetSystemMetrics(int index);
// Records a style; the switch to or from full screen happens when the display
// device is reset with windowed or full-screen presentation.
DWORD SetWindowLong(HWND window, int index, DWORD value);
// Moves (desktop pixels) and sizes (logical client size) a window.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The window's position on the desktop and its client size.
bool GetWindowRect(HWND window, RECT* rect);
// (0, 0, 1024, 768).
bool GetClientRect(HWND window, RECT* rect);
// A repaint request: WM_PAINT arrives once nothing else is waiting, until validated.
void InvalidateRect(HWND window, const RECT* rect, bool erase);
void ValidateRect(HWND window, const RECT* rect);

// Injected values, for trying the shell with other desktops and window states:
// the desktop size that GetSystemMetrics reports (0, 0: the real one again), and a
// window minimized as far as IsIconic can tell, as the window manager would do it.
void SetDesktopSize(int width, int height);
void SetIconic(HWND window, bool iconic);

} // namespace sys
