// The software mixer, rendered offline: lengths after resampling, the gain of the
// volume scale, clamping, looping, stop and position, locking; the pacing that holds
// an output to real time; and the SDL output.
// Where exact sample values matter the buffers are at the mix rate, which is copied.
#include "backend/audio/device.h"
#include "backend/audio/output.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using audio::BufferFormat;
using audio::CBuffer;
using audio::CDevice;

constexpr int kMixRate = 48000;

// A buffer whose every frame holds the given left and right values.
std::unique_ptr<CBuffer> ConstantBuffer(CDevice& device, int channels, int rate, uint32_t frames, int16_t left,
                                        int16_t right = 0)
{
    BufferFormat format{channels, rate};
    const uint32_t size = frames * format.BlockAlign();
    auto buffer = device.CreateBuffer(format, size);
    if (!buffer)
        return nullptr;
    void* area = nullptr;
    EXPECT_TRUE(buffer->Lock(0, size, &area));
    auto* samples = static_cast<int16_t*>(area);
    for (uint32_t i = 0; i < frames; ++i) {
        samples[i * channels] = left;
        if (channels == 2)
            samples[i * channels + 1] = right;
    }
    buffer->Unlock();
    return buffer;
}

std::vector<int16_t> Render(CDevice& device, int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    device.Render(out.data(), frames);
    return out;
}

int CountNonSilentFrames(const std::vector<int16_t>& out)
{
    int count = 0;
    for (size_t i = 0; i < out.size(); i += 2)
        count += (out[i] != 0 || out[i + 1] != 0) ? 1 : 0;
    return count;
}

struct LengthCase {
    int channels;
    int rate;
    uint32_t frames;
    int mixRate;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, " << c.channels << " channels, " << c.frames << " frames, mixed at " << c.mixRate;
}

class MixerLength : public ::testing::TestWithParam<LengthCase> {};

// A buffer of n frames lasts the output frames that fall before its end, ceil(n * mix
// rate / rate): it reads as playing until the block that holds its last frame.
TEST_P(MixerLength, PlaysForItsLengthAtTheMixRateThenStopsAtPositionZero)
{
    const LengthCase c = GetParam();
    CDevice device(c.mixRate);
    auto buffer = ConstantBuffer(device, c.channels, c.rate, c.frames, 1000, -500);
    ASSERT_TRUE(buffer);
    buffer->Play(false);
    const int expected = static_cast<int>(std::ceil(double(c.frames) * c.mixRate / c.rate));
    // Rendered in frame-sized blocks, as the output thread would.
    std::vector<int16_t> all = Render(device, expected - 1);
    EXPECT_TRUE(buffer->IsPlaying());
    for (int block = 0; block < expected / 367 + 3; ++block) {
        auto out = Render(device, 367);
        EXPECT_EQ(buffer->IsPlaying(), false) << "block " << block;
        all.insert(all.end(), out.begin(), out.end());
    }
    EXPECT_EQ(CountNonSilentFrames(all), expected);
    EXPECT_EQ(buffer->GetCurrentPosition(), 0u);
    // Mono goes unchanged to both sides; stereo keeps its sides.
    const size_t middle = 2 * static_cast<size_t>(expected / 2);
    EXPECT_EQ(all[middle], 1000);
    EXPECT_EQ(all[middle + 1], c.channels == 1 ? 1000 : -500);
}

INSTANTIATE_TEST_SUITE_P(Formats, MixerLength,
                         ::testing::Values(LengthCase{1, 22050, 22050, kMixRate}, LengthCase{2, 22050, 10001, kMixRate},
                                           LengthCase{1, 44100, 44100, kMixRate}, LengthCase{2, 44100, 30001, kMixRate},
                                           LengthCase{2, 11025, 5000, kMixRate}, LengthCase{1, 48000, 48000, kMixRate},
                                           LengthCase{2, 8000, 777, kMixRate}, LengthCase{2, 48000, 30001, 44100},
                                           LengthCase{1, 44100, 20001, 22050}, LengthCase{2, 96000, 9999, 44100}),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                             return std::to_string(info.param.rate) + "Hz_" +
                                    (info.param.channels == 1 ? "Mono_" : "Stereo_") +
                                    std::to_string(info.param.frames) + "_At" + std::to_string(info.param.mixRate);
                         });

