// The mouse as the shell sees it: the position in screen pixels (the desktop in a
// window, the logical screen in full screen), the system cursor's shape and
// visibility, confinement to a rectangle, and capture.
#pragma once

#include "backend/sys/window.h"

namespace sys {

constexpr int IDC_ARROW = 32512;

HCURSOR LoadCursor(int id);
// Null hides the system cursor over the window; a cursor shows it. Returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
// The mouse position. Full screen: logical pixels of the screen, clamped to it.
// A window: its desktop position plus the logical client position, which lies
// outside the client area when the mouse is not over the window.
bool GetCursorPos(POINT* point);
// Desktop to logical client coordinates (identity in full screen).
bool ScreenToClient(HWND window, POINT* point);
// Confines the mouse to a rectangle of logical screen pixels (right and bottom
// exclusive); null frees it.
bool ClipCursor(const RECT* rect);
// While captured, the window follows the mouse outside its client area too.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();

bool IsSystemCursorShown();
// The confinement rectangle last set (false when free).
bool GetClipRect(RECT* rect);

} // namespace sys
