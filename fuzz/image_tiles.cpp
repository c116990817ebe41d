// Fuzzes image decoding through SDL2_image as archive data arrives (the entry's
// bytes zero-filled to a multiple of 32): the image is cut into tiles under a small
// texture limit and answers pixel hit tests over and around its box.
#include <cstdint>
#include <cstring>
#include <vector>

#include "backend/gfx/screen.h"
#include "objects/objsprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> block(data, data + size);
    block.resize((size + 31) / 32 * 32, 0);
    // Large pictures are refused or decoded correctly by SDL2_image alone; keeping
    // to small ones keeps the fuzzer fast on the parts that are ours.
    int w = 0, h = 0;
    if (!gfx::ReadImageSize(block.data(), block.size(), &w, &h) || int64_t(w) * h > 256 * 256)
        return 0;
    MaxTextureWidth = MaxTextureHeight = 64; // no device: the tiles are their CPU copies
    CObjSprite sprite;
    sprite.m_image = std::make_unique<SpriteImage>();
    if (!sprite.LoadTilesFromMemory(sprite.m_image.get(), block.data(), block.size(), "fuzz"))
        return 0;
    sprite.m_typeTag = kTagITEM; // the enclosed-pixel scan too
    sprite.Show();
    for (int i = 0; i < 4; ++i) {
        sprite.m_scale.x = sprite.m_scale.y = i == 1 ? 0.5f : 1.0f;
        sprite.m_rotation.z = i == 2 ? 0.7f : 0.0f;
        for (int y = -1; y <= sprite.m_height; y += sprite.m_height / 7 + 1)
            for (int x = -1; x <= sprite.m_width; x += sprite.m_width / 7 + 1)
                sprite.HitTestPixels(x, y, true, true);
    }
    return 0;
}
