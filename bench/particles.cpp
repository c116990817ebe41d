// A frame of the sample hall's effects at their fullest: its fire and dust particle
// systems, and the scene's emitters (the burning particles on the fireplace, a hint
// ring round it and an idle sparkle), each filling its vertex buffer and drawing it
// through the centred projection, against drawing the same triangle lists with
// SDL_RenderGeometry directly, in the same run. Each frame begins with a clear, as the
// game's do, and shows the hall a frame on from the last (two halls a frame apart take
// turns), so every effect differs from the last frame's; the same frames with the
// device's kept frames off show what keeping costs. And the bound on one system's fill:
// a record's 2048 particles at size 16 (24 screens of pixels) and at size 1e30, both
// drawn smaller to four screens, against SDL drawing those four screens' triangles.
// And the bound on a frame's fill: twelve such systems in one scene, held together
// to eight screens as the scene manager holds a frame's systems, against SDL drawing
// the same triangles.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_device.h"
#include "bench_game.h"
#include "bench_ratio.h"
#include "files/filecache.h"
#include "objects/emitter.h"
#include "objects/objectfactory.h"
#include "objects/objhotspot.h"
#include "objects/objparticles.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One effect's triangles as SDL draws them, with its texture and blend.
struct TriangleList {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
};

// The first count vertices of a buffer in screen pixels, as the projection puts them.
TriangleList Capture(const gfx::CVertexBuffer* buffer, size_t count, gfx::CTexture* texture, bool additive)
{
    TriangleList list;
    list.blend = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    list.texture = additive ? texture->NativeAdditive(false) : texture->Native();
    for (size_t i = 0; buffer && i < count; ++i) {
        const gfx::CentredVertex& v = buffer->Vertices()[i];
        const uint32_t argb = additive ? (v.diffuse | 0xFF000000u) : v.diffuse;
        list.vertices.push_back({{512.0f + v.x, 384.0f - v.y},
                                 {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)},
                                 {v.u, v.v}});
    }
    return list;
}

