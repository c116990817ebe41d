// Device fonts: face descriptions read from the font files, choosing a face,
// additive advance widths, and lines drawn through the glyph atlas placed as the
// font library itself renders them (Windows-1252 text included).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <memory>
#include <string>

#include "backend/gfx/font.h"
#include "backend/gfx/fontfile.h"
#include "backend/sys/encoding.h"
#include "support/drawing.h"
#include "support/support.h"

using namespace testing_support;

namespace {

// Checks the gfx font code by loading real DejaVu files from the system font directory and
// comparing what it reports and draws with known face data, with sums of its own widths, or with
// SDL_ttf. File bytes go either straight to the face reader or into a registry of fonts, from
// which faces are chosen and fonts created by family name, so a test registers its files first.
// That registry and the texture size limit live outside any font object, so the fixture resets
// them between tests. Measuring works with a null device; the drawing tests use a headless device
// and read pixels back once the sprite batch has ended.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

std::string FontBytes(const std::string& name)
{
    return ReadFile(kDejaVu + name);
}

// The bytes die when this returns, so fonts created later depend on the registry having copied
// them.
bool Register(const std::string& name)
{
    const std::string bytes = FontBytes(name);
    return gfx::RegisterFontMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

class GfxFont : public ::testing::Test {
protected:
    void SetUp() override { gfx::ClearRegisteredFonts(); }
    void TearDown() override
    {
        // Undoes the limit of 64 that one test sets. Done here, it also happens when a failed
        // ASSERT leaves that test early.
        gfx::SetMaxTextureSize(0);
        gfx::ClearRegisteredFonts();
    }
};

} // namespace

TEST_F(GfxFont, FaceDescriptionsFromTheFiles)
{
    struct Case {
        const char* file;
        const char* family;
        int weight;
        bool italic;
    };
    // The expected values come from inside the files, not from their names: the ExtraLight file
    // gives its family as "DejaVu Sans Light" with weight 200.
    const Case cases[] = {
        {"DejaVuSans.ttf", "DejaVu Sans", 400, false},
        {"DejaVuSerif-Bold.ttf", "DejaVu Serif", 700, false},
        {"DejaVuSerif-Italic.ttf", "DejaVu Serif", 400, true},
        {"DejaVuSans-ExtraLight.ttf", "DejaVu Sans Light", 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = FontBytes(c.file);
        gfx::FontFaceInfo info;
        ASSERT_TRUE(gfx::ReadFontFaceInfo(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &info));
        EXPECT_EQ(info.family, c.family);
        EXPECT_EQ(info.weight, c.weight);
        EXPECT_EQ(info.italic, c.italic);
    }
    // Cut files and other bytes are refused, never read past.
    const std::string sans = FontBytes("DejaVuSans.ttf");
    gfx::FontFaceInfo info;
    // A length of 11 is one byte short of the 12-byte header that opens a TrueType file; 100 and
    // 400 keep the header but lose nearly all the table data.
    for (size_t cut : {size_t(0), size_t(11), size_t(100), size_t(400)})
        EXPECT_FALSE(gfx::ReadFontFaceInfo(reinterpret_cast<const unsigned char*>(sans.data()), cut, &info)) << cut;
    EXPECT_FALSE(gfx::RegisterFontMemory(reinterpret_cast<const unsigned char*>("not a font"), 10));
}

TEST_F(GfxFont, ChoosesByFamilyWeightAndSlant)
{
    // Registered first on purpose: the fallback check at the end expects this entry.
    ASSERT_TRUE(Register("DejaVuSans.ttf"));
    ASSERT_TRUE(Register("DejaVuSerif.ttf"));
    ASSERT_TRUE(Register("DejaVuSerif-Bold.ttf"));
    ASSERT_TRUE(Register("DejaVuSerif-Italic.ttf"));
    bool matched = false;
    // Asked for in lower case while the file says "DejaVu Serif", so the family match must ignore
    // case.
    const gfx::RegisteredFont* bold = gfx::ChooseRegisteredFont("dejavu serif", 700, false, &matched);
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(matched);
    EXPECT_EQ(bold->face.weight, 700);
    const gfx::RegisteredFont* italic = gfx::ChooseRegisteredFont("DejaVu Serif", 400, true, &matched);
    EXPECT_TRUE(italic->face.italic);
    const gfx::RegisteredFont* regular = gfx::ChooseRegisteredFont("DejaVu Serif", 400, false, &matched);
    EXPECT_FALSE(regular->face.italic);
    EXPECT_EQ(regular->face.weight, 400);
    // An unknown face falls back to the first registered one.
    const gfx::RegisteredFont* other = gfx::ChooseRegisteredFont("Nowhere Grotesque", 400, false, &matched);
    EXPECT_FALSE(matched);
    // Compares addresses: the result must be the registry's own entry, not an equal copy.
    EXPECT_EQ(other, &gfx::RegisteredFonts().front());
    // The family is registered, so it is the height of 0 alone that makes creation return null.
    EXPECT_EQ(gfx::CFont::Create(nullptr, "DejaVu Sans", 0, 400, false), nullptr);
}

TEST_F(GfxFont, WidthsAddUpAndTheLineHeightIsFixed)
{
    {
        // The registry keeps its own copy: the caller's buffer may go at once.
        std::string bytes = FontBytes("DejaVuSans.ttf");
        ASSERT_TRUE(gfx::RegisterFontMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        // Overwritten before it is freed, because freed memory may still hold the old bytes and
        // would let a registry that kept only the pointer pass.
        bytes.assign(bytes.size(), '\0');
    }
    std::unique_ptr<gfx::CFont> font = gfx::CFont::Create(nullptr, "DejaVu Sans", 16, 400, false);
    ASSERT_NE(font, nullptr);
    // The line height spans ascent and descent, so at 16 pixels it is expected to be 17 to 21.
    EXPECT_GT(font->Height(), 16);
    EXPECT_LT(font->Height(), 22);
    EXPECT_EQ(font->Width("AVa b"), font->Width("A") + font->Width("V") + font->Width("a") + font->Width(" ") +
                                        font->Width("b"))
        << "no kerning: AV is as wide as A and V";
    EXPECT_EQ(font->Width(""), 0);
    // The two bytes cover different conversions: 0xE9 has the same number in Unicode, while 0x80
    // has to be mapped to U+20AC.
    EXPECT_GT(font->Width("\xE9"), 0) << "Windows-1252 e acute";
    EXPECT_GT(font->Width("\x80"), 0) << "Windows-1252 euro sign";
}

// A line drawn through the atlas matches the font library's own rendering of it,
// including letters outside ASCII given in Windows-1252.
TEST_F(GfxFont, DrawnLineMatchesTheFontLibrary)
{
    ASSERT_TRUE(Register("DejaVuSans.ttf"));
    testing_support::CHeadlessDevice headless;
    gfx::CDevice* device = headless.Get();
    const std::string text = "Caf\xE9 \x80 10, W\xFC" "rfel";
    const int px = 21;
    std::unique_ptr<gfx::CFont> font = gfx::CFont::Create(device, "DejaVu Sans", px, 400, false);
    ASSERT_NE(font, nullptr);
    // On opaque black, white text leaves a grey equal to the glyph's coverage, which the
    // comparison below relies on.
    device->Clear(0xFF000000);
    gfx::CSprite sprite(device);
    sprite.Begin(gfx::Blend::Alpha);
    font->Draw(&sprite, 50, 60, 0xFFFFFFFF, text);
    sprite.End();
    BackBuffer frame(device);

    // Must outlive the reference font: SDL reads from this memory without copying it, and glyphs
    // are loaded while rendering. The 1 passed on opening makes TTF_CloseFont free the stream too.
    const std::string bytes = FontBytes("DejaVuSans.ttf");
    TTF_Font* reference = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, px);
    ASSERT_NE(reference, nullptr);
    // SDL_ttf kerns by default, which would shift letters away from the purely additive advances.
    TTF_SetFontKerning(reference, 0);
    const SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* raw = TTF_RenderUTF8_Blended(reference, sys::Cp1252ToUtf8(text).c_str(), white);
    ASSERT_NE(raw, nullptr);
    // Fixes the layout so that the top byte of each 32-bit pixel is alpha, as the shift by 24
    // below expects.
    SDL_Surface* line = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    EXPECT_EQ(line->w, font->Width(text));
    EXPECT_EQ(line->h, font->Height());
    int bad = 0, ink = 0;
    for (int y = 0; y < line->h; ++y) {
        for (int x = 0; x < line->w; ++x) {
            // The pitch is in bytes and may include padding, so the row is found with a byte
            // pointer before x counts pixels.
            const uint32_t a = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(line->pixels) + y * line->pitch)[x] >> 24;
            // White at alpha a over black gives a in each channel: 0x80 becomes 0xFF808080. The
            // tolerance of 3 leaves room for rounding in the blend.
            const uint32_t expected = 0xFF000000u | a << 16 | a << 8 | a;
            ink += a > 0 ? 1 : 0;
            bad += ColourNear(frame.At(50 + x, 60 + y), expected, 3) ? 0 : 1;
        }
    }
    SDL_FreeSurface(line);
    TTF_CloseFont(reference);
    // Without this, a blank reference and a blank frame would agree and pass.
    EXPECT_GT(ink, 200);
    EXPECT_EQ(bad, 0);
}

namespace {

// Every glyph cell lies inside the atlas.
void ExpectCellsInside(gfx::CFont& font)
{
    gfx::CTexture* atlas = font.Atlas();
    // A failure here returns from this helper only; the calling test goes on.
    ASSERT_NE(atlas, nullptr);
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int c = 0x20; c < 256; ++c) {
        gfx::TexRect cell;
        // A glyph without a cell is skipped, so callers check separately which ones must have one.
        if (font.GlyphCell(static_cast<unsigned char>(c), &cell, nullptr, nullptr, nullptr)) {
            EXPECT_GE(cell.x, 0) << c;
            EXPECT_GE(cell.y, 0) << c;
            EXPECT_LE(cell.x + cell.w, atlas->Width()) << c;
            EXPECT_LE(cell.y + cell.h, atlas->Height()) << c;
        }
    }
}

} // namespace

