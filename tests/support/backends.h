// The backends every test program runs with, chosen by the test entry before any
// test: message boxes recorded instead of shown, and single-instance guards private
// to the process (test programs run side by side).
#pragma once

#include <vector>

#include "backend/sys/messagebox.h"

namespace testing_support {

void UseTestBackends();

// Every message box since the list was last cleared.
std::vector<sys::RecordedBox>& RecordedMessageBoxes();

} // namespace testing_support
