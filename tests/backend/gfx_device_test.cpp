// The display device on the headless drivers: viewport clipping, letterboxed
// present, the gamma passes, and the lost / not-reset / reset cycle.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "backend/gfx/device.h"
#include "backend/sys/window.h"
#include "support/drawing.h"

namespace {

using gfx::Result;

// Pixels are stored row by row without padding, so (150, 205) in a 1024-wide picture is index 205
// * 1024 + 150 = 210070. Nothing checks the range: x must stay below width, and y below the height
// the caller knows.
uint32_t PixelAt(const std::vector<uint32_t>& pixels, int width, int x, int y)
{
    return pixels[static_cast<size_t>(y) * width + x];
}

// Each call reads back the whole buffer, so a test that probes many points reads once and uses
// PixelAt instead. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
uint32_t BackBufferPixel(gfx::CDevice* device, int x, int y)
{
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(device->ReadBackBuffer(&pixels));
    return PixelAt(pixels, gfx::kBackBufferWidth, x, y);
}

// Builds one 16-bit ramp for the three channels. Factor 257 is the neutral one, since 255 * 257 =
// 65535; 97 darkens, ending at 24735; 449 brightens and reaches the ceiling from input 146 on.
gfx::GammaRamp LinearRamp(uint32_t factor)
{
    gfx::GammaRamp ramp;
    for (uint32_t i = 0; i < 256; ++i) {
        // The clamp comes before the narrowing: 146 * 449 = 65554 would otherwise wrap to 18 and
        // turn a bright level black.
        const uint16_t value = static_cast<uint16_t>(std::min<uint32_t>(65535, i * factor));
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = value;
    }
    return ramp;
}

// Columns 4 pixels wide holding the grey levels 0 to 255, left to right.
void DrawGreyColumns(gfx::CDevice* device)
{
    SDL_Renderer* renderer = device->GetRenderer();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // 256 columns of 4 pixels fill the 1024-pixel width exactly, so the level at x is x / 4. Alpha
    // 255 makes the blend replace whatever was there before.
    for (int i = 0; i < 256; ++i) {
        SDL_SetRenderDrawColor(renderer, i, i, i, 255);
        const SDL_Rect column = {i * 4, 0, 4, 768};
        SDL_RenderFillRect(renderer, &column);
    }
}

class GfxDevice : public ::testing::Test {
protected:
    void TearDown() override
    {
        // These three settings belong to the gfx namespace, not to a device, so they outlive the
        // device each test makes. gtest runs TearDown after a failed ASSERT too, which keeps one
        // test's settings from reaching the next.
        gfx::CapturePresentedFrames(false);
        gfx::SetMaxTextureSize(0);
        gfx::SetCreateDeviceResult(Result::Ok);
    }
};

TEST_F(GfxDevice, ClearAndDrawingStayInsideTheViewportAtAbsoluteCoordinates)
{
    testing_support::CHeadlessDevice headless;
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);

    ASSERT_EQ(device->Clear(0x00203040), Result::Ok);
    EXPECT_EQ(BackBufferPixel(device, 0, 0), 0xFF203040u) << "alpha is written as 255";

