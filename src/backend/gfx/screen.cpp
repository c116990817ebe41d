// The game's display device and the screen viewport helpers.
#include "backend/gfx/screen.h"

gfx::CDevice* Device = nullptr;
uint32_t MaxTextureWidth = 256;
uint32_t MaxTextureHeight = 256;

void GetScreenViewport(gfx::Viewport* viewport)
{
    // Without a device the caller's struct keeps whatever it held, so fill it beforehand if it is
    // read afterwards.
    if (Device)
        Device->GetViewport(viewport);
}

void SetScreenViewport(const gfx::Viewport* viewport)
{
    if (Device)
        Device->SetViewport(viewport);
}

// Goes through SetScreenViewport, whose device check covers this call too.
void ResetScreenViewport()
{
    const gfx::Viewport screen = {0, 0, gfx::kBackBufferWidth, gfx::kBackBufferHeight, 0.0f, 1.0f};
    SetScreenViewport(&screen);
}