// Makes SDL draw a list as the engine draws it.
void PrepareForSdl(const TriangleList& list)
{
    SDL_SetTextureBlendMode(list.texture, list.blend);
    SDL_SetTextureScaleMode(list.texture, SDL_ScaleModeNearest);
    SDL_SetTextureColorMod(list.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(list.texture, 255);
}

// A system of 2048 particles of the image at rest over the screen, at a size.
std::unique_ptr<CObjParticles> Crowded(const char* image, float size)
{
    auto system = std::make_unique<CObjParticles>();
    if (!system->Load(image))
        std::abort();
    system->m_visible = 1;
    system->m_type = kMotionDrift;
    system->m_velocity = {0.0f, 0.0f, 0.0f};
    system->m_radius = 500;
    system->m_position = {512.0f, 384.0f, 0.0f};
    system->m_density = kMaxSystemParticles;
    system->m_size = size;
    system->m_emissionCountdown = 0.0f;
    system->Update(0.0f);
    return system;
}

// The hall after frames of its effects, with their triangle lists as SDL draws them.
struct Hall {
    std::unique_ptr<CScene> scene;
    std::vector<CObjParticles*> systems;
    std::vector<TriangleList> lists;

    explicit Hall(int frames)
    {
        scene = std::make_unique<CScene>();
        CScene& hall = *scene;
        if (!hall.ReadSceneFile("scenes\\town\\town_hall.slm"))
            std::abort();
        hall.Start(false, false);
        for (const auto& object : hall.Objects()) {
            if (auto* system = dynamic_cast<CObjParticles*>(object.get()))
                systems.push_back(system);
        }
        if (systems.size() != 2)
            std::abort();
        // A "particles" hot spot on the fireplace, where the burning particles go, and
        // the fireplace as an object to look at, which the hint ring circles and the
        // idle sparkle picks.
        auto burning = std::make_unique<CObjHotSpot>();
        burning->m_mouseOverObject = "particles";
        burning->m_hitRect = {280, 500, 460, 610};
        hall.objects->Adopt(std::move(burning));
        auto look = std::make_unique<CGameObject>();
        look->m_hitRect = {250, 430, 490, 620};
        look->m_defaultCursor = 1;
        CGameObject* fireplace = hall.objects->Adopt(std::move(look));
        g_CurrentScene = &hall;
        hall.RefreshObjects();
        hall.ShowHint(fireplace, "");
        for (int i = 0; i < frames; ++i) {
            if (i == 420)
                hall.SpawnSparkle();
            hall.Update(kFrame);
        }
        g_CurrentScene = nullptr;
        std::printf("effects:");
        Draw();
        for (CObjParticles* system : systems) {
            lists.push_back(Capture(system->VertexBuffer(), system->m_particles.size() * 6,
                                    system->m_texture->tiles[0].get(), system->m_glow != 0));
            std::printf(" system of %zu", system->m_particles.size());
        }
        for (size_t i = 0; i < hall.emitters.Count(); ++i) {
            const CBaseEmitter* e = hall.emitters.At(i);
            if (e->Particles().empty())
                continue;
            lists.push_back(
                Capture(e->VertexBuffer(), e->Particles().size() * 6, e->texture->tiles[0].get(), e->additive != 0));
            std::printf(", emitter of %zu", e->Particles().size());
        }
        std::printf("\n");
    }

    void Draw()
    {
        for (CObjParticles* system : systems)
            system->Draw();
        scene->emitters.DrawEmitters();
    }
};

struct Shared {
    CBenchDevice device;
    CFileCache cache{SampleDataFolder()};
    // Made once the cache is the game's: their emitters load from it. Eight seconds:
    // the dust has filled its light, the ring has not run out yet; and a frame on.
    std::unique_ptr<Hall> halls[2];
    // 2048 particles at rest over the screen at size 16 and 1e30, drawn to four screens.
    std::unique_ptr<CObjParticles> crowded[2];
    TriangleList crowdedList;

    Shared()
    {
        g_FileCache = &cache;
        for (int i = 0; i < 2; ++i)
            halls[i] = std::make_unique<Hall>(480 + i);
        const float sizes[2] = {16.0f, 1e30f};
        for (int i = 0; i < 2; ++i) {
            crowded[i] = Crowded(halls[0]->systems[0]->GetFileName(), sizes[i]);
            crowded[i]->Draw(); // its one warning
        }
        crowdedList = Capture(crowded[0]->VertexBuffer(), crowded[0]->m_particles.size() * 6,
                              crowded[0]->m_texture->tiles[0].get(), crowded[0]->m_glow != 0);
        for (const auto& hall : halls) {
            for (const TriangleList& list : hall->lists)
                PrepareForSdl(list);
        }
        PrepareForSdl(crowdedList);
        device.Finish(); // the draws made while setting up are not timed
    }

    int frame = 0; // the frames drawn, across the benchmark's runs: each shows the other hall

    // The engine's frame of the hall a frame on from the last one.
    void DrawEngineFrame()
    {
        device.Get()->Clear(0xFF000000);
        halls[++frame & 1]->Draw();
        device.Finish();
    }
};

Shared& Get()
{
    static Shared shared;
    return shared;
}

void BM_EngineEffects(benchmark::State& state)
{
    Shared& s = Get();
    for (auto _ : state)
        s.DrawEngineFrame();
}
BENCHMARK(BM_EngineEffects)->Unit(benchmark::kMicrosecond);

void BM_EngineEffectsAtOnce(benchmark::State& state)
{
    Shared& s = Get();
    s.device.Get()->KeepFrames(false);
    for (auto _ : state)
        s.DrawEngineFrame();
    s.device.Get()->KeepFrames(true);
}
BENCHMARK(BM_EngineEffectsAtOnce)->Unit(benchmark::kMicrosecond);

void BM_SdlGeometry(benchmark::State& state)
{
    Shared& s = Get();
    SDL_Renderer* renderer = s.device.Get()->GetRenderer();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const TriangleList& list : s.halls[++s.frame & 1]->lists)
            SDL_RenderGeometry(renderer, list.texture, list.vertices.data(), static_cast<int>(list.vertices.size()),
                               nullptr, 0);
        s.device.Finish();
    }
}
BENCHMARK(BM_SdlGeometry)->Unit(benchmark::kMicrosecond);

void BM_CrowdedSystem(benchmark::State& state)
{
    Shared& s = Get();
    for (auto _ : state) {
        s.crowded[0]->Draw();
        s.device.Finish();
    }
}
BENCHMARK(BM_CrowdedSystem)->Unit(benchmark::kMillisecond);

