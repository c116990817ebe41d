// The window's message queue: SDL events become the messages a window procedure
// handles (activation, paint, cursor, keys and characters, system keys and
// commands, mouse moves and buttons, moving, destroy, quit), and a default
// procedure gives the few default behaviours the game relies on.
#pragma once

#include "backend/sys/window.h"

namespace sys {

struct MSG {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOVING = 0x0216;

// System commands (WM_SYSCOMMAND's wParam; its four low bits are free).
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

constexpr LRESULT HTCLIENT = 1;

// Virtual keys (WM_KEYDOWN/WM_KEYUP wParam): letters and digits are their ASCII
// capitals; others as below; a key without a code of its own arrives as 0xFF.
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
constexpr WPARAM VK_MENU = 0x12; // Alt
constexpr WPARAM VK_PAUSE = 0x13;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_PRIOR = 0x21;
constexpr WPARAM VK_NEXT = 0x22;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_INSERT = 0x2D;
constexpr WPARAM VK_DELETE = 0x2E;
constexpr WPARAM VK_F1 = 0x70;
constexpr WPARAM VK_F4 = 0x73;
constexpr WPARAM VK_F10 = 0x79;
constexpr WPARAM VK_UNKNOWN = 0xFF;

// Key messages' lParam: bit 29 Alt held, bit 30 the key was down already (repeat).
constexpr LPARAM kKeyAltFlag = LPARAM(1) << 29;
constexpr LPARAM kKeyRepeatFlag = LPARAM(1) << 30;

inline LPARAM MakeLParam(int low, int high)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(high & 0xFFFF) << 16) |
                               static_cast<uint32_t>(low & 0xFFFF));
}
inline int LowWord(uintptr_t value) { return static_cast<int>(value & 0xFFFF); }

// Takes the next message without waiting; false when none is waiting. Order:
// posted and translated messages, then SDL events, then WM_PAINT for a window
// that needs one, then WM_QUIT once PostQuitMessage was called.
bool PeekMessage(MSG* message);
// As PeekMessage, but waits (without using the processor) until a message exists.
// Returns true for every message taken, WM_QUIT included (unlike Win32, so the
// caller sees the quit message itself).
bool GetMessage(MSG* message);
// Adds WM_CHAR 27, 13 or 8 after WM_KEYDOWN of Esc, Enter or Backspace (repeats
// too), and WM_SYSCHAR 13 after WM_SYSKEYDOWN of Enter (not repeats), so that
// Alt+Enter reaches the default procedure as the key-menu command with key 13.
void TranslateMessage(const MSG* message);
// Calls the window procedure of a live window; 0 for anything else.
LRESULT DispatchMessage(const MSG* message);
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// The default behaviours:
// - WM_SYSCHAR c: WM_SYSCOMMAND SC_KEYMENU with lParam c;
// - WM_SYSKEYDOWN F4 (Alt+F4): WM_SYSCOMMAND SC_CLOSE;
// - WM_SYSCOMMAND: SC_CLOSE sends WM_CLOSE, SC_MINIMIZE minimizes, SC_RESTORE
//   restores, every other command does nothing;
// - WM_CLOSE: DestroyWindow;
// - WM_PAINT: validates the window;
// - WM_SETCURSOR: shows the arrow cursor over the client area;
// - anything else: nothing. The result is 0 in every case.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A wait in GetMessage gives up after this many milliseconds and returns false,
// so that a driver of an inactive window (a test) does not block; negative, the
// default: wait for ever.
void SetMessageWaitLimit(int milliseconds);
// Drops every queued message, SDL event, pending paint and quit request.
void FlushMessages();

// Input as a player's mouse and keyboard over the main window give it: each call
// adds the SDL event the platform would, so the same messages come out of the queue
// in the same order (a recorded play-through is replayed this way). Points are
// logical client pixels, mapped to the window through its letterbox. False without a
// main window, or for a key this layer has no SDL key for.
enum class MouseButton { kLeft, kRight, kMiddle };
bool InjectMouseMove(int x, int y);
bool InjectMouseButton(MouseButton button, bool down, int x, int y);
// A virtual key (letters and digits as their capitals, VK_* otherwise) down or up.
bool InjectKey(WPARAM virtualKey, bool down);
// Typed text (Windows-1252 characters), as one text event.
bool InjectText(const char* text);

} // namespace sys
