// Frames drawn on the processor, as the device keeps them: a frame like the last one
// sends nothing to the window, which keeps its picture; a frame where only a video's
// texture (or one draw) changed sends only the rows around it; and whatever was drawn
// again, the window shows what drawing the whole frame gives, pixel for pixel. Copies
// at their own size, scaled and turned copies, triangle lists, quad batches, shades
// and clipped draws (a viewport's clear among them) lie over and beside the video, so
// that every kind of draw is cut by the rectangle drawn again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/gfx/device.h"
#include "backend/gfx/drawlist.h"
#include "backend/gfx/sprite.h"
#include "backend/gfx/texture.h"
#include "support/drawing.h"

namespace {

using testing_support::CHeadlessDevice;

// A picture of w x h whose every pixel differs from its neighbours, with the seed.
std::vector<uint32_t> Pattern(int w, int h, uint32_t seed, uint32_t alpha = 0xFF)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t r = (x * 7 + seed * 13) & 0xFF, g = (y * 5 + seed * 3) & 0xFF, b = (x * y + seed) & 0xFF;
            pixels[static_cast<size_t>(y) * w + x] = alpha << 24 | r << 16 | g << 8 | b;
        }
    }
    return pixels;
}

std::unique_ptr<gfx::CTexture> TextureOf(gfx::CDevice* device, int w, int h, uint32_t seed, uint32_t alpha = 0xFF)
{
    const std::vector<uint32_t> pixels = Pattern(w, h, seed, alpha);
    return gfx::CTexture::CreateFromPixels(device, w, h, pixels.data(), w);
}

gfx::Affine2D Placed(float x, float y, float scale = 1.0f)
{
    gfx::Affine2D m;
    m.m00 = m.m11 = scale;
    m.dx = x;
    m.dy = y;
    return m;
}

// The video lies at (300, 200) to (364, 248); the scaled sprite, the turned copy, the
// triangles and the shade reach into it (the sprite from above and the left, where a
// cut moves its texels), the mirrored sprite touches the triangles, and the clipped
// quads lie apart.
constexpr int kVideoTop = 200;
constexpr int kVideoBottom = 248;

struct Scene {
    explicit Scene(gfx::CDevice* device)
        : device(device), sprite(device), background(TextureOf(device, 1024, 768, 1)),
          video(TextureOf(device, 64, 48, 2)), cursor(TextureOf(device, 40, 40, 3, 0xC0)),
          turned(TextureOf(device, 30, 20, 4)), glyphs(TextureOf(device, 64, 16, 5))
    {
    }
    gfx::CDevice* device;
    gfx::CSprite sprite;
    std::unique_ptr<gfx::CTexture> background, video, cursor, turned, glyphs;
    float cursorX = 283.0f;
    uint32_t shade = 0x60000000;
    int clipTop = 600;

    void Draw()
    {
        device->Clear(0xFF000000);
        sprite.Begin(gfx::Blend::Alpha);
        sprite.Draw(background.get(), nullptr, Placed(0, 0), 0xFFFFFFFF);
        sprite.Draw(video.get(), nullptr, Placed(300, kVideoTop), 0xFFFFFFFF);
        sprite.Draw(cursor.get(), nullptr, Placed(cursorX, 181, 1.3f), 0xFFFFFFFF);
        gfx::Affine2D quarter; // a quarter turn, twice the size
        quarter.m00 = 0.0f;
        quarter.m01 = 2.0f;
        quarter.m10 = -2.0f;
        quarter.m11 = 0.0f;
        quarter.dx = 360.0f;
        quarter.dy = 180.0f;
        sprite.Draw(turned.get(), nullptr, quarter, 0xFFFFFFFF);
        gfx::Affine2D mirrored = Placed(330, 170, 1.3f); // drawn as two textured triangles
        mirrored.m00 = -1.3f;
        sprite.Draw(turned.get(), nullptr, mirrored, 0xFFFFFFFF);
        sprite.End();
        const gfx::ColourVertex triangle[3] = {{280, 190, 0x80FF8000, 0, 0}, {420, 240, 0x8000FF80, 0, 0},
                                               {330, 300, 0x808000FF, 0, 0}};
        gfx::DrawTriangles(device, nullptr, triangle, 3, gfx::Blend::Alpha);
        gfx::FillRect(device, 250, 220, 450, 260, shade, gfx::Blend::Alpha);
        gfx::Viewport viewport = {0, static_cast<uint32_t>(clipTop), 1024, 60, 0.0f, 1.0f};
        device->SetViewport(&viewport);
        device->Clear(0xFF203040); // the viewport's rows only
        sprite.Begin(gfx::Blend::Additive);
        for (int i = 0; i < 12; ++i)
            sprite.AddQuad(glyphs.get(), {i * 5, 0, 5, 16}, 100.0f + i * 6, 610.0f, 0xFFFFFFFF);
        sprite.End();
        viewport = {0, 0, 1024, 768, 0.0f, 1.0f};
        device->SetViewport(&viewport);
    }
};

