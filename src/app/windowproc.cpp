// The window procedure and what it drives: activation with pause and resume, the
// cursor shape and confinement, repaint while inactive, keys, characters and
// clicks for the interface, and the system commands the game allows or refuses.
#include <algorithm>

#include "app/display.h"
#include "app/shell.h"
#include "app/shelltrace.h"
#include "backend/sys/cursor.h"
#include "backend/sys/messages.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/interface.h"

namespace {

bool CustomCursorOption()
{
    return g_GameState && g_GameState->options.customCursor != 0;
}

// An open scene shows the interface bar and is not closed.
bool HasSceneWithBar()
{
    return g_SceneManager && g_SceneManager->GetTopVisibleScene();
}

void SetGameCursor()
{
    sys::SetCursor(CustomCursorOption() ? nullptr : ArrowCursor);
}

void OnActivateApp(bool active)
{
    IsAppActive = active;
    if (active) {
        if (FullScreenOption() || !IsAppPaused)
            AppResume();
        ResetFrameClock();
    } else {
        AppPause();
        sys::ClipCursor(nullptr);
    }
}

void OnPaint(sys::HWND window)
{
    if (!FullScreenOption()) {
        AppRender();
        if (Device->Present() == gfx::Result::DeviceLost)
            IsDeviceLost = true;
    }
    sys::ValidateRect(window, nullptr);
}

// The windowed limits: the window keeps its own size (maximizing is refused anyway).
void OnGetMinMaxInfo(sys::MINMAXINFO* info)
{
    if (FullScreenOption() || !info)
        return;
    const int caption = sys::GetSystemMetrics(sys::SM_CYCAPTION);
    const int frame = sys::GetSystemMetrics(sys::SM_CYFRAME);
    const sys::POINT size = {1024 + 2 * frame, 768 + caption + 2 * frame};
    info->maxSize = size;
    info->maxPosition = {(sys::GetSystemMetrics(sys::SM_CXSCREEN) - (1024 + caption + 3 * frame)) / 2,
                         (sys::GetSystemMetrics(sys::SM_CYSCREEN) - (768 + caption + 3 * frame)) / 2 - 10};
    info->minTrackSize = size;
    info->maxTrackSize = size;
}

void OnMouseMove(sys::HWND window)
{
    sys::POINT point;
    sys::GetCursorPos(&point);
    if (!FullScreenOption())
        sys::ScreenToClient(window, &point);
    MouseX = static_cast<float>(point.x);
    MouseY = static_cast<float>(point.y);
}

// Alt+Enter toggles full screen, unless a window would not fit on the desktop. The
// choice is kept for the next start, as the options box keeps its own.
void OnAltEnter()
{
    if (FullScreenOption() && (DesktopWidth <= 1024 || DesktopHeight <= 768)) {
        if (g_EventLoop) {
            g_EventLoop->AddEvents("scene open ui_ok resolution1", nullptr);
            ShellTrace("EventLoop.AddEvents scene open ui_ok resolution1");
        }
        return;
    }
    ToggleFullscreen();
    if (IsAppRunning && g_GameState)
        g_GameState->SaveOptions(); // a failed save is told by the game state
}

// 0 or 1 when the game answers the command itself; -1 passes it on.
sys::LRESULT OnSysCommand(sys::HWND window, sys::WPARAM wParam, sys::LPARAM lParam)
{
    switch (wParam & ~sys::WPARAM(0xF)) {
    case sys::SC_KEYMENU:
        if (lParam == 13) {
            OnAltEnter();
            return 0;
        }
        return 1;
    case sys::SC_MOUSEMENU:
    case sys::SC_SIZE:
        return 1;
    case sys::SC_MOVE:
    case sys::SC_MONITORPOWER:
        return FullScreenOption() ? 1 : -1;
    case sys::SC_MAXIMIZE:
        return sys::IsIconic(window) ? -1 : 1;
    default:
        return -1;
    }
}

} // namespace

int ClickCoordinate(float position)
{
    return std::clamp(static_cast<int>(position), 0, 0xFFFF);
}

