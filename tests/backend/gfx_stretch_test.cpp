// The processor's scaled copy of the back buffer: bilinear filtering against a
// floating-point one, nothing written outside the target, equal sizes copied exactly,
// the colour table, and rows left alone only where their source rows are unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "backend/gfx/stretch.h"

namespace {

constexpr uint32_t kUntouched = 0x5A5A5A5Au;

// Pixels with a margin of untouched ones right of each row.
struct Picture {
    Picture(int width, int height, int margin = 0)
        : width(width), height(height), stride(width + margin),
          pixels(static_cast<size_t>(stride) * height, kUntouched)
    {
    }
    gfx::PixelRows Rows() { return {pixels.data(), width, height, stride * 4}; }
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * stride + x]; }
    int width, height, stride;
    std::vector<uint32_t> pixels;
};

Picture Noise(int width, int height, unsigned seed)
{
    Picture picture(width, height);
    std::mt19937 random(seed);
    for (uint32_t& pixel : picture.pixels)
        pixel = 0xFF000000u | (random() & 0xFFFFFF);
    return picture;
}

// The filtered value at target pixel (x, y): sample points at the pixel centres,
// the border pixels held outside the outer centres.
uint32_t Filtered(Picture& source, int targetWidth, int targetHeight, int x, int y)
{
    const double u = std::clamp((x + 0.5) * source.width / targetWidth - 0.5, 0.0, source.width - 1.0);
    const double v = std::clamp((y + 0.5) * source.height / targetHeight - 0.5, 0.0, source.height - 1.0);
    const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
    const int x1 = std::min(x0 + 1, source.width - 1), y1 = std::min(y0 + 1, source.height - 1);
    const double fu = u - x0, fv = v - y0;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto c = [&](int px, int py) { return static_cast<double>((source.At(px, py) >> shift) & 0xFF); };
        const double value =
            (c(x0, y0) * (1 - fu) + c(x1, y0) * fu) * (1 - fv) + (c(x0, y1) * (1 - fu) + c(x1, y1) * fu) * fv;
        out |= static_cast<uint32_t>(std::lround(value)) << shift;
    }
    return out;
}

int LargestDifference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        largest = std::max(largest, std::abs(difference));
    }
    return largest;
}

struct SizeCase {
    int sourceWidth, sourceHeight, targetWidth, targetHeight;
};

class GfxStretchSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GfxStretchSizes, FiltersWithinThreeUnitsAndWritesOnlyTheTarget)
{
    const SizeCase& c = GetParam();
    Picture source = Noise(c.sourceWidth, c.sourceHeight, 7);
    Picture target(c.targetWidth, c.targetHeight, 5);
    gfx::CStretch stretch;
    stretch.Run(source.Rows(), target.Rows(), nullptr);

    const bool equal = c.sourceWidth == c.targetWidth && c.sourceHeight == c.targetHeight;
    int worst = 0;
    for (int y = 0; y < c.targetHeight; ++y) {
        for (int x = 0; x < c.targetWidth; ++x) {
            const uint32_t made = target.At(x, y);
            if (equal) {
                ASSERT_EQ(made, source.At(x, y)) << x << "," << y << ": equal sizes copy";
            }
            worst = std::max(worst, LargestDifference(made, Filtered(source, c.targetWidth, c.targetHeight, x, y)));
        }
        for (int x = c.targetWidth; x < target.stride; ++x)
            ASSERT_EQ(target.At(x, y), kUntouched) << "past the end of row " << y;
    }
    // 7-bit weights and 8-bit rows between the two passes: within a unit each, and rounding.
    EXPECT_LE(worst, 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GfxStretchSizes,
                         ::testing::Values(SizeCase{1024, 768, 1280, 960},  // the 1280x1024 desktop
                                           SizeCase{1024, 768, 1067, 800},  // an odd width
                                           SizeCase{1024, 768, 1920, 1440}, // beyond twice
                                           SizeCase{1024, 768, 800, 600},   // smaller
                                           SizeCase{1024, 768, 300, 200},   // less than half
                                           SizeCase{1024, 768, 1024, 768}, SizeCase{1024, 768, 1024, 900},
                                           SizeCase{7, 5, 13, 11}, SizeCase{1, 1, 5, 3}, SizeCase{3, 2, 2, 1}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             const SizeCase& c = info.param;
                             return std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) + "to" +
                                    std::to_string(c.targetWidth) + "x" + std::to_string(c.targetHeight);
                         });

TEST(GfxStretch, TheTableMapsEachChannelAfterFilteringWithOpaqueAlpha)
{
    Picture source(16, 12);
    std::fill(source.pixels.begin(), source.pixels.end(), 0x00406080u);
    gfx::ColourTable table;
    for (int i = 0; i < 256; ++i) {
        table.red[i] = static_cast<uint8_t>(255 - i);
        table.green[i] = static_cast<uint8_t>(i / 2);
        table.blue[i] = static_cast<uint8_t>(std::min(255, i * 2));
    }
    Picture target(20, 15);
    gfx::CStretch stretch;
    stretch.Run(source.Rows(), target.Rows(), &table);
    for (uint32_t pixel : target.pixels)
        ASSERT_EQ(pixel, 0xFFBF30FFu) << std::hex << pixel;
}

// A source row changed between runs: only the target rows sampling it are made
// again; a table of its own or Forget make the whole target again.
TEST(GfxStretch, OnlyRowsOverChangedSourceRowsAreMadeAgain)
{
    Picture source = Noise(1024, 768, 3);
    Picture target(1280, 960);
    gfx::CStretch stretch;
    stretch.Run(source.Rows(), target.Rows(), nullptr);

    std::fill(target.pixels.begin(), target.pixels.end(), kUntouched);
    for (int x = 0; x < 1024; ++x)
        source.At(x, 400) ^= 0x00FFFFFFu;
    stretch.Run(source.Rows(), target.Rows(), nullptr);
    // Target row y samples source rows around (y + 1/2) x 0.8 - 1/2: 499 to 501 use row 400.
    for (int y = 0; y < 960; ++y) {
        const bool sampled = y >= 499 && y <= 501;
        for (int x = 0; x < 1280; x += 37) {
            if (sampled) {
                ASSERT_LE(LargestDifference(target.At(x, y), Filtered(source, 1280, 960, x, y)), 3) << x << "," << y;
            } else {
                ASSERT_EQ(target.At(x, y), kUntouched) << x << "," << y << " was made again";
            }
        }
    }

    gfx::ColourTable identity;
    for (int i = 0; i < 256; ++i)
        identity.red[i] = identity.green[i] = identity.blue[i] = static_cast<uint8_t>(i);
    stretch.Run(source.Rows(), target.Rows(), &identity);
    EXPECT_EQ(std::count(target.pixels.begin(), target.pixels.end(), kUntouched), 0) << "a table of its own";

    std::fill(target.pixels.begin(), target.pixels.end(), kUntouched);
    stretch.Run(source.Rows(), target.Rows(), &identity);
    EXPECT_EQ(std::count(target.pixels.begin(), target.pixels.end(), kUntouched), target.pixels.size());
    stretch.Forget();
    stretch.Run(source.Rows(), target.Rows(), &identity);
    EXPECT_EQ(std::count(target.pixels.begin(), target.pixels.end(), kUntouched), 0) << "after Forget";
}

} // namespace
