// Resampling in the offline mixer: tones at every common rate keep their frequency and
// level and gain nothing beside them (nor, where no image may pass, above their peaks,
// also on devices at twice a source's rate and more), tones the output cannot carry
// are removed instead of folding back, loops wrap without a click, positions stay
// exact in the buffer's own frames, a buffer at the mix rate is copied, and a pause or
// a change of the mix rate goes on where it was.
#include "backend/audio/device.h"
#include "support/signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using audio::BufferFormat;
using audio::CBuffer;
using audio::CDevice;
using testing_support::Decibels;
using testing_support::FitTones;
using testing_support::MaxStep;
using testing_support::SideRms;
using testing_support::SineStep;

constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitude = 16000.0;

// A buffer of a tone at hz: the left side (or the only one) at kAmplitude, the right
// side a quarter period later at half of it.
std::unique_ptr<CBuffer> ToneBuffer(CDevice& device, int channels, int rate, uint32_t frames, double hz)
{
    const BufferFormat format{channels, rate};
    auto buffer = device.CreateBuffer(format, frames * format.BlockAlign());
    if (!buffer)
        return nullptr;
    void* area = nullptr;
    if (!buffer->Lock(0, frames * format.BlockAlign(), &area))
        return nullptr;
    auto* samples = static_cast<int16_t*>(area);
    for (uint32_t i = 0; i < frames; ++i) {
        const double w = 2.0 * kPi * hz * i / rate;
        samples[i * channels] = static_cast<int16_t>(std::lrint(kAmplitude * std::sin(w)));
        if (channels == 2)
            samples[i * channels + 1] = static_cast<int16_t>(std::lrint(kAmplitude / 2 * std::cos(w)));
    }
    buffer->Unlock();
    return buffer;
}

std::vector<int16_t> Render(CDevice& device, long frames, int block = 800)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (long at = 0; at < frames; at += block)
        device.Render(out.data() + 2 * at, static_cast<int>(std::min<long>(block, frames - at)));
    return out;
}

double SideAmplitude(int channels, int side)
{
    return channels == 2 && side == 1 ? kAmplitude / 2 : kAmplitude;
}

struct ToneCase {
    int rate;
    int mixRate;
    double hz;
    bool heard; // within the band both rates carry; otherwise above the output's Nyquist frequency
};

void PrintTo(const ToneCase& c, std::ostream* os)
{
    *os << c.hz << " Hz in a " << c.rate << " Hz buffer mixed at " << c.mixRate << " Hz";
}

// Every pair of common rates with a low and a high tone of the band both carry, and,
// where the buffer carries more than the output, tones just above the output's Nyquist
// frequency and near the buffer's own. 15 kHz at 44100 Hz and 18 kHz at 48000 Hz are
// the tones that plain interpolation to 22050 Hz folds to 7050 Hz and 4050 Hz.
std::vector<ToneCase> ToneCases()
{
    std::vector<ToneCase> cases;
    for (int mixRate : {48000, 44100, 22050}) {
        for (int rate : {11025, 22050, 44100, 48000}) {
            const double band = std::min(rate, mixRate) / 2.0;
            for (double hz : {1000.0, 0.8 * band})
                cases.push_back({rate, mixRate, std::round(hz), true});
            for (double hz : {15000.0, 18000.0}) {
                if (hz < 0.8 * band)
                    cases.push_back({rate, mixRate, hz, true});
                else if (hz > mixRate / 2.0 && hz < rate / 2.0)
                    cases.push_back({rate, mixRate, hz, false});
            }
            if (rate > mixRate) {
                cases.push_back({rate, mixRate, std::round(1.03 * mixRate / 2), false});
                cases.push_back({rate, mixRate, std::round(0.97 * rate / 2), false});
            }
        }
    }
    // Devices at twice a source's rate or more, which carry every image of its band.
    for (int mixRate : {88200, 96000, 192000}) {
        for (int rate : {22050, 44100, 48000})
            cases.push_back({rate, mixRate, 10000.0, true});
    }
    // A rate with too many phases to store, whose coefficients are interpolated.
    cases.push_back({32001, 48000, 1000.0, true});
    cases.push_back({32001, 48000, 12800.0, true});
    cases.push_back({48000, 32001, 17000.0, false});
    return cases;
}

class ResampledTone : public ::testing::TestWithParam<ToneCase> {};

// Raising a rate that carries the whole audible band a little (to less than 20 kHz past
// itself) lets an image pass where it lands above 20 kHz (at the folded frequency); for
// a tone it is a second, inaudible sine. Further up, no image passes.
double UltrasonicImage(const ToneCase& c)
{
    const double image = c.mixRate - (c.rate - c.hz);
    return c.rate < c.mixRate && c.mixRate - 20000 < c.rate && c.rate >= 40000 && image > 20000.0 ? image : 0.0;
}