sys::LRESULT WndProc(sys::HWND window, sys::UINT message, sys::WPARAM wParam, sys::LPARAM lParam)
{
    const int x = ClickCoordinate(MouseX);
    const int y = ClickCoordinate(MouseY);
    switch (message) {
    case sys::WM_CREATE:
        return 0;
    case sys::WM_DESTROY:
        GameWindow = nullptr;
        sys::PostQuitMessage(0);
        return 0;
    case sys::WM_PAINT:
        if (Device && !IsAppActive) {
            OnPaint(window);
            return 0;
        }
        break;
    case sys::WM_ACTIVATEAPP:
        OnActivateApp(wParam != 0);
        break;
    case sys::WM_SETCURSOR:
        if (UpdateCursor())
            return 1;
        break;
    case sys::WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<sys::MINMAXINFO*>(lParam));
        return 0;
    case sys::WM_NCHITTEST:
        if (FullScreenOption() && IsAppActive && !sys::IsIconic(window))
            return sys::HTCLIENT;
        break;
    case sys::WM_KEYDOWN:
        return 0;
    case sys::WM_KEYUP:
        if (g_Interface)
            g_Interface->OnKeyUp(static_cast<int>(wParam & 0xFF));
        return 0;
    case sys::WM_CHAR:
        if (g_Interface)
            g_Interface->OnChar(static_cast<int>(wParam & 0xFF));
        return 0;
    case sys::WM_SYSKEYDOWN:
        if (wParam == sys::VK_F4)
            break; // Alt+F4 closes the window
        return 0;
    case sys::WM_SYSCOMMAND: {
        const sys::LRESULT result = OnSysCommand(window, wParam, lParam);
        if (result >= 0)
            return result;
        break;
    }
    case sys::WM_MOUSEMOVE:
        OnMouseMove(window);
        return 0;
    case sys::WM_LBUTTONDOWN:
        if (IsAppActive && IsAppPaused) {
            // The click that ends a pause does nothing else. The clock starts again,
            // so the first step does not span the pause and finish every wait at once.
            AppResume();
            ResetFrameClock();
        } else if (IsAppActive && g_Interface) {
            g_Interface->OnLeftButtonDown(x, y);
        }
        return 0;
    case sys::WM_LBUTTONUP:
        if (g_Interface)
            g_Interface->OnLeftButtonUp(x, y);
        return 0;
    case sys::WM_RBUTTONDOWN:
        if (g_Interface)
            g_Interface->OnRightButtonDown(x, y);
        return 0;
    case sys::WM_RBUTTONUP:
        if (g_Interface)
            g_Interface->OnRightButtonUp(x, y);
        return 0;
    case sys::WM_MBUTTONDOWN:
    case sys::WM_MBUTTONUP:
        return 0;
    case sys::WM_MOVING:
        // Keeps streamed sounds fed while the window is dragged.
        if (g_SoundManager) {
            g_SoundManager->Update();
            ShellTrace("SoundManager.Update");
        }
        break;
    default:
        break;
    }
    return sys::DefWindowProc(window, message, wParam, lParam);
}

void AppPause()
{
    if (g_SoundManager) {
        g_SoundManager->PauseAll();
        ShellTrace("SoundManager.PauseAll");
    }
    if (!sys::IsIconic(GameWindow) && !FullScreenOption() && HasSceneWithBar()) {
        IsAppPaused = true;
        sys::InvalidateRect(GameWindow, nullptr, false);
    }
}

void AppResume()
{
    ClipCursorToScreen();
    IsAppPaused = false;
    if (g_SoundManager) {
        g_SoundManager->ResumeAll();
        ShellTrace("SoundManager.ResumeAll");
    }
}

bool UpdateCursor()
{
    if (!IsAppActive || sys::IsIconic(GameWindow) || IsAppPaused)
        return false;
    if (FullScreenOption()) {
        // The whole screen is the client area, so the mouse is never outside it.
        IsCursorOutside = false;
        SetGameCursor();
        return true;
    }
    sys::POINT point;
    sys::GetCursorPos(&point);
    sys::ScreenToClient(GameWindow, &point);
    sys::RECT client;
    sys::GetClientRect(GameWindow, &client);
    if (point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom) {
        IsCursorOutside = false;
        SetGameCursor();
        return true;
    }
    IsCursorOutside = true;
    return false;
}

void ClipCursorToScreen()
{
    if (FullScreenOption()) {
        const sys::RECT screen = {2, 2, 1022, 766};
        sys::ClipCursor(&screen);
    } else {
        sys::ClipCursor(nullptr);
    }
}

void CaptureMouse()
{
    sys::SetCapture(GameWindow);
}

void ReleaseMouse()
{
    sys::ReleaseCapture();
}

void DestroyGameWindow()
{
    if (GameWindow) {
        sys::DestroyWindow(GameWindow);
        GameWindow = nullptr;
    }
}
