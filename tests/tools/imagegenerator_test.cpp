// image-generator's cords and bands: a curve drawn along its control points with its
// edge colour, an annulus between its radii with its gap at the top, and recipe lines
// with numbers that cannot be drawn refused.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdint>
#include <string>

#include "support/support.h"

using namespace testing_support;

namespace {

// One pixel of a PNG as ARGB (0 when the file does not load).
uint32_t PixelAt(const std::string& file, int x, int y)
{
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded)
        return 0;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb)
        return 0;
    const uint32_t pixel =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch)[x];
    SDL_FreeSurface(argb);
    return pixel;
}

int Generate(const TempDir& dir, const std::string& recipe, std::string* output)
{
    WriteFile(dir / "recipe.txt", recipe);
    return RunCommand(BinPath("image-generator") + " '" + (dir / "recipe.txt") + "' '" + dir.Path() + "' 2>&1",
                      output);
}

} // namespace

TEST(ImageGenerator, CurvesAndAnnuliLieWhereTheirNumbersSay)
{
    TempDir dir;
    std::string output;
    ASSERT_EQ(Generate(dir,
                       "cord.png\t100\t40\tcurve:10,20,40,20,60,20,90,20,8\tFFFF0000\tFF0000FF\n"
                       "band.png\t100\t100\tannulus:20,40,60\tFF00FF00\n",
                       &output),
              0)
        << output;
    const std::string cord = dir / "cord.png", band = dir / "band.png";
    EXPECT_EQ(PixelAt(cord, 50, 20), 0xFFFF0000u) << "the middle of the cord";
    EXPECT_EQ(PixelAt(cord, 50, 16), 0xFF0000FFu) << "its edge";
    EXPECT_EQ(PixelAt(cord, 50, 10) >> 24, 0u) << "beside it";
    EXPECT_EQ(PixelAt(cord, 3, 20) >> 24, 0u) << "before its start";
    EXPECT_EQ(PixelAt(band, 50, 80), 0xFF00FF00u) << "the band at the bottom";
    EXPECT_EQ(PixelAt(band, 20, 50), 0xFF00FF00u) << "and at the left";
    EXPECT_EQ(PixelAt(band, 50, 20) >> 24, 0u) << "the gap at the top";
    EXPECT_EQ(PixelAt(band, 50, 50) >> 24, 0u) << "the hole";
    EXPECT_EQ(PixelAt(band, 50, 95) >> 24, 0u) << "outside";
}

TEST(ImageGenerator, ShapesThatCannotBeDrawnAreRefused)
{
    for (const char* line : {
             "a.png\t10\t10\tcurve:1,2,3,4,5,6,7,8\tFF0000\n",         // a number short
             "a.png\t10\t10\tcurve:1,2,3,4,5,6,7,8,0\tFF0000\n",       // no thickness
             "a.png\t10\t10\tcurve:1,2,3,4,5,6,7,8,inf\tFF0000\n",     // not finite
             "a.png\t10\t10\tcurve:1,2,3,4,5,6,7,8,1e30\tFF0000\n",    // far too large
             "a.png\t10\t10\tannulus:40,20\tFF0000\n",                 // the inner radius outside
             "a.png\t10\t10\tannulus:5,x\tFF0000\n",                   // not a number
             "a.png\t10\t10\tdisc:5\tFF0000\n",                        // a plain kind with numbers
             "a.png\t10\t10\tbox\tFF0000\t000000\tlabel\t1000\n",      // a label size beyond reason
         }) {
        TempDir dir;
        std::string output;
        EXPECT_EQ(Generate(dir, line, &output), 1) << line;
        EXPECT_NE(output.find("not a picture line"), std::string::npos) << output;
        EXPECT_FALSE(PathExists(dir / "a.png")) << line;
    }
}