void BM_HugeSystem(benchmark::State& state)
{
    Shared& s = Get();
    for (auto _ : state) {
        s.crowded[1]->Draw();
        s.device.Finish();
    }
}
BENCHMARK(BM_HugeSystem)->Unit(benchmark::kMillisecond);

void BM_SdlCrowdedGeometry(benchmark::State& state)
{
    Shared& s = Get();
    SDL_Renderer* renderer = s.device.Get()->GetRenderer();
    const TriangleList& list = s.crowdedList;
    for (auto _ : state) {
        SDL_RenderGeometry(renderer, list.texture, list.vertices.data(), static_cast<int>(list.vertices.size()),
                           nullptr, 0);
        s.device.Finish();
    }
}
BENCHMARK(BM_SdlCrowdedGeometry)->Unit(benchmark::kMillisecond);

// Twelve systems at their own bound of four screens in one scene: the frame holds
// them to eight screens together, so the frame costs two systems' fill, not twelve.
struct TwelveAtTheBound {
    static constexpr int kSystems = 12;
    CScene scene;
    std::vector<CObjParticles*> systems;
    std::vector<TriangleList> lists;
    std::vector<CScene*> drawn{&scene};
    CParticleFrame frame; // the scene manager's room for a frame, reused as it reuses it
    std::vector<CScene*> holding;

    TwelveAtTheBound()
    {
        Shared& s = Get();
        scene.objects = std::make_unique<CObjectFactory>();
        for (int i = 0; i < kSystems; ++i)
            systems.push_back(static_cast<CObjParticles*>(
                scene.objects->Adopt(Crowded(s.halls[0]->systems[0]->GetFileName(), 16.0f))));
        DrawEngine(); // the scene's one warning, and each system's
        double covered = 0.0;
        for (CObjParticles* system : systems) {
            lists.push_back(Capture(system->VertexBuffer(), system->m_particles.size() * 6,
                                    system->m_texture->tiles[0].get(), system->m_glow != 0));
            const std::vector<SDL_Vertex>& v = lists.back().vertices;
            for (size_t q = 0; q + 2 < v.size(); q += 6)
                covered += double(v[q + 2].position.x - v[q].position.x) * (v[q].position.y - v[q + 2].position.y);
            PrepareForSdl(lists.back());
        }
        std::printf("twelve systems of %zu at their bound: %.2f screens drawn a frame\n", systems[0]->m_particles.size(),
                    covered / (1024.0 * 768.0));
        s.device.Finish(); // the draws made while setting up are not timed
    }

    void DrawEngine()
    {
        CSceneManager::ShareParticlePixels(drawn, &frame, &holding);
        scene.Render();
    }
};

TwelveAtTheBound& GetTwelve()
{
    static TwelveAtTheBound twelve;
    return twelve;
}

void BM_TwelveSystemsAtTheBound(benchmark::State& state)
{
    TwelveAtTheBound& t = GetTwelve();
    for (auto _ : state) {
        t.DrawEngine();
        Get().device.Finish();
    }
}
BENCHMARK(BM_TwelveSystemsAtTheBound)->Unit(benchmark::kMillisecond);

void BM_SdlTwelveSystems(benchmark::State& state)
{
    TwelveAtTheBound& t = GetTwelve();
    SDL_Renderer* renderer = Get().device.Get()->GetRenderer();
    for (auto _ : state) {
        for (const TriangleList& list : t.lists)
            SDL_RenderGeometry(renderer, list.texture, list.vertices.data(), static_cast<int>(list.vertices.size()),
                               nullptr, 0);
        Get().device.Finish();
    }
}
BENCHMARK(BM_SdlTwelveSystems)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!UseSampleGame())
        return 1;
    return RunWithRatios(argc, argv,
                         {{"BM_EngineEffects", "BM_SdlGeometry", 1.2},
                          {"BM_EngineEffects", "BM_EngineEffectsAtOnce", 1.1},
                          {"BM_CrowdedSystem", "BM_SdlCrowdedGeometry", 1.2},
                          {"BM_HugeSystem", "BM_SdlCrowdedGeometry", 1.2},
                          {"BM_TwelveSystemsAtTheBound", "BM_SdlTwelveSystems", 1.2}});
}
