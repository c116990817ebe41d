// Scenes drawn on the software renderer: depth order with equal depths in file order,
// the screen's three layers, the dimming below a close-up and the fade's alpha override.
#include <memory>
#include <gtest/gtest.h>

#include "backend/gfx/screen.h"
#include "backend/gfx/sprite.h"
#include "objects/objsprite.h"
#include "objects/sprite_fixture.h"
#include "scene_fixture.h"
#include "support/managers.h"
#include "ui/interface.h"

using namespace testing_support;

namespace {

// The sprites' headless device and picture folder, cleared and read back whole.
class DrawFixture : public SpriteFixture {
public:
    // The default is opaque black, so a white sprite drawn at alpha n over it reads back as a grey
    // of about n.
    void Clear(uint32_t colour = 0xFF000000) { Get()->Clear(colour); }
    // Reads the device's picture at the time of the call, so take it after the last Render whose
    // result is to be probed.
    BackBuffer Frame() { return BackBuffer(Get()); }
};

// A coloured band across the screen.
void Band(int top, int bottom, uint32_t argb)
{
    // Two triangles that share a diagonal fill the rectangle from x = 0 to 1024. The blend is by
    // alpha, so a band with alpha 0xFF replaces what lies under it and is hidden only by what is
    // drawn later.
    const float t = static_cast<float>(top), b = static_cast<float>(bottom);
    const gfx::ColourVertex quad[6] = {{0, t, argb}, {1024, t, argb}, {0, b, argb},
                                       {0, b, argb}, {1024, t, argb}, {1024, b, argb}};
    gfx::DrawTriangles(Device, nullptr, quad, 6, gfx::Blend::Alpha);
}

// Each layer has its own 40 pixel band, and the bands do not overlap, so a probe inside one tells
// where that layer alone falls in the drawing order.
class CBandScreen : public CPuzzle {
public:
    void DrawUnder() override { Band(120, 160, 0xFFFF0000); }
    void DrawAtOverlayDepth() override { Band(220, 260, 0xFF00FF00); }
    void DrawOver() override { Band(320, 360, 0xFF0000FF); }
};

::testing::AssertionResult Near(uint32_t actual, uint32_t expected)
{
    // Returning an AssertionResult lets EXPECT_TRUE print both colours in hex and lets callers
    // append their own text.
    if (ColourNear(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Hex(actual) << " is not " << Hex(expected);
}

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

} // namespace

// The squares cover 100 to 200 (a), 150 to 250 (b) and 170 to 270 (c) on both axes. So (160, 160)
// lies in a and b only, (210, 210) in b and c only, (160, 210) in b alone and (260, 260) in c
// alone.
TEST(SceneDraw, DepthOrderWithEqualDepthsInFileOrder)
{
    DrawFixture f;
    f.WriteSolid("a.png", 100, 100, 0xFFC02020);
    f.WriteSolid("b.png", 100, 100, 0xFF20C020);
    f.WriteSolid("c.png", 100, 100, 0xFF2020C0);
    CScene scene;
    AddSprite(scene, "a.png", 100, 100, 50);  // drawn last: the highest depth
    AddSprite(scene, "b.png", 150, 150, 10);  // equal depths: b, then c over it
    AddSprite(scene, "c.png", 170, 170, 10);
    f.Clear();
    scene.Render();
    BackBuffer frame = f.Frame();
    EXPECT_TRUE(Near(frame.At(160, 160), 0xFFC02020u)) << "a over b";
    EXPECT_TRUE(Near(frame.At(210, 210), 0xFF2020C0u)) << "c over b";
    EXPECT_TRUE(Near(frame.At(160, 210), 0xFF20C020u));
    EXPECT_TRUE(Near(frame.At(260, 260), 0xFF2020C0u));
}

// Under every object, just before the first of depth 4000 or more, over everything.
TEST(SceneDraw, ScreenLayersLieBetweenTheObjects)
{
    DrawFixture f;
    f.WriteSolid("low.png", 100, 300, 0xFF808080);
    f.WriteSolid("mid.png", 100, 300, 0xFFFFFF00);
    f.WriteSolid("high.png", 100, 300, 0xFF00FFFF);
    CScene scene;
    // The sprites go in out of depth order, so the result cannot come from the order of adding.
    // All three span y 100 to 400 and so cross every band; the one at exactly 4000 tests the
    // boundary, as the middle layer must come before it.
    AddSprite(scene, "high.png", 500, 100, 6000);
    AddSprite(scene, "low.png", 100, 100, 0);
    AddSprite(scene, "mid.png", 300, 100, 4000);
    auto screenOwned = std::make_unique<CBandScreen>();
    scene.screen = std::move(screenOwned);
    f.Clear();
    scene.Render();
    // The picture is already on the device, so the screen can go before the frame is read.
    scene.screen.reset();
    BackBuffer frame = f.Frame();
    struct Probe {
        int x, y;
        uint32_t expected;
        const char* what;
    };
    const Probe probes[] = {
        {50, 140, kRed, "the lower layer where no object lies"},
        {150, 140, 0xFF808080, "under the object below 4000"},
        {350, 140, 0xFFFFFF00, "under the object at 4000"},
        {50, 240, kGreen, "the middle layer"},
        {150, 240, kGreen, "over the object below 4000"},
        {350, 240, 0xFFFFFF00, "under the object at 4000"},
        {550, 240, 0xFF00FFFF, "under the object above 4000"},
        {150, 340, kBlue, "the top layer over everything"},
        {350, 340, kBlue, "the top layer over everything"},
        {550, 340, kBlue, "the top layer over everything"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(frame.At(p.x, p.y), p.expected)) << p.what << " at " << p.x << "," << p.y;
}

TEST(SceneDraw, ACloseUpDimsTheSceneBelowIt)
{
    DrawFixture f;
    Installed<CInterface> interface;
    f.WriteSolid("white.png", 1024, 768, 0xFFFFFFFF, false);
    f.WriteSolid("closeup.png", 200, 100, 0xFF3060A0);
    CScene location, closeUp;
    AddSprite(location, "white.png", 0, 0, -5000);
    AddSprite(closeUp, "closeup.png", 400, 300, 0);
    closeUp.depth = 1;
    closeUp.dimsBelow = 1;

    struct Case {
        const char* what;
        bool fading;
        float alpha;
        int below;      // the location's white under the shade
        int closeUpRed; // the close-up's own picture
    };
    // White under a shade of 128 leaves 255 - 128 = 127. While fading, the shade is half of 100,
    // which leaves 255 - 50 = 205, and the picture's red gives 48 * 100 / 255 = 18.
    const Case cases[] = {
        {"idle: shade 128", false, 0, 127, 0x30},
        {"fading: half the fade alpha", true, 100, 205, 0x30 * 100 / 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeUp.fadingIn = c.fading;
        closeUp.fadeAlpha = c.alpha;
        f.Clear();
        location.Render();
        closeUp.Render();
        BackBuffer frame = f.Frame();
        // Multiplying by 0x010101 copies the grey level into red, green and blue.
        const uint32_t grey = 0xFF000000u | uint32_t(c.below) * 0x010101u;
        EXPECT_TRUE(Near(frame.At(100, 100), grey));
        EXPECT_TRUE(Near(frame.At(1023, 767), grey)) << "the shade reaches every edge";
        // While fading, the picture lets the shaded white through: 18 + 205 * 155 / 255 = 142. The
        // tolerance of 3 takes up the rounding of the two blends.
        EXPECT_NEAR(int((frame.At(450, 350) >> 16) & 0xFF), c.closeUpRed + (c.fading ? c.below * 155 / 255 : 0), 3);
    }
    // Without the flag the location shows as it is.
    closeUp.dimsBelow = 0;
    // The last case left the fade on; it is ended here so that the flag alone decides whether the
    // location is dimmed.
    closeUp.fadingIn = 0;
    f.Clear();
    location.Render();
    closeUp.Render();
    EXPECT_TRUE(Near(f.Frame().At(100, 100), 0xFFFFFFFFu));
}

TEST(SceneDraw, FadeAlphaOverrideOnScreen)
{
    DrawFixture f;
    f.WriteSolid("white.png", 100, 100, 0xFFFFFFFF);
    struct Case {
        const char* what;
        int16_t depth;
        float alpha;
        int expected; // the grey drawn over black
    };
    // The sprite's own alpha is 200, so each rule gives a different grey: 100 means the fade alpha
    // replaced it (a product would give about 78), 0 means the sprite was left out and 200 means
    // the fade did not touch it.
    const Case cases[] = {
        {"a close-up fading in draws at the fade alpha", 1, 100, 100},
        {"a location below half draws nothing", 0, 100, 0},
        {"a location from half on draws its own alpha", 0, 130, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScene scene;
        CObjSprite* sprite = AddSprite(scene, "white.png", 10, 10, 0);
        sprite->m_alpha = 200;
        scene.depth = c.depth;
        scene.fadingIn = 1;
        scene.fadeAlpha = c.alpha;
        f.Clear();
        scene.Render();
        // White over black has equal channels, so the lowest byte stands for the grey.
        EXPECT_NEAR(int(f.Frame().At(50, 50) & 0xFF), c.expected, 2);
    }
}
