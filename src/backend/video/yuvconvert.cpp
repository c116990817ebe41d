// Y'CbCr to RGB (see yuvconvert.h). Each row first spreads its chroma terms over the
// row's luma samples, so the inner loop is plain arithmetic on three arrays that the
// compiler vectorises; rows that share a chroma row (4:2:0) reuse the spread terms.
#include "backend/video/yuvconvert.h"

#include <bit>
#include <cstddef>
#include <vector>

namespace video {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are packed as little-endian words");

// BT.601, video range, in 8.8 fixed point.
constexpr int kLumaScale = 298;
constexpr int kCrToRed = 409;
constexpr int kCbToGreen = -100;
constexpr int kCrToGreen = -208;
constexpr int kCbToBlue = 516;

inline uint32_t Clamp255(int value)
{
    return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// The chroma terms of one picture row, per luma sample.
struct ChromaTerms {
    std::vector<int> red, green, blue;
    int chromaRow = -1;
};

void SpreadChroma(const uint8_t* cb, const uint8_t* cr, int firstX, int width, int shiftX, ChromaTerms& terms)
{
    for (int i = 0; i < width; ++i) {
        const int at = (firstX + i) >> shiftX;
        const int d = static_cast<int>(cb[at]) - 128;
        const int e = static_cast<int>(cr[at]) - 128;
        terms.red[i] = kCrToRed * e + 128;
        terms.green[i] = kCbToGreen * d + kCrToGreen * e + 128;
        terms.blue[i] = kCbToBlue * d + 128;
    }
}

template <int RedShift, int GreenShift, int BlueShift, int AlphaShift>
void ConvertRow(const uint8_t* luma, const ChromaTerms& terms, int width, uint32_t* out)
{
    const int* red = terms.red.data();
    const int* green = terms.green.data();
    const int* blue = terms.blue.data();
    for (int i = 0; i < width; ++i) {
        const int y = kLumaScale * (static_cast<int>(luma[i]) - 16);
        out[i] = (Clamp255((y + red[i]) >> 8) << RedShift) | (Clamp255((y + green[i]) >> 8) << GreenShift) |
                 (Clamp255((y + blue[i]) >> 8) << BlueShift) | (255u << AlphaShift);
    }
}

template <int RedShift, int GreenShift, int BlueShift, int AlphaShift>
void ConvertRows(const Plane planes[3], const PictureLayout& layout, uint8_t* out)
{
    ChromaTerms terms;
    terms.red.resize(layout.width);
    terms.green.resize(layout.width);
    terms.blue.resize(layout.width);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(out);
    for (int row = 0; row < layout.height; ++row) {
        const int frameRow = layout.y + row;
        const int chromaRow = frameRow >> layout.chromaShiftY;
        if (chromaRow != terms.chromaRow) {
            const uint8_t* cb = planes[1].data + static_cast<std::ptrdiff_t>(chromaRow) * planes[1].stride;
            const uint8_t* cr = planes[2].data + static_cast<std::ptrdiff_t>(chromaRow) * planes[2].stride;
            SpreadChroma(cb, cr, layout.x, layout.width, layout.chromaShiftX, terms);
            terms.chromaRow = chromaRow;
        }
        const uint8_t* luma = planes[0].data + static_cast<std::ptrdiff_t>(frameRow) * planes[0].stride + layout.x;
        ConvertRow<RedShift, GreenShift, BlueShift, AlphaShift>(luma, terms,
                                                               layout.width, pixels + static_cast<std::size_t>(row) * layout.width);
    }
}

} // namespace

void ConvertPicture(const Plane planes[3], const PictureLayout& layout, OutputMode mode, uint8_t* out)
{
    if (layout.width <= 0 || layout.height <= 0)
        return;
    // Shifts of each channel within a little-endian word: byte 0 is bits 0-7.
    if (mode == OutputMode::Argb)
        ConvertRows<8, 16, 24, 0>(planes, layout, out);
    else
        ConvertRows<0, 8, 16, 24>(planes, layout, out);
}

} // namespace video