// How far the filter's pass band may lift a tone: its ripple, as small as the stop
// band's attenuation (65 dB), and the last bit's rounding.
double PassBandLimit(double amplitude)
{
    return amplitude * (1.0 + std::pow(10.0, -65.0 / 20.0)) + 1.0;
}

// The largest magnitude of one side over frames [from, to).
int Peak(const std::vector<int16_t>& out, int side, long from, long to)
{
    int peak = 0;
    for (long i = from; i < to; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(out[static_cast<size_t>(2 * i + side)])));
    return peak;
}

TEST_P(ResampledTone, KeepsItsFrequencyAndLevelOrIsRemoved)
{
    const ToneCase c = GetParam();
    std::vector<double> fitted{c.hz};
    if (UltrasonicImage(c) > 0.0)
        fitted.push_back(UltrasonicImage(c));
    for (int channels : {1, 2}) {
        CDevice device(c.mixRate);
        auto buffer = ToneBuffer(device, channels, c.rate, static_cast<uint32_t>(c.rate * 3 / 2), c.hz);
        ASSERT_TRUE(buffer);
        buffer->Play(false);
        const std::vector<int16_t> out = Render(device, c.mixRate);
        // The steady part, well after the start.
        const long from = 512, to = 512 + c.mixRate / 2;
        for (int side = 0; side < 2; ++side) {
            const double rms = SideAmplitude(channels, side) / std::sqrt(2.0);
            if (c.heard) {
                // Where no image may pass, nothing but the tone adds to its peaks.
                if (UltrasonicImage(c) == 0.0) {
                    EXPECT_LE(Peak(out, side, from, to), PassBandLimit(SideAmplitude(channels, side)))
                        << channels << " channels, side " << side << ": louder than the buffer's tone";
                }
                const testing_support::ToneFit fit = FitTones(out, side, from, to, fitted, c.mixRate);
                EXPECT_NEAR(Decibels(fit.amplitudes[0] / SideAmplitude(channels, side)), 0.0, 0.5)
                    << channels << " channels, side " << side;
                EXPECT_LE(Decibels(fit.rest / rms), -50.0) << channels << " channels, side " << side;
            } else {
                EXPECT_LE(Decibels(SideRms(out, side, from, to) / rms), -50.0)
                    << channels << " channels, side " << side;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ResampledTone, ::testing::ValuesIn(ToneCases()),
                         [](const ::testing::TestParamInfo<ToneCase>& info) {
                             return std::to_string(info.param.rate) + "HzAt" + std::to_string(info.param.mixRate) +
                                    "_" + std::to_string(static_cast<int>(info.param.hz)) + "Hz" +
                                    (info.param.heard ? "_Heard" : "_Removed");
                         });

struct LoopCase {
    int rate;
    int channels;
    uint32_t period; // frames of one period of the tone
    uint32_t periods;
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, " << c.channels << " channels, " << c.periods << " periods of " << c.period << " frames";
}

class LoopWrap : public ::testing::TestWithParam<LoopCase> {};

// A buffer holding whole periods loops into a steady tone: the largest step from frame
// to frame stays that of the tone, and nothing appears beside it. The shortest buffers
// are shorter than the filter, so it reaches across several wraps at once.
TEST_P(LoopWrap, LoopsWithoutAClick)
{
    const LoopCase c = GetParam();
    constexpr int kMixRate = 48000;
    const double hz = static_cast<double>(c.rate) / c.period;
    CDevice device(kMixRate);
    auto buffer = ToneBuffer(device, c.channels, c.rate, c.period * c.periods, hz);
    ASSERT_TRUE(buffer);
    buffer->Play(true);
    const std::vector<int16_t> out = Render(device, 2 * kMixRate, 367);
    EXPECT_TRUE(buffer->IsPlaying());
    const long from = 256, to = 2 * kMixRate;
    for (int side = 0; side < 2; ++side) {
        const double amplitude = SideAmplitude(c.channels, side);
        EXPECT_LE(MaxStep(out, side, from, to), SineStep(amplitude, hz, kMixRate) * 1.02 + 2) << "side " << side;
        EXPECT_LE(Decibels(FitTones(out, side, from, to, {hz}, kMixRate).rest / (amplitude / std::sqrt(2.0))), -50.0)
            << "side " << side;
    }
}

INSTANTIATE_TEST_SUITE_P(Buffers, LoopWrap,
                         ::testing::Values(LoopCase{22050, 1, 50, 100}, LoopCase{44100, 2, 100, 30},
                                           LoopCase{11025, 2, 25, 2}, LoopCase{22050, 1, 10, 1},
                                           LoopCase{48000, 2, 96, 5}),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                             return std::to_string(info.param.rate) + "Hz_" +
                                    std::to_string(info.param.period * info.param.periods) + "Frames";
                         });

// The play cursor follows the exact ratio of the rates in the buffer's own frames,
// however the output is cut into blocks, also for rates with no small common divisor;
// the count of frames played goes on across the loop's wraps.
TEST(Resampler, PositionIsExactInTheBuffersFrames)
{
    struct Case {
        int rate;
        int mixRate;
    };
    const Case cases[] = {{11025, 48000}, {22050, 48000}, {44100, 48000}, {48000, 48000}, {32000, 44100},
                          {11127, 48000}, {48000, 22050}, {96000, 44100}};
    for (const Case& c : cases) {
        CDevice device(c.mixRate);
        const uint32_t frames = static_cast<uint32_t>(c.rate) + 7;
        auto buffer = ToneBuffer(device, 2, c.rate, frames, 440.0);
        buffer->Play(true);
        std::vector<int16_t> out(2 * 1024);
        long long rendered = 0;
        for (int block = 0; block < 400; ++block) {
            const int n = 1 + (block * 379) % 1024;
            device.Render(out.data(), n);
            rendered += n;
            const long long played = rendered * c.rate / c.mixRate;
            const long long expected = played % frames;
            if (buffer->GetCurrentPosition() != static_cast<uint32_t>(expected) * 4 ||
                buffer->GetPlayedFrames() != static_cast<uint64_t>(played)) {
                ADD_FAILURE() << c.rate << " Hz at " << c.mixRate << " Hz: after " << rendered << " frames at frame "
                              << buffer->GetCurrentPosition() / 4 << " having played " << buffer->GetPlayedFrames()
                              << ", expected " << expected << " and " << played;
                break;
            }
        }
    }
}

TEST(Resampler, BufferAtTheMixRateIsCopied)
{
    CDevice device(44100);
    for (int channels : {1, 2}) {
        const uint32_t frames = 3000;
        auto buffer = device.CreateBuffer(BufferFormat{channels, 44100}, frames * 2 * channels);
        void* area = nullptr;
        ASSERT_TRUE(buffer->Lock(0, frames * 2 * channels, &area));
        auto* samples = static_cast<int16_t*>(area);
        uint32_t state = 12345;
        for (uint32_t i = 0; i < frames * channels; ++i) {
            state = state * 1664525u + 1013904223u;
            samples[i] = static_cast<int16_t>(i % 97 == 0 ? (i % 2 ? 32767 : -32768) : int(state >> 16) - 32768);
        }
        std::vector<int16_t> copy(samples, samples + frames * channels);
        buffer->Unlock();
        buffer->Play(false);
        const std::vector<int16_t> out = Render(device, frames + 10, 367);
        for (uint32_t i = 0; i < frames; ++i) {
            const int16_t left = copy[i * channels];
            const int16_t right = copy[i * channels + channels - 1];
            if (out[2 * i] != left || out[2 * i + 1] != right) {
                ADD_FAILURE() << channels << " channels: frame " << i << " is " << out[2 * i] << "," << out[2 * i + 1]
                              << ", expected " << left << "," << right;
                break;
            }
        }
        EXPECT_FALSE(buffer->IsPlaying());
    }
}

// Stopped and played again, a resampled buffer goes on exactly where it was: the
// audible parts of a paused rendering are the rendering without the pause.
TEST(Resampler, PauseGoesOnWhereItWas)
{
    CDevice steady(48000), paused(48000);
    auto a = ToneBuffer(steady, 2, 22050, 30000, 3000.0);
    auto b = ToneBuffer(paused, 2, 22050, 30000, 3000.0);
    a->Play(false);
    b->Play(false);
    const std::vector<int16_t> whole = Render(steady, 20000, 333);
    std::vector<int16_t> parts = Render(paused, 7001, 333);
    b->Stop();
    const std::vector<int16_t> silence = Render(paused, 1000);
    EXPECT_EQ(SideRms(silence, 0, 0, 1000), 0.0);
    b->Play(false);
    const std::vector<int16_t> rest = Render(paused, 20000 - 7001, 333);
    parts.insert(parts.end(), rest.begin(), rest.end());
    EXPECT_EQ(parts, whole);
}

// A change of the mix rate (an output reopened at another rate) keeps every buffer's
// position; from there the buffer advances at the new ratio and keeps its tone.
TEST(Resampler, ChangingTheMixRateKeepsThePosition)
{
    CDevice device(48000);
    auto buffer = ToneBuffer(device, 1, 22050, 22050 * 4, 1000.0);
    buffer->Play(false);
    Render(device, 48000);
    EXPECT_EQ(buffer->GetCurrentPosition(), 22050u * 2);
    device.SetMixRate(44100);
    EXPECT_EQ(device.GetMixRate(), 44100);
    EXPECT_EQ(buffer->GetCurrentPosition(), 22050u * 2);
    const std::vector<int16_t> out = Render(device, 44100);
    EXPECT_EQ(buffer->GetCurrentPosition(), 2u * 22050 * 2);
    const testing_support::ToneFit fit = FitTones(out, 0, 512, 44100, {1000.0}, 44100);
    EXPECT_NEAR(Decibels(fit.amplitudes[0] / kAmplitude), 0.0, 0.5);
    EXPECT_LE(Decibels(fit.rest / kAmplitude), -50.0);
}

} // namespace
