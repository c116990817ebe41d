// The X server's own word on a window's size. SDL records a full-screen window as
// covering the desktop as soon as it has asked the window manager for it; where the
// manager refuses, or none runs, the X window keeps the size it had. Xlib is reached
// through SDL's loader: SDL's X11 driver has it loaded already, and the game links
// no X library of its own.
#include <SDL.h>
#include <SDL_syswm.h>

#include "backend/sys/sdlwindow.h"

namespace sys {

bool QueryX11ClientSize(SDL_Window* window, int* width, int* height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
    static const GetAttributes getAttributes = [] {
        void* library = SDL_LoadObject("libX11.so.6");
        return library ? reinterpret_cast<GetAttributes>(SDL_LoadFunction(library, "XGetWindowAttributes")) : nullptr;
    }();
    XWindowAttributes attributes;
    if (!getAttributes || !getAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
#else
    return false;
#endif
}

} // namespace sys
