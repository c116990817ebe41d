// The processor's present: the back buffer scaled to a 1280x960 full screen (the
// picture inside a 1280x1024 desktop) when every row changed and when none did,
// against SDL's own linear stretch of the same pixels between surfaces of one format
// (its fastest scaled path) in the same run.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "backend/gfx/stretch.h"
#include "bench_ratio.h"

namespace {

constexpr int kTargetWidth = 1280;
constexpr int kTargetHeight = 960;

struct Pictures {
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, kTargetWidth, kTargetHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    gfx::CStretch stretch;

    Pictures()
    {
        if (!source || !target)
            std::abort();
        std::mt19937 random(5);
        auto* pixels = static_cast<uint32_t*>(source->pixels);
        for (int i = 0; i < source->w * source->h; ++i)
            pixels[i] = 0xFF000000u | (random() & 0xFFFFFF);
    }
    static gfx::PixelRows Rows(SDL_Surface* surface)
    {
        return {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
    }
    gfx::PixelRows Source() const { return Rows(source); }
    gfx::PixelRows Target() const { return Rows(target); }
};

Pictures& Shared()
{
    static Pictures pictures;
    return pictures;
}

void BM_StretchEveryRowChanged(benchmark::State& state)
{
    Pictures& p = Shared();
    for (auto _ : state) {
        p.stretch.Forget(); // as after a change of every row, and the comparison besides
        p.stretch.Run(p.Source(), p.Target(), nullptr);
    }
}
BENCHMARK(BM_StretchEveryRowChanged)->Unit(benchmark::kMicrosecond);

void BM_StretchStill(benchmark::State& state)
{
    Pictures& p = Shared();
    p.stretch.Run(p.Source(), p.Target(), nullptr);
    for (auto _ : state)
        p.stretch.Run(p.Source(), p.Target(), nullptr);
}
BENCHMARK(BM_StretchStill)->Unit(benchmark::kMicrosecond);

void BM_SdlLinearStretch(benchmark::State& state)
{
    Pictures& p = Shared();
    for (auto _ : state)
        SDL_SoftStretchLinear(p.source, nullptr, p.target, nullptr);
}
BENCHMARK(BM_SdlLinearStretch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_StretchEveryRowChanged", "BM_SdlLinearStretch"}}, 0.5);
}
