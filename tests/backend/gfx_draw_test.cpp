// The drawing half of the graphics layer on the software renderer: blending (alpha,
// additive, glow), the sprite transforms, triangle lists, the viewport clip, the
// image loaders' formats, and textures drawing again after the renderer was re-created.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backend/gfx/sprite.h"
#include "backend/gfx/texture.h"
#include "support/drawing.h"
#include "support/support.h"

using namespace testing_support;

namespace {

std::unique_ptr<gfx::CTexture> Solid(gfx::CDevice* device, int w, int h, uint32_t argb)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, argb);
    return gfx::CTexture::CreateFromPixels(device, w, h, pixels.data(), w);
}

gfx::Affine2D At(float x, float y, float sx = 1.0f, float sy = 1.0f)
{
    gfx::Affine2D m;
    m.m00 = sx;
    m.m11 = sy;
    m.dx = x;
    m.dy = y;
    return m;
}

class GfxDraw : public ::testing::Test {
protected:
    void TearDown() override { gfx::SetMaxTextureSize(0); }
    gfx::CDevice* Device() { return m_headless.Get(); }
    testing_support::CHeadlessDevice m_headless;
};

} // namespace

// One-one blending adds the texels times the colour, whatever their alpha or the
// colour's; the glow adds nothing where a texel's alpha is 0.
TEST_F(GfxDraw, BlendsTable)
{
    struct Case {
        gfx::Blend blend;
        uint32_t texel;
        uint32_t colour;
        uint32_t expected; // over a background of 404040
    };
    const Case cases[] = {
        {gfx::Blend::Alpha, 0xFFFF0000, 0xFFFFFFFF, 0xFFFF0000},
        {gfx::Blend::Alpha, 0x80FF0000, 0xFFFFFFFF, 0xFF9F2020},
        {gfx::Blend::Alpha, 0xFFFFFFFF, 0x80FF0000, 0xFF9F2020}, // the colour's alpha and tint
        {gfx::Blend::Alpha, 0xFFFFFFFF, 0xFF808080, 0xFF808080},
        {gfx::Blend::Additive, 0x80206080, 0xFFFFFFFF, 0xFF60A0C0},
        {gfx::Blend::Additive, 0x00206080, 0x10FFFFFF, 0xFF60A0C0},
        {gfx::Blend::Additive, 0xFF206080, 0xFF808080, 0xFF507080},
        {gfx::Blend::Glow, 0x40C0C0C0, 0x20FFFFFF, 0xFFFFFFFF},
        {gfx::Blend::Glow, 0x00C0C0C0, 0xFFFFFFFF, 0xFF404040},
        {gfx::Blend::Glow, 0xFF102030, 0x00FFFFFF, 0xFF404040}, // alpha 0 fails the alpha test
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.texel) + " x " + Hex(c.colour));
        Device()->Clear(0xFF404040);
        std::unique_ptr<gfx::CTexture> texture = Solid(Device(), 8, 8, c.texel);
        gfx::CSprite sprite(Device());
        sprite.Begin(c.blend);
        sprite.Draw(texture.get(), nullptr, At(10, 10), c.colour);
        sprite.End();
        BackBuffer frame(Device());
        EXPECT_TRUE(ColourNear(frame.At(13, 13), c.expected)) << Hex(frame.At(13, 13));
        EXPECT_EQ(frame.At(9, 13), 0xFF404040u);
        EXPECT_EQ(frame.At(18, 13), 0xFF404040u);
    }
}