struct Shown {
    std::vector<uint32_t> window;
    std::vector<uint32_t> backBuffer;
    int first = 0, end = 0; // the rows the present sent
};

Shown Present(gfx::CDevice* device)
{
    Shown shown;
    EXPECT_EQ(device->Present(), gfx::Result::Ok);
    gfx::GetLastPresentedRows(&shown.first, &shown.end);
    int width = 0, height = 0;
    EXPECT_TRUE(gfx::GetPresentedFrame(&shown.window, &width, &height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_TRUE(device->ReadBackBuffer(&shown.backBuffer));
    return shown;
}

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

class GfxFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_device.Get(), nullptr);
        gfx::CapturePresentedFrames(true);
        m_scene = std::make_unique<Scene>(m_device.Get());
        m_scene->Draw();
        Present(m_device.Get()); // the first frame is shown whole
    }
    void TearDown() override
    {
        m_scene.reset();
        gfx::CapturePresentedFrames(false);
    }
    CHeadlessDevice m_device;
    std::unique_ptr<Scene> m_scene;
};

TEST_F(GfxFrames, AFrameLikeTheLastSendsNothingAndTheWindowKeepsItsPicture)
{
    const Shown before = Present(m_device.Get());
    for (int i = 0; i < 3; ++i) {
        m_scene->Draw();
        const Shown again = Present(m_device.Get());
        EXPECT_EQ(again.end - again.first, 0) << "frame " << i << " sent rows " << again.first << " to " << again.end;
        EXPECT_EQ(Differing(again.window, before.window), 0);
        EXPECT_EQ(Differing(again.backBuffer, before.backBuffer), 0);
    }
}

