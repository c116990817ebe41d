// Message boxes: modal, no owner, an OK button. The caption and text also go to
// standard error, so that a failure is seen where no box can be shown.
#pragma once

#include <string>
#include <vector>

#include "backend/sys/window.h"

namespace sys {

constexpr UINT MB_OK = 0x00000000;
constexpr int IDOK = 1;

// Windows-1252 texts. Test builds record the box and never show it.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

#if MARROWICK_TEST_HOOKS
namespace test {
struct RecordedBox {
    std::string caption;
    std::string text;
    bool windowOpen; // a window still existed when the box came up
};
std::vector<RecordedBox>& RecordedMessageBoxes();
} // namespace test
#endif

} // namespace sys
