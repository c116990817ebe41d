// The game window over SDL: class registry, creation with the first activation,
// destruction that keeps the SDL window alive while a renderer still uses it,
// styles, placement and the desktop metrics.
#include "backend/sys/window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "backend/sys/encoding.h"
#include "backend/sys/memory.h"
#include "backend/sys/messages.h"
#include "backend/sys/sdlwindow.h"

namespace sys {

namespace {

// Holds the registered classes and the windows, and carries out the window calls on SDL. A handle
// is the address of a CWindow, and LiveWindow checks it against g_Windows before use. A window is
// live from CreateWindowEx until DestroyWindow marks it destroyed, but its record and SDL window
// stay until the last reference is released. A class must be registered before a window of it is
// created; Init runs on first need, and Shutdown returns everything to the state before it.
struct ClassRecord {
    std::string name;
    WNDCLASS windowClass;
};

enum class InitState { NotTried, Ready, Failed };

// A failure is remembered, so SDL is not tried again until Shutdown resets this.
InitState g_InitState = InitState::NotTried;
std::vector<ClassRecord> g_Classes;
std::vector<CWindow*> g_Windows; // every window not yet freed, destroyed ones included
// The newest live window, or null when there is none.
CWindow* g_MainWindow = nullptr;
// A width above zero puts both overrides into force, so the two are set together.
int g_DesktopWidthOverride = 0;
int g_DesktopHeightOverride = 0;

// The result points into g_Classes and holds only until the next registration, which may move the
// records.
const ClassRecord* FindClass(const char* name)
{
    for (const ClassRecord& record : g_Classes) {
        if (SDL_strcasecmp(record.name.c_str(), name) == 0) // ASCII only
            return &record;
    }
    return nullptr;
}

// Compares addresses and reads only records still in the list, so a handle whose window was freed
// is not dereferenced.
CWindow* LiveWindow(HWND window)
{
    if (!window)
        return nullptr;
    for (CWindow* candidate : g_Windows) {
        if (candidate == window)
            return candidate->destroyed ? nullptr : candidate;
    }
    return nullptr;
}

void FreeWindow(CWindow* window)
{
    g_Windows.erase(std::remove(g_Windows.begin(), g_Windows.end(), window), g_Windows.end());
    if (window->sdl)
        SDL_DestroyWindow(window->sdl);
    delete window;
}

} // namespace

bool Init()
{
    if (g_InitState == InitState::NotTried) {
        // Comes before SDL_Init, which can start threads of its own.
        LimitAllocatorArenas();
        // Windows hands the click that activates a window to the window as well;
        // the shell relies on it to end a pause with that click.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        const bool ready = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
        g_InitState = ready ? InitState::Ready : InitState::Failed;
    }
    return g_InitState == InitState::Ready;
}

// Frees windows whatever their reference count and sends no WM_DESTROY. A holder that calls
// ReleaseWindow afterwards finds no match, and nothing happens.
void Shutdown()
{
    while (!g_Windows.empty())
        FreeWindow(g_Windows.back());
    g_MainWindow = nullptr;
    g_Classes.clear();
    FreeCursors();
    if (g_InitState == InitState::Ready)
        SDL_Quit();
    g_InitState = InitState::NotTried;
}

bool RegisterClass(const WNDCLASS& windowClass)
{
    if (!windowClass.className || !windowClass.windowProc)
        return false;
    if (FindClass(windowClass.className))
        return true; // already registered by an earlier start in this process
    // The record keeps its own copy of the name, so lookups do not depend on the caller's buffer.
    g_Classes.push_back({windowClass.className, windowClass});
    return true;
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int width, int height)
{
    if (!Init())
        return nullptr;
    const ClassRecord* record = FindClass(className ? className : "");
    if (!record)
        return nullptr;

    // A visible window is created shown: X11 without a window manager applies full
    // screen only to a window that is mapped when it is asked for.
    Uint32 flags = (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (IsFullScreenStyle(style))
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int sdlX = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    const int sdlY = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    SDL_Window* sdl = SDL_CreateWindow(Cp1252ToUtf8(title ? title : "").c_str(), sdlX, sdlY,
                                       width, height, flags);
    if (!sdl)
        return nullptr;

    CWindow* window = new CWindow;
    window->sdl = sdl;
    window->sdlId = SDL_GetWindowID(sdl);
    window->windowProc = record->windowClass.windowProc;
    window->classCursor = record->windowClass.cursor;
    window->style = style;
    window->exStyle = exStyle;
    // The window has to be in the list before WM_CREATE, since SendMessage refuses a handle that
    // is not there.
    g_Windows.push_back(window);
    g_MainWindow = window;
    RefreshClientSize(window);

    SendMessage(window, WM_CREATE, 0, 0);
    // The procedure may destroy the window during WM_CREATE or the activation, which can free the
    // record. Hence the pointer is looked up again each time, and the caller gets null if the
    // window is gone.
    if (LiveWindow(window))
        SendFirstActivation(window);
    return LiveWindow(window);
}

bool DestroyWindow(HWND handle)
{
    CWindow* window = LiveWindow(handle);
    if (!window)
        return false;
    // Sent while the window still counts as live; once it is marked destroyed, SendMessage would
    // not deliver it.
    SendMessage(window, WM_DESTROY, 0, 0);
    window->destroyed = true;
    window->paintPending = false;
    ReleaseCursorOf(window);
    ForgetActivation(window);
    // A renderer may keep the SDL window in existence for longer, so it is hidden now.
    SDL_HideWindow(window->sdl);
    if (g_MainWindow == window) {
        g_MainWindow = nullptr;
        // The list is in creation order, so the last match is the newest window left.
        for (CWindow* other : g_Windows) {
            if (!other->destroyed)
                g_MainWindow = other;
        }
    }
    // Must be last: it drops the window's own reference and frees the record if no device holds
    // one.
    ReleaseWindow(window);
    return true;
}

bool IsWindow(HWND window)
{
    return LiveWindow(window) != nullptr;
}

bool IsIconic(HWND handle)
{
    const CWindow* window = LiveWindow(handle);
    if (!window)
        return false;
    return window->iconicOverride || (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

// The rectangle stays as it is, because SDL takes window sizes without the frame.
bool AdjustWindowRect(RECT* rect, DWORD style, bool menu)
{
    return rect != nullptr;
}

// Answers 0 for other metrics and when the display cannot be asked.
int GetSystemMetrics(int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    if (g_DesktopWidthOverride > 0)
        return index == SM_CXSCREEN ? g_DesktopWidthOverride : g_DesktopHeightOverride;
    SDL_DisplayMode mode;
    if (!Init() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 0;
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

// Only records the value; the SDL window does not change. Every index but GWL_EXSTYLE addresses
// the style, and 0 may mean a previous value of 0 or no live window.
DWORD SetWindowLong(HWND handle, int index, DWORD value)
{
    CWindow* window = LiveWindow(handle);
    if (!window)
        return 0;
    DWORD& field = index == GWL_EXSTYLE ? window->exStyle : window->style;
    const DWORD previous = field;
    field = value;
    return previous;
}

bool SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    CWindow* window = LiveWindow(handle);
    if (!window)
        return false;
    const bool fullScreen = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
    // A full-screen window covers the desktop whatever it is told.
    if (!fullScreen && !(flags & SWP_NOSIZE))
        SDL_SetWindowSize(window->sdl, width, height);
    if (!fullScreen && !(flags & SWP_NOMOVE))
        SDL_SetWindowPosition(window->sdl, x, y);
    if (flags & SWP_SHOWWINDOW)
        SDL_ShowWindow(window->sdl);
    // Taken even when no size was asked for, since showing the window may change what the display
    // gives it.
    RefreshClientSize(window);
    return true;
}

bool GetWindowRect(HWND handle, RECT* rect)
{
    const CWindow* window = LiveWindow(handle);
    if (!window || !rect)
        return false;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    GetClientSize(window, &width, &height);
    *rect = {x, y, x + width, y + height};
    return true;
}

// Reports the logical screen, whatever the window's real size; LetterboxRect relates the two.
bool GetClientRect(HWND handle, RECT* rect)
{
    if (!LiveWindow(handle) || !rect)
        return false;
    *rect = {0, 0, kScreenWidth, kScreenHeight};
    return true;
}

// The rectangle is ignored: the whole window is marked, and repeated calls before the next
// WM_PAINT merge into one.
void InvalidateRect(HWND handle, const RECT* rect, bool erase)
{
    if (CWindow* window = LiveWindow(handle))
        window->paintPending = true;
}

void ValidateRect(HWND handle, const RECT* rect)
{
    if (CWindow* window = LiveWindow(handle))
        window->paintPending = false;
}

CWindow* FindWindowBySdlId(uint32_t id)
{
    for (CWindow* window : g_Windows) {
        // A destroyed window that a renderer still holds keeps its SDL id, so it is skipped here.
        if (!window->destroyed && window->sdlId == id)
            return window;
    }
    return nullptr;
}

CWindow* GetMainWindow()
{
    return g_MainWindow;
}

SDL_Window* GetSdlWindow(HWND handle)
{
    const CWindow* window = LiveWindow(handle);
    return window ? window->sdl : nullptr;
}

void AcquireWindow(HWND handle)
{
    if (CWindow* window = LiveWindow(handle))
        ++window->references;
}

// Searches the list directly and not through LiveWindow, because the last holder often lets go
// after the window was destroyed.
void ReleaseWindow(HWND handle)
{
    for (CWindow* window : g_Windows) {
        if (window == handle) {
            if (--window->references <= 0)
                FreeWindow(window);
            // Freeing erases from the list being walked, so the loop must not go on.
            return;
        }
    }
}

// Gives the size stored by the last RefreshClientSize. Null gives 0 by 0, which LetterboxRect
// answers with the unscaled logical screen.
void GetClientSize(const CWindow* window, int* width, int* height)
{
    *width = window ? window->clientWidth : 0;
    *height = window ? window->clientHeight : 0;
}

void RefreshClientSize(CWindow* window)
{
    if (!window || !window->sdl)
        return;
    // SDL's size is the fallback; a usable answer from the X server replaces it.
    SDL_GetWindowSize(window->sdl, &window->clientWidth, &window->clientHeight);
    int width = 0, height = 0;
    if (QueryX11ClientSize(window->sdl, &width, &height) && width > 0 && height > 0) {
        window->clientWidth = width;
        window->clientHeight = height;
    }
}

SDL_Rect LetterboxRect(int outputWidth, int outputHeight)
{
    if (outputWidth <= 0 || outputHeight <= 0)
        return {0, 0, kScreenWidth, kScreenHeight};
    // Compare the shapes in integers: the wider output gets bars left and right.
    if (static_cast<int64_t>(outputWidth) * kScreenHeight >=
        static_cast<int64_t>(outputHeight) * kScreenWidth) {
        // The added half divisor rounds to the nearest pixel. With a 640x480 logical screen on
        // 1920x1080, the width is (691200 + 240) / 480 = 1440, leaving bars of 240 on each side.
        const int width = static_cast<int>(
            (static_cast<int64_t>(outputHeight) * kScreenWidth + kScreenHeight / 2) / kScreenHeight);
        return {(outputWidth - width) / 2, 0, width, outputHeight};
    }
    // The narrower output gets bars above and below: the same screen on 1280x1024 is 960 high and
    // starts at y = 32.
    const int height = static_cast<int>(
        (static_cast<int64_t>(outputWidth) * kScreenHeight + kScreenWidth / 2) / kScreenWidth);
    return {0, (outputHeight - height) / 2, outputWidth, height};
}

bool IsFullScreenStyle(DWORD style)
{
    return (style & WS_CAPTION) == 0;
}

// A width of zero or less brings back the real desktop size.
void SetDesktopSize(int width, int height)
{
    g_DesktopWidthOverride = width;
    g_DesktopHeightOverride = height;
}

void SetIconic(HWND handle, bool iconic)
{
    if (CWindow* window = LiveWindow(handle))
        window->iconicOverride = iconic;
}

} // namespace sys
