// image-generator's cords and bands: a curve drawn along its control points with its
// edge colour, an annulus between its radii with its gap at the top, and recipe lines
// with numbers that cannot be drawn refused.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdint>
#include <string>
#include <vector>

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

// Every pixel of a PNG as ARGB, rows from the top (empty when the file does not load).
std::vector<uint32_t> PixelsOf(const std::string& file, int* width)
{
    std::vector<uint32_t> pixels;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (argb) {
        *width = argb->w;
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
            pixels.insert(pixels.end(), row, row + argb->w);
        }
    }
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    return pixels;
}

int Generate(const TempDir& dir, const std::string& recipe, std::string* output, const char* font = nullptr)
{
    WriteFile(dir / "recipe.txt", recipe);
    return RunCommand(BinPath("image-generator") + " '" + (dir / "recipe.txt") + "' '" + dir.Path() + "'" +
                          (font ? std::string(" '") + font + "'" : std::string()) + " 2>&1",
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

// Shapes over several lines: a fade from top to bottom, the light falling from the top
// left, joints of bricks in the edge colour, a feathered edge without an outline, and a
// label placed where its size cell says, in a light ink over a dark fill.
TEST(ImageGenerator, ShapeOptionsPaintWhereTheySay)
{
    TempDir dir;
    std::string output;
    ASSERT_EQ(Generate(dir,
                       "s.png\t100\t100\tshapes\t808080\t202020\trect 0,0,50,50 FF0000 edge:0 to:0000FF\n"
                       "\trect 0,50,50,100 808080 edge:0 shade\n"
                       "  rect 50,50,100,100 C0C0C0 202020 bricks:20,10\n"
                       "# a comment between the lines of one picture\n"
                       "\tdisc 75,25,10 FFFFFF soft:10\n",
                       &output),
              0)
        << output;
    const std::string file = dir / "s.png";
    const uint32_t top = PixelAt(file, 10, 0), bottom = PixelAt(file, 10, 49);
    EXPECT_GT((top >> 16) & 0xFF, 0xF0u) << "red at the top";
    EXPECT_GT(bottom & 0xFF, 0xF0u) << "blue at the bottom";
    EXPECT_GT(PixelAt(file, 2, 52) & 0xFF, PixelAt(file, 47, 97) & 0xFF) << "lit at the top left";
    EXPECT_EQ(PixelAt(file, 60, 50) & 0xFFFFFF, 0x202020u) << "a course's joint";
    const uint32_t brick = (PixelAt(file, 55, 65) >> 8) & 0xFF;
    EXPECT_TRUE(brick > 0xA8 && brick < 0xD8) << "a brick, its tone varied a little: " << brick;
    EXPECT_EQ(PixelAt(file, 75, 25), 0xFFFFFFFFu) << "the soft disc's middle";
    const uint32_t feather = PixelAt(file, 75, 13);
    EXPECT_GT(feather >> 24, 0u) << "its feathered edge";
    EXPECT_LT(feather >> 24, 0xFFu);
}

// Words among the shapes are written centred on their point, over what lies there.
TEST(ImageGenerator, TextsAreWrittenWhereTheirPointSays)
{
    TempDir dir;
    std::string output;
    ASSERT_EQ(Generate(dir,
                       "t.png\t200\t100\tshapes\t808080\t202020\trect 0,0,200,100 FFFFFF edge:0\n"
                       "\ttext 50,25,16 Top_left\n\ttext 150,75 Right\n",
                       &output, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
              0)
        << output;
    int width = 0;
    const std::vector<uint32_t> pixels = PixelsOf(dir / "t.png", &width);
    ASSERT_EQ(pixels.size(), 200u * 100u);
    // The ink of each text: dark pixels in the box around its point, none elsewhere.
    const auto ink = [&](int left, int top, int right, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                dark += (pixels[static_cast<size_t>(y) * width + x] & 0xFF) < 0x80;
        return dark;
    };
    EXPECT_GT(ink(10, 10, 90, 40), 20) << "the words at (50, 25)";
    EXPECT_GT(ink(120, 60, 180, 90), 20) << "the words at (150, 75)";
    EXPECT_EQ(ink(110, 5, 195, 45), 0) << "nothing at the top right";
    EXPECT_EQ(ink(5, 55, 95, 95), 0) << "nothing at the bottom left";
    for (const char* line : {"t.png\t20\t20\tshapes\t808080\t202020\ttext 30,5 Far\n",
                             "t.png\t20\t20\tshapes\t808080\t202020\ttext 5,5\n",
                             "t.png\t20\t20\tshapes\t808080\t202020\ttext 5,5,2 Tiny\n"}) {
        TempDir bad;
        EXPECT_EQ(Generate(bad, line, &output), 1) << line;
    }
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
             "a.png\t10\t10\tshapes\tFF0000\t000000\tdisc 5,5,4 glow\n", // an option unknown
             "a.png\t10\t10\tshapes\tFF0000\t000000\tdisc 5,5,4 bricks:0,0\n", // bricks of no size
             "a.png\t10\t10\tshapes\tFF0000\t000000\tdisc 5,5,4 soft:nan\n", // not a number
             "a.png\t10\t10\tshapes\tFF0000\t000000\tdisc 5,5,4\tA\t12@50,5\n", // a label outside
             "a.png\t10\t10\tbox\tFF0000\t000000\n\tdisc 5,5,4\n",  // a continued box
         }) {
        TempDir dir;
        std::string output;
        EXPECT_EQ(Generate(dir, line, &output), 1) << line;
        EXPECT_NE(output.find("not a picture line"), std::string::npos) << output;
        EXPECT_FALSE(PathExists(dir / "a.png")) << line;
    }
}
