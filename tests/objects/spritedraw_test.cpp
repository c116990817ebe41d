// Sprites drawn on the software renderer: tiles joined without seams (also scaled
// and turned), alpha, tint, fade and zoom, rotation about the rotation centre, the
// additive glow, a narrowed viewport, and drawing again after the device was reset.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/objsprite.h"
#include "sprite_fixture.h"

using namespace testing_support;

namespace {

void DrawOn(SpriteFixture& f, CObjSprite& sprite, uint32_t background = 0xFF000000)
{
    f.Get()->Clear(background);
    sprite.Draw();
}

// Pixels of the region that differ from the expected function beyond the tolerance.
int Mismatches(const BackBuffer& frame, int left, int top, int w, int h,
               const std::function<uint32_t(int, int)>& expected, int tolerance = 4)
{
    int bad = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x)
            bad += ColourNear(frame.At(x, y), expected(x, y), tolerance) ? 0 : 1;
    return bad;
}

} // namespace

// 300 x 200 in tiles of 128 (3 x 2): drawn unscaled it is the image, pixel for pixel.
TEST(SpriteDraw, TiledImageDrawsWithoutSeams)
{
    SpriteFixture f(128);
    f.WriteImage("wide.png", 300, 200, Smooth, false);
    CObjSprite s;
    ASSERT_TRUE(s.Load("wide.png"));
    ASSERT_EQ(s.m_image->count, 6);
    s.m_position = {10, 20, 0};
    s.Show();
    DrawOn(f, s);
    BackBuffer frame(f.Get());
    EXPECT_EQ(Mismatches(frame, 10, 20, 300, 200, [](int x, int y) { return Smooth(x - 10, y - 20); }, 0), 0);
    EXPECT_EQ(frame.At(9, 100), 0xFF000000u);
    EXPECT_EQ(frame.At(310, 100), 0xFF000000u);
    EXPECT_EQ(frame.At(100, 220), 0xFF000000u);
}

// Scaled or turned, a tiled image looks as the same image in one tile does: the
// tiles move with the transform instead of each scaling and turning on its own.
TEST(SpriteDraw, TiledImageStaysWholeWhenScaledOrTurned)
{
    struct Case {
        const char* what;
        float scale;
        float roll;
    };
    const Case cases[] = {{"half size", 0.5f, 0.0f}, {"one and a half", 1.5f, 0.0f}, {"turned", 1.0f, 0.5f},
                          {"turned and scaled", 0.75f, -0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> whole, tiled;
        for (uint32_t max : {2048u, 128u}) {
            SpriteFixture f(max);
            f.WriteImage("wide.png", 300, 200, Smooth, false);
            CObjSprite s;
            ASSERT_TRUE(s.Load("wide.png"));
            s.m_position = {300, 250, 0};
            s.m_scale = {c.scale, c.scale, 1.0f};
            s.m_rotation.z = c.roll;
            s.m_rotationCentre = {150, 100, 0};
            s.Show();
            DrawOn(f, s);
            f.Get()->ReadBackBuffer(max == 2048u ? &whole : &tiled);
        }
        ASSERT_EQ(whole.size(), tiled.size());
        int bad = 0, drawn = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            if ((whole[i] & 0xFFFFFF) != 0)
                ++drawn;
            bad += ColourNear(whole[i], tiled[i], 6) ? 0 : 1;
        }
        // Edges of the turned tiles may round a pixel differently; gaps would be thousands.
        EXPECT_GT(drawn, 10000);
        EXPECT_LT(bad, drawn / 100) << bad << " of " << drawn;
    }
}

TEST(SpriteDraw, AlphaTintFadeAndZoom)
{
    SpriteFixture f;
    f.WriteSolid("white.png", 100, 100, 0xFFFFFFFF);
    CObjSprite s;
    ASSERT_TRUE(s.Load("white.png"));
    s.m_position = {200, 200, 0};
    s.Show();

    s.m_alpha = 128;
    DrawOn(f, s);
    EXPECT_TRUE(ColourNear(BackBuffer(f.Get()).At(250, 250), 0xFF808080)) << "alpha";

    s.m_alpha = 255;
    s.m_tint = {1.0f, 0.5f, 0.0f};
    DrawOn(f, s);
    EXPECT_TRUE(ColourNear(BackBuffer(f.Get()).At(250, 250), 0xFFFF7F00)) << "tint";
    s.m_tint = {1.0f, 1.0f, 1.0f};

    s.FadeIn(nullptr);
    s.Update(0.2f); // alpha 100
    DrawOn(f, s);
    EXPECT_TRUE(ColourNear(BackBuffer(f.Get()).At(250, 250), 0xFF646464)) << "fade";
    s.Update(1.0f);

    // A zoom scales the image about its centre: at 0.5 it covers 225 to 275.
    s.StartZoom(true, nullptr);
    s.m_zoomValue = s.m_scale.x = s.m_scale.y = 0.5f;
    DrawOn(f, s);
    BackBuffer zoomed(f.Get());
    EXPECT_EQ(zoomed.At(226, 226), 0xFFFFFFFFu);
    EXPECT_EQ(zoomed.At(273, 273), 0xFFFFFFFFu);
    EXPECT_EQ(zoomed.At(222, 250), 0xFF000000u);
    EXPECT_EQ(zoomed.At(278, 250), 0xFF000000u);
    EXPECT_EQ(zoomed.At(250, 222), 0xFF000000u);
}

