// A frame of the sample square with the interface over it, as the game draws it: the
// scene, the inventory bar with its panel slid fully open over a few items (a whole
// with a piece missing among them, drawn at half alpha), then the hotspot markers of
// every object that shows a shape and the game's cursor; against SDL copying the same
// textures to the same places, with the same alpha and in the same order, in the same
// run. Before timing, both are drawn once and their pixels compared: a frame that
// differs (a picture left out of the baseline, or the engine drawing the interface
// wrongly) makes the ratio meaningless, so the program then stops with a failure.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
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
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "state/gamestate.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

namespace {

const char kLocation[] = "town_square";
constexpr float kFrame = 0.016f;
constexpr int kWidth = gfx::kBackBufferWidth, kHeight = gfx::kBackBufferHeight;

// The items the profile holds, by their row in the items table: the key, the lantern,
// and the amulet (a whole of three pieces) with its first piece, which lies in the
// whole's cell.
struct OwnedItem {
    int16_t row;
    int slot;
};
const OwnedItem kOwned[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}};

// Each manager is made the process-wide one before the next is made, in start-up's
// order, since their constructors load pictures through the cache.
template <class T>
void Install(T** global, std::unique_ptr<T>* owner)
{
    *owner = std::make_unique<T>();
    *global = owner->get();
}

struct Shared {
    CBenchDevice device;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CGameState> state; // the custom-cursor option is on by default
    std::unique_ptr<CInventoryBar> bar;
    std::unique_ptr<CInterface> interface;
    std::unique_ptr<CSceneManager> scenes;
    std::unique_ptr<CEventLoop> loop;
    // The baseline's own copies of the bar's pictures, by path.
    std::vector<std::pair<std::string, std::unique_ptr<CObjSprite>>> pictures;

    Shared()
    {
        cache = std::make_unique<CFileCache>(SampleDataFolder());
        g_FileCache = cache.get();
        Install(&g_GameState, &state);
        for (const OwnedItem& item : kOwned)
            state->SetItemState(item.row, item.slot);
        Install(&g_InventoryBar, &bar);
        Install(&g_Interface, &interface);
        Install(&g_SceneManager, &scenes);
        Install(&g_EventLoop, &loop);
        LoadNodeData();
        if (!scenes->Change(kLocation, nullptr))
            std::abort();
        for (int i = 0; i < 500 && !interface->IsInputAllowed(); ++i)
            Step();
        // The mouse on the panel's handle opens it, and holds it open.
        MouseX = 530.0f;
        MouseY = static_cast<float>(bar->panelClosedY + 30);
        for (int i = 0; i < 500 && bar->panelState != kPanelOpen; ++i)
            Step();
        if (!interface->IsInputAllowed() || bar->panelState != kPanelOpen || bar->PanelY() != bar->panelOpenY) {
            std::fprintf(stderr, "bench: the square did not settle with the panel open\n");
            std::abort();
        }
        MouseY = bar->PanelY() + 30.0f; // still on the handle, now where the open panel has it
        Step();
        interface->markerTimer = kMarkersHeld;
    }
    // In shut-down's order; each manager clears its own process-wide pointer.
    ~Shared()
    {
        FreeNodeData();
        loop.reset();
        scenes.reset(); // clears the current scene
        interface.reset();
        bar.reset();
        state.reset();
        g_FileCache = nullptr;
        cache.reset();
    }

    void Step()
    {
        scenes->Update(kFrame);
        loop->Update(kFrame);
        interface->Update(kFrame);
    }

    // The frame as the game draws it.
    void DrawFrame()
    {
        scenes->Render();
        interface->Render();
    }