    const gfx::Viewport narrow = {100, 100, 200, 150, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&narrow), Result::Ok);
    // Only the 200 x 150 area may turn red. The first clear's 203040 stays around it and serves
    // below as the mark of an untouched pixel.
    device->Clear(0xFFFF0000);
    // A rectangle drawn at screen coordinates keeps them and is cut to the viewport.
    SDL_Renderer* renderer = device->GetRenderer();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
    const SDL_Rect band = {0, 200, 1024, 10};
    SDL_RenderFillRect(renderer, &band);

    std::vector<uint32_t> pixels;
    ASSERT_TRUE(device->ReadBackBuffer(&pixels));
    // The viewport covers columns 100 to 299 and rows 100 to 249. The probes take its first and
    // last pixel, and just outside it (99, 99) and column 300, to catch an edge that is off by
    // one.
    EXPECT_EQ(PixelAt(pixels, 1024, 99, 99), 0xFF203040u);
    EXPECT_EQ(PixelAt(pixels, 1024, 100, 100), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, 1024, 299, 249), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, 1024, 300, 150), 0xFF203040u);
    // The band crosses the whole screen on rows 200 to 209, so row 205 must be green at column 150
    // and unchanged at 50 and 350, on either side of the viewport.
    EXPECT_EQ(PixelAt(pixels, 1024, 150, 205), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(pixels, 1024, 50, 205), 0xFF203040u);
    EXPECT_EQ(PixelAt(pixels, 1024, 350, 205), 0xFF203040u);

    gfx::Viewport read;
    device->GetViewport(&read);
    EXPECT_EQ(read.x, 100u);
    EXPECT_EQ(read.width, 200u);

    // The clip survives a present (which draws to the window in between).
    ASSERT_EQ(device->Present(), Result::Ok);
    // The blue clear must again stop at the viewport. Pixel (0, 0) still holding the very first
    // colour also shows that the present left the back buffer's contents alone.
    device->Clear(0xFF0000FF);
    EXPECT_EQ(BackBufferPixel(device, 0, 0), 0xFF203040u);
    EXPECT_EQ(BackBufferPixel(device, 150, 150), 0xFF0000FFu);
}

TEST_F(GfxDevice, ViewportOutsideTheScreenIsRefused)
{
    testing_support::CHeadlessDevice headless;
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);
    // The first three each pass an edge by one pixel, such as 1000 + 25 = 1025 and 700 + 69 = 769,
    // and the fourth is empty. In the wrapping ones a plain 32-bit sum looks small: 0xFFFFFF00 +
    // 0x200 gives 0x100, and 8 + 0xFFFFFFFC gives 4.
    const gfx::Viewport cases[] = {
        {0, 0, 1025, 768, 0.0f, 1.0f}, {1000, 0, 25, 768, 0.0f, 1.0f}, {0, 700, 1024, 69, 0.0f, 1.0f},
        {10, 10, 0, 10, 0.0f, 1.0f},
        // Sides whose sum with the corner wraps past 2^32 lie outside too.
        {0xFFFFFF00u, 0, 0x200, 768, 0.0f, 1.0f}, {0, 0xFFFFFFF0u, 1024, 0x100, 0.0f, 1.0f},
        {8, 0, 0xFFFFFFFCu, 768, 0.0f, 1.0f}};
    for (const gfx::Viewport& viewport : cases)
        EXPECT_EQ(device->SetViewport(&viewport), Result::InvalidCall) << viewport.x << "," << viewport.y;
    // A viewport that ends exactly on the screen's edge is accepted, so the limit itself is
    // included.
    const gfx::Viewport whole = {0, 0, 1024, 768, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&whole), Result::Ok);
}

