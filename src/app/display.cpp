#include "app/display.h"

gfx::CDevice* Device = nullptr;
uint32_t MaxTextureWidth = 256;
uint32_t MaxTextureHeight = 256;