// A 100 x 20 bar turned a quarter about its middle stands upright round the same point.
TEST(SpriteDraw, RotationAboutTheRotationCentre)
{
    SpriteFixture f;
    f.WriteImage("bar.png", 100, 20, [](int x, int) { return x < 50 ? 0xFFFF0000u : 0xFF0000FFu; });
    CObjSprite s;
    ASSERT_TRUE(s.Load("bar.png"));
    s.m_position = {300, 300, 0};
    s.m_rotationCentre = {50, 10, 0};
    s.m_rotation.z = 3.14159265f / 2;
    s.Show();
    DrawOn(f, s);
    BackBuffer frame(f.Get());
    // The centre (350, 310) stays; the left half now lies above it, the right below.
    EXPECT_TRUE(ColourNear(frame.At(350, 265), 0xFFFF0000)) << Hex(frame.At(350, 265));
    EXPECT_TRUE(ColourNear(frame.At(350, 355), 0xFF0000FF)) << Hex(frame.At(350, 355));
    EXPECT_EQ(frame.At(310, 310), 0xFF000000u);
    EXPECT_EQ(frame.At(390, 310), 0xFF000000u);
    EXPECT_EQ(frame.At(350, 255), 0xFF000000u);
}

TEST(SpriteDraw, GlowAddsItsPicture)
{
    SpriteFixture f;
    f.WriteImage("glow.png", 64, 64, [](int x, int) { return x < 32 ? 0x40303030u : 0x00FFFFFFu; });
    CObjSprite s;
    ASSERT_TRUE(s.Load("glow.png"));
    s.m_glow = 1;
    s.m_alpha = 30; // the alpha only gates
    s.m_position = {100, 100, 0};
    s.Show();
    DrawOn(f, s, 0xFF404040);
    BackBuffer frame(f.Get());
    EXPECT_TRUE(ColourNear(frame.At(110, 130), 0xFF707070)) << Hex(frame.At(110, 130));
    EXPECT_EQ(frame.At(150, 130), 0xFF404040u) << "transparent texels add nothing";
}

TEST(SpriteDraw, NarrowedViewportClipsWithoutMoving)
{
    SpriteFixture f;
    f.WriteImage("board.png", 200, 200, [](int x, int y) { return x == 100 && y == 100 ? 0xFFFF0000u : 0xFF00FF00u; });
    CObjSprite s;
    ASSERT_TRUE(s.Load("board.png"));
    s.m_position = {50, 60, 0};
    s.Show();
    f.Get()->Clear(0xFF000000);
    const gfx::Viewport narrow = {120, 130, 60, 50, 0.0f, 1.0f};
    ASSERT_EQ(f.Get()->SetViewport(&narrow), gfx::Result::Ok);
    s.Draw();
    const gfx::Viewport full = {0, 0, 1024, 768, 0.0f, 1.0f};
    f.Get()->SetViewport(&full);
    BackBuffer frame(f.Get());
    EXPECT_EQ(frame.At(150, 160), 0xFFFF0000u);
    EXPECT_EQ(frame.At(121, 131), 0xFF00FF00u);
    EXPECT_EQ(frame.At(119, 160), 0xFF000000u);
    EXPECT_EQ(frame.At(180, 160), 0xFF000000u);
    EXPECT_EQ(frame.At(150, 180), 0xFF000000u);
}

TEST(SpriteDraw, DrawsAgainAfterDeviceReset)
{
    SpriteFixture f(128);
    f.WriteImage("wide.png", 300, 200, Smooth, false);
    CObjSprite s;
    ASSERT_TRUE(s.Load("wide.png"));
    s.Show();
    DrawOn(f, s);

    f.Get()->SimulateLoss(1, 0, true);
    EXPECT_EQ(f.Get()->TestCooperativeLevel(), gfx::Result::DeviceLost);
    EXPECT_EQ(f.Get()->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
    s.OnLostDevice();
    ASSERT_EQ(f.Get()->Reset(&f.Headless().Parameters()), gfx::Result::Ok);
    s.OnResetDevice();
    DrawOn(f, s);
    BackBuffer frame(f.Get());
    EXPECT_EQ(Mismatches(frame, 0, 0, 300, 200, Smooth, 0), 0);
}
