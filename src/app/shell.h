// The application shell: process entry, start-up checks, the creation and deletion
// of the managers, the frame loop, the window procedure, pause and resume on
// activation, the cursor, and the start-up error boxes. What the other parts read
// and call of the shell is declared in base/shellstate.h and base/shellcalls.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backend/sys/frameclock.h"
#include "backend/sys/instance.h"
#include "backend/sys/window.h"
#include "base/shellcalls.h" // DestroyGameWindow, UpdateCursor, the mouse capture
#include "base/shellstate.h" // the mouse, the pause, the desktop size, the window title

namespace video {
class CVideoManager;
}

extern bool IsAppRunning;     // the frame loop goes on while set
extern bool IsAppActive;      // the last activation message said active
extern bool IsDeviceLost;     // Present reported a lost device; recovery is tried each update
extern float TotalTime;       // sum of all frame steps, seconds
extern sys::HANDLE InstanceMapping;
extern sys::HWND GameWindow;
extern sys::HCURSOR ArrowCursor;
extern video::CVideoManager* VideoManager;
// The video manager's decoding threads, read at start-up: 2 by default; 0 decodes
// inside the frame, so that every run shows the same frames at the same frame
// steps (a replayed play-through relies on it).
extern int VideoWorkerThreads;

// The process entry: start-up, the frame loop, shutdown. 0 after a normal end;
// 1 when start-up failed (an error box was shown, or no window could be opened).
int WinMain();
// WinMain in three parts, for tests. ShellStartUp runs everything up to the frame
// loop; when it returns false the program must end with *exitStatus, and what was
// created is deleted again. RunFrameLoop runs until the loop ends, or after
// frameLimit frames when that is above 0. ShellShutDown deletes the managers and
// the device.
bool ShellStartUp(int* exitStatus);
void RunFrameLoop(int frameLimit = 0);
void ShellShutDown();

bool AppStartUp();
void AppUpdate(float dt);
void AppRender();
// Writes the player's record while a scene of the game is open, then deletes the managers.
void AppShutDown();
void AppPause();
void AppResume();
// Fills the buffer (256 bytes) with the "title" interface text; empty when missing.
void ReadWindowTitle(char* title);
bool CheckStartUp();
void ShowErrorBox(const char* captionKey, const char* textKey);
void ClipCursorToScreen();
sys::LRESULT WndProc(sys::HWND window, sys::UINT message, sys::WPARAM wParam, sys::LPARAM lParam);

// A click position as the interface takes it: the stored mouse position truncated
// to a 16-bit unsigned value, clamped (a captured mouse can lie left of or above
// the window, which would otherwise wrap to 65535).
int ClickCoordinate(float position);