// A texture with four coloured quarters through the three kinds of transform: a
// scale (plain copy), a quarter turn (rotated copy) and a mirror (triangles).
TEST_F(GfxDraw, TransformsPlaceEveryTexel)
{
    const uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF;
    std::vector<uint32_t> quarters(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            quarters[y * 16 + x] = y < 8 ? (x < 8 ? R : G) : (x < 8 ? B : W);
    std::unique_ptr<gfx::CTexture> texture =
        gfx::CTexture::CreateFromPixels(Device(), 16, 16, quarters.data(), 16);

    struct Case {
        const char* name;
        gfx::Affine2D m;
        int x, y;        // a screen point
        uint32_t colour; // expected there
    };
    gfx::Affine2D turn; // u axis down, v axis left: a quarter turn clockwise about (200, 100)
    turn.m00 = 0;
    turn.m01 = 1;
    turn.m10 = -1;
    turn.m11 = 0;
    turn.dx = 200;
    turn.dy = 100;
    gfx::Affine2D mirror = At(316, 100, -2.0f, 2.0f); // mirrored in x, twice as large
    const Case cases[] = {
        {"scale", At(100, 100, 2.0f, 2.0f), 104, 104, R},
        {"scale", At(100, 100, 2.0f, 2.0f), 127, 104, G},
        {"scale", At(100, 100, 2.0f, 2.0f), 104, 127, B},
        {"scale", At(100, 100, 2.0f, 2.0f), 131, 131, W},
        {"turn", turn, 196, 104, R},  // texel (4, 4)
        {"turn", turn, 196, 112, G},  // texel (12, 4)
        {"turn", turn, 188, 104, B},  // texel (4, 12)
        {"turn", turn, 188, 112, W},
        {"mirror", mirror, 310, 104, R}, // texel (3, 2)
        {"mirror", mirror, 290, 104, G},
        {"mirror", mirror, 310, 126, B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.x << "," << c.y);
        Device()->Clear(0xFF000000);
        gfx::CSprite sprite(Device());
        sprite.Begin(gfx::Blend::Alpha);
        sprite.Draw(texture.get(), nullptr, c.m, 0xFFFFFFFF);
        sprite.End();
        BackBuffer frame(Device());
        EXPECT_TRUE(ColourNear(frame.At(c.x, c.y), c.colour)) << Hex(frame.At(c.x, c.y));
    }
}

TEST_F(GfxDraw, TriangleListsWithColourAndAdditiveBlend)
{
    Device()->Clear(0xFF202020);
    std::unique_ptr<gfx::CTexture> texture = Solid(Device(), 4, 4, 0xFFFFFFFF);
    // Two triangles covering (50, 50)-(150, 150), tinted half green.
    const uint32_t c = 0xFF008000;
    const gfx::ColourVertex quad[6] = {
        {50, 50, c, 0, 0}, {150, 50, c, 1, 0}, {50, 150, c, 0, 1},
        {50, 150, c, 0, 1}, {150, 50, c, 1, 0}, {150, 150, c, 1, 1},
    };
    gfx::DrawTriangles(Device(), texture.get(), quad, 6, gfx::Blend::Alpha);
    // An untextured triangle added on top of part of it.
    const uint32_t add = 0x10400000; // alpha is ignored by the one-one blend
    const gfx::ColourVertex tri[3] = {{100, 60, add, 0, 0}, {140, 60, add, 0, 0}, {140, 100, add, 0, 0}};
    gfx::DrawTriangles(Device(), nullptr, tri, 3, gfx::Blend::Additive);
    BackBuffer frame(Device());
    EXPECT_TRUE(ColourNear(frame.At(60, 140), 0xFF008000)) << Hex(frame.At(60, 140));
    EXPECT_TRUE(ColourNear(frame.At(135, 65), 0xFF408000)) << Hex(frame.At(135, 65));
    EXPECT_EQ(frame.At(40, 40), 0xFF202020u);
    EXPECT_EQ(frame.At(160, 100), 0xFF202020u);
}

// The viewport cuts drawing without moving it: a texel keeps its screen position.
TEST_F(GfxDraw, NarrowedViewportClipsWithoutMoving)
{
    std::vector<uint32_t> pixels(300 * 300, 0xFF0000FFu);
    pixels[150 * 300 + 150] = 0xFFFF0000u;
    std::unique_ptr<gfx::CTexture> texture = gfx::CTexture::CreateFromPixels(Device(), 300, 300, pixels.data(), 300);
    const gfx::Viewport narrow = {100, 120, 100, 60, 0.0f, 1.0f};
    ASSERT_EQ(Device()->SetViewport(&narrow), gfx::Result::Ok);
    Device()->Clear(0xFF000000);
    gfx::CSprite sprite(Device());
    sprite.Begin(gfx::Blend::Alpha);
    sprite.Draw(texture.get(), nullptr, At(10, 20), 0xFFFFFFFF);
    sprite.End();
    const gfx::Viewport full = {0, 0, 1024, 768, 0.0f, 1.0f};
    Device()->SetViewport(&full);
    BackBuffer frame(Device());
    EXPECT_EQ(frame.At(160, 170), 0xFFFF0000u) << "the marked texel stays at (10 + 150, 20 + 150)";
    EXPECT_EQ(frame.At(101, 121), 0xFF0000FFu);
    EXPECT_EQ(frame.At(99, 150), 0xFF000000u);
    EXPECT_EQ(frame.At(150, 119), 0xFF000000u);
    EXPECT_EQ(frame.At(200, 150), 0xFF000000u);
    EXPECT_EQ(frame.At(150, 180), 0xFF000000u);
}

// After a loss whose reset re-creates the renderer, textures are made again from
// their CPU copies; the sprite batch must be released before the reset, as in D3D.
TEST_F(GfxDraw, TexturesDrawAgainAfterTheRendererIsRecreated)
{
    std::unique_ptr<gfx::CTexture> texture = Solid(Device(), 20, 20, 0xFF30C060);
    gfx::CSprite sprite(Device());
    auto drawAndProbe = [&]() {
        Device()->Clear(0xFF000000);
        sprite.Begin(gfx::Blend::Glow);
        sprite.Draw(texture.get(), nullptr, At(0, 0), 0xFFFFFFFF);
        sprite.End();
        sprite.Begin(gfx::Blend::Alpha);
        sprite.Draw(texture.get(), nullptr, At(40, 40), 0xFFFFFFFF);
        sprite.End();
        BackBuffer frame(Device());
        return std::make_pair(frame.At(50, 50), frame.At(10, 10));
    };
    EXPECT_EQ(drawAndProbe().first, 0xFF30C060u);

    Device()->SimulateLoss(0, 0, true);
    ASSERT_EQ(Device()->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
    EXPECT_EQ(Device()->Reset(&m_headless.Parameters()), gfx::Result::InvalidCall) << "the batch is held";
    sprite.OnLostDevice();
    ASSERT_EQ(Device()->Reset(&m_headless.Parameters()), gfx::Result::Ok);
    sprite.OnResetDevice();
    const auto after = drawAndProbe();
    EXPECT_EQ(after.first, 0xFF30C060u);
    EXPECT_TRUE(ColourNear(after.second, 0xFF30C060u)) << Hex(after.second);
}

// A texture larger than the device's textures cannot be made: drawing it shows
// nothing and is told once, not every frame; a new renderer is asked again.
TEST_F(GfxDraw, ATextureTheDeviceCannotMakeIsToldOnce)
{
    gfx::SetMaxTextureSize(64);
    std::unique_ptr<gfx::CTexture> wide = Solid(Device(), 100, 10, 0xFF30C060);
    std::unique_ptr<gfx::CTexture> fits = Solid(Device(), 64, 10, 0xFF30C060);
    gfx::CSprite sprite(Device());
    auto draw = [&](gfx::CTexture* texture) {
        Device()->Clear(0xFF000000);
        sprite.Begin(gfx::Blend::Alpha);
        sprite.Draw(texture, nullptr, At(0, 0), 0xFFFFFFFF);
        sprite.End();
        return BackBuffer(Device()).At(5, 5);
    };
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(draw(wide.get()), 0xFF000000u) << frame;
    EXPECT_EQ(draw(fits.get()), 0xFF30C060u);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find("100x10 texture cannot be made"), std::string::npos) << told;

    // On a new renderer that can hold it, the texture is made and drawn.
    gfx::SetMaxTextureSize(0);
    Device()->SimulateLoss(0, 0, true);
    ASSERT_EQ(Device()->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
    sprite.OnLostDevice();
    ASSERT_EQ(Device()->Reset(&m_headless.Parameters()), gfx::Result::Ok);
    sprite.OnResetDevice();
    EXPECT_EQ(draw(wide.get()), 0xFF30C060u);
}

namespace {

std::string SurfaceBytes(SDL_Surface* surface, const char* kind)
{
    TempDir dir;
    const std::string file = dir / "image";
    int result = -1;
    if (std::string(kind) == "png")
        result = IMG_SavePNG(surface, file.c_str());
    else if (std::string(kind) == "jpg")
        result = IMG_SaveJPG(surface, file.c_str(), 90);
    else
        result = SDL_SaveBMP(surface, file.c_str());
    SDL_FreeSurface(surface);
    return result == 0 ? ReadFile(file) : std::string();
}

// An uncompressed 32-bit TGA with 8 alpha bits, bottom-up.
std::string Tga32(int w, int h)
{
    return testing_support::Tga(w, h, w * h);
}

} // namespace

TEST(ImageLoader, SizesAndSourceFormats)
{
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t format;
        bool alpha;
    };
    const Case cases[] = {
        {"RGBA PNG", SurfaceBytes(SDL_CreateRGBSurfaceWithFormat(0, 12, 7, 32, SDL_PIXELFORMAT_ABGR8888), "png"),
         gfx::kFormatA8R8G8B8, true},
        {"RGB PNG", SurfaceBytes(SDL_CreateRGBSurfaceWithFormat(0, 12, 7, 24, SDL_PIXELFORMAT_RGB24), "png"),
         gfx::kFormatR8G8B8, false},
        {"JPEG", SurfaceBytes(SDL_CreateRGBSurfaceWithFormat(0, 12, 7, 24, SDL_PIXELFORMAT_RGB24), "jpg"),
         gfx::kFormatR8G8B8, false},
        {"BMP", SurfaceBytes(SDL_CreateRGBSurfaceWithFormat(0, 12, 7, 24, SDL_PIXELFORMAT_BGR24), "bmp"),
         gfx::kFormatR8G8B8, false},
        {"TGA", Tga32(12, 7), gfx::kFormatA8R8G8B8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        gfx::ImageData image;
        ASSERT_TRUE(gfx::LoadImageFromMemory(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                             c.bytes.size(), &image));
        EXPECT_EQ(image.width, 12);
        EXPECT_EQ(image.height, 7);
        EXPECT_EQ(image.sourceFormat, c.format);
        EXPECT_EQ(image.hasAlpha, c.alpha);
        EXPECT_EQ(image.pixels.size(), 84u);
    }
    gfx::ImageData tga;
    const std::string bytes = Tga32(2, 2);
    std::unique_ptr<gfx::CTexture> texture = gfx::CTexture::CreateFromImageInMemory(
        nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &tga);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Pixels()[3], 0x80302010u);
    EXPECT_EQ(tga.sourceFormat, gfx::kFormatA8R8G8B8);

    // A header asking for a picture larger than any the game draws is refused before
    // anything is decoded.
    std::string huge = SurfaceBytes(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888), "png");
    PutU32(huge, 16, 0xA0860100); // 100000 wide, big-endian
    PutU32(huge, 20, 0xA0860100);
    gfx::ImageData refused;
    EXPECT_FALSE(gfx::LoadImageFromMemory(reinterpret_cast<const unsigned char*>(huge.data()), huge.size(), &refused));

    // Headers of every kind that ask for too many pixels, and a JPEG whose frame
    // header a probe could miss: a TEM marker has no length, so a probe that read one
    // would jump over the true (huge) frame to a small fake one hidden in a comment.
    std::string jpeg = SurfaceBytes(SDL_CreateRGBSurfaceWithFormat(0, 12, 7, 32, SDL_PIXELFORMAT_ABGR8888), "jpg");
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    std::string bigJpeg = jpeg;
    bigJpeg.replace(sof + 5, 4, "\x2E\xE0\x2E\xE0"); // 12000 x 12000
    const std::string fakeFrame("\xFF\xC0\x00\x11\x08\x00\x07\x00\x0C\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
    std::string comment = "\xFF\xFE";
    comment += char(0);
    comment += char(2 + fakeFrame.size());
    comment += fakeFrame;
    const std::string hidden = bigJpeg.substr(0, 2) + std::string("\xFF\x01\x00\x06", 4) + comment + bigJpeg.substr(2);
    const std::string scanFirst = bigJpeg.substr(0, 2) + std::string("\xFF\xDA\x00\x02", 4) + fakeFrame + bigJpeg.substr(2);
    std::string bmp = SurfaceBytes(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_BGR24), "bmp");
    bmp.replace(18, 8, std::string("\x10\x27\x00\x00\xF0\xD8\xFF\xFF", 8)); // 10000 x -10000
    std::string hugeTga = Tga32(2, 2);
    hugeTga.replace(12, 4, "\xFF\xFF\xFF\xFF");
    struct Oversize {
        const char* what;
        std::string bytes;
    };
    const Oversize oversize[] = {
        {"jpeg frame of 12000 x 12000", bigJpeg},
        {"jpeg with a fake frame behind a TEM marker", hidden},
        {"jpeg with a scan before its frame", scanFirst},
        {"bmp of 10000 x 10000, top-down", bmp},
        {"tga of 65535 x 65535", hugeTga},
    };
    for (const Oversize& o : oversize) {
        SCOPED_TRACE(o.what);
        gfx::ImageData image;
        EXPECT_FALSE(gfx::LoadImageFromMemory(reinterpret_cast<const unsigned char*>(o.bytes.data()), o.bytes.size(), &image));
    }
    // The walk still finds the frame behind standalone markers.
    const std::string tem = jpeg.substr(0, 2) + std::string("\xFF\x01\xFF\xD0", 4) + jpeg.substr(2);
    int w = 0, h = 0;
    EXPECT_TRUE(gfx::ReadImageSize(reinterpret_cast<const unsigned char*>(tem.data()), tem.size(), &w, &h));
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 7);

    const std::string junk = "not an image at all";
    gfx::ImageData none;
    EXPECT_FALSE(gfx::LoadImageFromMemory(reinterpret_cast<const unsigned char*>(junk.data()), junk.size(), &none));
}

