// Y'CbCr to RGB (see yuvconvert.h). The arithmetic is 16-bit fixed point with six
// fraction bits, so that sixteen pixels go through SSE2 or AVX2 registers at a time
// (AVX2 when the processor has it, converting both rows of a 4:2:0 pair from one
// pass over their chroma); the scalar path (row tails, other processors) computes
// exactly the same numbers. Chroma at half width is widened inside the loop when the
// picture starts on an even column; an odd start widens the row into a scratch row.
// Aligned rows are written past the cache: the frame is read once, later, while the
// decoder's reference frames are needed again at once.
#include "backend/video/yuvconvert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace video {
namespace {

// Luma: Y * 257 * kLumaScale >> 16 is Y * 1.164 * 64; kLumaOffset removes 16 * 1.164 * 64
// and adds half of the last step, for rounding.
constexpr int kLumaScale = 19003;
constexpr int kLumaOffset = 1192 - 32;
// Chroma, times 64: R += 1.596 Cr, G -= 0.391 Cb + 0.813 Cr, B += 2.018 Cb.
constexpr int kCrToRed = 102;
constexpr int kCbToGreen = 25;
constexpr int kCrToGreen = 52;
constexpr int kCbToBlue = 129;

// Where each channel goes in a pixel's four bytes.
struct ByteOrder {
    int red, green, blue, alpha;
};
constexpr ByteOrder kRgba{0, 1, 2, 3};
constexpr ByteOrder kArgb{1, 2, 3, 0};

inline int Saturate16(int v)
{
    return std::clamp(v, -32768, 32767);
}

inline uint8_t ToByte(int v)
{
    return static_cast<uint8_t>(std::clamp(Saturate16(v) >> 6, 0, 255));
}

template <const ByteOrder& Order>
inline void ConvertPixel(int y, int cb, int cr, uint8_t* out)
{
    const int luma = ((y * 257 * kLumaScale) >> 16) - kLumaOffset;
    const int d = cb - 128, e = cr - 128;
    out[Order.red] = ToByte(luma + kCrToRed * e);
    out[Order.green] = ToByte(luma + Saturate16(-kCbToGreen * d - kCrToGreen * e));
    out[Order.blue] = ToByte(luma + kCbToBlue * d);
    out[Order.alpha] = 255;
}

// Chroma samples for pixel i: cb[i >> Shift].
template <const ByteOrder& Order, int Shift>
void ConvertRowScalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int from, int width, uint8_t* out)
{
    for (int i = from; i < width; ++i)
        ConvertPixel<Order>(y[i], cb[i >> Shift], cr[i >> Shift], out + static_cast<size_t>(i) * 4);
}

#if defined(__SSE2__)

// The chroma samples of pixels i to i + 15, one byte each (half-width rows widened).
template <int Shift>
inline __m128i LoadChroma(const uint8_t* row, int i)
{
    if constexpr (Shift == 1) {
        const __m128i half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i / 2));
        return _mm_unpacklo_epi8(half, half);
    } else {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    }
}

// Eight pixels' channels, as 16-bit lanes with six fraction bits.
inline void Channels(__m128i y8, __m128i cb16, __m128i cr16, __m128i* r, __m128i* g, __m128i* b)
{
    const __m128i y16 = _mm_unpacklo_epi8(y8, y8); // Y * 257
    const __m128i luma = _mm_sub_epi16(_mm_mulhi_epu16(y16, _mm_set1_epi16(kLumaScale)), _mm_set1_epi16(kLumaOffset));
    const __m128i d = _mm_sub_epi16(cb16, _mm_set1_epi16(128));
    const __m128i e = _mm_sub_epi16(cr16, _mm_set1_epi16(128));
    *r = _mm_srai_epi16(_mm_adds_epi16(luma, _mm_mullo_epi16(e, _mm_set1_epi16(kCrToRed))), 6);
    const __m128i gc = _mm_adds_epi16(_mm_mullo_epi16(d, _mm_set1_epi16(-kCbToGreen)),
                                      _mm_mullo_epi16(e, _mm_set1_epi16(-kCrToGreen)));
    *g = _mm_srai_epi16(_mm_adds_epi16(luma, gc), 6);
    *b = _mm_srai_epi16(_mm_adds_epi16(luma, _mm_mullo_epi16(d, _mm_set1_epi16(kCbToBlue))), 6);
}

// Sixteen pixels of four bytes from four planes of bytes in pixel order.
// Aligned output is streamed past the cache, which the decoder needs for its frames.
inline void Put(__m128i* target, __m128i value)
{
    if ((reinterpret_cast<uintptr_t>(target) & 15) == 0)
        _mm_stream_si128(target, value);
    else
        _mm_storeu_si128(target, value);
}

