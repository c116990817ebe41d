// A loaded image as square textures (tiles), and the rule for the tile side.
// Shared by sprites, animation frames, particle systems and emitters; the particle
// textures' loader is here too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backend/gfx/texture.h"

constexpr int kMaxSpriteTiles = 17;

struct SpriteImage {
    // Row-major: row 0 columns 0, 1, ..., then row 1; entries beyond count are null.
    std::unique_ptr<gfx::CTexture> tiles[kMaxSpriteTiles];
    int16_t count = 0;
    int16_t across = 0;
    int16_t down = 0;
};

// The smallest power of two from 32 up that covers both sides, capped by the
// device's maximum texture size.
int TileSide(int width, int height, uint32_t maxWidth, uint32_t maxHeight);
// Tiles per row or column for a side of the image.
int TilesAlong(int side, int tileSide);

// A particle texture (particle systems and emitters): a new record becomes *record,
// holding one texture made from the file in the archives (no loose file), stretched to
// powers of two; tile count 1 on success, 0 otherwise. *width and *height (when
// asked for) get the picture's own size. A path that fails is told once on stderr.
bool LoadParticleTexture(const char* path, std::unique_ptr<SpriteImage>* record, int* width = nullptr,
                         int* height = nullptr);
