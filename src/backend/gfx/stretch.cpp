// Bilinear scaling of 32-bit pixels in two passes: each source row that is needed is
// scaled across once (two rows are kept), and each target row blends the two rows
// above and below its sample points. Every channel is (a x (128 - w) + b x w + 64) / 128
// with 7-bit weights, computed alike by every kernel: AVX2 where the processor has it
// (byte shuffles in place of gathers, which are slow on many processors), SSE2 on any
// other x86-64, else two channels at a time in 32-bit words.
#include "backend/gfx/stretch.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define MARROWICK_STRETCH_X86 1
#include <immintrin.h>
#endif

namespace gfx {

namespace {

constexpr uint32_t kWhole = 128; // the weights' unit

inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight)
{
    const uint32_t keep = kWhole - weight;
    const uint32_t redBlue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight + 0x400040) >> 7) & 0xFF00FF;
    const uint32_t alphaGreen =
        ((((a >> 8) & 0xFF00FF) * keep + ((b >> 8) & 0xFF00FF) * weight + 0x400040) << 1) & 0xFF00FF00;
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

#if defined(MARROWICK_STRETCH_X86)
bool HasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// The kernels make pixels from x on in steps of their width, as far as `end`
// allows, and return where they stopped; the scalar loops finish the row.

int BlendRowsSse2(const uint32_t* above, const uint32_t* below, uint32_t* out, int x, int end, uint32_t weight)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(64);
    const __m128i keep = _mm_set1_epi16(static_cast<short>(kWhole - weight));
    const __m128i take = _mm_set1_epi16(static_cast<short>(weight));
    for (; x + 4 <= end; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keep),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), take));
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keep),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), take));
        low = _mm_srli_epi16(_mm_add_epi16(low, round), 7);
        high = _mm_srli_epi16(_mm_add_epi16(high, round), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
    return x;
}

__attribute__((target("avx2"))) int BlendRowsAvx2(const uint32_t* above, const uint32_t* below, uint32_t* out,
                                                  int x, int end, uint32_t weight)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi16(64);
    const __m256i keep = _mm256_set1_epi16(static_cast<short>(kWhole - weight));
    const __m256i take = _mm256_set1_epi16(static_cast<short>(weight));
    for (; x + 8 <= end; x += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + x));
        __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), keep),
                                       _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), take));
        __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), keep),
                                        _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), take));
        low = _mm256_srli_epi16(_mm256_add_epi16(low, round), 7);
        high = _mm256_srli_epi16(_mm256_add_epi16(high, round), 7);
        // Unpacking and packing stay within each 128-bit half: the order holds.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(low, high));
    }
    return x;
}

// Each column's pair of source pixels (first, first + 1) in one 64-bit read, weighted
// lane by lane (weights: 8 lanes a column); the halves of two columns are then
// added, four columns stored at once.
int ScaleAcrossSse2(const uint32_t* in, uint32_t* out, int x, int end, const int* firsts, const void* weights)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(64);
    const __m128i* lanes = static_cast<const __m128i*>(weights);
    auto weighted = [&](int column) {
        const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + firsts[column]));
        return _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero), _mm_load_si128(lanes + column));
    };
    auto sum = [&](__m128i left, __m128i right) {
        const __m128i total = _mm_add_epi16(_mm_unpacklo_epi64(left, right), _mm_unpackhi_epi64(left, right));
        return _mm_srli_epi16(_mm_add_epi16(total, round), 7);
    };
    for (; x + 4 <= end; x += 4) {
        const __m128i first = sum(weighted(x), weighted(x + 1));
        const __m128i second = sum(weighted(x + 2), weighted(x + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(first, second));
    }
    return x;
}

// Two columns per 128-bit half: the four source pixels from the first column's first
// are read, offset by 128 to signed bytes, shuffled into (a, b) byte pairs per
// channel and multiplied by the (128 - w, w) weight bytes and added in one step;
// adding 128 x 128 back takes the offset out again.
__attribute__((target("avx2"))) inline __m256i FourColumns(const uint32_t* in, const int* firsts,
                                                           const __m256i* shuffles, const __m256i* weights)
{
    const __m256i pixels = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + firsts[0]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + firsts[2])), 1);
    const __m256i pairs =
        _mm256_shuffle_epi8(_mm256_xor_si256(pixels, _mm256_set1_epi8(static_cast<char>(0x80))),
                            _mm256_loadu_si256(shuffles));
    const __m256i sums = _mm256_maddubs_epi16(_mm256_loadu_si256(weights), pairs);
    return _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(128 * 128 + 64)), 7);
}

