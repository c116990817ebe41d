// The mouse over SDL: positions mapped from window points to the logical screen
// through the letterbox, the system cursor, confinement and capture.
#include "backend/sys/cursor.h"

#include <algorithm>

#include "backend/sys/sdlwindow.h"

struct sys::CCursor {
    SDL_Cursor* sdl = nullptr;
};

namespace sys {

namespace {

CCursor g_Arrow;
bool g_ArrowLoaded = false;
HCURSOR g_Current = nullptr;
bool g_CursorShown = true;
HWND g_Capture = nullptr;
bool g_Clipped = false;
RECT g_ClipRect;

bool IsFullScreenWindow(const CWindow* window)
{
    return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}

SDL_Rect WindowLetterbox(const CWindow* window)
{
    int width = 0, height = 0;
    GetClientSize(window, &width, &height);
    return LetterboxRect(width, height);
}

// Window points to logical pixels (may lie outside the screen).
void WindowToLogical(const CWindow* window, int x, int y, float* logicalX, float* logicalY)
{
    const SDL_Rect box = WindowLetterbox(window);
    *logicalX = static_cast<float>(x - box.x) * kScreenWidth / static_cast<float>(box.w);
    *logicalY = static_cast<float>(y - box.y) * kScreenHeight / static_cast<float>(box.h);
}

// Where the mouse is, in logical pixels of the window's client area, when the
// window does not have it: the desktop position if the platform knows it, and in
// any case a point outside the client area (the mouse is over something else).
void LogicalPositionElsewhere(const CWindow* window, float* x, float* y)
{
    int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(window->sdl, &windowX, &windowY);
    WindowToLogical(window, globalX - windowX, globalY - windowY, x, y);
    if (*x >= 0 && *x < kScreenWidth && *y >= 0 && *y < kScreenHeight)
        *x = -1.0f;
}

} // namespace

HCURSOR LoadCursor(int id)
{
    if (id != IDC_ARROW)
        return nullptr;
    if (!g_ArrowLoaded && Init()) {
        g_Arrow.sdl = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        g_ArrowLoaded = true;
    }
    return &g_Arrow;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = g_Current;
    g_Current = cursor;
    g_CursorShown = cursor != nullptr;
    if (cursor && cursor->sdl)
        SDL_SetCursor(cursor->sdl);
    SDL_ShowCursor(g_CursorShown ? SDL_ENABLE : SDL_DISABLE);
    return previous;
}

bool GetCursorPos(POINT* point)
{
    const CWindow* window = GetMainWindow();
    if (!point || !window)
        return false;
    const MouseState& mouse = GetMouseState();
    float x = 0.0f, y = 0.0f;
    if (mouse.overWindow || g_Capture == window)
        WindowToLogical(window, mouse.x, mouse.y, &x, &y);
    else
        LogicalPositionElsewhere(window, &x, &y);

    if (IsFullScreenWindow(window)) {
        point->x = std::clamp(static_cast<int32_t>(x), 0, kScreenWidth - 1);
        point->y = std::clamp(static_cast<int32_t>(y), 0, kScreenHeight - 1);
        return true;
    }
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window->sdl, &windowX, &windowY);
    // Truncate toward minus infinity so that a point just left of the area stays outside.
    point->x = windowX + static_cast<int32_t>(x < 0 ? x - 1.0f : x);
    point->y = windowY + static_cast<int32_t>(y < 0 ? y - 1.0f : y);
    return true;
}

bool ScreenToClient(HWND handle, POINT* point)
{
    SDL_Window* sdl = GetSdlWindow(handle);
    if (!sdl || !point)
        return false;
    if (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN)
        return true;
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(sdl, &windowX, &windowY);
    point->x -= windowX;
    point->y -= windowY;
    return true;
}

bool ClipCursor(const RECT* rect)
{
    g_Clipped = rect != nullptr;
    if (rect)
        g_ClipRect = *rect;
    if (const CWindow* window = GetMainWindow())
        ApplyCursorClip(window);
    return true;
}

void ApplyCursorClip(const CWindow* window)
{
    if (window != GetMainWindow() || !window->sdl)
        return;
    if (!g_Clipped) {
        SDL_SetWindowMouseRect(window->sdl, nullptr);
        return;
    }
    // Window pixels of the logical rectangle, through the letterbox of the window's
    // present size; a resize calls again.
    const SDL_Rect box = WindowLetterbox(window);
    const int left = box.x + g_ClipRect.left * box.w / kScreenWidth;
    const int top = box.y + g_ClipRect.top * box.h / kScreenHeight;
    const int right = box.x + g_ClipRect.right * box.w / kScreenWidth;
    const int bottom = box.y + g_ClipRect.bottom * box.h / kScreenHeight;
    const SDL_Rect area = {left, top, std::max(1, right - left), std::max(1, bottom - top)};
    SDL_SetWindowMouseRect(window->sdl, &area); // kept, not enforced, on headless drivers
}

HWND SetCapture(HWND window)
{
    const HWND previous = g_Capture;
    if (IsWindow(window)) {
        g_Capture = window;
        SDL_CaptureMouse(SDL_TRUE); // may be unsupported; the layer still follows the mouse
    }
    return previous;
}

bool ReleaseCapture()
{
    if (g_Capture)
        SDL_CaptureMouse(SDL_FALSE);
    g_Capture = nullptr;
    return true;
}

HWND GetCapture()
{
    return IsWindow(g_Capture) ? g_Capture : nullptr;
}

void FreeCursors()
{
    if (g_Arrow.sdl)
        SDL_FreeCursor(g_Arrow.sdl);
    g_Arrow.sdl = nullptr;
    g_ArrowLoaded = false;
    g_Current = nullptr;
    g_CursorShown = true; // as a new start of SDL shows it
}

void ReleaseCursorOf(HWND window)
{
    if (g_Capture == window)
        ReleaseCapture();
    if (window == GetMainWindow() && window->sdl)
        SDL_SetWindowMouseRect(window->sdl, nullptr);
}

bool IsSystemCursorShown()
{
    return g_CursorShown;
}

bool GetClipRect(RECT* rect)
{
    if (g_Clipped && rect)
        *rect = g_ClipRect;
    return g_Clipped;
}

} // namespace sys
