// A frame of the sample square with the interface over it: the scene, then the
// hotspot markers of every object that shows a shape, and the game's cursor, against
// SDL copying the same textures to the same places (the markers and the cursor with
// their alpha) in the same run.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_copies.h"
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
    std::vector<TextureCopy> copies;
    AddSceneCopies(s.scene, &copies);
    for (const auto& object : s.scene.Objects()) {
        const CObjSprite* marker = s.interface.GetCursorSprite(object->GetCursor());
        if (!object->IsVisible() || object->GetCursor() <= 0 || !marker)
            continue;
        int16_t x = 0, y = 0;
        object->GetCenter(&x, &y);
        AddSpriteCopies(*marker, x - marker->m_width / 2, y - marker->m_height / 2, &copies);
    }
    AddSpriteCopies(*s.interface.GetCursorSprite(0), static_cast<int>(MouseX), static_cast<int>(MouseY), &copies);
    for (auto _ : state) {
        RunCopies(renderer, copies);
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
