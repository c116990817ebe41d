// The resampling filter and cursor. The filter is a Kaiser-windowed sinc whose stop
// band begins at the lower rate's Nyquist frequency, so nothing above what the output
// can carry folds back into it, and a low-rate source shows no images of itself. Only
// when a source that carries the whole audible band is raised a little may the stop
// band begin later: the images that then pass all end up above 20 kHz, and the filter
// is a third as long (the common case: 44100 Hz music on a 48000 Hz device). Once that
// later stop band would lie past the source's own rate (from twice the rate on, and
// 48000 Hz on an 88200 Hz device), the filter would shrink to a few taps whose cut-off
// is far above the source's band: the pass band sags and the images, barely lowered,
// raise the peaks past the source's, so the strict filter holds there. The pass band
// ends at 90 % of the lower Nyquist frequency, or 20 kHz; each phase's
// coefficients sum to exactly 1, so a constant stays constant.
#include "backend/audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace audio {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Attenuation of the stop band, in decibels.
constexpr double kStopbandDb = 65.0;
constexpr double kPassbandShare = 0.9;
constexpr double kAudibleLimit = 20000.0;
// Bounds for extreme ratios: past them the pass band narrows instead.
constexpr int kMaxTaps = 1024;
constexpr size_t kMaxTableFloats = size_t(1) << 18;
// Rows stored for a ratio with more phases than fit: linear interpolation between them
// errs by less than -90 dB.
constexpr uint32_t kInterpolatedSteps = 256;
// Source frames one pass of the cursor may advance; bounds the window.
constexpr uint64_t kSpan = 2048;

double BesselI0(double x)
{
    double sum = 1.0, term = 1.0;
    const double half = x / 2.0;
    for (int k = 1; k < 200 && term > 1e-14 * sum; ++k) {
        term *= (half / k) * (half / k);
        sum += term;
    }
    return sum;
}

struct Design {
    int taps;
    double cutoff; // cycles per source frame
    double beta;
};

Design MakeDesign(int rate, int mixRate)
{
    const double nyquist = std::min(rate, mixRate) / 2.0;
    double pass = std::min(kPassbandShare * nyquist, kAudibleLimit);
    double stop = nyquist;
    // Raising a rate that carries the audible band already, a little: an image may pass
    // wherever it lands above the audible band, folded at the mix rate's Nyquist
    // frequency or not.
    if (mixRate > rate && nyquist >= kAudibleLimit && mixRate - kAudibleLimit < rate)
        stop = mixRate - kAudibleLimit;
    // Kaiser's estimate of the length for this attenuation and transition width.
    const double perTap = 14.36 / rate;
    int taps = static_cast<int>(std::ceil((kStopbandDb - 7.95) / (perTap * (stop - pass))));
    taps = (taps + 7) / 8 * 8;
    if (taps > kMaxTaps) {
        taps = kMaxTaps;
        pass = std::max(stop - (kStopbandDb - 7.95) / (perTap * taps), 0.5 * stop);
    }
    Design design;
    design.taps = taps;
    design.cutoff = (pass + stop) / 2.0 / rate;
    design.beta = 0.1102 * (kStopbandDb - 8.7);
    return design;
}

// The coefficients for an output frame lying fraction (0..1) after the source frame
// at tap taps / 2 - 1, normalised to a sum of 1, each stored twice (left, right).
void FillRow(const Design& design, double fraction, float* row)
{
    const int half = design.taps / 2;
    const double i0Beta = BesselI0(design.beta);
    double sum = 0.0;
    std::vector<double> values(static_cast<size_t>(design.taps));
    for (int j = 0; j < design.taps; ++j) {
        const double x = j - (half - 1) - fraction; // source frames from the output time
        const double y = 2.0 * design.cutoff * x;
        const double sinc = y == 0.0 ? 1.0 : std::sin(kPi * y) / (kPi * y);
        const double edge = x / half;
        const double window = BesselI0(design.beta * std::sqrt(std::max(0.0, 1.0 - edge * edge))) / i0Beta;
        values[static_cast<size_t>(j)] = 2.0 * design.cutoff * sinc * window;
        sum += values[static_cast<size_t>(j)];
    }
    for (int j = 0; j < design.taps; ++j)
        row[2 * j] = row[2 * j + 1] = static_cast<float>(values[static_cast<size_t>(j)] / sum);
}