struct ChangeCase {
    const char* name;
    std::function<void(Scene&)> change;
    int first, end; // the rows the present may send, at most
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class GfxFrameChanges : public GfxFrames, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(GfxFrameChanges, OnlyTheRowsAroundTheChangeAreSentAndTheyShowTheWholeFrame)
{
    const ChangeCase& c = GetParam();
    c.change(*m_scene);
    m_scene->Draw();
    const Shown partly = Present(m_device.Get());
    EXPECT_GT(partly.end, partly.first) << "the change is shown";
    EXPECT_GE(partly.first, c.first);
    EXPECT_LE(partly.end, c.end);

    // The same frame drawn whole, as after drawing with SDL directly.
    m_device.Get()->GetRenderer();
    m_scene->Draw();
    const Shown whole = Present(m_device.Get());
    EXPECT_EQ(Differing(partly.backBuffer, whole.backBuffer), 0) << "the back buffer drawn again in part";
    EXPECT_EQ(Differing(partly.window, whole.window), 0) << "the window's picture";
}

// Drawing the video's rectangle again grows over the scaled sprite, the turned copy
// and the triangles, and from these over the mirrored sprite (rows 170 to 196), since
// a cut could draw them otherwise: rows 169 to 301 at most.
INSTANTIATE_TEST_SUITE_P(
    Table, GfxFrameChanges,
    ::testing::Values(
        ChangeCase{"AVideoShowsItsNextFrame",
                   [](Scene& s) {
                       const std::vector<uint32_t> next = Pattern(64, 48, 9);
                       s.video->Update(0, 0, 0, 0, next.data(), 64);
                   },
                   168, 302},
        ChangeCase{"TheScaledSpriteMoves", [](Scene& s) { s.cursorX += 3.0f; }, 168, 302},
        ChangeCase{"TheShadeDarkens", [](Scene& s) { s.shade = 0x90000000; }, 168, 302},
        ChangeCase{"TheClippedQuadsGetAnotherClip", [](Scene& s) { s.clipTop = 615; }, 599, 676},
        ChangeCase{"TheBackgroundChangesEverything",
                   [](Scene& s) {
                       const std::vector<uint32_t> next = Pattern(1024, 768, 7);
                       s.background->Update(0, 0, 0, 0, next.data(), 1024);
                   },
                   0, 768}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// A frame that does not begin by filling the whole buffer draws over the last one, as
// drawing at once does: a half shade drawn twice is darker than once.
TEST_F(GfxFrames, AFrameWithoutAWholeFillDrawsOverTheLastOne)
{
    gfx::FillRect(m_device.Get(), 0, 0, 1024, 768, 0x80000000, gfx::Blend::Alpha);
    const Shown once = Present(m_device.Get());
    gfx::FillRect(m_device.Get(), 0, 0, 1024, 768, 0x80000000, gfx::Blend::Alpha);
    const Shown twice = Present(m_device.Get());
    const size_t at = 100 * 1024 + 100;
    EXPECT_LT(twice.backBuffer[at] & 0xFF, once.backBuffer[at] & 0xFF);
    EXPECT_EQ(twice.end - twice.first, 768) << "every row darkened";
}

// A texture that changes after it was drawn in the frame: the draw reads the pixels it
// had when it was made, as drawing at once does.
TEST_F(GfxFrames, ATextureChangedAfterItsDrawIsDrawnAsItWas)
{
    m_scene->Draw();
    const std::vector<uint32_t> next = Pattern(64, 48, 11);
    m_scene->video->Update(0, 0, 0, 0, next.data(), 64);
    const Shown changedLate = Present(m_device.Get());

    // As it was: the old pixels, drawn whole.
    const std::vector<uint32_t> old = Pattern(64, 48, 2);
    m_scene->video->Update(0, 0, 0, 0, old.data(), 64);
    m_device.Get()->GetRenderer();
    m_scene->Draw();
    const Shown asItWas = Present(m_device.Get());
    EXPECT_EQ(Differing(changedLate.backBuffer, asItWas.backBuffer), 0);
}

// Drawn with SDL directly part-way through a frame, the buffer holds what the kept
// draws do not: the frame after is drawn whole and shows no trace of it.
TEST_F(GfxFrames, DrawingWithSdlPartWayThroughAFrameHasTheNextOneDrawnWhole)
{
    const Shown before = Present(m_device.Get());
    m_scene->Draw();
    SDL_Renderer* renderer = m_device.Get()->GetRenderer();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    const SDL_Rect stain = {700, 500, 40, 30};
    SDL_RenderFillRect(renderer, &stain);
    // Shown, and not read back: a read-back would start a frame of its own.
    ASSERT_EQ(m_device.Get()->Present(), gfx::Result::Ok);
    std::vector<uint32_t> window;
    int width = 0, height = 0;
    ASSERT_TRUE(gfx::GetPresentedFrame(&window, &width, &height));
    ASSERT_EQ(window[510 * 1024 + 710], 0xFFFF0000u);

    m_scene->Draw();
    const Shown after = Present(m_device.Get());
    EXPECT_EQ(Differing(after.backBuffer, before.backBuffer), 0);
    EXPECT_EQ(Differing(after.window, before.window), 0);
}

// Read back half-way, a frame is then drawn on over what it drew so far: the rest of
// it shows as drawing it whole does, and the frame after, drawn alike, sends nothing.
TEST_F(GfxFrames, AFrameReadBackHalfWayShowsAsDrawnWhole)
{
    auto drawWithLateShade = [&] {
        m_scene->Draw();
        std::vector<uint32_t> halfWay;
        EXPECT_TRUE(m_device.Get()->ReadBackBuffer(&halfWay));
        gfx::FillRect(m_device.Get(), 100, 400, 900, 480, 0x70204060, gfx::Blend::Alpha);
    };
    drawWithLateShade();
    const Shown halfWay = Present(m_device.Get());
    EXPECT_GE(halfWay.first, 399);
    EXPECT_LE(halfWay.end, 481);
    EXPECT_GT(halfWay.end, halfWay.first);

    m_device.Get()->GetRenderer();
    m_scene->Draw();
    gfx::FillRect(m_device.Get(), 100, 400, 900, 480, 0x70204060, gfx::Blend::Alpha);
    const Shown whole = Present(m_device.Get());
    EXPECT_EQ(Differing(halfWay.backBuffer, whole.backBuffer), 0);
    EXPECT_EQ(Differing(halfWay.window, whole.window), 0);

    drawWithLateShade();
    const Shown again = Present(m_device.Get());
    EXPECT_EQ(again.end - again.first, 0);
    EXPECT_EQ(Differing(again.window, whole.window), 0);
}

// With the kept frames off every draw goes to the renderer at once: the same frames
// show the same pictures, and keeping them again starts from a frame drawn whole.
TEST_F(GfxFrames, FramesDrawnAtOnceShowWhatKeptFramesShow)
{
    const Shown kept = Present(m_device.Get());
    m_device.Get()->KeepFrames(false);
    m_scene->Draw();
    EXPECT_EQ(m_device.Get()->Draws()->KeptDraws(), 0u);
    const Shown atOnce = Present(m_device.Get());
    EXPECT_EQ(Differing(atOnce.backBuffer, kept.backBuffer), 0);
    EXPECT_EQ(Differing(atOnce.window, kept.window), 0);

    m_scene->cursorX += 3.0f;
    m_scene->Draw();
    const Shown moved = Present(m_device.Get());
    m_device.Get()->KeepFrames(true);
    m_scene->Draw();
    const Shown keptAgain = Present(m_device.Get());
    EXPECT_EQ(Differing(keptAgain.backBuffer, moved.backBuffer), 0);
    EXPECT_EQ(Differing(keptAgain.window, moved.window), 0);
}

// Frames that end without a present (a test or a benchmark drawing with SDL directly
// after each) hold only their own draws, however many there were before.
TEST_F(GfxFrames, FramesEndedByDrawingWithSdlKeepOnlyTheirOwnDraws)
{
    m_scene->Draw();
    const size_t oneFrame = m_device.Get()->Draws()->KeptDraws();
    ASSERT_GT(oneFrame, 5u);
    for (int i = 0; i < 50; ++i) {
        m_device.Get()->GetRenderer();
        m_scene->Draw();
    }
    EXPECT_EQ(m_device.Get()->Draws()->KeptDraws(), oneFrame);
}

} // namespace


namespace {

// Two changes far apart, each grown over the unchanged triangles beside it, meet only
// at a corner; the rectangle round both then reaches over a scaled sprite that neither
// touched, which a cut would draw otherwise: it is drawn whole, as drawing the whole
// frame does.
TEST_F(GfxFrames, AreasThatMeetOnceGrownDrawEveryScaledCopyInThemWhole)
{
    gfx::CSprite sprite(m_device.Get());
    const auto scaled = TextureOf(m_device.Get(), 50, 30, 21);
    uint32_t shade = 0x80FF0000;
    auto draw = [&] {
        m_device.Get()->Clear(0xFF000000);
        sprite.Begin(gfx::Blend::Alpha);
        sprite.Draw(m_scene->background.get(), nullptr, Placed(0, 0), 0xFFFFFFFF);
        sprite.Draw(scaled.get(), nullptr, Placed(80.3f, 10.7f, 1.37f), 0xFFFFFFFF);
        sprite.End();
        // Their boxes end at column and row 60 and begin there: apart, but touching.
        const gfx::ColourVertex above[3] = {{5, 5, 0x80FF8000, 0, 0}, {59, 5, 0x8000FF80, 0, 0}, {5, 59, 0x808000FF, 0, 0}};
        gfx::DrawTriangles(m_device.Get(), nullptr, above, 3, gfx::Blend::Alpha);
        const gfx::ColourVertex below[3] = {{61, 61, 0x80FF8000, 0, 0}, {119, 61, 0x8000FF80, 0, 0}, {61, 119, 0x808000FF, 0, 0}};
        gfx::DrawTriangles(m_device.Get(), nullptr, below, 3, gfx::Blend::Alpha);
        gfx::FillRect(m_device.Get(), 20, 20, 30, 30, shade, gfx::Blend::Alpha);
        gfx::FillRect(m_device.Get(), 100, 100, 110, 110, shade, gfx::Blend::Alpha);
    };
    draw();
    Present(m_device.Get());
    shade = 0x8000FF00;
    draw();
    const Shown partly = Present(m_device.Get());
    EXPECT_GT(partly.end, partly.first);
    EXPECT_LE(partly.end, 121) << "only the rows round the changes";

    m_device.Get()->GetRenderer();
    draw();
    const Shown whole = Present(m_device.Get());
    EXPECT_EQ(Differing(partly.backBuffer, whole.backBuffer), 0);
    EXPECT_EQ(Differing(partly.window, whole.window), 0);
}

// Frames that change a little, a lot and everywhere, in full screen under a gamma
// ramp that changes, with a loss part-way through a frame and resets (one making the
// renderer anew): kept, each shows and sends what the same frame drawn at once does.
TEST(GfxFramesKept, ShowFrameByFrameWhatDrawingAtOnceShows)
{
    gfx::CapturePresentedFrames(true);
    std::vector<Shown> shown[2];
    for (const bool keep : {true, false}) {
        CHeadlessDevice headless(true);
        gfx::CDevice* device = headless.Get();
        ASSERT_NE(device, nullptr);
        device->KeepFrames(keep);
        Scene scene(device);
        gfx::GammaRamp ramp;
        for (int frame = 0; frame < 14; ++frame) {
            scene.cursorX += 7.0f;
            scene.shade = frame % 2 ? 0x60000000 : 0x60204000;
            scene.clipTop = 600 + frame * 3;
            const std::vector<uint32_t> video = Pattern(64, 48, 30 + frame);
            scene.video->Update(0, 0, 0, 0, video.data(), 64);
            if (frame % 4 == 2) {
                const std::vector<uint32_t> next = Pattern(1024, 768, 40 + frame);
                scene.background->Update(0, 0, 0, 0, next.data(), 1024);
            }
            if (frame == 3 || frame == 9) {
                for (int i = 0; i < 256; ++i)
                    ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * (frame == 3 ? 200 : 300));
                device->SetGammaRamp(&ramp);
            }
            if (frame == 6 || frame == 11) {
                // Lost after the frame's first draws: the rest are not drawn, and the
                // reset starts the next frame from a cleared buffer.
                device->Clear(0xFF102030);
                gfx::FillRect(device, 0, 0, 500, 400, 0x80FFFFFF, gfx::Blend::Alpha);
                device->SimulateLoss(0, 0, frame == 11);
                scene.Draw();
                ASSERT_EQ(device->Present(), gfx::Result::DeviceLost);
                ASSERT_EQ(device->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
                scene.sprite.OnLostDevice();
                ASSERT_EQ(device->Reset(&headless.Parameters()), gfx::Result::Ok);
                scene.sprite.OnResetDevice();
                continue;
            }
            scene.Draw();
            shown[keep ? 0 : 1].push_back(Present(device));
        }
    }
    gfx::CapturePresentedFrames(false);
    ASSERT_EQ(shown[0].size(), shown[1].size());
    for (size_t i = 0; i < shown[0].size(); ++i) {
        EXPECT_EQ(Differing(shown[0][i].backBuffer, shown[1][i].backBuffer), 0) << "frame " << i;
        EXPECT_EQ(Differing(shown[0][i].window, shown[1][i].window), 0) << "frame " << i;
    }
}

} // namespace
