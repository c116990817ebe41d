// Bilinear scaling of 32-bit pixels in two passes: each source row that is needed is
// scaled across once (two rows are kept), and each target row blends the two rows
// above and below its sample points. Every channel is a x (256 - w) + b x w over 256,
// rounded, with 8-bit weights: in 16-bit lanes with SSE2 where there is SSE2 (every
// x86-64), else two channels at a time in 32-bit words; both give the same pixels.
#include "backend/gfx/stretch.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfx {

namespace {

inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight)
{
    const uint32_t keep = 256 - weight;
    const uint32_t redBlue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight + 0x800080) >> 8) & 0xFF00FF;
    const uint32_t alphaGreen =
        (((a >> 8) & 0xFF00FF) * keep + ((b >> 8) & 0xFF00FF) * weight + 0x800080) & 0xFF00FF00;
    return redBlue | alphaGreen;
}

inline uint32_t Map(uint32_t pixel, const ColourTable& table)
{
    return 0xFF000000u | static_cast<uint32_t>(table.red[(pixel >> 16) & 0xFF]) << 16 |
           static_cast<uint32_t>(table.green[(pixel >> 8) & 0xFF]) << 8 | table.blue[pixel & 0xFF];
}

inline uint32_t* Row(const PixelRows& rows, int y)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(rows.pixels) +
                                       static_cast<ptrdiff_t>(y) * rows.pitch);
}

// out = above and below blended, the same weight for the whole row.
void BlendRows(const uint32_t* above, const uint32_t* below, uint32_t* out, int width, uint32_t weight)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
    const __m128i take = _mm_set1_epi16(static_cast<short>(weight));
    for (; x + 4 <= width; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keep),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), take));
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keep),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), take));
        low = _mm_srli_epi16(_mm_add_epi16(low, round), 8);
        high = _mm_srli_epi16(_mm_add_epi16(high, round), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < width; ++x)
        out[x] = Blend(above[x], below[x], weight);
}

} // namespace

void CStretch::Prepare(const PixelRows& source, const PixelRows& target)
{
    if (source.width == m_sourceWidth && source.height == m_sourceHeight && target.width == m_targetWidth &&
        target.height == m_targetHeight)
        return;
    m_sourceWidth = source.width;
    m_sourceHeight = source.height;
    m_targetWidth = target.width;
    m_targetHeight = target.height;
    // Target pixel t samples the source at (t + 1/2) x source / target - 1/2, here in
    // units of 1 / (2 x target); outside the outer pixel centres the border pixel holds.
    // The last pixel is taken as all of the second of the last pair, so that the
    // second is always the first's right-hand neighbour, read with it as a pair.
    auto samples = [](int sourceSize, int targetSize, std::vector<Sample>* out) {
        out->resize(static_cast<size_t>(targetSize));
        const int64_t unit = 2 * static_cast<int64_t>(targetSize);
        for (int t = 0; t < targetSize; ++t) {
            const int64_t position = (2 * static_cast<int64_t>(t) + 1) * sourceSize - targetSize;
            int first = 0;
            uint32_t weight = 0;
            if (position > 0) {
                first = static_cast<int>(position / unit);
                weight = static_cast<uint32_t>(((position % unit) * 256 + targetSize) / unit);
            }
            if (weight == 256) {
                ++first;
                weight = 0;
            }
            if (first >= sourceSize - 1) {
                first = sourceSize - 1;
                weight = 0;
            }
            if (weight == 0 && first == sourceSize - 1 && sourceSize > 1) {
                --first;
                weight = 256;
            }
            (*out)[static_cast<size_t>(t)] = {first, sourceSize > 1 ? first + 1 : first, weight};
        }
    };
    samples(source.width, target.width, &m_columns);
    samples(source.height, target.height, &m_rows);
    m_columnWeights.resize(m_columns.size());
    for (size_t x = 0; x < m_columns.size(); ++x) {
        for (int lane = 0; lane < 4; ++lane) {
            m_columnWeights[x].lanes[lane] = static_cast<uint16_t>(256 - m_columns[x].weight);
            m_columnWeights[x].lanes[lane + 4] = static_cast<uint16_t>(m_columns[x].weight);
        }
    }
    for (std::vector<uint32_t>& row : m_scaled)
        row.assign(target.width == source.width ? 0 : static_cast<size_t>(target.width), 0);
}

// The source row at the target's width: the row itself when the widths agree.
const uint32_t* CStretch::ScaledRow(const PixelRows& source, int row)
{
    const uint32_t* in = Row(source, row);
    if (m_targetWidth == m_sourceWidth)
        return in;
    for (int slot = 0; slot < 2; ++slot) {
        if (m_scaledRow[slot] == row)
            return m_scaled[slot].data();
    }
    // Rows are asked for top to bottom, a pair at a time: the row with the lower
    // number is the one no longer needed.
    const int slot = m_scaledRow[0] < m_scaledRow[1] ? 0 : 1;
    uint32_t* out = m_scaled[slot].data();
    m_scaledRow[slot] = row;
    const Sample* columns = m_columns.data();
    int x = 0;
#if defined(__SSE2__)
    if (m_sourceWidth > 1) {
        // Each column's pair of source pixels in one 64-bit read, weighted lane by
        // lane; the halves of two columns are then added, four columns stored at once.
        const __m128i zero = _mm_setzero_si128();
        const __m128i round = _mm_set1_epi16(128);
        const PairWeights* weights = m_columnWeights.data();
        auto weighted = [&](int column) {
            const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + columns[column].first));
            return _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(weights[column].lanes)));
        };
        auto sum = [&](__m128i left, __m128i right) {
            const __m128i total = _mm_add_epi16(_mm_unpacklo_epi64(left, right), _mm_unpackhi_epi64(left, right));
            return _mm_srli_epi16(_mm_add_epi16(total, round), 8);
        };
        for (; x + 4 <= m_targetWidth; x += 4) {
            const __m128i first = sum(weighted(x), weighted(x + 1));
            const __m128i second = sum(weighted(x + 2), weighted(x + 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(first, second));
        }
    }
#endif
    for (; x < m_targetWidth; ++x)
        out[x] = Blend(in[columns[x].first], in[columns[x].second], columns[x].weight);
    return out;
}

void CStretch::Run(const PixelRows& source, const PixelRows& target, const ColourTable* table)
{
    if (!source.pixels || !target.pixels || source.width <= 0 || source.height <= 0 || target.width <= 0 ||
        target.height <= 0)
        return;
    Prepare(source, target);
    m_scaledRow[0] = m_scaledRow[1] = -1; // the source's pixels are new
    const int width = target.width;
    for (int y = 0; y < target.height; ++y) {
        const Sample& sample = m_rows[static_cast<size_t>(y)];
        uint32_t* out = Row(target, y);
        const uint32_t* above = ScaledRow(source, sample.first);
        if (sample.weight == 0)
            std::memcpy(out, above, static_cast<size_t>(width) * sizeof(uint32_t));
        else if (sample.weight == 256)
            std::memcpy(out, ScaledRow(source, sample.second), static_cast<size_t>(width) * sizeof(uint32_t));
        else
            BlendRows(above, ScaledRow(source, sample.second), out, width, sample.weight);
        if (table) {
            for (int x = 0; x < width; ++x)
                out[x] = Map(out[x], *table);
        }
    }
}

} // namespace gfx