typedef float Vec4 __attribute__((vector_size(16)));
typedef float Vec8 __attribute__((vector_size(32)));

// Adds the products of two vectors' worth of taps to the sums a and b.
template <typename V>
__attribute__((always_inline)) inline void MultiplyAdd(V& a, V& b, const float* row, const float* frames)
{
    constexpr int kLanes = sizeof(V) / sizeof(float);
    V c, x;
    std::memcpy(&c, row, sizeof c);
    std::memcpy(&x, frames, sizeof x);
    a += c * x;
    std::memcpy(&c, row + kLanes, sizeof c);
    std::memcpy(&x, frames + kLanes, sizeof x);
    b += c * x;
}

// Folds a vector of sums whose lanes alternate left and right to four lanes.
template <typename V>
__attribute__((always_inline)) inline Vec4 Fold(const V& v)
{
    constexpr int kLanes = sizeof(V) / sizeof(float);
    Vec4 halves[kLanes / 4];
    std::memcpy(halves, &v, sizeof v);
    Vec4 sum = halves[0];
    for (int h = 1; h < kLanes / 4; ++h)
        sum += halves[h];
    return sum;
}

// Adds count output frames from the window of interleaved stereo frames: output k
// takes the taps starting at frame (phase + k * advance) / phases of the window. The
// dot products are the mixer's hot loop, written for vectors of type V; no vector
// crosses a call, so builds with and without AVX agree on how functions are called.
template <typename V, typename Rows>
__attribute__((always_inline)) inline void MixRun(const CResampleFilter& filter, const Rows& rowFor,
                                                  const float* window, uint32_t phase, int count, float gain,
                                                  float* accumulator, float* scratch)
{
    constexpr int kLanes = sizeof(V) / sizeof(float);
    const int width = 2 * filter.GetTaps(); // a multiple of 16
    const uint32_t phases = filter.GetPhaseCount();
    const size_t whole = 2 * (filter.GetAdvance() / phases);
    const uint32_t part = filter.GetAdvance() % phases;
    const float* frames = window;
    const auto step = [&]() {
        frames += whole;
        phase += part;
        const bool wrapped = phase >= phases;
        phase -= wrapped ? phases : 0;
        frames += wrapped ? 2 : 0;
    };
    // Two output frames at a time, in one pass over the taps: their sums are folded
    // together and stored at once.
    int k = 0;
    for (; k + 1 < count; k += 2) {
        const float* row1 = rowFor(phase, scratch);
        const float* frames1 = frames;
        step();
        const float* row2 = rowFor(phase, scratch + width);
        const float* frames2 = frames;
        step();
        V a1 = {}, b1 = {}, a2 = {}, b2 = {};
        for (int j = 0; j < width; j += 2 * kLanes) {
            MultiplyAdd(a1, b1, row1 + j, frames1 + j);
            MultiplyAdd(a2, b2, row2 + j, frames2 + j);
        }
        const Vec4 first = Fold(a1 + b1), second = Fold(a2 + b2);
        const Vec4 pairs = __builtin_shufflevector(first, second, 0, 1, 4, 5) +
                           __builtin_shufflevector(first, second, 2, 3, 6, 7);
        Vec4 target;
        std::memcpy(&target, accumulator + 2 * k, sizeof target);
        target += pairs * gain;
        std::memcpy(accumulator + 2 * k, &target, sizeof target);
    }
    // A last frame alone, summed in the same order, so that how the output is cut into
    // blocks never changes a sample.
    if (k < count) {
        const float* row = rowFor(phase, scratch);
        V a = {}, b = {};
        for (int j = 0; j < width; j += 2 * kLanes)
            MultiplyAdd(a, b, row + j, frames + j);
        const Vec4 sum = Fold(a + b);
        accumulator[2 * k] += (sum[0] + sum[2]) * gain;
        accumulator[2 * k + 1] += (sum[1] + sum[3]) * gain;
    }
}

