// The raw baseline of the drawing benchmarks: the textures a frame draws, as SDL
// copies of every tile to its place (and the wrapped copy of a scrolling picture),
// collected once so that the timed loop only copies.
#pragma once

#include <SDL.h>

#include <utility>
#include <vector>

#include "objects/objsprite.h"
#include "scene/scene.h"

using TextureCopy = std::pair<SDL_Texture*, SDL_Rect>;

// Every tile of a sprite's picture with its top-left at (x, y).
inline void AddSpriteCopies(const CObjSprite& sprite, int x, int y, std::vector<TextureCopy>* copies)
{
    if (!sprite.HasImage())
        return;
    const int t = sprite.m_tileSide;
    for (int i = 0; i < sprite.m_image->count; ++i) {
        gfx::CTexture* tile = sprite.m_image->tiles[i].get();
        SDL_Texture* native = tile->Native();
        SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
        const int column = i % sprite.m_image->across, row = i / sprite.m_image->across;
        const SDL_Rect at = {x + column * t, y + row * t, tile->Width(), tile->Height()};
        copies->push_back({native, at});
        if (sprite.m_scrollDirection != kScrollNone)
            copies->push_back({native, SDL_Rect{at.x + sprite.m_width, at.y, at.w, at.h}});
    }
}

// The scene's visible pictures in depth order, each at its position.
inline void AddSceneCopies(const CScene& scene, std::vector<TextureCopy>* copies)
{
    std::vector<CGameObject*> sorted;
    for (const auto& object : scene.Objects()) {
        if (object->IsVisible())
            sorted.push_back(object.get());
    }
    CScene::SortByDepth(sorted.data(), static_cast<int>(sorted.size()));
    for (CGameObject* object : sorted) {
        if (const CObjSprite* sprite = dynamic_cast<const CObjSprite*>(object))
            AddSpriteCopies(*sprite, static_cast<int>(sprite->m_position.x), static_cast<int>(sprite->m_position.y),
                            copies);
    }
}

// Copies them all as the frame would draw them.
inline void RunCopies(SDL_Renderer* renderer, const std::vector<TextureCopy>& copies)
{
    for (const TextureCopy& copy : copies)
        SDL_RenderCopy(renderer, copy.first, nullptr, &copy.second);
}
