// The raw baseline of the drawing benchmarks: the textures a frame draws, as SDL
// copies of every tile to its place (and the wrapped copy of a scrolling picture),
// each with the alpha the frame gives it, collected once so that the timed loop only
// copies.
#pragma once

#include <SDL.h>

#include <cmath>
#include <vector>

#include "objects/objsprite.h"
#include "scene/scene.h"

struct TextureCopy {
    SDL_Texture* texture = nullptr;
    SDL_Rect at{};
    Uint8 alpha = 255;
};

// Every tile of a sprite's picture with its top-left at (x, y), scaled about the
// picture's centre as a scaled sprite is (each edge on the pixel below it), at an
// alpha from 0 to 255.
inline void AddSpriteCopies(const CObjSprite& sprite, float x, float y, std::vector<TextureCopy>* copies,
                            float scale = 1.0f, int alpha = 255)
{
    if (!sprite.HasImage())
        return;
    if (scale != 1.0f) {
        x += static_cast<float>(sprite.m_width / 2) - sprite.m_width * scale / 2.0f;
        y += static_cast<float>(sprite.m_height / 2) - sprite.m_height * scale / 2.0f;
    }
    const Uint8 a = static_cast<Uint8>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    const int t = sprite.m_tileSide;
    for (int i = 0; i < sprite.m_image->count; ++i) {
        gfx::CTexture* tile = sprite.m_image->tiles[i].get();
        SDL_Texture* native = tile->Native();
        SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
        const int column = i % sprite.m_image->across, row = i / sprite.m_image->across;
        const float left = x + column * t * scale, top = y + row * t * scale;
        const int l = static_cast<int>(std::floor(left)), u = static_cast<int>(std::floor(top));
        const SDL_Rect at = {l, u, static_cast<int>(std::floor(left + tile->Width() * scale)) - l,
                             static_cast<int>(std::floor(top + tile->Height() * scale)) - u};
        copies->push_back({native, at, a});
        if (sprite.m_scrollDirection == kScrollNone)
            continue;
        // The wrapped copy, one picture's size behind the scrolling one.
        SDL_Rect wrapped = at;
        switch (sprite.m_scrollDirection) {
        case kScrollLeft: wrapped.x += sprite.m_width; break;
        case kScrollRight: wrapped.x -= sprite.m_width; break;
        case kScrollUp: wrapped.y += sprite.m_height; break;
        case kScrollDown: wrapped.y -= sprite.m_height; break;
        default: break;
        }
        copies->push_back({native, wrapped, a});
    }
}

// The scene's visible pictures in depth order, each at its place and alpha.
inline void AddSceneCopies(const CScene& scene, std::vector<TextureCopy>* copies)
{
    std::vector<CGameObject*> sorted;
    for (const auto& object : scene.Objects()) {
        if (object->IsVisible())
            sorted.push_back(object.get());
    }
    CScene::SortByDepth(sorted.data(), static_cast<int>(sorted.size()));
    for (CGameObject* object : sorted) {
        const CObjSprite* sprite = dynamic_cast<const CObjSprite*>(object);
        if (!sprite)
            continue;
        // A scrolling picture stands where it has scrolled to.
        const Vec3& at = sprite->m_scrollDirection != kScrollNone ? sprite->m_scrollPosition : sprite->m_position;
        AddSpriteCopies(*sprite, at.x, at.y, copies, 1.0f, sprite->m_alpha);
    }
}

// Copies them all as the frame would draw them.
inline void RunCopies(SDL_Renderer* renderer, const std::vector<TextureCopy>& copies)
{
    for (const TextureCopy& copy : copies) {
        SDL_SetTextureAlphaMod(copy.texture, copy.alpha);
        SDL_RenderCopy(renderer, copy.texture, nullptr, &copy.at);
    }
}
