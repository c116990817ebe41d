// Projected geometry on the software renderer: vertex buffers drawn through the
// centred orthographic projection, triangles reaching far off the screen (which the
// renderer cannot take whole), vertex buffers holding a device reset back, and
// particle textures stretched to powers of two.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "backend/gfx/sprite.h"
#include "backend/gfx/texture.h"
#include "backend/gfx/vertexbuffer.h"
#include "support/drawing.h"
#include "support/support.h"

using namespace testing_support;

namespace {

class GfxGeometry : public ::testing::Test {
protected:
    void TearDown() override { gfx::SetMaxTextureSize(0); }
    gfx::CDevice* Device() { return m_headless.Get(); }
    testing_support::CHeadlessDevice m_headless;
};

// Fills a buffer with triangles given as centred (x, y) corners, one colour.
void Fill(gfx::CVertexBuffer* buffer, const std::vector<std::pair<float, float>>& corners, uint32_t argb)
{
    gfx::CentredVertex* out = buffer->Lock();
    for (const auto& [x, y] : corners)
        *out++ = {x, y, 0.0f, argb, 0.0f, 0.0f};
    buffer->Unlock();
}

} // namespace

// The centred point (0, 0) is the screen's centre and y runs up; a projection twice
// as wide halves what it shows.
TEST_F(GfxGeometry, TheProjectionCentresTheBufferOnTheScreen)
{
    struct Case {
        const char* what;
        gfx::OrthoProjection projection;
        int insideX, insideY, outsideX, outsideY;
    };
    // One triangle from the centre to (100, 100) and (100, 0), up and to the right.
    const Case cases[] = {
        {"1024 by 768", {1024, 768}, 512 + 80, 384 - 20, 512 + 20, 384 + 20},
        {"2048 by 1536", {2048, 1536}, 512 + 40, 384 - 10, 512 + 60, 384 - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device()->Clear(0xFF000000);
        std::unique_ptr<gfx::CVertexBuffer> buffer = gfx::CVertexBuffer::Create(Device(), 3 * 24);
        ASSERT_NE(buffer, nullptr);
        Fill(buffer.get(), {{0, 0}, {100, 100}, {100, 0}}, 0xFFFF0000);
        gfx::DrawTriangleList(Device(), nullptr, *buffer, 1, gfx::Blend::Alpha, c.projection);
        BackBuffer frame(Device());
        EXPECT_EQ(frame.At(c.insideX, c.insideY), 0xFFFF0000u);
        EXPECT_EQ(frame.At(c.outsideX, c.outsideY), 0xFF000000u);
    }
}

// A narrowed viewport cuts projected geometry without moving or squeezing it.
TEST_F(GfxGeometry, TheViewportCutsProjectedGeometry)
{
    Device()->Clear(0xFF000000);
    const gfx::Viewport narrow = {512, 300, 100, 100, 0.0f, 1.0f};
    ASSERT_EQ(Device()->SetViewport(&narrow), gfx::Result::Ok);
    std::unique_ptr<gfx::CVertexBuffer> buffer = gfx::CVertexBuffer::Create(Device(), 6 * 24);
    // A square from the centre 200 pixels to the left and up.
    Fill(buffer.get(), {{-200, 0}, {-200, 200}, {0, 200}, {-200, 0}, {0, 200}, {0, 0}}, 0xFF00FF00);
    gfx::DrawTriangleList(Device(), nullptr, *buffer, 2, gfx::Blend::Alpha, gfx::OrthoProjection{});
    const gfx::Viewport whole = {0, 0, 1024, 768, 0.0f, 1.0f};
    Device()->SetViewport(&whole);
    BackBuffer frame(Device());
    EXPECT_EQ(frame.At(400, 300), 0xFF000000u) << "inside the square, outside the viewport";
    EXPECT_EQ(frame.At(505, 380), 0xFF000000u);
    // The viewport and the square overlap on x 512, where the square ends: nothing of
    // it moved inside.
    EXPECT_EQ(frame.At(520, 350), 0xFF000000u);
    Fill(buffer.get(), {{0, 0}, {0, 200}, {200, 200}, {0, 0}, {200, 200}, {200, 0}}, 0xFF00FF00);
    Device()->SetViewport(&narrow);
    gfx::DrawTriangleList(Device(), nullptr, *buffer, 2, gfx::Blend::Alpha, gfx::OrthoProjection{});
    Device()->SetViewport(&whole);
    BackBuffer second(Device());
    EXPECT_EQ(second.At(550, 350), 0xFF00FF00u) << "where the square lies, inside the viewport";
    EXPECT_EQ(second.At(650, 350), 0xFF000000u) << "the square goes on, the viewport does not";
}

// Far-off corners are clipped before the renderer sees them: a triangle reaching a
// million pixels away still covers its part of the screen, and corners that are no
// number or lie far off altogether draw nothing and do not bring the renderer down.
TEST_F(GfxGeometry, TrianglesFarOffTheScreenAreClippedOrDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<gfx::ColourVertex> triangle;
        bool coversCentre;
    };
    const uint32_t red = 0xFFFF0000;
    const Case cases[] = {
        {"two corners a million pixels off", {{-10, -10, red}, {2e6f, -10, red}, {-10, 2e6f, red}}, true},
        {"around the screen, far out", {{-3e7f, 3e7f, red}, {3e7f, 3e7f, red}, {0, -3e7f, red}}, true},
        {"wholly off to the right", {{3e4f, 0, red}, {4e4f, 0, red}, {3e4f, 500, red}}, false},
        {"a corner that is no number", {{0, 0, red}, {nan, 0, red}, {0, 768, red}}, false},
        {"an infinite corner", {{0, 0, red}, {inf, 0, red}, {0, 768, red}}, false},
        {"huge and crossing the screen edge", {{1e30f, -1e30f, red}, {-1e30f, -1e30f, red}, {512, 384, red}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device()->Clear(0xFF000000);
        gfx::DrawTriangles(Device(), nullptr, c.triangle.data(), 3, gfx::Blend::Alpha);
        BackBuffer frame(Device());
        EXPECT_EQ(frame.At(512, 384) == red, c.coversCentre) << Hex(frame.At(512, 384));
    }
    // The clipped triangle keeps its edges on the screen: the corner at (-10, -10) and
    // the far hypotenuse leave every visible pixel red.
    Device()->Clear(0xFF000000);
    const gfx::ColourVertex far[3] = {{-10, -10, red}, {2e6f, -10, red}, {-10, 2e6f, red}};
    gfx::DrawTriangles(Device(), nullptr, far, 3, gfx::Blend::Alpha);
    BackBuffer frame(Device());
    for (const auto& [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}})
        EXPECT_EQ(frame.At(x, y), red) << x << "," << y;
}

// The texture coordinates and colours of a clipped triangle are those of the whole:
// across a quad 20000 pixels wide, the screen shows the middle of its texture and
// of its colour gradient.
TEST_F(GfxGeometry, ClippingKeepsTextureCoordinatesAndColours)
{
    // Texel x has red x.
    std::vector<uint32_t> pixels(256 * 2);
    for (int i = 0; i < 512; ++i)
        pixels[i] = 0xFF000000u | uint32_t(i % 256) << 16;
    std::unique_ptr<gfx::CTexture> texture = gfx::CTexture::CreateFromPixels(Device(), 256, 2, pixels.data(), 256);
    const float l = -9488, r = 10512, t = -5000, b = 5000; // centred on x = 512
    auto quad = [&](uint32_t left, uint32_t right) {
        return std::vector<gfx::ColourVertex>{{l, t, left, 0, 0},  {r, t, right, 1, 0}, {l, b, left, 0, 1},
                                              {l, b, left, 0, 1}, {r, t, right, 1, 0}, {r, b, right, 1, 1}};
    };
    struct Case {
        const char* what;
        gfx::CTexture* texture;
        uint32_t left, right;
    };
    const Case cases[] = {
        {"texture coordinates", texture.get(), 0xFFFFFFFF, 0xFFFFFFFF},
        {"colours", nullptr, 0xFFFF0000, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device()->Clear(0xFF000000);
        const std::vector<gfx::ColourVertex> vertices = quad(c.left, c.right);
        gfx::DrawTriangles(Device(), c.texture, vertices.data(), 6, gfx::Blend::Alpha);
        BackBuffer frame(Device());
        for (int x : {0, 512, 1023}) {
            for (int y : {0, 384, 767}) {
                // Texel 256 u, or red 255 (1 - u), with u = (x + 9488) / 20000.
                const double u = (x + 9488.0) / 20000.0;
                const int red = static_cast<int>(c.texture ? 256.0 * u : 255.0 * (1.0 - u));
                EXPECT_TRUE(ColourNear(frame.At(x, y), 0xFF000000u | uint32_t(red) << 16, 3))
                    << x << "," << y << ": " << Hex(frame.At(x, y));
            }
        }
    }
}

// A buffer counts as held by the device until it goes, as default-pool objects do.
TEST_F(GfxGeometry, BuffersHoldTheDeviceUntilReleased)
{
    EXPECT_EQ(gfx::CVertexBuffer::Create(nullptr, 240), nullptr) << "no device";
    EXPECT_EQ(gfx::CVertexBuffer::Create(Device(), 23), nullptr) << "not one vertex";
    EXPECT_EQ(gfx::CVertexBuffer::Create(Device(), gfx::kMaxVertexBufferBytes + 24), nullptr);
    std::unique_ptr<gfx::CVertexBuffer> buffer = gfx::CVertexBuffer::Create(Device(), 2048 * 6 * 24);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->VertexCount(), 2048 * 6);
    Device()->SimulateLoss(0, 0, false);
    EXPECT_EQ(Device()->Reset(&m_headless.Parameters()), gfx::Result::InvalidCall);
    buffer.reset();
    EXPECT_EQ(Device()->Reset(&m_headless.Parameters()), gfx::Result::Ok);
}

// Each side becomes the next power of two (no more than the largest texture), and
// every texel takes the picture's pixel under its centre; the picture keeps its size.
TEST_F(GfxGeometry, ParticleTexturesAreStretchedToPowersOfTwo)
{
    struct Case {
        int width, height;
        uint32_t maxTexture;
        int textureWidth, textureHeight;
        std::vector<int> columns; // the picture's column for each texel column
    };
    const Case cases[] = {
        {3, 2, 0, 4, 2, {0, 1, 1, 2}},
        {4, 4, 0, 4, 4, {0, 1, 2, 3}},
        {5, 17, 0, 8, 32, {0, 0, 1, 2, 2, 3, 4, 4}},
        {20, 20, 16, 16, 16, {0, 1, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 18, 19}},
        {1, 1, 0, 1, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        gfx::SetMaxTextureSize(c.maxTexture);
        // Each pixel holds its column and row.
        std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                pixels[static_cast<size_t>(y) * c.width + x] = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
        TempDir dir;
        ASSERT_TRUE(SavePng(dir / "p.png", c.width, c.height, pixels, true));
        const std::string bytes = ReadFile(dir / "p.png");
        gfx::ImageData image;
        std::unique_ptr<gfx::CTexture> texture = gfx::CTexture::CreateStretchedFromImageInMemory(
            Device(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &image);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        ASSERT_EQ(texture->Width(), c.textureWidth);
        ASSERT_EQ(texture->Height(), c.textureHeight);
        for (int x = 0; x < c.textureWidth; ++x)
            EXPECT_EQ(int((texture->Pixels()[x] >> 8) & 0xFF), c.columns[x]) << x;
        // The last texel row takes the picture's last row.
        const uint32_t corner = texture->Pixels()[static_cast<size_t>(c.textureHeight) * c.textureWidth - 1];
        EXPECT_EQ(int(corner & 0xFF), c.height - 1);
        EXPECT_EQ(int(texture->Pixels()[0] & 0xFF), 0);
    }
}
