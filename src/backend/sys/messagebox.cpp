// Message boxes through SDL's simple box. Headless video drivers have no display
// to show one on; there the standard-error line is all.
#include "backend/sys/messagebox.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "backend/sys/encoding.h"
#include "backend/sys/sdlwindow.h"

namespace sys {

namespace {

std::vector<RecordedBox>* g_Record = nullptr;

bool HasDisplay()
{
    if (!Init())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

} // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    const std::string utf8Caption = Cp1252ToUtf8(caption ? caption : "");
    const std::string utf8Text = Cp1252ToUtf8(text ? text : "");
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    if (g_Record)
        g_Record->push_back({caption ? caption : "", text ? text : "", GetMainWindow() != nullptr});
    else if (HasDisplay())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, utf8Caption.c_str(), utf8Text.c_str(), nullptr);
    return IDOK;
}

void RecordMessageBoxes(std::vector<RecordedBox>* record)
{
    g_Record = record;
}

} // namespace sys