// A huge size is made at the largest height the atlas holds, so neither the glyphs
// rendered for it nor the atlas grow without bound.
TEST_F(GfxFont, HugeSizesAreMadeAtTheLargestTheAtlasHolds)
{
    ASSERT_TRUE(Register("DejaVuSans.ttf"));
    std::unique_ptr<gfx::CFont> largest = gfx::CFont::Create(nullptr, "DejaVu Sans", gfx::kMaxFontPixelHeight, 400, false);
    // This still fits an int, but merely doubling it would overflow, so the size has to be limited
    // before any arithmetic on it.
    std::unique_ptr<gfx::CFont> huge = gfx::CFont::Create(nullptr, "DejaVu Sans", 2000000000, 400, false);
    ASSERT_NE(largest, nullptr);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->Height(), largest->Height());
    EXPECT_EQ(huge->Width("Wide"), largest->Width("Wide"));
    // Capturing starts before the helper first asks for the atlas, so complaints made while it is
    // filled are caught.
    testing::internal::CaptureStderr();
    ExpectCellsInside(*huge);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every glyph of the largest size fits";
    EXPECT_LE(huge->Atlas()->Width(), gfx::kMaxAtlasWidth);
    EXPECT_LE(huge->Atlas()->Height(), gfx::kMaxAtlasHeight);
    EXPECT_TRUE(huge->GlyphCell('W', nullptr, nullptr, nullptr, nullptr));
}

