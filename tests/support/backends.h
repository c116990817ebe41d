// The backends every test program runs with, chosen by the test entry before any
// test: message boxes recorded instead of shown, and single-instance guards private
// to the process (test programs run side by side).
#pragma once

#include <vector>

#include "backend/sys/messagebox.h"
#include "backend/sys/window.h"

namespace testing_support {

void UseTestBackends();

// Every message box since the list was last cleared.
std::vector<sys::RecordedBox>& RecordedMessageBoxes();

// The mouse moved to (x, y) over the window, queued as the window system reports it;
// the next message pump hands it to the window procedure.
void PushMouseMotion(sys::HWND window, int x, int y);

} // namespace testing_support