    // The same textures in the same order: the scene's in depth order; the bar, its
    // panel and the icons of the grid's cells (scaled about their centres, a whole
    // that lacks pieces at half alpha); a marker per visible object with a shape;
    // then the cursor.
    std::vector<TextureCopy> Copies()
    {
        std::vector<TextureCopy> copies;
        CScene& scene = *g_CurrentScene;
        AddSceneCopies(scene, &copies);

        AddSpriteCopies(*Sprite("interface\\uibar2.png"), 0.0f, bar->barTop, &copies);
        AddSpriteCopies(*Sprite("interface\\uibar_inv.png"), 0.0f, bar->PanelY(), &copies);
        for (int16_t slot = 1; slot <= kLastSlot; ++slot) {
            const InventoryItem* item = nullptr;
            for (const auto& candidate : bar->Model().Items()) {
                if (candidate->state == slot && candidate->pieceNumber == 0)
                    item = candidate.get();
            }
            if (!item)
                break;
            const Point16 cell = bar->CellCorner(slot);
            if (item->icon)
                AddSpriteCopies(*item->icon, cell.x, cell.y, &copies, 0.75f, item->pieceCount > 1 ? 128 : 255);
        }

        for (const auto& object : scene.Objects()) {
            const CObjSprite* marker = interface->GetCursorSprite(object->GetCursor());
            if (!object->IsVisible() || object->GetCursor() <= 0 || !marker)
                continue;
            int16_t x = 0, y = 0;
            object->GetCenter(&x, &y);
            const bool hangs = object->GetCursor() == kCursorBack && object->m_polygon.empty();
            AddSpriteCopies(*marker, x - marker->m_width / 2, hangs ? object->m_hitRect.top : y - marker->m_height / 2,
                            &copies);
        }
        AddSpriteCopies(*interface->GetCursorSprite(kCursorDefault), static_cast<int>(MouseX),
                        static_cast<int>(MouseY), &copies);
        return copies;
    }

    // The bar's pictures, loaded apart from the bar's own: their textures are other
    // ones but hold the same pixels, as the scene's copies do theirs.
    const CObjSprite* Sprite(const char* path)
    {
        for (const auto& [name, sprite] : pictures) {
            if (name == path)
                return sprite.get();
        }
        auto sprite = std::make_unique<CObjSprite>();
        if (!sprite->Load(path) || !sprite->HasImage()) {
            std::fprintf(stderr, "bench: no picture %s\n", path);
            std::abort();
        }
        pictures.emplace_back(path, std::move(sprite));
        return pictures.back().second.get();
    }
};

Shared& Get()
{
    static Shared shared;
    return shared;
}

// The back buffer after one drawing, from black.
std::vector<uint32_t> ReadBack(SDL_Renderer* renderer)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kWidth * 4) != 0)
        pixels.clear();
    return pixels;
}

// The engine's frame and the copies drawn once each, from black: true when every
// pixel agrees.
bool FramesAgree()
{
    Shared& s = Get();
    SDL_Renderer* renderer = s.device.Get()->GetRenderer();
    const std::vector<TextureCopy> copies = s.Copies();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    s.DrawFrame();
    // Taken again: the device draws what it kept before SDL is read directly.
    const std::vector<uint32_t> engine = ReadBack(s.device.Get()->GetRenderer());
    SDL_RenderClear(renderer);
    RunCopies(renderer, copies);
    const std::vector<uint32_t> baseline = ReadBack(renderer);
    if (engine.empty() || engine.size() != baseline.size()) {
        std::fprintf(stderr, "bench: the frames could not be read back\n");
        return false;
    }
    size_t differ = 0, first = 0;
    for (size_t i = engine.size(); i-- > 0;) {
        if (engine[i] != baseline[i]) {
            ++differ;
            first = i;
        }
    }
    std::printf("frames: %zu copies; %zu of %zu pixels differ between the engine's frame and the copies\n",
                copies.size(), differ, engine.size());
    if (differ == 0)
        return true;
    std::fprintf(stderr, "bench: the frames differ, first at (%zu, %zu): engine %08x, copies %08x\n", first % kWidth,
                 first / kWidth, engine[first], baseline[first]);
    return false;
}

void BM_DrawFrameWithBarAndMarkers(benchmark::State& state)
{
    Shared& s = Get();
    for (auto _ : state) {
        s.DrawFrame();
        s.device.Finish();
    }
}
BENCHMARK(BM_DrawFrameWithBarAndMarkers)->Unit(benchmark::kMicrosecond);

void BM_SdlCopiesWithBarAndMarkers(benchmark::State& state)
{
    Shared& s = Get();
    SDL_Renderer* renderer = s.device.Get()->GetRenderer();
    const std::vector<TextureCopy> copies = s.Copies();
    for (auto _ : state) {
        RunCopies(renderer, copies);
        s.device.Finish();
    }
}
BENCHMARK(BM_SdlCopiesWithBarAndMarkers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!UseSampleGame())
        return 1;
    if (!FramesAgree())
        return 1;
    return RunWithRatios(argc, argv, {{"BM_DrawFrameWithBarAndMarkers", "BM_SdlCopiesWithBarAndMarkers"}}, 1.2);
}
