// The display device and its process-wide variables. (Not built yet: the variables
// that the drawing parts read.)
#pragma once

#include <cstdint>

#include "backend/gfx/device.h"

// The device every drawing part uses; null until it is created.
extern gfx::CDevice* Device;
// The device's maximum texture size; 256 until the device exists.
extern uint32_t MaxTextureWidth;
extern uint32_t MaxTextureHeight;
