// The process-wide display device every drawing part uses, the texture limits it
// reports, and the viewport helpers with which screens clip their drawing. The
// shell creates, resets and releases the device (app/display.h); the parts that
// draw need only this header.
#pragma once

#include <cstdint>

#include "backend/gfx/device.h"

extern gfx::CDevice* Device;      // null until the shell has created it
extern uint32_t MaxTextureWidth;  // 256 until the device exists
extern uint32_t MaxTextureHeight;

// Without a device these do nothing.
void GetScreenViewport(gfx::Viewport* viewport);
void SetScreenViewport(const gfx::Viewport* viewport);
// The whole screen: 0, 0, 1024, 768, depth 0 to 1.
void ResetScreenViewport();
