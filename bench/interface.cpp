// A frame of the sample square with the interface over it: the scene, then the
// hotspot markers of every object that shows a shape, and the game's cursor, against
// SDL copying the same textures to the same places (the markers and the cursor with
// their alpha) in the same run.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_device.h"
#include "bench_game.h"
#include "bench_ratio.h"
#include "base/shellstate.h"
#include "files/filecache.h"
#include "objects/objsprite.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "state/gamestate.h"
#include "ui/interface.h"

namespace {

const char kScene[] = "scenes\\town\\town_square.slm";

struct Shared {
    CBenchDevice device;
    CFileCache cache{SampleDataFolder()};
    CGameState state; // the custom-cursor option is on by default
    CInterface interface;
    CScene scene;

    Shared()
    {
        g_FileCache = &cache;
        g_GameState = &state;
        g_Interface = &interface;
        if (!scene.ReadSceneFile(kScene))
            std::abort();
        scene.Start(false, false);
        g_CurrentScene = &scene;
        MouseX = 700.0f;
        MouseY = 300.0f;
        interface.Update(0.0f);
        interface.markerTimer = kMarkersHeld;
    }
};

Shared& Get()
{
    static Shared shared;
    return shared;
}

using Copy = std::pair<SDL_Texture*, SDL_Rect>;

// Every tile of a one-picture sprite drawn with its top-left at (x, y).
void AddTiles(const CObjSprite& sprite, int x, int y, std::vector<Copy>* copies)
{
    if (!sprite.HasImage())
        return;
    const int t = sprite.m_tileSide;
    for (int i = 0; i < sprite.m_image->count; ++i) {
        gfx::CTexture* tile = sprite.m_image->tiles[i].get();
        SDL_Texture* native = tile->Native();
        SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
        const int column = i % sprite.m_image->across, row = i / sprite.m_image->across;
        copies->push_back({native, SDL_Rect{x + column * t, y + row * t, tile->Width(), tile->Height()}});
        if (sprite.m_scrollDirection != kScrollNone)
            copies->push_back({native, SDL_Rect{x + column * t + sprite.m_width, y + row * t, tile->Width(),
                                                tile->Height()}});
    }
}

void BM_DrawFrameWithMarkers(benchmark::State& state)
{
    Shared& s = Get();
    for (auto _ : state) {
        s.scene.Render();
        s.interface.Render();
        s.device.Finish();
    }
}
BENCHMARK(BM_DrawFrameWithMarkers)->Unit(benchmark::kMicrosecond);

// The same textures: the scene's in depth order, a marker per visible object with a
// shape (at its middle), then the cursor.
void BM_SdlCopiesWithMarkers(benchmark::State& state)
{
    Shared& s = Get();
    SDL_Renderer* renderer = s.device.Get()->GetRenderer();
    std::vector<CGameObject*> sorted;
    for (const auto& object : s.scene.Objects()) {
        if (object->IsVisible())
            sorted.push_back(object.get());
    }
    CScene::SortByDepth(sorted.data(), static_cast<int>(sorted.size()));
    std::vector<Copy> copies;
    for (CGameObject* object : sorted) {
        if (const CObjSprite* sprite = dynamic_cast<const CObjSprite*>(object))
            AddTiles(*sprite, static_cast<int>(sprite->m_position.x), static_cast<int>(sprite->m_position.y), &copies);
    }
    for (const auto& object : s.scene.Objects()) {
        const CObjSprite* marker = s.interface.GetCursorSprite(object->GetCursor());
        if (!object->IsVisible() || object->GetCursor() <= 0 || !marker)
            continue;
        int16_t x = 0, y = 0;
        object->GetCenter(&x, &y);
        AddTiles(*marker, x - marker->m_width / 2, y - marker->m_height / 2, &copies);
    }
    AddTiles(*s.interface.GetCursorSprite(0), static_cast<int>(MouseX), static_cast<int>(MouseY), &copies);
    for (auto _ : state) {
        for (const Copy& copy : copies)
            SDL_RenderCopy(renderer, copy.first, nullptr, &copy.second);
        s.device.Finish();
    }
}
BENCHMARK(BM_SdlCopiesWithMarkers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!UseSampleGame())
        return 1;
    return RunWithRatios(argc, argv, {{"BM_DrawFrameWithMarkers", "BM_SdlCopiesWithMarkers"}}, 1.2);
}