// The stored rows are looked up directly (kept in registers through the loop); only
// interpolated ones go through the filter.
template <typename V>
__attribute__((always_inline)) inline void MixRows(const CResampleFilter& filter, const float* window, uint32_t phase,
                                                   int count, float gain, float* accumulator, float* scratch)
{
    if (const float* table = filter.StoredRows()) {
        const size_t width = 2 * static_cast<size_t>(filter.GetTaps());
        const auto stored = [table, width](uint32_t at, float*) { return table + at * width; };
        MixRun<V>(filter, stored, window, phase, count, gain, accumulator, scratch);
    } else {
        const auto interpolated = [&filter](uint32_t at, float* rowScratch) { return filter.Row(at, rowScratch); };
        MixRun<V>(filter, interpolated, window, phase, count, gain, accumulator, scratch);
    }
}

void MixPortable(const CResampleFilter& filter, const float* window, uint32_t phase, int count, float gain,
                 float* accumulator, float* scratch)
{
    MixRows<Vec4>(filter, window, phase, count, gain, accumulator, scratch);
}

#if defined(__x86_64__)
// Eight lanes and fused multiply-adds where the processor has them.
__attribute__((target("avx2,fma"))) void MixWide(const CResampleFilter& filter, const float* window, uint32_t phase,
                                                 int count, float gain, float* accumulator, float* scratch)
{
    MixRows<Vec8>(filter, window, phase, count, gain, accumulator, scratch);
}

bool HasWideVectors()
{
    static const bool wide = [] {
        __builtin_cpu_init(); // may run before the runtime's own initialisation
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return wide;
}
#endif

void MixWindow(const CResampleFilter& filter, const float* window, uint32_t phase, int count, float gain,
               float* accumulator, float* scratch)
{
#if defined(__x86_64__)
    if (HasWideVectors())
        return MixWide(filter, window, phase, count, gain, accumulator, scratch);
#endif
    MixPortable(filter, window, phase, count, gain, accumulator, scratch);
}

// Converts count frames starting at source frame first (which may lie before the start
// or past the end) into interleaved stereo floats, mono sent to both sides.
void ReadFrames(const SourceFrames& source, int64_t first, uint64_t count, float* target)
{
    uint64_t i = 0;
    while (i < count) {
        const int64_t at = first + static_cast<int64_t>(i);
        uint64_t run;
        if (at < 0 || (!source.looping && static_cast<uint64_t>(at) >= source.frames)) {
            run = at < 0 ? std::min<uint64_t>(count - i, static_cast<uint64_t>(-at)) : count - i;
            std::fill(target + 2 * i, target + 2 * (i + run), 0.0f);
        } else {
            const uint64_t index = static_cast<uint64_t>(at) % source.frames;
            run = std::min<uint64_t>(count - i, source.frames - index);
            float* out = target + 2 * i;
            if (source.channels == 1) {
                const int16_t* samples = source.samples + index;
                for (uint64_t k = 0; k < run; ++k)
                    out[2 * k] = out[2 * k + 1] = samples[k];
            } else {
                const int16_t* samples = source.samples + 2 * index;
                for (uint64_t k = 0; k < 2 * run; ++k)
                    out[k] = samples[k];
            }
        }
        i += run;
    }
}

} // namespace

CResampleFilter::CResampleFilter(int rate, int mixRate) : m_rate(rate)
{
    if (rate == mixRate)
        return;
    const int divisor = std::gcd(rate, mixRate);
    m_phases = static_cast<uint32_t>(mixRate / divisor);
    m_advance = static_cast<uint32_t>(rate / divisor);
    const Design design = MakeDesign(rate, mixRate);
    m_taps = design.taps;
    const size_t width = 2 * static_cast<size_t>(m_taps);
    if (m_phases * width <= kMaxTableFloats) {
        m_storedRows = m_phases;
        m_table.resize(m_phases * width);
        for (uint32_t phase = 0; phase < m_phases; ++phase)
            FillRow(design, static_cast<double>(phase) / m_phases, m_table.data() + phase * width);
    } else {
        // Too many phases to store: rows at even steps, the last one a whole frame on.
        const uint32_t steps = kInterpolatedSteps;
        m_storedRows = steps + 1;
        m_table.resize(m_storedRows * width);
        for (uint32_t row = 0; row <= steps; ++row)
            FillRow(design, static_cast<double>(row) / steps, m_table.data() + row * width);
    }
}