__attribute__((target("avx2"))) int ScaleAcrossAvx2(const uint32_t* in, uint32_t* out, int x, int end,
                                                    const int* firsts, const void* shuffles, const void* weights)
{
    const __m128i* pairShuffles = static_cast<const __m128i*>(shuffles);
    const __m128i* pairWeights = static_cast<const __m128i*>(weights);
    for (; x + 8 <= end; x += 8) {
        const int pair = x / 2;
        const __m256i first = FourColumns(in, firsts + x, reinterpret_cast<const __m256i*>(pairShuffles + pair),
                                          reinterpret_cast<const __m256i*>(pairWeights + pair));
        const __m256i second =
            FourColumns(in, firsts + x + 4, reinterpret_cast<const __m256i*>(pairShuffles + pair + 2),
                        reinterpret_cast<const __m256i*>(pairWeights + pair + 2));
        // Columns 0 1 4 5 | 2 3 6 7 after packing.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), _MM_SHUFFLE(3, 1, 2, 0)));
    }
    return x;
}
#endif

// out = above and below blended, the same weight for the whole row.
void BlendRows(const uint32_t* above, const uint32_t* below, uint32_t* out, int width, uint32_t weight)
{
    int x = 0;
#if defined(MARROWICK_STRETCH_X86)
    x = HasAvx2() ? BlendRowsAvx2(above, below, out, x, width, weight)
                  : BlendRowsSse2(above, below, out, x, width, weight);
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
                weight = static_cast<uint32_t>(((position % unit) * kWhole + targetSize) / unit);
            }
            if (weight == kWhole) {
                ++first;
                weight = 0;
            }
            if (first >= sourceSize - 1) {
                first = sourceSize - 1;
                weight = 0;
            }
            if (weight == 0 && first == sourceSize - 1 && sourceSize > 1) {
                --first;
                weight = kWhole;
            }
            (*out)[static_cast<size_t>(t)] = {first, sourceSize > 1 ? first + 1 : first, weight};
        }
    };
    samples(source.width, target.width, &m_columns);
    samples(source.height, target.height, &m_rows);

    const size_t columns = m_columns.size();
    m_columnFirsts.resize(columns);
    m_columnWeights.resize(columns);
    for (size_t x = 0; x < columns; ++x) {
        m_columnFirsts[x] = m_columns[x].first;
        uint16_t lanes[8];
        for (int lane = 0; lane < 4; ++lane) {
            lanes[lane] = static_cast<uint16_t>(kWhole - m_columns[x].weight);
            lanes[lane + 4] = static_cast<uint16_t>(m_columns[x].weight);
        }
        std::memcpy(m_columnWeights[x].bytes, lanes, sizeof lanes);
    }
    // Pairs of columns whose pixels lie in the four from the first one's first, as far
    // as the run of such pairs goes (a source less than half as wide breaks it) and
    // the four stay inside the row.
    m_pairShuffles.assign(columns / 2, Block{});
    m_pairWeights.assign(columns / 2, Block{});
    m_shuffledColumns = 0;
    for (size_t pair = 0; pair < columns / 2; ++pair) {
        const int base = m_columns[2 * pair].first;
        const int offset = m_columns[2 * pair + 1].first - base;
        if (source.width < 2 || offset < 0 || offset > 2 || base + 4 > source.width)
            break;
        for (int half = 0; half < 2; ++half) {
            const Sample& column = m_columns[2 * pair + half];
            const int at = half ? offset : 0;
            for (int channel = 0; channel < 4; ++channel) {
                m_pairShuffles[pair].bytes[8 * half + 2 * channel] = static_cast<uint8_t>(4 * at + channel);
                m_pairShuffles[pair].bytes[8 * half + 2 * channel + 1] = static_cast<uint8_t>(4 * (at + 1) + channel);
                m_pairWeights[pair].bytes[8 * half + 2 * channel] = static_cast<uint8_t>(kWhole - column.weight);
                m_pairWeights[pair].bytes[8 * half + 2 * channel + 1] = static_cast<uint8_t>(column.weight);
            }
        }
        m_shuffledColumns = static_cast<int>(2 * pair + 2);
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
#if defined(MARROWICK_STRETCH_X86)
    if (m_sourceWidth > 1) {
        if (HasAvx2())
            x = ScaleAcrossAvx2(in, out, x, m_shuffledColumns, m_columnFirsts.data(), m_pairShuffles.data(),
                                m_pairWeights.data());
        x = ScaleAcrossSse2(in, out, x, m_targetWidth, m_columnFirsts.data(), m_columnWeights.data());
    }
#endif
    for (; x < m_targetWidth; ++x)
        out[x] = Blend(in[columns[x].first], in[columns[x].second], columns[x].weight);
    return out;
}