inline void Store(__m128i c0, __m128i c1, __m128i c2, __m128i c3, uint8_t* out)
{
    const __m128i lo01 = _mm_unpacklo_epi8(c0, c1), hi01 = _mm_unpackhi_epi8(c0, c1);
    const __m128i lo23 = _mm_unpacklo_epi8(c2, c3), hi23 = _mm_unpackhi_epi8(c2, c3);
    __m128i* target = reinterpret_cast<__m128i*>(out);
    Put(target, _mm_unpacklo_epi16(lo01, lo23));
    Put(target + 1, _mm_unpackhi_epi16(lo01, lo23));
    Put(target + 2, _mm_unpacklo_epi16(hi01, hi23));
    Put(target + 3, _mm_unpackhi_epi16(hi01, hi23));
}

template <const ByteOrder& Order, int Shift>
void ConvertRowSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
        const __m128i cb8 = LoadChroma<Shift>(cb, i), cr8 = LoadChroma<Shift>(cr, i);
        __m128i r0, g0, b0, r1, g1, b1;
        Channels(y8, _mm_unpacklo_epi8(cb8, zero), _mm_unpacklo_epi8(cr8, zero), &r0, &g0, &b0);
        Channels(_mm_srli_si128(y8, 8), _mm_unpackhi_epi8(cb8, zero), _mm_unpackhi_epi8(cr8, zero), &r1, &g1, &b1);
        const __m128i planes[4] = {_mm_packus_epi16(r0, r1), _mm_packus_epi16(g0, g1), _mm_packus_epi16(b0, b1), alpha};
        // planes[] is indexed by channel (red, green, blue, alpha); Store wants byte order.
        __m128i ordered[4];
        ordered[Order.red] = planes[0];
        ordered[Order.green] = planes[1];
        ordered[Order.blue] = planes[2];
        ordered[Order.alpha] = planes[3];
        Store(ordered[0], ordered[1], ordered[2], ordered[3], out + static_cast<size_t>(i) * 4);
    }
    ConvertRowScalar<Order, Shift>(y, cb, cr, i, width, out);
}

#if defined(__x86_64__) || defined(__i386__)
#define MARROWICK_VIDEO_AVX2 1

// The same sixteen pixels a step at twice the register width, for processors with AVX2.
__attribute__((target("avx2"))) inline __m256i Wide16(__m128i bytes)
{
    return _mm256_cvtepu8_epi16(bytes);
}

// Rows luma rows that share one chroma row (the two rows of a 4:2:0 pair): the
// chroma terms are worked out once for both.
template <const ByteOrder& Order, int Shift, int Rows>
__attribute__((target("avx2"))) void ConvertRowsAvx2(const uint8_t* const y[], const uint8_t* cb, const uint8_t* cr,
                                                      int width, uint8_t* const out[])
{
    const __m256i lumaScale = _mm256_set1_epi16(kLumaScale);
    const __m256i lumaOffset = _mm256_set1_epi16(kLumaOffset);
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i alpha = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m128i cb8 = LoadChroma<Shift>(cb, i), cr8 = LoadChroma<Shift>(cr, i);
        const __m256i d = _mm256_sub_epi16(Wide16(cb8), half);
        const __m256i e = _mm256_sub_epi16(Wide16(cr8), half);
        const __m256i redTerm = _mm256_mullo_epi16(e, _mm256_set1_epi16(kCrToRed));
        const __m256i greenTerm = _mm256_adds_epi16(_mm256_mullo_epi16(d, _mm256_set1_epi16(-kCbToGreen)),
                                                    _mm256_mullo_epi16(e, _mm256_set1_epi16(-kCrToGreen)));
        const __m256i blueTerm = _mm256_mullo_epi16(d, _mm256_set1_epi16(kCbToBlue));
        for (int row = 0; row < Rows; ++row) {
            const __m256i y16 = Wide16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y[row] + i)));
            const __m256i luma = _mm256_sub_epi16(
                _mm256_mulhi_epu16(_mm256_or_si256(y16, _mm256_slli_epi16(y16, 8)), lumaScale), lumaOffset);
            __m256i channel[4];
            channel[Order.red] = _mm256_srai_epi16(_mm256_adds_epi16(luma, redTerm), 6);
            channel[Order.green] = _mm256_srai_epi16(_mm256_adds_epi16(luma, greenTerm), 6);
            channel[Order.blue] = _mm256_srai_epi16(_mm256_adds_epi16(luma, blueTerm), 6);
            channel[Order.alpha] = alpha;
            // Per 128-bit half: bytes 0 and 2 of each pixel, then 1 and 3, then interleaved.
            const __m256i p = _mm256_packus_epi16(channel[0], channel[2]);
            const __m256i q = _mm256_packus_epi16(channel[1], channel[3]);
            const __m256i x = _mm256_unpacklo_epi8(p, q), z = _mm256_unpackhi_epi8(p, q);
            const __m256i lo = _mm256_unpacklo_epi16(x, z), hi = _mm256_unpackhi_epi16(x, z);
            __m256i* target = reinterpret_cast<__m256i*>(out[row] + static_cast<size_t>(i) * 4);
            if ((reinterpret_cast<uintptr_t>(target) & 31) == 0) {
                _mm256_stream_si256(target, _mm256_permute2x128_si256(lo, hi, 0x20));
                _mm256_stream_si256(target + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
            } else {
                _mm256_storeu_si256(target, _mm256_permute2x128_si256(lo, hi, 0x20));
                _mm256_storeu_si256(target + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
            }
        }
    }
    for (int row = 0; row < Rows; ++row)
        ConvertRowScalar<Order, Shift>(y[row], cb, cr, i, width, out[row]);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

