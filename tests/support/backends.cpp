// The test programs' backends, and input queued as the window system gives it.
#include "support/backends.h"

#include <SDL.h>
#include <unistd.h>

#include <string>

#include "backend/sys/instance.h"
#include "backend/sys/sdlwindow.h"

namespace testing_support {

void UseTestBackends()
{
    sys::RecordMessageBoxes(&RecordedMessageBoxes());
    const std::string scope = "test" + std::to_string(getpid());
    sys::SetInstanceGuardScope(scope.c_str());
}

std::vector<sys::RecordedBox>& RecordedMessageBoxes()
{
    static std::vector<sys::RecordedBox> boxes;
    return boxes;
}

void PushMouseMotion(sys::HWND window, int x, int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(sys::GetSdlWindow(window));
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

} // namespace testing_support