const float* CResampleFilter::Interpolate(uint32_t phase, float* scratch) const
{
    const size_t taps = 2 * static_cast<size_t>(m_taps);
    const uint64_t steps = m_storedRows - 1;
    const uint64_t scaled = static_cast<uint64_t>(phase) * steps;
    const size_t row = static_cast<size_t>(scaled / m_phases);
    const float fraction = static_cast<float>(scaled % m_phases) / static_cast<float>(m_phases);
    const float* a = m_table.data() + row * taps;
    const float* b = a + taps;
    for (size_t j = 0; j < taps; ++j)
        scratch[j] = a[j] + (b[j] - a[j]) * fraction;
    return scratch;
}

void CResampler::SetFilter(std::shared_ptr<const CResampleFilter> filter)
{
    m_filter = std::move(filter);
    m_phase = 0;
    m_primed = false;
    const size_t taps = static_cast<size_t>(m_filter->GetTaps());
    m_window.assign(taps == 0 ? 0 : 2 * (kSpan + taps + 8), 0.0f);
    m_scratch.assign(4 * taps, 0.0f); // two interpolated rows
}

void CResampler::SetFrame(uint32_t frame)
{
    m_frame = frame;
    m_phase = 0;
    m_primed = false;
}

void CResampler::Prime(const SourceFrames& source)
{
    const int half = m_filter->GetTaps() / 2;
    ReadFrames(source, static_cast<int64_t>(m_frame) - half + 1, static_cast<uint64_t>(half), m_window.data());
    m_primed = true;
}

int CResampler::Mix(const SourceFrames& source, float gain, float* accumulator, int count)
{
    if (source.frames == 0 || count <= 0 || !m_filter)
        return 0;
    if (!m_filter->IsCopy())
        return MixFiltered(source, gain, accumulator, count);
    const int channels = source.channels;
    int done = 0;
    while (done < count && m_frame < source.frames) {
        const int run = static_cast<int>(std::min<uint64_t>(count - done, source.frames - m_frame));
        const int16_t* samples = source.samples + static_cast<size_t>(m_frame) * channels;
        float* target = accumulator + 2 * done;
        for (int k = 0; k < run; ++k) {
            const float left = samples[k * channels];
            const float right = samples[k * channels + channels - 1];
            target[2 * k] += left * gain;
            target[2 * k + 1] += right * gain;
        }
        m_frame += static_cast<uint32_t>(run);
        m_advanced += static_cast<uint64_t>(run);
        done += run;
        if (m_frame == source.frames && source.looping)
            m_frame = 0;
    }
    return done;
}

int CResampler::MixFiltered(const SourceFrames& source, float gain, float* accumulator, int count)
{
    const CResampleFilter& filter = *m_filter;
    const uint64_t half = static_cast<uint64_t>(filter.GetTaps() / 2);
    const uint64_t phases = filter.GetPhaseCount();
    const uint64_t advance = filter.GetAdvance();
    if (!m_primed)
        Prime(source);
    int done = 0;
    while (done < count && (source.looping || m_frame < source.frames)) {
        uint64_t n = static_cast<uint64_t>(count - done);
        n = std::min(n, (kSpan * phases - m_phase) / advance + 1);
        if (!source.looping) {
            const uint64_t left = static_cast<uint64_t>(source.frames - m_frame) * phases - m_phase;
            n = std::min(n, (left + advance - 1) / advance);
        }
        // The frames up to half a filter past the last output's frame.
        const uint64_t last = (m_phase + (n - 1) * advance) / phases;
        ReadFrames(source, static_cast<int64_t>(m_frame) + 1, last + half, m_window.data() + 2 * half);
        MixWindow(filter, m_window.data(), m_phase, static_cast<int>(n), gain, accumulator + 2 * done,
                  m_scratch.data());

        const uint64_t total = m_phase + n * advance;
        const uint64_t moved = total / phases;
        m_phase = static_cast<uint32_t>(total % phases);
        // The history for the next pass: the half filter up to the new position.
        std::memmove(m_window.data(), m_window.data() + 2 * moved, 2 * half * sizeof(float));
        const uint64_t frame = m_frame + moved;
        m_advanced += source.looping ? moved : std::min<uint64_t>(moved, source.frames - m_frame);
        m_frame = static_cast<uint32_t>(source.looping ? frame % source.frames
                                                       : std::min<uint64_t>(frame, source.frames));
        done += static_cast<int>(n);
    }
    return done;
}

} // namespace audio