namespace {

// A surface of a format filled with pseudo-random bytes (every channel value turns up).
SDL_Surface* NoiseSurface(int w, int h, uint32_t format)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format);
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < w * surface->format->BytesPerPixel; ++x) {
            state = state * 1103515245u + 12345u;
            row[x] = static_cast<uint8_t>(state >> 16);
        }
    }
    if (surface->format->palette) {
        for (int i = 0; i < surface->format->palette->ncolors; ++i) {
            SDL_Color& c = surface->format->palette->colors[i];
            c = {static_cast<Uint8>(i * 7), static_cast<Uint8>(255 - i), static_cast<Uint8>(i * 3), 255};
        }
    }
    return surface;
}

} // namespace

// Every layout the decoders give ends as the ARGB8888 pixels SDL's own conversion
// makes of it, whichever way the loader reorders it.
TEST(ImageLoader, PixelsAreThoseOfSdlsConversion)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* type;
    };
    const Case cases[] = {
        {"RGBA PNG", SurfaceBytes(NoiseSurface(37, 23, SDL_PIXELFORMAT_ABGR8888), "png"), "PNG"},
        {"RGB PNG", SurfaceBytes(NoiseSurface(37, 23, SDL_PIXELFORMAT_RGB24), "png"), "PNG"},
        {"palette PNG", SurfaceBytes(NoiseSurface(37, 23, SDL_PIXELFORMAT_INDEX8), "png"), "PNG"},
        {"JPEG", SurfaceBytes(NoiseSurface(37, 23, SDL_PIXELFORMAT_RGB24), "jpg"), "JPG"},
        {"24-bit BMP", SurfaceBytes(NoiseSurface(37, 23, SDL_PIXELFORMAT_BGR24), "bmp"), "BMP"},
        {"32-bit BMP", SurfaceBytes(NoiseSurface(37, 23, SDL_PIXELFORMAT_ARGB8888), "bmp"), "BMP"},
        {"TGA", Tga32(37, 23), "TGA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        SDL_Surface* decoded = IMG_LoadTyped_RW(SDL_RWFromConstMem(c.bytes.data(), static_cast<int>(c.bytes.size())),
                                                1, c.type);
        ASSERT_NE(decoded, nullptr);
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_NE(argb, nullptr);
        std::vector<uint32_t> expected;
        for (int y = 0; y < argb->h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch);
            expected.insert(expected.end(), row, row + argb->w);
        }
        SDL_FreeSurface(argb);
        SDL_FreeSurface(decoded);

        gfx::ImageData image;
        ASSERT_TRUE(gfx::LoadImageFromMemory(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                                             &image));
        EXPECT_EQ(image.width, 37);
        EXPECT_EQ(image.height, 23);
        EXPECT_TRUE(image.pixels == expected);
    }
}