TEST(Mixer, VolumeIsHundredthsOfADecibel)
{
    struct Case {
        long volume;
        double gain;
    };
    const Case cases[] = {{0, 1.0},          {-1250, 0.2371374},     {-2500, 0.0562341},
                          {-600, 0.5011872}, {-10000, 0.0},          {-20000, 0.0},
                          {500, 1.0},        {-9999, 0.00001000115}};
    for (const Case& c : cases) {
        CDevice device(kMixRate);
        auto buffer = ConstantBuffer(device, 1, kMixRate, 100, 20000);
        buffer->SetVolume(c.volume);
        buffer->Play(true);
        auto out = Render(device, 10);
        EXPECT_NEAR(out[0], 20000 * c.gain, 0.5) << c.volume;
        EXPECT_EQ(buffer->GetVolume(), std::clamp(c.volume, audio::kVolumeSilent, audio::kVolumeFull));
    }
}

TEST(Mixer, SumIsClampedToSixteenBits)
{
    CDevice device(kMixRate);
    auto a = ConstantBuffer(device, 2, kMixRate, 1000, 30000, -30000);
    auto b = ConstantBuffer(device, 1, 44100, 2000, 30000); // resampled: steady after its first frames
    auto c = ConstantBuffer(device, 2, kMixRate, 1000, 1000, -1000);
    a->Play(false);
    b->Play(false);
    auto out = Render(device, 100);
    EXPECT_EQ(out[2 * 99], 32767);
    EXPECT_EQ(out[2 * 99 + 1], 0);
    a->Stop();
    b->Stop();
    b->SetCurrentPosition(0);
    a->SetVolume(0);
    c->Play(false);
    a->Play(false);
    out = Render(device, 1);
    EXPECT_EQ(out[0], 31000);
    EXPECT_EQ(out[1], -31000);
}

TEST(Mixer, LoopingWrapsAndNeverStops)
{
    CDevice device(kMixRate);
    auto buffer = ConstantBuffer(device, 2, 2 * kMixRate, 100, 700, 700);
    buffer->Play(true);
    auto out = Render(device, 175); // 350 source frames: three and a half loops
    EXPECT_EQ(CountNonSilentFrames(out), 175);
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetCurrentPosition(), 50u * 4);
    // Taking the looping flag away lets it end at the end of this pass.
    buffer->Play(false);
    out = Render(device, 100);
    EXPECT_EQ(CountNonSilentFrames(out), 25);
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST(Mixer, StopKeepsThePositionAndPlayGoesOn)
{
    CDevice device(kMixRate);
    auto buffer = ConstantBuffer(device, 1, kMixRate, 1000, 100);
    buffer->Play(false);
    Render(device, 300);
    buffer->Stop();
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetCurrentPosition(), 600u);
    EXPECT_EQ(CountNonSilentFrames(Render(device, 100)), 0);
    buffer->Play(false);
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(CountNonSilentFrames(Render(device, 1000)), 700);

    // Rewinding a stopped buffer leaves it stopped.
    ASSERT_TRUE(buffer->SetCurrentPosition(0));
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_FALSE(buffer->SetCurrentPosition(2000));
}

TEST(Mixer, LockedBytesReachAPlayingBufferAtUnlock)
{
    CDevice device(kMixRate);
    auto buffer = ConstantBuffer(device, 1, kMixRate, 200, 0);
    void* area = nullptr;
    EXPECT_FALSE(buffer->Lock(0, 401, &area));
    EXPECT_FALSE(buffer->Lock(400, 1, &area));
    EXPECT_FALSE(buffer->Lock(0, 0, &area));
    buffer->Play(true);
    ASSERT_TRUE(buffer->Lock(200, 200, &area)); // the second half
    void* again = nullptr;
    EXPECT_FALSE(buffer->Lock(0, 200, &again));
    for (int i = 0; i < 100; ++i)
        static_cast<int16_t*>(area)[i] = 4000;
    EXPECT_EQ(CountNonSilentFrames(Render(device, 200)), 0);
    buffer->Unlock();
    auto out = Render(device, 200);
    EXPECT_EQ(CountNonSilentFrames(out), 100);
    EXPECT_EQ(out[2 * 100], 4000);
}

