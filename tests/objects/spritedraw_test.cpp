// Sprites drawn on the software renderer: tiles joined without seams (also scaled
// and turned), alpha, tint, fade and zoom, rotation about the rotation centre, the
// pixel test of a turned sprite against its drawing, scrolling with the wrapped copy,
// records with non-finite numbers, the additive glow, a narrowed viewport, and
// drawing again after the device was reset.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "objects/objectrecord.h"
#include "objects/objsprite.h"
#include "record_stream.h"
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

// A record whose position, scale and turn are not numbers draws its image plainly
// at the top-left corner, not wherever the renderer takes a NaN to be.
TEST(SpriteDraw, NonFiniteRecordNumbersDrawAtTheOrigin)
{
    SpriteFixture f;
    f.WriteSolid("red.png", 30, 20, 0xFFFF0000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ObjectRecord base;
    base.fileName = "red.png";
    base.x = nan;
    base.y = std::numeric_limits<float>::infinity();
    base.scaleX = nan;
    SprtChunk chunk;
    chunk.roll = nan;
    CRecordWriter w;
    WriteObjectRecord(w, base);
    WriteSprtChunk(w, chunk);
    TestStream stream(w.Bytes());
    CObjSprite s;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(s.LoadRecord(stream.Get()));
    testing::internal::GetCapturedStderr();
    s.Show();
    DrawOn(f, s);
    BackBuffer frame(f.Get());
    EXPECT_EQ(Mismatches(frame, 0, 0, 30, 20, [](int, int) { return 0xFFFF0000u; }, 0), 0);
    EXPECT_EQ(frame.At(30, 10), 0xFF000000u);
    EXPECT_EQ(frame.At(10, 20), 0xFF000000u);
}

// A scrolling image is drawn at its scroll position, and its wrapped copy one image
// width or height behind fills the gap, for each direction, in one tile or several.
TEST(SpriteDraw, ScrollingImageWithItsWrappedCopy)
{
    // Every texel tells its column and row.
    const auto texel = [](int x, int y) { return 0xFF000040u | uint32_t(x) << 16 | uint32_t(y) << 8; };
    struct Case {
        const char* what;
        int16_t direction;
        float startX, startY;
        float firstX, firstY; // where the image is drawn after 30 pixels of scrolling
        float copyX, copyY;   // and its copy
    };
    const Case cases[] = {
        {"left", kScrollLeft, 0, 300, -30, 300, 170, 300},
        {"right", kScrollRight, 0, 300, 30, 300, -170, 300},
        {"up", kScrollUp, 300, 0, 300, -30, 300, 70},
        {"down", kScrollDown, 300, 0, 300, 30, 300, -70},
    };
    for (uint32_t max : {2048u, 128u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", tiles of at most " << max);
            SpriteFixture f(max);
            f.WriteImage("strip.png", 200, 100, texel, false);
            CObjSprite s;
            ASSERT_TRUE(s.Load("strip.png"));
            ASSERT_EQ(s.m_image->count, max == 128u ? 2 : 1);
            s.m_position = {c.startX, c.startY, 0};
            s.m_scrollPosition = s.m_position;
            s.m_scrollDirection = c.direction;
            s.Update(0.6f); // 50 pixels a second
            s.Show();
            DrawOn(f, s);
            BackBuffer frame(f.Get());
            const auto expected = [&](int x, int y) {
                for (const auto& [ox, oy] : {std::pair{c.firstX, c.firstY}, std::pair{c.copyX, c.copyY}}) {
                    const int u = x - static_cast<int>(ox), v = y - static_cast<int>(oy);
                    if (u >= 0 && u < 200 && v >= 0 && v < 100)
                        return texel(u, v);
                }
                return 0xFF000000u;
            };
            EXPECT_EQ(Mismatches(frame, 0, 0, 600, 450, expected, 0), 0);
        }
    }
}

// The pixel test of a turned sprite undoes the turn the drawing made: inside the box,
// a point is hit where the drawn picture shows an opaque texel and missed where it
// shows none. Turned the wrong way, the test would read the mirrored texel and
// disagree across a wedge of the box.
TEST(SpriteHit, TurnedPixelTestAgreesWithTheDrawing)
{
    SpriteFixture f;
    // Opaque left half, transparent right half.
    f.WriteImage("half.png", 80, 80, [](int x, int) { return x < 40 ? 0xFFFFFFFFu : 0x00000000u; });
    CObjSprite s;
    ASSERT_TRUE(s.Load("half.png"));
    s.m_position = {400, 300, 0};
    s.m_rotation.z = 0.5f;
    s.Show();
    DrawOn(f, s);
    BackBuffer frame(f.Get());
    const auto drawn = [&](int x, int y) { return frame.At(x, y) != 0xFF000000u; };
    int compared = 0, hits = 0, bad = 0;
    for (int y = 300; y < 380; ++y) {
        for (int x = 400; x < 480; ++x) {
            // Pixels near a drawn edge may round either way.
            bool mixed = false;
            for (int dy = -2; dy <= 2 && !mixed; ++dy)
                for (int dx = -2; dx <= 2 && !mixed; ++dx)
                    mixed = drawn(x + dx, y + dy) != drawn(x, y);
            if (mixed)
                continue;
            ++compared;
            const bool hit = s.HitTestPixels(x, y, true, true);
            hits += hit ? 1 : 0;
            bad += hit != drawn(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(compared, 4000);
    EXPECT_GT(hits, 1000);
    EXPECT_LT(hits, compared - 1000);
    EXPECT_EQ(bad, 0);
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