TEST_F(GfxDevice, PresentLetterboxesIntoAWiderWindow)
{
    testing_support::CHeadlessDevice headless(false, 1280, 800);
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);
    device->Clear(0xFFFFFFFF);
    gfx::CapturePresentedFrames(true);
    ASSERT_EQ(device->Present(), Result::Ok);

    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    ASSERT_TRUE(gfx::GetPresentedFrame(&frame, &width, &height));
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 800);
    // 800 / 768 scale: the picture is 1067 wide, centred, with black bars beside it.
    EXPECT_EQ(PixelAt(frame, width, 0, 400) & 0xFFFFFF, 0u);
    // Each bar is about (1280 - 1067) / 2 = 106 pixels wide. The probes at 104 and 108, and at
    // 1170 and 1176, stay a few pixels off the edges so that rounding cannot decide the result.
    // The mask drops the alpha byte.
    EXPECT_EQ(PixelAt(frame, width, 104, 400) & 0xFFFFFF, 0u);
    EXPECT_EQ(PixelAt(frame, width, 108, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(PixelAt(frame, width, 1170, 799) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(PixelAt(frame, width, 1176, 400) & 0xFFFFFF, 0u);
}

// Drawn on the processor, a present makes again only the rows whose pixels changed:
// what it shows after a change is what a whole present of that picture shows.
TEST_F(GfxDevice, AChangedPictureShowsAsAWholePresentOfItShowsIt)
{
    // 1280 x 960 is exactly 5/4 of 1024 x 768 in both directions, so this picture has no bars.
    testing_support::CHeadlessDevice headless(false, 1280, 960);
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);
    // The renderer is fetched at each call, so no pointer to it is carried across the Reset below.
    auto drawBox = [&] {
        SDL_Renderer* renderer = device->GetRenderer();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 200, 30, 90, 255);
        const SDL_Rect box = {300, 400, 40, 16};
        SDL_RenderFillRect(renderer, &box);
    };
    gfx::CapturePresentedFrames(true);
    // The columns are presented alone first, so the second present differs from it only in the
    // box: back buffer rows 400 to 415, window rows 500 to 519.
    DrawGreyColumns(device);
    ASSERT_EQ(device->Present(), Result::Ok);
    drawBox();
    ASSERT_EQ(device->Present(), Result::Ok);
    std::vector<uint32_t> changed;
    int width = 0, height = 0;
    ASSERT_TRUE(gfx::GetPresentedFrame(&changed, &width, &height));
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 960);
    // Window point (400, 510) divided by 5/4 is (320, 408), inside the box, and C81E5A is its
    // colour 200, 30, 90.
    EXPECT_EQ(PixelAt(changed, width, 400, 510) & 0xFFFFFF, 0xC81E5Au) << "the box, scaled by 5/4";

    // Reset clears the back buffer: the same picture drawn again is presented whole.
    ASSERT_EQ(device->Reset(&headless.Parameters()), Result::Ok);
    DrawGreyColumns(device);
    drawBox();
    ASSERT_EQ(device->Present(), Result::Ok);
    std::vector<uint32_t> whole;
    ASSERT_TRUE(gfx::GetPresentedFrame(&whole, &width, &height));
    ASSERT_EQ(whole.size(), changed.size());
    // Differences are counted rather than checked pixel by pixel, so a failure prints one number
    // instead of up to 1228800 messages.
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        differing += whole[i] != changed[i];
    EXPECT_EQ(differing, 0u);
}

struct GammaCase {
    uint32_t factor;
    bool fullScreen;
};

// Deriving from GfxDevice gives the parameterised tests the same TearDown, which they need because
// they switch frame capture on.
class GfxGamma : public GfxDevice, public ::testing::WithParamInterface<GammaCase> {};

TEST_P(GfxGamma, PresentShowsTheRampWithinOneUnitInFullScreenOnly)
{
    const GammaCase& c = GetParam();
    testing_support::CHeadlessDevice headless(c.fullScreen);
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);
    DrawGreyColumns(device);
    const gfx::GammaRamp ramp = LinearRamp(c.factor);
    // The ramp is set after the drawing and still has to show, so it acts on the picture at
    // present time, not on colours as they are drawn.
    device->SetGammaRamp(&ramp);
    gfx::CapturePresentedFrames(true);
    ASSERT_EQ(device->Present(), Result::Ok);

    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    ASSERT_TRUE(gfx::GetPresentedFrame(&frame, &width, &height));
    ASSERT_EQ(width, 1024) << "the headless desktop is 1024x768";
    for (int i = 0; i < 256; ++i) {
        // A screen channel is the high byte of the ramp entry. Input 200 gives 19400 >> 8 = 75
        // with factor 97, 200 with 257 and 255 with 449, where the entry is clamped. In a window
        // the input must come through unchanged.
        const int expected = c.fullScreen ? static_cast<int>(std::min<uint32_t>(65535, i * c.factor) >> 8) : i;
        // The window is as wide as the back buffer, so column i still starts at i * 4, and the
        // added 1 samples inside it.
        const uint32_t pixel = PixelAt(frame, width, i * 4 + 1, 300);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), expected, 1) << "input " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GfxGamma,
                         ::testing::Values(GammaCase{97, true}, GammaCase{257, true}, GammaCase{449, true},
                                           GammaCase{161, true}, GammaCase{97, false}, GammaCase{449, false}),
                         [](const ::testing::TestParamInfo<GammaCase>& info) {
                             // gtest wants unique names made of letters, digits and underscores.
                             // Factors 97 and 449 occur in both modes, so the mode has to be part
                             // of the name.
                             return "factor" + std::to_string(info.param.factor) +
                                    (info.param.fullScreen ? "FullScreen" : "Window");
                         });