TEST(Mixer, PlayWhileAStoppedBufferIsLockedStartsAtUnlock)
{
    CDevice device(kMixRate);
    auto buffer = ConstantBuffer(device, 1, kMixRate, 200, 0);
    void* area = nullptr;
    ASSERT_TRUE(buffer->Lock(0, 400, &area));
    buffer->Play(false);
    EXPECT_TRUE(buffer->IsPlaying());
    static_cast<int16_t*>(area)[0] = 1234;
    EXPECT_EQ(CountNonSilentFrames(Render(device, 50)), 0);
    EXPECT_EQ(buffer->GetCurrentPosition(), 0u);
    buffer->Unlock();
    auto out = Render(device, 1);
    EXPECT_EQ(out[0], 1234);
    // A stop before the unlock cancels the start.
    buffer->Stop();
    ASSERT_TRUE(buffer->Lock(0, 400, &area));
    buffer->Play(false);
    buffer->Stop();
    buffer->Unlock();
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST(Mixer, RefusesBuffersNoDeviceCouldMake)
{
    CDevice device;
    EXPECT_FALSE(device.CreateBuffer(BufferFormat{1, 22050}, 0));
    EXPECT_FALSE(device.CreateBuffer(BufferFormat{3, 22050}, 600));
    EXPECT_FALSE(device.CreateBuffer(BufferFormat{0, 22050}, 600));
    EXPECT_FALSE(device.CreateBuffer(BufferFormat{2, 50}, 600));
    EXPECT_FALSE(device.CreateBuffer(BufferFormat{2, 22050}, audio::kMaxBufferBytes + 1));
    EXPECT_FALSE(device.CreateBuffer(BufferFormat{2, 22050}, 3));
    auto buffer = device.CreateBuffer(BufferFormat{2, 22050}, 4);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->GetCurrentPosition(), 0u);
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST(Mixer, SilentWhenNothingPlays)
{
    CDevice device;
    auto out = Render(device, 64);
    EXPECT_EQ(CountNonSilentFrames(out), 0);
}

// The real output on SDL's dummy driver: its own thread pulls the mix in real time, at
// the rate the device runs at (the one asked for, as this device may choose).
TEST(AudioOutput, FeedsFromTheMixerOnItsOwnThread)
{
    ASSERT_FALSE(audio::IsOfflineMode());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CDevice device(22050);
    auto output = audio::COutput::Open(device);
    ASSERT_TRUE(output) << SDL_GetError();
    EXPECT_EQ(device.GetMixRate(), audio::kDefaultMixRate);
    auto buffer = ConstantBuffer(device, 2, 22050, 22050 * 4, 1000, 1000);
    buffer->Play(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (buffer->GetCurrentPosition() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(buffer->GetCurrentPosition(), 0u);
    // Buffers come and go while the thread mixes.
    for (int i = 0; i < 50; ++i) {
        auto extra = ConstantBuffer(device, 1, 44100, 512, 10);
        extra->Play(true);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    output.reset();
    buffer.reset();
}

TEST(AudioOutput, NoDeviceGivesNullAndOneWarning)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    CDevice device;
    ::testing::internal::CaptureStderr();
    auto first = audio::COutput::Open(device);
    auto second = audio::COutput::Open(device);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    size_t lines = 0;
    for (char c : warnings)
        lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 1u) << warnings;
}

// A device that keeps to its rate, give or take the tolerance of its clock and the
// jitter of its pulls (two at once, then a gap as long), is given every frame it asks
// for, over an hour.
TEST(MixPacer, ADeviceAtItsRateGetsEveryFrame)
{
    for (double clock : {1.0 - audio::CMixPacer::kPaceTolerance / 2, 1.0, 1.0 + audio::CMixPacer::kPaceTolerance / 2}) {
        audio::CMixPacer pacer(kMixRate, 4 * 1024);
        const double period = 1024.0 / (kMixRate * clock);
        long shortPulls = 0;
        for (long pull = 0; pull < 3600L * kMixRate / 1024; ++pull) {
            const double at = 5.0 + (pull - pull % 2) * period;
            shortPulls += pacer.Take(at, 1024) == 1024 ? 0 : 1;
        }
        EXPECT_EQ(shortPulls, 0) << "a clock at " << clock << " of the rate";
    }
}

// An output that stopped pulling (paused while the game was in the background) and
// then pulls as fast as it can gets no more than the reserve ahead of real time: the
// time it did not pull is not made up.
TEST(MixPacer, TimeNotPulledIsNotMadeUp)
{
    audio::CMixPacer pacer(kMixRate, 4 * 1024);
    double at = 0.0;
    for (int pull = 0; pull < 100; ++pull, at += 1024.0 / kMixRate)
        ASSERT_EQ(pacer.Take(at, 1024), 1024);
    at += 10.0;
    long taken = 0;
    for (int pull = 0; pull < 1000; ++pull)
        taken += pacer.Take(at + pull * 0.0001, 1024);
    EXPECT_LE(taken, 4 * 1024 + static_cast<long>(0.1 * kMixRate * (1.0 + audio::CMixPacer::kPaceTolerance)) + 1);
    EXPECT_GE(taken, 4 * 1024 + static_cast<long>(0.0999 * kMixRate) - 1);
    // A clock that goes back gives nothing new.
    EXPECT_EQ(pacer.Take(at - 1.0, 1024), 0);
}

// A driver that fills a buffer of many periods at once and then waits until it has
// played them (some ask for eight or sixteen pulls in a row): once it has waited out
// its first burst, every pull of every later one is mixed in full, over an hour, with
// its clock a little slow or fast; the reserve holds the burst and no more than a
// second.
TEST(MixPacer, ADeviceThatFillsManyPeriodsAtOnceGetsEveryFrameAfterItsFirstBurst)
{
    constexpr int kPull = 2048;
    for (int burst : {8, 16}) {
        for (double clock : {1.0 - audio::CMixPacer::kPaceTolerance / 2, 1.0, 1.0 + audio::CMixPacer::kPaceTolerance / 2}) {
            SCOPED_TRACE(std::to_string(burst) + " pulls at once, a clock at " + std::to_string(clock));
            audio::CMixPacer pacer(kMixRate, 4 * kPull);
            const double period = static_cast<double>(kPull) / (kMixRate * clock);
            long shortPulls = 0;
            for (long round = 0; round < 3600L * kMixRate / (burst * kPull); ++round) {
                for (int pull = 0; pull < burst; ++pull) {
                    const bool full = pacer.Take(5.0 + round * burst * period, kPull) == kPull;
                    if (round == 0)
                        continue; // before it has waited: the first reserve
                    shortPulls += full ? 0 : 1;
                }
            }
            EXPECT_EQ(shortPulls, 0);
            EXPECT_GE(pacer.GetReserve(), burst * kPull);
            EXPECT_LE(pacer.GetReserve(), audio::CMixPacer::kMostReserveSeconds * kMixRate);
        }
    }
}

// The same driver pulling a real mix through RenderPaced: a voice of two seconds that
// starts while it runs is heard for two seconds, with no gap (the driver's eight pulls
// at once used to get four pulls of sound and four of silence, and the voice lasted
// twice its length).
TEST(MixPacer, AVoiceLastsItsLengthOnADriverThatFillsManyPeriodsAtOnce)
{
    constexpr int kPull = 2048, kBurst = 8;
    CDevice device(kMixRate);
    audio::CMixPacer pacer(kMixRate, 4 * kPull);
    std::vector<int16_t> out, pull(2 * kPull);
    std::unique_ptr<CBuffer> voice;
    const double period = static_cast<double>(kPull) / kMixRate;
    for (int round = 0; round < 30; ++round) {
        // A second in, the game starts a voice.
        if (round * kBurst * period >= 1.0 && !voice) {
            voice = ConstantBuffer(device, 1, kMixRate, 2 * kMixRate, 1000);
            ASSERT_TRUE(voice);
            voice->Play(false);
        }
        for (int i = 0; i < kBurst; ++i) {
            audio::RenderPaced(device, pacer, round * kBurst * period, pull.data(), kPull);
            if (voice)
                out.insert(out.end(), pull.begin(), pull.end());
        }
    }
    long first = -1, last = -1, audible = 0;
    for (long i = 0; i < static_cast<long>(out.size() / 2); ++i) {
        if (out[2 * i] == 0)
            continue;
        ++audible;
        first = first < 0 ? i : first;
        last = i;
    }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(audible, 2 * kMixRate);
    EXPECT_EQ(last + 1 - first, 2 * kMixRate) << "the voice's span, in output frames";
}

TEST(AudioOutput, OfflineModeOpensNothingAndMixesAtItsRate)
{
    audio::SetOfflineMode(true, 44100);
    CDevice device;
    auto output = audio::COutput::Open(device);
    audio::SetOfflineMode(false);
    ASSERT_TRUE(output);
    EXPECT_EQ(device.GetMixRate(), 44100);
    auto buffer = ConstantBuffer(device, 1, 22050, 100, 5);
    buffer->Play(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(buffer->GetCurrentPosition(), 0u);
}

} // namespace
