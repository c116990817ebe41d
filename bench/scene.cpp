// The sample square from the packed game: loading it (reading the scene file from the
// archive, parsing, decoding its pictures, making their textures) against decoding
// the same pictures with SDL2_image alone; drawing a frame of it against copying its
// textures with SDL directly; and a scene change between the square and the hall
// (closing the old scene with its fade, opening the new one, the first frame of the
// cross-fade) against loading and drawing the new scene alone, in the same run.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_copies.h"
#include "bench_device.h"
#include "bench_game.h"
#include "bench_ratio.h"
#include "objects/objsprite.h"
#include "files/filecache.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "ui/interface.h"

namespace {

const char kScene[] = "scenes\\town\\town_square.slm";
// The two locations a scene change goes between, by name and by path.
const char* const kLocations[2] = {"town_square", "town_hall"};
const char* const kLocationPaths[2] = {"scenes\\town\\town_square.slm", "scenes\\town\\town_hall.slm"};
constexpr float kFrame = 0.016f;

struct Shared {
    CBenchDevice device;
    CFileCache cache{SampleDataFolder()};
    CInterface interface;                  // the cross-fade overlay's shade
    CScene scene;                          // loaded once, for drawing
    std::vector<std::string> imageBytes;   // the pictures' files, for the decoding baseline

    Shared()
    {
        g_FileCache = &cache;
        g_Interface = &interface;
        if (!scene.ReadSceneFile(kScene))
            std::abort();
        scene.Start(false, false);
        for (const auto& object : scene.Objects()) {
            if (!*object->GetFileName())
                continue;
            int32_t size = 0;
            unsigned char* block = cache.GetFile(object->GetFileName(), &size);
            if (!block)
                continue;
            imageBytes.emplace_back(reinterpret_cast<const char*>(block), static_cast<size_t>(size));
            cache.FreeFile(block);
        }
    }
};

Shared& Get()
{
    static Shared shared;
    return shared;
}

// The renderer's textures are made when a texture is first drawn; the load counts
// them, as the scene's first frame pays for them.
void MakeNativeTextures(const CScene& scene)
{
    for (const auto& object : scene.Objects()) {
        const CObjSprite* sprite = dynamic_cast<const CObjSprite*>(object.get());
        if (!sprite || !sprite->HasImage())
            continue;
        for (int i = 0; i < sprite->m_image->count; ++i)
            benchmark::DoNotOptimize(sprite->m_image->tiles[i]->Native());
    }
}

void BM_LoadScene(benchmark::State& state)
{
    Get();
    for (auto _ : state) {
        CScene scene;
        benchmark::DoNotOptimize(scene.ReadSceneFile(kScene));
        MakeNativeTextures(scene);
    }
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

void BM_DecodeImagesOnly(benchmark::State& state)
{
    const Shared& s = Get();
    for (auto _ : state) {
        for (const std::string& bytes : s.imageBytes) {
            SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            benchmark::DoNotOptimize(surface);
            SDL_FreeSurface(surface);
        }
    }
}
BENCHMARK(BM_DecodeImagesOnly)->Unit(benchmark::kMillisecond);

void BM_DrawScene(benchmark::State& state)
{
    Shared& s = Get();
    for (auto _ : state) {
        s.scene.Render();
        s.device.Finish();
    }
}
BENCHMARK(BM_DrawScene)->Unit(benchmark::kMicrosecond);

// The same textures copied to the same places, in depth order, without the scene:
// every tile once, and the wrapped copy of a scrolling picture.
void BM_SdlCopies(benchmark::State& state)
{
    Shared& s = Get();
    SDL_Renderer* renderer = s.device.Get()->GetRenderer();
    std::vector<TextureCopy> copies;
    AddSceneCopies(s.scene, &copies);
    for (auto _ : state) {
        RunCopies(renderer, copies);
        s.device.Finish();
    }
}
BENCHMARK(BM_SdlCopies)->Unit(benchmark::kMicrosecond);

// The old scene fades out and is deleted, so that the next change starts from one
// settled location, as in the game.
void Settle(CSceneManager& manager)
{
    for (int i = 0; i < 200; ++i) {
        const auto& scenes = manager.Scenes();
        if (scenes.size() == 1 && !scenes[0]->fadingIn && !scenes[0]->fadingOut)
            return;
        manager.Update(0.05f);
    }
}

void BM_SceneChange(benchmark::State& state)
{
    Shared& s = Get();
    CSceneManager manager;
    manager.Open(kLocations[0], "");
    Settle(manager);
    int next = 1;
    for (auto _ : state) {
        manager.Change(kLocations[next], "");
        MakeNativeTextures(*g_CurrentScene);
        manager.Update(kFrame);
        manager.Render();
        s.device.Finish();
        state.PauseTiming();
        Settle(manager);
        next = 1 - next;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneChange)->Unit(benchmark::kMillisecond);

void BM_LoadAndDrawAlone(benchmark::State& state)
{
    Shared& s = Get();
    int next = 1;
    for (auto _ : state) {
        auto scene = std::make_unique<CScene>();
        scene->ReadSceneFile(kLocationPaths[next]);
        scene->Start(false, false);
        MakeNativeTextures(*scene);
        g_CurrentScene = scene.get(); // updated as the current scene, as after a change
        scene->Update(kFrame);
        scene->Render();
        s.device.Finish();
        state.PauseTiming();
        g_CurrentScene = nullptr;
        scene.reset();
        next = 1 - next;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndDrawAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!UseSampleGame())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_LoadScene", "BM_DecodeImagesOnly", 1.3);
    reporter.PrintRatio("BM_DrawScene", "BM_SdlCopies", 1.2);
    reporter.PrintRatio("BM_SceneChange", "BM_LoadAndDrawAlone", 1.2);
    benchmark::Shutdown();
    return 0;
}