TEST_F(GfxDevice, LossCycleReportsLostThenNotResetAndRetriesFailedResets)
{
    testing_support::CHeadlessDevice headless;
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);
    // The first number is how many TestCooperativeLevel calls answer DeviceLost before
    // DeviceNotReset, the second how many resets then fail. The Reset tried while still lost does
    // not use up the failing one, which comes only after DeviceNotReset.
    device->SimulateLoss(2, 1, false);

    EXPECT_FALSE(device->CanDraw());
    EXPECT_EQ(device->Present(), Result::DeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), Result::DeviceLost);
    EXPECT_EQ(device->Reset(&headless.Parameters()), Result::DeviceLost) << "still lost";
    EXPECT_EQ(device->TestCooperativeLevel(), Result::DeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), Result::DeviceNotReset);
    EXPECT_NE(device->Reset(&headless.Parameters()), Result::Ok) << "the failing reset";
    EXPECT_EQ(device->TestCooperativeLevel(), Result::DeviceNotReset);
    // DeviceNotReset comes from TestCooperativeLevel alone: Present goes on answering DeviceLost
    // until a Reset succeeds.
    EXPECT_EQ(device->Present(), Result::DeviceLost);

    // The scheduled failure is spent by now, so the refusal here comes from the living object. It
    // must be released before the Reset that is meant to succeed.
    device->AddDefaultPoolObject();
    EXPECT_EQ(device->Reset(&headless.Parameters()), Result::InvalidCall) << "a default-pool object lives";
    device->ReleaseDefaultPoolObject();

    // Narrowed on purpose before the Reset, so that finding 1024 x 768 afterwards proves the Reset
    // changed it.
    const gfx::Viewport narrow = {10, 10, 10, 10, 0.0f, 1.0f};
    device->SetViewport(&narrow);
    EXPECT_EQ(device->Reset(&headless.Parameters()), Result::Ok);
    EXPECT_EQ(device->TestCooperativeLevel(), Result::Ok);
    EXPECT_TRUE(device->CanDraw());
    EXPECT_EQ(device->Present(), Result::Ok);
    gfx::Viewport viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.width, 1024u) << "Reset restores the whole screen";
    EXPECT_EQ(viewport.height, 768u);
}

// A texture kept as CPU pixels and re-uploaded whenever the renderer is new.
class CUploadedTexture : public gfx::CDeviceResource {
public:
    explicit CUploadedTexture(gfx::CDevice* device) : m_device(device)
    {
        // Registering is what brings the lost and restored calls. The destructor unregisters
        // through the same pointer, so the device must outlive this object; the test gets that by
        // declaring it after the headless device.
        device->AddResource(this);
        Upload();
    }
    ~CUploadedTexture() override
    {
        m_device->RemoveResource(this);
        if (m_texture)
            SDL_DestroyTexture(m_texture);
    }
    void OnRendererLost() override
    {
        events += "lost ";
        SDL_DestroyTexture(m_texture);
        // Cleared so that the destructor does not destroy the texture a second time if no restore
        // follows.
        m_texture = nullptr;
    }
    void OnRendererRestored() override
    {
        events += "restored ";
        Upload();
    }
    void Draw()
    {
        const SDL_Rect area = {0, 0, 8, 8};
        SDL_RenderCopy(m_device->GetRenderer(), m_texture, nullptr, &area);
    }
    std::string events;

private:
    void Upload()
    {
        // An SDL texture belongs to the renderer that made it, so the renderer is asked for anew
        // on each upload and never kept.
        m_texture = SDL_CreateTexture(m_device->GetRenderer(), SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STATIC, 8, 8);
        SDL_UpdateTexture(m_texture, nullptr, m_pixels.data(), 8 * 4);
    }
    gfx::CDevice* m_device;
    SDL_Texture* m_texture = nullptr;
    std::vector<uint32_t> m_pixels = std::vector<uint32_t>(64, 0xFF12AB34);
};

