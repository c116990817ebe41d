// Message boxes: modal, no owner, an OK button. The caption and text also go to
// standard error, so that a failure is seen where no box can be shown.
#pragma once

#include <string>
#include <vector>

#include "backend/sys/window.h"

namespace sys {

constexpr UINT MB_OK = 0x00000000;
constexpr int IDOK = 1;

// Windows-1252 texts. Shown on the screen, or kept by the recorder when one is set.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// A box as the recorder keeps it (texts as given).
struct RecordedBox {
    std::string caption;
    std::string text;
    bool windowOpen; // a window still existed when the box came up
};
// From now on boxes are appended to *record and never shown; null shows them again.
// Only a test program sets one: the game always shows its boxes.
void RecordMessageBoxes(std::vector<RecordedBox>* record);

} // namespace sys