void CStretch::Run(const PixelRows& source, const PixelRows& target, const ColourTable* table,
                   std::vector<RowSpan>* written, const std::vector<RowSpan>* mayDiffer)
{
    if (written)
        written->clear();
    if (!source.pixels || !target.pixels || source.width <= 0 || source.height <= 0 || target.width <= 0 ||
        target.height <= 0)
        return;
    const bool sameSource = source.width == m_sourceWidth && source.height == m_sourceHeight;
    const bool kept = m_kept && sameSource && target.pixels == m_lastTarget.pixels &&
                      target.width == m_lastTarget.width && target.height == m_lastTarget.height &&
                      target.pitch == m_lastTarget.pitch && (table != nullptr) == m_lastHadTable &&
                      (!table || std::memcmp(table, &m_lastTable, sizeof m_lastTable) == 0);
    Prepare(source, target);
    m_lastTarget = target;
    m_lastHadTable = table != nullptr;
    if (table)
        m_lastTable = *table;
    m_kept = true;

    // The rows that differ from the last run's source, kept for the next comparison.
    const size_t rowBytes = static_cast<size_t>(source.width) * sizeof(uint32_t);
    m_lastSource.resize(static_cast<size_t>(source.width) * source.height);
    m_rowChanged.assign(static_cast<size_t>(source.height), true);
    size_t span = 0;
    for (int y = 0; y < source.height; ++y) {
        if (kept && mayDiffer) {
            while (span < mayDiffer->size() && (*mayDiffer)[span].end <= y)
                ++span;
            if (span == mayDiffer->size() || (*mayDiffer)[span].first > y) {
                m_rowChanged[static_cast<size_t>(y)] = false;
                continue;
            }
        }
        uint32_t* last = &m_lastSource[static_cast<size_t>(y) * source.width];
        const uint32_t* now = Row(source, y);
        if (kept && std::memcmp(last, now, rowBytes) == 0)
            m_rowChanged[static_cast<size_t>(y)] = false;
        else
            std::memcpy(last, now, rowBytes);
    }

    m_scaledRow[0] = m_scaledRow[1] = -1; // the source's pixels are new
    const int width = target.width;
    const size_t lineBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    for (int y = 0; y < target.height; ++y) {
        const Sample& sample = m_rows[static_cast<size_t>(y)];
        if (!m_rowChanged[static_cast<size_t>(sample.first)] && !m_rowChanged[static_cast<size_t>(sample.second)])
            continue;
        if (written) {
            if (!written->empty() && written->back().end == y)
                written->back().end = y + 1;
            else
                written->push_back({y, y + 1});
        }
        uint32_t* out = Row(target, y);
        if (sample.weight == 0) {
            std::memcpy(out, ScaledRow(source, sample.first), lineBytes);
        } else if (sample.weight == kWhole) {
            std::memcpy(out, ScaledRow(source, sample.second), lineBytes);
        } else {
            const uint32_t* above = ScaledRow(source, sample.first);
            const uint32_t* below = ScaledRow(source, sample.second);
            BlendRows(above, below, out, width, sample.weight);
        }
        if (table) {
            for (int x = 0; x < width; ++x)
                out[x] = Map(out[x], *table);
        }
    }
}

} // namespace gfx