TEST_F(GfxDevice, SdlRenderResetEventsLoseTheDeviceAndADeviceResetRecreatesTheRenderer)
{
    testing_support::CHeadlessDevice headless;
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);
    CUploadedTexture texture(device);

    SDL_Event event = {};
    event.type = SDL_RENDER_TARGETS_RESET;
    SDL_PushEvent(&event);
    // No loss was simulated: Present itself has to notice the queued event. The next test call
    // then answers DeviceNotReset at once, with no DeviceLost stage before it.
    EXPECT_EQ(device->Present(), Result::DeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), Result::DeviceNotReset);
    EXPECT_EQ(device->Reset(&headless.Parameters()), Result::Ok);
    EXPECT_EQ(texture.events, "") << "render targets only: the textures stay";

    event.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&event);
    EXPECT_TRUE(device->IsLost());
    EXPECT_EQ(device->TestCooperativeLevel(), Result::DeviceNotReset);
    EXPECT_EQ(device->Reset(&headless.Parameters()), Result::Ok);
    // The events string is never cleared, so this exact match also rules out a repeated call or a
    // restore before the loss.
    EXPECT_EQ(texture.events, "lost restored ");
    ASSERT_NE(device->GetRenderer(), nullptr);
    texture.Draw();
    EXPECT_EQ(BackBufferPixel(device, 4, 4), 0xFF12AB34u);
    EXPECT_EQ(BackBufferPixel(device, 9, 9), 0xFF000000u) << "a reset back buffer is black";
    // SDL's event queue is shared by the whole process, so leftovers could make a later test's
    // device count as lost.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(GfxDevice, CapsReportALargeTextureSizeForTheSoftwareRenderer)
{
    testing_support::CHeadlessDevice headless;
    ASSERT_NE(headless.Get(), nullptr);
    gfx::Caps caps;
    headless.Get()->GetDeviceCaps(&caps);
    EXPECT_GE(caps.maxTextureWidth, 2048u) << "0 (no limit) must not come through";
    EXPECT_GE(caps.maxTextureHeight, 2048u);
    EXPECT_TRUE(caps.fullScreenGamma);
    // The new limit must show on the device that already exists, at its next caps query and
    // without a reset.
    gfx::SetMaxTextureSize(256);
    headless.Get()->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.maxTextureWidth, 256u);
}

TEST_F(GfxDevice, ADestroyedWindowMakesDrawingAndPresentHarmless)
{
    testing_support::CHeadlessDevice headless;
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(sys::DestroyWindow(headless.Window()));
    EXPECT_FALSE(device->CanDraw());
    // Unlike a lost device, one without a window answers Ok to these calls, so CanDraw is the only
    // one here that tells a caller nothing will be drawn.
    EXPECT_EQ(device->Clear(0), Result::Ok);
    EXPECT_EQ(device->BeginScene(), Result::Ok);
    EXPECT_EQ(device->EndScene(), Result::Ok);
    EXPECT_EQ(device->Present(), Result::Ok);
    EXPECT_EQ(device->Reset(&headless.Parameters()), Result::Ok);
}

TEST_F(GfxDevice, SceneBracketsMustNestAndCreationCanBeMadeToFail)
{
    testing_support::CHeadlessDevice headless;
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->EndScene(), Result::InvalidCall);
    EXPECT_EQ(device->BeginScene(), Result::Ok);
    EXPECT_TRUE(device->IsInScene());
    EXPECT_EQ(device->BeginScene(), Result::InvalidCall);
    EXPECT_EQ(device->EndScene(), Result::Ok);
    // Only one call fails, and it must leave the device outside a scene, or the BeginScene after
    // it would be refused as nested.
    gfx::FailNextBeginScene();
    EXPECT_NE(device->BeginScene(), Result::Ok);
    EXPECT_EQ(device->BeginScene(), Result::Ok);
    device->EndScene();

    // The result must be set before the second device is constructed, because creation happens
    // there and a refusal shows as a null Get.
    gfx::SetCreateDeviceResult(Result::NotAvailable);
    testing_support::CHeadlessDevice refused;
    EXPECT_EQ(refused.Get(), nullptr);
}

} // namespace