// On a device whose textures are small, the atlas keeps to them: a glyph wider or
// taller than the room left has no cell and draws nothing, its advance still counts,
// and the others draw where they belong.
TEST_F(GfxFont, GlyphsThatDoNotFitTheAtlasAreLeftOut)
{
    ASSERT_TRUE(Register("DejaVuSans.ttf"));
    testing_support::CHeadlessDevice headless;
    gfx::CDevice* device = headless.Get();
    // Set before the font exists, so its atlas is made under the limit.
    gfx::SetMaxTextureSize(64);
    std::unique_ptr<gfx::CFont> font = gfx::CFont::Create(device, "DejaVu Sans", 100, 400, false);
    ASSERT_NE(font, nullptr);
    testing::internal::CaptureStderr();
    ExpectCellsInside(*font);
    const std::string told = testing::internal::GetCapturedStderr();
    // Many glyphs are left out at this size, yet exactly one line is written for all of them.
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_LE(font->Atlas()->Width(), 64);
    EXPECT_LE(font->Atlas()->Height(), 64);
    EXPECT_FALSE(font->GlyphCell('W', nullptr, nullptr, nullptr, nullptr)) << "wider than the atlas";
    EXPECT_GT(font->Width("W"), 64);
    EXPECT_TRUE(font->GlyphCell('.', nullptr, nullptr, nullptr, nullptr));

    device->Clear(0xFF000000);
    gfx::CSprite sprite(device);
    sprite.Begin(gfx::Blend::Alpha);
    font->Draw(&sprite, 0, 0, 0xFFFFFFFF, "W.");
    sprite.End();
    BackBuffer frame(device);
    int inkUnderW = 0, inkUnderDot = 0;
    const int w = font->Width("W"), dot = font->Width(".");
    for (int y = 0; y < font->Height(); ++y) {
        // Columns 0 to w - 1 belong to the W and the next ones to the dot; the conditional picks
        // which counter the pixel adds to.
        for (int x = 0; x < w + dot; ++x)
            (x < w ? inkUnderW : inkUnderDot) += frame.At(x, y) != 0xFF000000u ? 1 : 0;
    }
    // Zero here shows that the missing glyph leaves no stray pixels, not even a part cut to the
    // atlas size.
    EXPECT_EQ(inkUnderW, 0);
    EXPECT_GT(inkUnderDot, 50) << "the dot is drawn after the W's advance";
}
