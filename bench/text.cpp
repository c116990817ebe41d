// A full screen of text through a text queue (layout, shadow and batching by font),
// against the same glyph quads of the same atlas drawn with SDL directly. Each frame
// begins with a clear, as the game's do, and differs from the last one everywhere (the
// text's colour alternates), so the device keeps it, sets it against the last and
// draws it again whole; the same frames with the kept frames off show what keeping
// costs, and a still frame (the same text each time) what it saves.
#include <SDL.h>

#include <string>
#include <vector>

#include "bench_device.h"
#include "bench_game.h"
#include "bench_ratio.h"
#include "files/filecache.h"
#include "ui/interface.h"
#include "ui/textmanager.h"

namespace {

constexpr int kFont = 3; // the conversation font: serif with a drop shadow
constexpr int kLines = 36;
constexpr uint32_t kColours[2] = {0xFFF0E0C0, 0xFFF0E0C1};

struct Screen {
    CBenchDevice device;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CInterface> ui;
    std::vector<std::string> lines;
    std::vector<Rect> boxes;
    CTextManager queue;
    int frame = 0; // the frames drawn, across the benchmark's runs: each differs from the last
    std::vector<SDL_Vertex> vertices; // the baseline's quads, shadows first per line
    std::vector<int> indices;
    SDL_Texture* atlas = nullptr;

    Screen()
    {
        if (!UseSampleGame())
            std::abort();
        cache = std::make_unique<CFileCache>(SampleDataFolder());
        g_FileCache = cache.get();
        ui = std::make_unique<CInterface>();
        g_Interface = ui.get();
        CGameFont* font = ui->GetFont(kFont);
        if (!font || !font->HasFont())
            std::abort();
        int w = 0, h = 0;
        font->Measure("x", &w, &h);
        const char* words[] = {"keeper", "lost", "a", "key", "in", "the", "shed;", "hall", "door", "stays",
                               "shut", "until", "amulet", "pieces", "are", "found", "village", "square"};
        for (int i = 0; i < kLines; ++i) {
            std::string line;
            for (int k = 0; line.size() < 88; ++k)
                line += std::string(words[(i * 7 + k * 3) % 18]) + " ";
            line += std::to_string(i);
            lines.push_back(line);
            boxes.push_back(Rect{12, 8 + i * h, 1012, 8 + (i + 1) * h});
            // The baseline draws each line as one: a line the queue wrapped would be
            // other glyphs in other places.
            if (ui->MeasureTextBox(kFont, boxes.back(), line, nullptr, nullptr, 0) != 1)
                std::abort();
        }
        BuildBaseline(font->DeviceFont());
    }

    void AddQuads(gfx::CFont* font, int x, int y, uint32_t argb, const std::string& text)
    {
        const SDL_Color c = {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)};
        const float tw = float(font->Atlas()->Width()), th = float(font->Atlas()->Height());
        int pen = x;
        for (unsigned char ch : text) {
            gfx::TexRect cell;
            int ox = 0, oy = 0, advance = 0;
            if (font->GlyphCell(ch, &cell, &ox, &oy, &advance)) {
                const float x0 = float(pen + ox), y0 = float(y + oy), x1 = x0 + cell.w, y1 = y0 + cell.h;
                const float u0 = cell.x / tw, v0 = cell.y / th, u1 = (cell.x + cell.w) / tw, v1 = (cell.y + cell.h) / th;
                const int base = int(vertices.size());
                vertices.push_back({{x0, y0}, c, {u0, v0}});
                vertices.push_back({{x1, y0}, c, {u1, v0}});
                vertices.push_back({{x1, y1}, c, {u1, v1}});
                vertices.push_back({{x0, y1}, c, {u0, v1}});
                for (int k : {0, 1, 2, 0, 2, 3})
                    indices.push_back(base + k);
            }
            pen += advance;
        }
    }

    void BuildBaseline(gfx::CFont* font)
    {
        for (int i = 0; i < kLines; ++i) {
            const int x = boxes[i].left, y = boxes[i].top;
            AddQuads(font, x + 1, y, 0x80000000, lines[i]);
            AddQuads(font, x, y + 1, 0x80000000, lines[i]);
            AddQuads(font, x + 1, y + 1, 0x80000000, lines[i]);
            AddQuads(font, x, y, kColours[0], lines[i]);
        }
        atlas = font->Atlas()->Native();
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    }
};

Screen& Shared()
{
    static Screen screen;
    return screen;
}

// One frame of the queue's text, in the other colour than the last frame's unless still.
void DrawQueue(Screen& s, bool still)
{
    if (!still)
        ++s.frame;
    s.device.Get()->Clear(0xFF000000);
    for (int i = 0; i < kLines; ++i)
        s.queue.AddText(kFont, s.boxes[i], kColours[s.frame & 1], s.lines[i], 255, 0);
    s.queue.Render();
    s.device.Finish();
}

void BM_EngineTextQueue(benchmark::State& state)
{
    Screen& s = Shared();
    for (auto _ : state)
        DrawQueue(s, false);
}
BENCHMARK(BM_EngineTextQueue)->Unit(benchmark::kMicrosecond);

void BM_EngineTextQueueAtOnce(benchmark::State& state)
{
    Screen& s = Shared();
    s.device.Get()->KeepFrames(false);
    for (auto _ : state)
        DrawQueue(s, false);
    s.device.Get()->KeepFrames(true);
}
BENCHMARK(BM_EngineTextQueueAtOnce)->Unit(benchmark::kMicrosecond);

void BM_EngineTextQueueStill(benchmark::State& state)
{
    Screen& s = Shared();
    for (auto _ : state)
        DrawQueue(s, true);
}
BENCHMARK(BM_EngineTextQueueStill)->Unit(benchmark::kMicrosecond);

void BM_SdlGlyphQuads(benchmark::State& state)
{
    Screen& s = Shared();
    SDL_Renderer* renderer = s.device.Get()->GetRenderer();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, s.atlas, s.vertices.data(), int(s.vertices.size()), s.indices.data(),
                           int(s.indices.size()));
        s.device.Finish();
    }
}
BENCHMARK(BM_SdlGlyphQuads)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv,
                         {{"BM_EngineTextQueue", "BM_SdlGlyphQuads", 1.2},
                          {"BM_EngineTextQueue", "BM_EngineTextQueueAtOnce", 1.1}});
}
