// The Y'CbCr conversion on random planes against the BT.601 formula in floating point,
// for every picture width up to a few vector widths, odd and even picture offsets and
// each chroma layout, in both byte orders; nothing outside the picture is written.
#include "backend/video/yuvconvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using video::OutputMode;

int Expected(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
}

TEST(YuvConvertTest, MatchesTheBt601FormulaAtEveryWidthOffsetAndLayout)
{
    // The fixed seed gives the same planes on each run, so a failure can be repeated.
    std::mt19937 random(17);
    const int frameWidth = 80, frameHeight = 12;
    // Chroma halved both ways, halved across only, and at full size; with {1, 1} the planes are 40
    // by 6.
    struct Layout {
        int shiftX, shiftY;
    } layouts[] = {{1, 1}, {1, 0}, {0, 0}};
    int worst = 0;
    for (const Layout& layout : layouts) {
        const int chromaWidth = frameWidth >> layout.shiftX, chromaHeight = frameHeight >> layout.shiftY;
        std::vector<uint8_t> luma(frameWidth * frameHeight), cb(chromaWidth * chromaHeight), cr(cb.size());
        for (uint8_t& v : luma)
            v = static_cast<uint8_t>(random());
        for (size_t i = 0; i < cb.size(); ++i) {
            cb[i] = static_cast<uint8_t>(random());
            cr[i] = static_cast<uint8_t>(random());
        }
        const video::Plane planes[3] = {{luma.data(), frameWidth}, {cb.data(), chromaWidth}, {cr.data(), chromaWidth}};
        for (int x = 0; x <= 3; ++x) {
            // The picture ends by column 40 and row 10, inside the 80 by 12 frame, so the reads of
            // the reference below stay in the planes.
            for (int width = 1; width + x <= 40; ++width) {
                // Starting at row 3 puts the first line on the second half of a chroma row pair
                // when rows are halved.
                video::PictureLayout picture{x, 3, width, 7, layout.shiftX, layout.shiftY};
                for (OutputMode mode : {OutputMode::Rgba, OutputMode::Argb}) {
                    // One pixel more than the picture, to see that it stays untouched.
                    std::vector<uint8_t> out(static_cast<size_t>(width) * 7 * 4 + 4, 0xAB);
                    video::ConvertPicture(planes, picture, mode, out.data());
                    ASSERT_EQ(out[out.size() - 4], 0xAB);
                    for (int row = 0; row < 7; ++row) {
                        for (int col = 0; col < width; ++col) {
                            const int fx = x + col, fy = 3 + row;
                            const double y = luma[fy * frameWidth + fx] - 16.0;
                            // A chroma sample is repeated, not interpolated: with {1, 1}, fx = 5
                            // and fy = 3 read sample 1 * 40 + 2 = 42.
                            const int at = (fy >> layout.shiftY) * chromaWidth + (fx >> layout.shiftX);
                            const double d = cb[at] - 128.0, e = cr[at] - 128.0;
                            const int r = Expected(1.164 * y + 1.596 * e);
                            const int g = Expected(1.164 * y - 0.391 * d - 0.813 * e);
                            const int b = Expected(1.164 * y + 2.018 * d);
                            const uint8_t* p = &out[(static_cast<size_t>(row) * width + col) * 4];
                            // Argb puts alpha in byte 0 and the colours in 1 to 3; Rgba starts
                            // with the colours and ends with alpha.
                            const int first = mode == OutputMode::Argb ? 1 : 0;
                            ASSERT_EQ(p[mode == OutputMode::Argb ? 0 : 3], 255);
                            worst = std::max({worst, std::abs(p[first] - r), std::abs(p[first + 1] - g),
                                              std::abs(p[first + 2] - b)});
                        }
                    }
                }
            }
        }
    }
    // The largest difference over all cases is judged once; one step is left for rounding.
    EXPECT_LE(worst, 1);
}

} // namespace
