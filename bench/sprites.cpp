// A frame of 200 sprites over a full-screen background drawn through the sprite
// objects, against the same textures copied with SDL directly in the same run.
#include <SDL.h>

#include <string>
#include <vector>

#include "backend/sys/loosefile.h"
#include "bench_device.h"
#include "bench_ratio.h"
#include "objects/objsprite.h"
#include "files/random.h"
#include "support_images.h"

namespace {

constexpr int kSprites = 200;

// Members are built in this order and destroyed in reverse, so the device exists before a picture
// loads and outlives the sprites.
struct Scene {
    CBenchDevice device;
    CObjSprite background;
    std::vector<std::unique_ptr<CObjSprite>> sprites;

    Scene()
    {
        // The scratch folder is deleted when this constructor returns, so every Load from it has
        // to happen in here.
        CBenchImages images;
        images.Write("back.png", 1024, 768, false);
        images.Write("disc.png", 64, 64, true);
        // Picture paths are game paths: the scratch folder stands for the game folder.
        const std::string previous = sys::GameFolder();
        sys::SetGameFolder(images.Folder());
        if (!background.Load("back.png"))
            std::abort();
        background.Show();
        // A fixed seed repeats the same layout, and so the same overlaps, in each run.
        SeedGameRandom(7);
        for (int i = 0; i < kSprites; ++i) {
            auto sprite = std::make_unique<CObjSprite>();
            if (!sprite->Load("disc.png"))
                std::abort();
            // The remainders stay below 1024 - 64 and 768 - 64: at x = 959 the 64-pixel disc ends
            // at column 1022, still over the background.
            sprite->m_position = {float(GameRandom() % 960), float(GameRandom() % 704), 0.0f};
            sprite->Show();
            sprites.push_back(std::move(sprite));
        }
        sys::SetGameFolder(previous);
    }
};

Scene& Shared()
{
    // Built on the first call, which both benchmarks make before their timed loop, so loading is
    // not measured.
    static Scene scene;
    return scene;
}

void BM_EngineSprites(benchmark::State& state)
{
    Scene& s = Shared();
    for (auto _ : state) {
        s.background.Draw();
        for (const auto& sprite : s.sprites)
            sprite->Draw();
        s.device.Finish();
    }
}
BENCHMARK(BM_EngineSprites)->Unit(benchmark::kMicrosecond);

void BM_SdlCopies(benchmark::State& state)
{
    Scene& s = Shared();
    SDL_Renderer* renderer = s.device.Get()->GetRenderer();
    SDL_Texture* back = s.background.m_image->tiles[0]->Native();
    std::vector<std::pair<SDL_Texture*, SDL_Rect>> copies;
    // Keeps the order of the sprites, so overlapping discs are blended in the same sequence as in
    // the other benchmark.
    for (const auto& sprite : s.sprites)
        copies.push_back({sprite->m_image->tiles[0]->Native(),
                          SDL_Rect{int(sprite->m_position.x), int(sprite->m_position.y), 64, 64}});
    // Blend modes stay with the texture, so setting them once here leaves only copies in the loop.
    SDL_SetTextureBlendMode(back, SDL_BLENDMODE_BLEND);
    for (auto& copy : copies)
        SDL_SetTextureBlendMode(copy.first, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        // Null rectangles stretch the whole picture over the whole render target.
        SDL_RenderCopy(renderer, back, nullptr, nullptr);
        for (const auto& copy : copies)
            SDL_RenderCopy(renderer, copy.first, nullptr, &copy.second);
        s.device.Finish();
    }
}
BENCHMARK(BM_SdlCopies)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Benchmarks are registered under their function names, so renaming one means changing its
    // string here.
    return RunWithRatios(argc, argv, {{"BM_EngineSprites", "BM_SdlCopies"}}, 1.2);
}