#endif

// Converts Rows luma rows that share one chroma row.
template <const ByteOrder& Order, int Shift, int Rows>
void ConvertRow(const uint8_t* const y[], const uint8_t* cb, const uint8_t* cr, int width, uint8_t* const out[])
{
#if defined(MARROWICK_VIDEO_AVX2)
    if (HasAvx2()) {
        ConvertRowsAvx2<Order, Shift, Rows>(y, cb, cr, width, out);
        return;
    }
#endif
    for (int row = 0; row < Rows; ++row) {
#if defined(__SSE2__)
        ConvertRowSse2<Order, Shift>(y[row], cb, cr, width, out[row]);
#else
        ConvertRowScalar<Order, Shift>(y[row], cb, cr, 0, width, out[row]);
#endif
    }
}

template <const ByteOrder& Order, int Shift>
void ConvertRowGroup(const uint8_t* const y[], const uint8_t* cb, const uint8_t* cr, int rows, int width,
                     uint8_t* const out[])
{
    if (rows == 2)
        ConvertRow<Order, Shift, 2>(y, cb, cr, width, out);
    else
        ConvertRow<Order, Shift, 1>(y, cb, cr, width, out);
}

template <const ByteOrder& Order>
void ConvertRows(const Plane planes[3], const PictureLayout& layout, uint8_t* out)
{
    const int width = layout.width;
    // An odd start under half-width chroma: each chroma row widened to one sample a pixel.
    const bool widen = layout.chromaShiftX == 1 && (layout.x & 1);
    std::vector<uint8_t> wideCb(widen ? width : 0), wideCr(widen ? width : 0);
    int row = 0;
    while (row < layout.height) {
        const int frameRow = layout.y + row;
        const int chromaRow = frameRow >> layout.chromaShiftY;
        // The next picture row shares this chroma row too (4:2:0, the first of a pair).
        const int rows = row + 1 < layout.height && ((frameRow + 1) >> layout.chromaShiftY) == chromaRow ? 2 : 1;
        const uint8_t* y[2];
        uint8_t* target[2];
        for (int r = 0; r < rows; ++r) {
            y[r] = planes[0].data + static_cast<std::ptrdiff_t>(frameRow + r) * planes[0].stride + layout.x;
            target[r] = out + static_cast<size_t>(row + r) * width * 4;
        }
        const uint8_t* cb = planes[1].data + static_cast<std::ptrdiff_t>(chromaRow) * planes[1].stride;
        const uint8_t* cr = planes[2].data + static_cast<std::ptrdiff_t>(chromaRow) * planes[2].stride;
        if (layout.chromaShiftX == 0) {
            ConvertRowGroup<Order, 0>(y, cb + layout.x, cr + layout.x, rows, width, target);
        } else if (!widen) {
            ConvertRowGroup<Order, 1>(y, cb + layout.x / 2, cr + layout.x / 2, rows, width, target);
        } else {
            for (int i = 0; i < width; ++i) {
                wideCb[i] = cb[(layout.x + i) >> 1];
                wideCr[i] = cr[(layout.x + i) >> 1];
            }
            ConvertRowGroup<Order, 0>(y, wideCb.data(), wideCr.data(), rows, width, target);
        }
        row += rows;
    }
}

} // namespace

void ConvertPicture(const Plane planes[3], const PictureLayout& layout, OutputMode mode, uint8_t* out)
{
    if (layout.width <= 0 || layout.height <= 0)
        return;
    if (mode == OutputMode::Argb)
        ConvertRows<kArgb>(planes, layout, out);
    else
        ConvertRows<kRgba>(planes, layout, out);
#if defined(__SSE2__)
    // Streamed stores are ordered with the lock that hands the frame over only after this.
    _mm_sfence();
#endif
}

} // namespace video
