// Sounds rendered offline through the manager: whole and streamed lengths, the end of
// a stream in every position against the halves, a stall longer than the stream's
// buffer, pause, loops, restarts and the volume they keep, the volume scale, chained
// files, the memory a long sound takes to load, and files that cannot be played.
#include "sound_fixture.h"

#include <ogg/ogg.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>

namespace sound_test {
namespace {

// The decoded samples in one plain buffer, mixed in one go at full volume: what a
// sound must sound like frame by frame, whether it was loaded whole or streamed in
// halves. At the mix rate these are the decoded samples themselves (mono on both sides).
std::vector<int16_t> PlainMix(const std::vector<int16_t>& decoded, int channels, int rate, long frames,
                              bool looping = false)
{
    audio::CDevice device(kMixRate);
    const uint32_t size = static_cast<uint32_t>(decoded.size() * 2);
    auto buffer = device.CreateBuffer(audio::BufferFormat{channels, rate}, size);
    void* area = nullptr;
    if (!buffer || !buffer->Lock(0, size, &area))
        return {};
    std::memcpy(area, decoded.data(), size);
    buffer->Unlock();
    buffer->Play(looping);
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    device.Render(out.data(), static_cast<int>(frames));
    return out;
}

// Output frames [outFrom, outFrom + count) against the plain mix's frames from mixFrom.
void ExpectMixOf(const std::vector<int16_t>& out, long outFrom, const std::vector<int16_t>& mix, long mixFrom,
                 long count)
{
    ASSERT_GE(static_cast<long>(mix.size()), 2 * (mixFrom + count));
    for (long i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(2 * (outFrom + i)), from = static_cast<size_t>(2 * (mixFrom + i));
        if (out[at] != mix[from] || out[at + 1] != mix[from + 1]) {
            ADD_FAILURE() << "output frame " << outFrom + i << " is " << out[at] << "," << out[at + 1] << "; expected "
                          << mix[from] << "," << mix[from + 1];
            return;
        }
    }
}

bool AllSilent(const std::vector<int16_t>& out, long from, long to)
{
    for (long i = 2 * from; i < 2 * to; ++i) {
        if (out[i] != 0)
            return false;
    }
    return true;
}

struct WholeCase {
    int rate;
    int channels;
    long frames;
};

void PrintTo(const WholeCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, " << c.channels << " channels, " << c.frames << " frames";
}

class WholeSound : public SoundFixture, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholeSound, PlaysItsDecodedLengthOnceAndReportsOnce)
{
    const WholeCase c = GetParam();
    Tone("sounds/tone.ogg", c.rate, c.channels, c.frames);
    ASSERT_EQ(DecodedFrames("sounds/tone.ogg"), c.frames);
    int channels = 0;
    const std::vector<int16_t> decoded = DecodeAll("sounds/tone.ogg", &channels);
    Start();
    ASSERT_TRUE(m_manager->Play("sounds\\tone.ogg", 0, false, false, false));
    const long expected = MixedFrames(c.frames, c.rate);

    const std::vector<int16_t> head = RenderOnly(static_cast<int>(expected - 1));
    EXPECT_TRUE(m_manager->IsPlaying("sounds\\tone.ogg"));
    RenderOnly(1);
    EXPECT_FALSE(m_manager->IsPlaying("sounds\\tone.ogg"));
    EXPECT_GT(Rms(head, expected - 200, expected - 1), 3000.0);
    ExpectMixOf(head, 0, PlainMix(decoded, channels, c.rate, expected), 0, expected - 1);
    const std::vector<int16_t> after = RenderOnly(2000);
    EXPECT_TRUE(AllSilent(after, 0, 2000));

    m_manager->Update();
    EXPECT_EQ(m_manager->GetGroupCount(0), 0);
    m_manager->Update();
    EXPECT_EQ(m_manager->GetSoundReportCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, WholeSound,
                         ::testing::Values(WholeCase{22050, 1, 11025}, WholeCase{22050, 2, 7001},
                                           WholeCase{44100, 1, 22050}, WholeCase{44100, 2, 30001},
                                           WholeCase{44100, 2, 170001}, WholeCase{48000, 2, 24001},
                                           WholeCase{11025, 1, 5001}),
                         [](const ::testing::TestParamInfo<WholeCase>& info) {
                             // Above 262144 bytes the decoding takes several pieces.
                             const bool pieces = info.param.frames * info.param.channels * 2 > 262144;
                             return std::to_string(info.param.rate) + "Hz_" +
                                    (info.param.channels == 1 ? "Mono" : "Stereo") + (pieces ? "_SeveralPieces" : "");
                         });

struct StreamCase {
    const char* name;
    int rate;
    int channels;
    long frames; // decoded bytes: frames * channels * 2
    int block;   // output frames between two updates
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, " << c.channels << " channels, " << c.frames << " frames, updates every " << c.block;
}

std::string StreamCaseName(const ::testing::TestParamInfo<StreamCase>& info)
{
    return std::string(info.param.name) + (info.param.block == kFrameBlock ? "" : "_LateUpdates");
}

class StreamedSound : public SoundFixture, public ::testing::WithParamInterface<StreamCase> {};

// The stream plays every decoded sample in order, then (once the filter has rung out
// the last frames) only silence until it stops; it reports "sound" once. Heard through
// its refills it is the plain mix of the whole file frame by frame, so no refill is
// heard: the largest step stays that of the tone.
TEST_P(StreamedSound, PlaysToItsEndThenSilenceAndReportsOnce)
{
    const StreamCase c = GetParam();
    Tone("streams/tone.ogg", c.rate, c.channels, c.frames);
    int channels = 0;
    const std::vector<int16_t> decoded = DecodeAll("streams/tone.ogg", &channels);
    ASSERT_EQ(static_cast<long>(decoded.size()), c.frames * c.channels);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\tone.ogg", 0, true, false, false));
    const long expected = MixedFrames(c.frames, c.rate);

    long rendered = 0;
    while (m_manager->GetGroupCount(0) > 0 && rendered < expected + 4 * kMixRate) {
        Run(c.block, c.block);
        rendered += c.block;
    }
    ASSERT_EQ(m_manager->GetGroupCount(0), 0) << "the stream never ended";
    EXPECT_LE(rendered - expected, c.block) << "stopped more than one update after its end";
    ExpectMixOf(m_output, 0, PlainMix(decoded, channels, c.rate, expected), 0, expected);
    EXPECT_TRUE(AllSilent(m_output, expected + FilterTail(c.rate), rendered));
    // The tone's sides are at 440 Hz and 880 Hz, half of full scale.
    for (int side = 0; side < c.channels; ++side) {
        const double step = testing_support::SineStep(0.5 * 32767, 440.0 * (side + 1), kMixRate);
        EXPECT_LE(testing_support::MaxStep(m_output, side, 100, expected - 100), 1.1 * step) << "side " << side;
    }
    Run(kMixRate);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, StreamedSound,
    ::testing::Values(StreamCase{"BelowOneHalf", 22050, 1, 50000, kFrameBlock},
                      StreamCase{"ExactlyOneHalf", 22050, 2, 65536, kFrameBlock},
                      StreamCase{"BetweenOneAndTwoHalves", 44100, 2, 75000, kFrameBlock},
                      StreamCase{"ExactlyTwoHalves", 44100, 1, 262144, kFrameBlock},
                      StreamCase{"ExactlyThreeHalves", 22050, 2, 196608, kFrameBlock},
                      StreamCase{"SeveralHalvesAndAShortPiece", 44100, 2, 300000, kFrameBlock},
                      StreamCase{"AtTheMixRate", 48000, 2, 200000, kFrameBlock},
                      StreamCase{"BelowOneHalf", 22050, 1, 50000, kMixRate},
                      StreamCase{"ExactlyOneHalf", 22050, 2, 65536, kMixRate},
                      StreamCase{"ExactlyTwoHalves", 22050, 2, 131072, kMixRate},
                      StreamCase{"SeveralHalvesAndAShortPiece", 44100, 2, 300000, kMixRate}),
    StreamCaseName);

// The refill of the half the cursor has just left, with the cursor only two frames on:
// the frames the filter still weighs behind the cursor are the ones it has played, not
// the new ones written over them.
TEST_F(SoundFixture, RefillRightBehindTheCursorIsNotHeard)
{
    const long frames = 200000;
    Tone("streams/tone.ogg", 22050, 1, frames);
    int channels = 0;
    const std::vector<int16_t> decoded = DecodeAll("streams/tone.ogg", &channels);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\tone.ogg", 0, true, false, false));
    const long halfFrames = kStreamHalfBytes / 2;
    const long crossing = MixedFrames(halfFrames + 2, 22050);
    m_output = RenderOnly(static_cast<int>(crossing));
    m_manager->Update();
    Run(MixedFrames(frames, 22050) - crossing + 2 * kFrameBlock);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 1);
    const long expected = MixedFrames(frames, 22050);
    ExpectMixOf(m_output, 0, PlainMix(decoded, channels, 22050, expected), 0, expected);
}

struct StallCase {
    const char* name;
    double seconds; // how long the game does not step its sounds
    bool looping;
};

void PrintTo(const StallCase& c, std::ostream* os)
{
    *os << "a stall of " << c.seconds << " s" << (c.looping ? ", looping" : "");
}

class StalledStream : public SoundFixture, public ::testing::WithParamInterface<StallCase> {};

// The game stalls a second into a stream of 10 s (44100 Hz stereo, whose buffer lasts
// 2.97 s) while the output plays on. From the step after the stall (once the filter
// has passed what the cursor played meanwhile) the stream is the file at its time
// again, and it ends when the file does; a stall past its end ends it at that step,
// and a loop goes on at its place in the loop, as though every refill had come in time.
TEST_P(StalledStream, FollowsItsFileAgainAfterTheStall)
{
    const StallCase c = GetParam();
    const long frames = 10 * 44100;
    Tone("streams/long.ogg", 44100, 2, frames, 440.0, 0.3);
    int channels = 0;
    const std::vector<int16_t> decoded = DecodeAll("streams/long.ogg", &channels);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\long.ogg", 4, true, c.looping, false));
    const long expected = MixedFrames(frames, 44100);
    const std::vector<int16_t> mix = PlainMix(decoded, channels, 44100, expected);

    Run(kMixRate);
    const std::vector<int16_t> stalled = RenderOnly(static_cast<int>(c.seconds * kMixRate));
    m_output.insert(m_output.end(), stalled.begin(), stalled.end());
    const long resumed = static_cast<long>(m_output.size() / 2);
    m_manager->Update();
    const long settled = resumed + FilterTail(44100);
    if (resumed < expected) {
        Run(expected - resumed + 2 * kFrameBlock);
        ExpectMixOf(m_output, settled, mix, settled, expected - settled);
        EXPECT_EQ(m_manager->GetGroupCount(4), c.looping ? 1 : 0);
    } else if (c.looping) {
        Run(kMixRate);
        const std::vector<int16_t> loop = PlainMix(decoded, channels, 44100, resumed + kMixRate, true);
        ExpectMixOf(m_output, settled, loop, settled, resumed + kMixRate - settled);
        EXPECT_EQ(m_manager->GetGroupCount(4), 1);
    } else {
        EXPECT_FALSE(m_manager->IsPlaying("streams\\long.ogg"));
        Run(kFrameBlock);
        EXPECT_EQ(m_manager->GetGroupCount(4), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Stalls, StalledStream,
                         ::testing::Values(StallCase{"ThreeSeconds", 3.0, false}, StallCase{"SevenSeconds", 7.0, false},
                                           StallCase{"PastTheEnd", 12.0, false},
                                           StallCase{"PastTheEndOfALoop", 12.0, true}),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return info.param.name; });

TEST_F(SoundFixture, PausedStreamIsNotRefilledNorFinishedAndResumesFromTheSamePoint)
{
    Tone("streams/long.ogg", 44100, 2, 300000);
    int channels = 0;
    const std::vector<int16_t> decoded = DecodeAll("streams/long.ogg", &channels);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\long.ogg", 0, true, false, false));
    const long expected = MixedFrames(300000, 44100);

    const long before = 90 * kFrameBlock; // 1.5 s, in the second half
    Run(before);
    m_manager->PauseAll();
    const long gap = 3 * kMixRate; // longer than a whole buffer lasts
    Run(gap);
    EXPECT_EQ(m_manager->GetGroupCount(0), 1);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
    EXPECT_FALSE(m_manager->IsPlaying("streams\\long.ogg"));
    m_manager->ResumeAll();
    Run(expected - before + 2 * kFrameBlock);

    EXPECT_EQ(m_manager->GetGroupCount(0), 0);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 1);
    const std::vector<int16_t> mix = PlainMix(decoded, channels, 44100, expected);
    ExpectMixOf(m_output, 0, mix, 0, before);
    EXPECT_TRUE(AllSilent(m_output, before, before + gap));
    ExpectMixOf(m_output, before + gap, mix, before, expected - before);
}

TEST_F(SoundFixture, StreamedLoopRestartsAtItsEndAndNeverReports)
{
    Tone("streams/loop.ogg", 22050, 1, 50000);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\loop.ogg", 4, true, true, false));
    Run(3 * MixedFrames(50000, 22050) + MixedFrames(25000, 22050));
    EXPECT_EQ(m_manager->GetGroupCount(4), 1);
    EXPECT_TRUE(m_manager->IsPlaying("streams\\loop.ogg"));
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
    // Three restarts, each leaving at most one update of silence.
    long silent = 0;
    for (size_t i = 0; i < m_output.size(); i += 2)
        silent += (m_output[i] == 0) ? 1 : 0;
    EXPECT_LE(silent, 3 * kFrameBlock + 50);
}

// The longest run of silent output frames in [from, to).
long LongestSilence(const std::vector<int16_t>& out, long from, long to)
{
    long longest = 0, run = 0;
    for (long i = from; i < to; ++i) {
        run = out[2 * i] == 0 && out[2 * i + 1] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

struct LoopCase {
    const char* name;
    const char* sample; // a loop of the sample game, or null for a tone of the frames
    int rate;
    int channels;
    long frames;
    int pull; // output frames an output pulls at a time
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name << ", pulled " << c.pull << " frames at a time";
}

class StreamedLoop : public SoundFixture, public ::testing::WithParamInterface<LoopCase> {};

// A streamed loop sounds as its whole file in one buffer played looping does, frame
// by frame, however its length falls against the halves, the pulls of the output and
// the game's steps: pulled 2048 frames at a time at 48 kHz with 60 steps a second, as
// a real output does, no wrap leaves a gap (no millisecond of silence anywhere), a loop
// of one sample is a steady level and not a train of clicks, and nothing is reported.
TEST_P(StreamedLoop, IsItsFileOverAndOverWithoutAGap)
{
    const LoopCase c = GetParam();
    const std::string path = "streams/loop.ogg";
    if (c.sample) {
        testing_support::MakeDirs(m_dir / "streams");
        testing_support::WriteFile(m_dir / path, testing_support::ReadFile(testing_support::GameDir() + "/" + c.sample));
    } else {
        Tone(path, c.rate, c.channels, c.frames, 440.0, 0.3);
    }
    int channels = 0;
    const std::vector<int16_t> decoded = DecodeAll(path, &channels);
    ASSERT_FALSE(decoded.empty());
    OggVorbis_File file;
    ASSERT_EQ(ov_fopen(sys::GameFolderPath(path.c_str()).c_str(), &file), 0);
    const int rate = static_cast<int>(ov_info(&file, -1)->rate);
    ov_clear(&file);
    const long loop = MixedFrames(static_cast<long>(decoded.size()) / channels, rate);
    const long frames = std::max(3 * loop + kMixRate / 2, 5L * kMixRate);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\loop.ogg", 4, true, true, false));
    RunInPulls(frames, c.pull);

    const long heard = static_cast<long>(m_output.size() / 2);
    const std::vector<int16_t> whole = PlainMix(decoded, channels, rate, heard, true);
    ExpectMixOf(m_output, 0, whole, 0, heard);
    EXPECT_LE(LongestSilence(m_output, 0, heard), kMixRate / 1000);
    EXPECT_NEAR(Rms(m_output, 0, heard), Rms(whole, 0, heard), 1.0);
    EXPECT_TRUE(m_manager->IsPlaying("streams\\loop.ogg"));
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, StreamedLoop,
    ::testing::Values(LoopCase{"SampleHall", "streams/ambient/hall.ogg", 0, 0, 0, 2048},
                      LoopCase{"SampleVillage", "streams/ambient/village.ogg", 0, 0, 0, 2048},
                      LoopCase{"OneSample", nullptr, 22050, 1, 1, 2048},
                      LoopCase{"ShortTone", nullptr, 22050, 1, 1001, 2048},
                      LoopCase{"LongerThanAHalf", nullptr, 44100, 2, 100003, 2048},
                      LoopCase{"SampleHall", "streams/ambient/hall.ogg", 0, 0, 0, kFrameBlock},
                      LoopCase{"OneSample", nullptr, 22050, 1, 1, kFrameBlock},
                      LoopCase{"LongerThanAHalf", nullptr, 44100, 2, 100003, kFrameBlock}),
    [](const ::testing::TestParamInfo<LoopCase>& info) {
        return std::string(info.param.name) + "_Pulls" + std::to_string(info.param.pull);
    });

TEST_F(SoundFixture, WholeLoopPlaysOnAndRestartOnlyRewinds)
{
    Tone("sounds/loop.ogg", 22050, 1, 5000);
    Start();
    ASSERT_TRUE(m_manager->Play("sounds\\loop.ogg", 0, false, true, false));
    const long length = 5 * MixedFrames(5000, 22050) + 1234;
    Run(length);
    EXPECT_TRUE(m_manager->IsPlaying("sounds\\loop.ogg"));
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
    EXPECT_EQ(AudibleEnd(m_output), length);

    CSound* sound = m_manager->FindSound("sounds\\loop.ogg");
    ASSERT_NE(sound, nullptr);
    m_manager->PauseByName("SOUNDS\\LOOP.OGG");
    m_manager->RestartByName("sounds\\loop.ogg");
    EXPECT_TRUE(sound->IsPaused());
    EXPECT_FALSE(sound->IsPlaying());
    const std::vector<int16_t> silent = RenderOnly(1000);
    EXPECT_EQ(AudibleEnd(silent), 0);
    // Resumed by name, it starts from the beginning.
    ASSERT_TRUE(m_manager->Play("sounds\\loop.ogg", 0, false, true, false));
    EXPECT_EQ(m_manager->FindSound("sounds\\loop.ogg"), sound);
    const std::vector<int16_t> again = RenderOnly(5000);
    EXPECT_EQ(std::vector<int16_t>(again.begin(), again.begin() + 200),
              std::vector<int16_t>(m_output.begin(), m_output.begin() + 200));
}

// A paused stream that is restarted (its file reloaded) stays paused: nothing is heard,
// the per-frame steps do not take it for a finished loop to start again, and played
// again by name it is resumed from its beginning.
TEST_F(SoundFixture, RestartedPausedStreamStaysPaused)
{
    Tone("streams/ambient/wind.ogg", 22050, 2, 40000);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\ambient\\wind.ogg", 4, true, true, false));
    Run(kMixRate / 2);
    const std::vector<int16_t> beginning(m_output.begin(), m_output.begin() + 2 * 1000);
    m_manager->PauseGroup(4);
    m_manager->RestartByName("streams\\ambient\\wind.ogg");
    EXPECT_FALSE(m_manager->IsPlaying("streams\\ambient\\wind.ogg"));
    m_output.clear();
    Run(2 * kMixRate);
    EXPECT_EQ(AudibleEnd(m_output), 0);
    EXPECT_FALSE(m_manager->IsPlaying("streams\\ambient\\wind.ogg"));

    ASSERT_TRUE(m_manager->Play("streams\\ambient\\wind.ogg", 4, true, true, false));
    m_output.clear();
    Run(1000);
    EXPECT_EQ(m_output, beginning);
}

// A whole sound whose buffer has just ended, before the step that removes it: the
// window losing and regaining activation (pause and resume everything) leaves it
// finished. It is not heard again and reports its end once.
TEST_F(SoundFixture, PauseOfASoundThatHasJustEndedLeavesItFinished)
{
    Tone("sounds/blip.ogg", 22050, 1, 4410);
    Start();
    ASSERT_TRUE(m_manager->Play("sounds\\blip.ogg", 0, false, false, false));
    RenderOnly(static_cast<int>(MixedFrames(4410, 22050) + 10));
    m_manager->PauseAll();
    m_manager->ResumeAll();
    Run(kMixRate / 2);
    EXPECT_EQ(AudibleEnd(m_output), 0);
    EXPECT_EQ(m_manager->GetGroupCount(0), 0);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 1);
}

// A stream restarted (at the end of its loop, or by name) plays from a new buffer; it
// keeps the volume its group gave it, also at volume 0.
TEST_F(SoundFixture, RestartedStreamKeepsItsVolume)
{
    const long frames = 22050;
    Tone("streams/ambient/loop.ogg", 22050, 1, frames);
    Start();
    const double full = 0.5 * 32767 / std::sqrt(2.0);
    const long length = MixedFrames(frames, 22050);
    for (float volume : {0.5f, 0.0f}) {
        for (bool byName : {false, true}) {
            m_manager->SetGroupVolume(0, volume);
            ASSERT_TRUE(m_manager->Play("streams\\ambient\\loop.ogg", 4, true, true, false));
            m_output.clear();
            Run(length / 2);
            const double before = Rms(m_output, length / 8, length / 2);
            if (byName)
                m_manager->RestartByName("streams\\ambient\\loop.ogg");
            else
                Run(length - length / 2 + kFrameBlock); // past the wrap
            m_output.clear();
            Run(length / 2);
            const double after = Rms(m_output, length / 8, length / 2);
            const double level = full * audio::GainFromVolume(CSound::VolumeFromFactor(volume));
            EXPECT_NEAR(before, level, 0.05 * full) << volume << (byName ? " by name" : " at the wrap");
            EXPECT_NEAR(after, before, 0.02 * before + 0.5) << volume << (byName ? " by name" : " at the wrap");
            m_manager->StopByName("streams\\ambient\\loop.ogg");
        }
    }
}

// A looping stream goes on from its file's start by itself; only when the file can no
// longer be read (here: emptied while it plays) does it end, after what it had read, and
// the manager's restart then finds the file unplayable: the sound is deleted, told once,
// and reports nothing.
TEST_F(SoundFixture, LoopWhoseFileCanNoLongerBeReadEndsAndIsDeleted)
{
    const long frames = 30 * 44100; // a file of some 400 KB, not all read ahead
    Tone("streams/gone.ogg", 44100, 2, frames, 440.0, 0.3);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\gone.ogg", 0, true, true, false));
    std::filesystem::resize_file(m_dir / "streams/gone.ogg", 0);
    ::testing::internal::CaptureStderr();
    for (long rendered = 0; m_manager->GetGroupCount(0) > 0 && rendered < 40 * kMixRate; rendered += kFrameBlock)
        Run(kFrameBlock);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_manager->GetGroupCount(0), 0);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
    EXPECT_EQ(warnings, "warning: sound \"streams\\gone.ogg\" is not Ogg Vorbis; not played\n");
    // The buffer's first fill, and what was read of the file before it was emptied.
    EXPECT_GE(AudibleEnd(m_output), MixedFrames(kStreamBufferBytes / 4, 44100));
    EXPECT_LT(AudibleEnd(m_output), MixedFrames(frames, 44100) / 2);
}

TEST_F(SoundFixture, WholeSoundsComeFromTheArchivesAndStreamsFromLooseFiles)
{
    Tone("sounds/packed.ogg", 22050, 1, 4000);
    Tone("streams/Music/Track_1.ogg", 22050, 1, 4000);
    Start();
    testing_support::RemoveTree(m_dir / "sounds");
    EXPECT_TRUE(m_manager->Play("sounds\\packed.ogg", 0, false, false, false));
    EXPECT_FALSE(m_manager->Play("sounds\\packed.ogg", 0, true, false, true));
    // Loose paths use backslashes and any letter case.
    EXPECT_TRUE(m_manager->Play("STREAMS\\music\\track_1.OGG", 1, true, false, false));
    EXPECT_FALSE(m_manager->Play("streams\\music\\track_1.ogg", 1, false, false, true));
}

// Anything that cannot be played is refused at once, whole or streamed; nothing stays
// behind and nothing is reported. Each file is named in one warning, however often it
// is asked for.
TEST_F(SoundFixture, FilesThatCannotBePlayedAreRefusedWithOneWarning)
{
    struct Bad {
        const char* name;
        std::string bytes; // written as they stand when write is set and no tone is made
        int toneChannels;  // > 0: made by the generator with that many channels
        long toneFrames;
        bool write;
        const char* why;
    };
    Tone("good.ogg", 22050, 1, 22050);
    const std::string good = testing_support::ReadFile(m_dir / "good.ogg");
    const Bad cases[] = {
        {"missing", "", 0, 0, false, "cannot be opened"},
        {"text", std::string(2000, 'x') + "OggS not really\n", 0, 0, true, "is not Ogg Vorbis"},
        {"empty", "", 0, 0, true, "is not Ogg Vorbis"},
        {"truncated_header", good.substr(0, 40), 0, 0, true, "is not Ogg Vorbis"},
        {"headers_only", "", 1, 0, true, "holds no sound"},
        {"three_channels", "", 3, 22050, true, "has 3 channels"},
        {"six_channels", "", 6, 22050, true, "has 6 channels"},
    };
    for (const Bad& bad : cases) {
        for (const char* folder : {"sounds", "streams"}) {
            const std::string path = std::string(folder) + "/" + bad.name + ".ogg";
            if (bad.toneChannels > 0)
                Tone(path, 22050, bad.toneChannels, bad.toneFrames);
            else if (bad.write)
                testing_support::WriteFile(m_dir / path, bad.bytes);
        }
    }
    Start();
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        for (const Bad& bad : cases) {
            const std::string whole = std::string("sounds\\") + bad.name + ".ogg";
            const std::string streamed = std::string(round ? "STREAMS\\" : "streams\\") + bad.name + ".ogg";
            EXPECT_FALSE(m_manager->Play(whole.c_str(), 0, false, false, false)) << bad.name;
            EXPECT_FALSE(m_manager->Play(streamed.c_str(), 0, true, false, false)) << bad.name;
            CSound sound;
            EXPECT_FALSE(sound.Load(streamed.c_str(), true, true)) << bad.name;
            EXPECT_TRUE(sound.IsFinished());
            EXPECT_FALSE(sound.Update());
        }
    }
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    for (const Bad& bad : cases) {
        for (const char* folder : {"sounds", "streams"}) {
            const std::string line =
                std::string("warning: sound \"") + folder + "\\" + bad.name + ".ogg\" " + bad.why + "; not played\n";
            size_t count = 0;
            for (size_t at = warnings.find(line); at != std::string::npos; at = warnings.find(line, at + 1))
                ++count;
            EXPECT_EQ(count, 1u) << line << "in:\n" << warnings;
        }
    }
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 2 * static_cast<long>(std::size(cases))) << warnings;
    EXPECT_EQ(m_manager->GetGroupCount(0), 0);
    Run(kFrameBlock);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
    EXPECT_EQ(AudibleEnd(m_output), 0);
}

struct ChainCase {
    const char* name;
    int rate; // of the second stream; the first is 22050 Hz mono, 30000 frames
    int channels;
    long frames;
    long heard; // frames at 22050 Hz the sound plays
};

// A chained file: a second stream of the first's format plays on after it; one of
// another rate or channel count cannot go into the same buffer, and the sound ends
// where it would begin. Whole or streamed, the sound lasts its frames and reports once.
TEST_F(SoundFixture, ChainedFileEndsWhereItsFormatChanges)
{
    const ChainCase cases[] = {
        {"same_format", 22050, 1, 20000, 50000},
        {"other_rate_and_channels", 44100, 2, 40000, 30000},
        {"other_rate", 11025, 1, 40000, 30000},
        {"other_channels", 22050, 2, 40000, 30000},
    };
    // Noise makes each stream take several pages, as real files do.
    Tone("parts/first.ogg", 22050, 1, 30000, 440.0, 0.3);
    const std::string first = testing_support::ReadFile(m_dir / "parts/first.ogg");
    for (const ChainCase& c : cases) {
        Tone(std::string("parts/") + c.name + ".ogg", c.rate, c.channels, c.frames, 660.0, 0.3);
        const std::string chain =
            first + WithSerial(testing_support::ReadFile(m_dir / (std::string("parts/") + c.name + ".ogg")), 77);
        testing_support::MakeDirs(m_dir / "sounds");
        testing_support::MakeDirs(m_dir / "streams");
        testing_support::WriteFile(m_dir / (std::string("sounds/") + c.name + ".ogg"), chain);
        testing_support::WriteFile(m_dir / (std::string("streams/") + c.name + ".ogg"), chain);
    }
    Start();
    int reports = 0;
    for (const ChainCase& c : cases) {
        for (bool streamed : {false, true}) {
            const std::string path = std::string(streamed ? "streams\\" : "sounds\\") + c.name + ".ogg";
            m_output.clear();
            ASSERT_TRUE(m_manager->Play(path.c_str(), 0, streamed, false, false)) << path;
            const long heard = MixedFrames(c.heard, 22050);
            Run(heard + 4 * kMixRate / 2);
            EXPECT_EQ(m_manager->GetGroupCount(0), 0) << path;
            EXPECT_EQ(m_manager->GetSoundReportCount(), ++reports) << path;
            EXPECT_GE(AudibleEnd(m_output), heard - 100) << path;
            EXPECT_LE(AudibleEnd(m_output), heard + FilterTail(22050)) << path;
        }
    }
}

// The pages of an Ogg file, each as it stands.
std::vector<std::string> SplitPages(const std::string& bytes)
{
    std::vector<std::string> pages;
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        const auto* header = reinterpret_cast<const unsigned char*>(&bytes[at]);
        size_t length = 27 + header[26];
        for (int i = 0; i < header[26]; ++i)
            length += header[27 + i];
        pages.push_back(bytes.substr(at, length));
        at += length;
    }
    return pages;
}

uint32_t PageSerial(const std::string& page)
{
    uint32_t serial = 0;
    std::memcpy(&serial, page.data() + 14, sizeof serial);
    return serial;
}

struct PlacementCase {
    const char* name;
    long frames; // at 22050 Hz, all of them heard
};

// Where a stream's pages lie does not change what is heard. A chained file whose first
// stream is a single page (a short sound before a long one), and a video whose
// soundtrack's only page of sound follows the video's last page: the decoder, left
// where its opening put it, passes over the sound of that page. Whole or streamed,
// every frame is heard from the first, and the sound ends once.
TEST_F(SoundFixture, EverySoundOfAFileIsHeardWhereverItsPagesLie)
{
    const PlacementCase cases[] = {
        {"short_first_stream", 2000 + 30000},
        {"soundtrack_after_the_video", 2 * 22050},
    };
    Tone("parts/short.ogg", 22050, 1, 2000, 440.0);
    Tone("parts/long.ogg", 22050, 1, 30000, 660.0, 0.3);
    const std::string chain = testing_support::ReadFile(m_dir / "parts/short.ogg") +
                              WithSerial(testing_support::ReadFile(m_dir / "parts/long.ogg"), 77);
    // Two seconds of video with a soundtrack of one page; the video's last page is
    // moved to just after the headers, before the page of sound.
    const std::string clipPath = m_dir / "parts/clip.ogg";
    ASSERT_EQ(testing_support::RunCommand(testing_support::BinPath("video-gen") + " clip '" + clipPath +
                                          "' size=64x48 fps=10 frames=20 audio=1"),
              0);
    std::vector<std::string> pages = SplitPages(testing_support::ReadFile(clipPath));
    ASSERT_GE(pages.size(), 6u);
    const uint32_t video = PageSerial(pages[0]);
    size_t videoEnd = 0, firstSound = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        int64_t granule = 0;
        std::memcpy(&granule, pages[i].data() + 6, sizeof granule);
        if (PageSerial(pages[i]) == video)
            videoEnd = i;
        else if (granule > 0 && firstSound == 0)
            firstSound = i;
    }
    ASSERT_GT(videoEnd, firstSound);
    const std::string moved = pages[videoEnd];
    pages.erase(pages.begin() + static_cast<long>(videoEnd));
    pages.insert(pages.begin() + static_cast<long>(firstSound), moved);
    std::string soundtrack;
    for (const std::string& page : pages)
        soundtrack += page;
    const std::string bytes[] = {chain, soundtrack};
    testing_support::MakeDirs(m_dir / "sounds");
    testing_support::MakeDirs(m_dir / "streams");
    for (size_t i = 0; i < std::size(cases); ++i) {
        testing_support::WriteFile(m_dir / (std::string("sounds/") + cases[i].name + ".ogg"), bytes[i]);
        testing_support::WriteFile(m_dir / (std::string("streams/") + cases[i].name + ".ogg"), bytes[i]);
    }
    Start();
    int reports = 0;
    for (const PlacementCase& c : cases) {
        for (bool streamed : {false, true}) {
            const std::string path = std::string(streamed ? "streams\\" : "sounds\\") + c.name + ".ogg";
            m_output.clear();
            ASSERT_TRUE(m_manager->Play(path.c_str(), 0, streamed, false, false)) << path;
            const long heard = MixedFrames(c.frames, 22050);
            Run(heard + kMixRate);
            EXPECT_EQ(m_manager->GetGroupCount(0), 0) << path;
            EXPECT_EQ(m_manager->GetSoundReportCount(), ++reports) << path;
            EXPECT_GT(Rms(m_output, 0, kMixRate / 20), 100.0) << path << ": the first frames are heard";
            EXPECT_GE(AudibleEnd(m_output), heard - 100) << path;
            EXPECT_LE(AudibleEnd(m_output), heard + FilterTail(22050)) << path;
        }
    }
}

// Damaged data that starts a false page every eight bytes, after a sound or in its
// middle: the decoder is given the file only up to the last page before it, so the
// first plays whole and the second up to the damage, whole or streamed, each ending
// once. (Passing over a quarter mebibyte of them took the decoder seconds.)
TEST_F(SoundFixture, FalsePageStartsEndTheFileForTheDecoder)
{
    Tone("parts/tone.ogg", 22050, 1, 4 * 22050, 440.0, 0.3);
    const std::vector<std::string> pages = SplitPages(testing_support::ReadFile(m_dir / "parts/tone.ogg"));
    ASSERT_GE(pages.size(), 6u);
    std::string captures;
    while (captures.size() < 256 * 1024)
        captures += std::string("OggS") + std::string(4, '\xff');
    std::string after, middle;
    for (size_t i = 0; i < pages.size(); ++i) {
        after += pages[i];
        if (i == pages.size() / 2)
            middle += captures;
        middle += pages[i];
    }
    after += captures;
    testing_support::MakeDirs(m_dir / "sounds");
    testing_support::MakeDirs(m_dir / "streams");
    for (const char* folder : {"sounds", "streams"}) {
        testing_support::WriteFile(m_dir / (std::string(folder) + "/after.ogg"), after);
        testing_support::WriteFile(m_dir / (std::string(folder) + "/middle.ogg"), middle);
    }
    Start();
    const long whole = MixedFrames(4 * 22050, 22050);
    int reports = 0;
    for (const char* name : {"after", "middle"}) {
        for (bool streamed : {false, true}) {
            const std::string path = std::string(streamed ? "streams\\" : "sounds\\") + name + ".ogg";
            m_output.clear();
            ASSERT_TRUE(m_manager->Play(path.c_str(), 0, streamed, false, false)) << path;
            Run(whole + kMixRate);
            EXPECT_EQ(m_manager->GetGroupCount(0), 0) << path;
            EXPECT_EQ(m_manager->GetSoundReportCount(), ++reports) << path;
            EXPECT_GT(Rms(m_output, 0, kMixRate / 20), 100.0) << path;
            if (std::string(name) == "after")
                EXPECT_GE(AudibleEnd(m_output), whole - 100) << path;
            else
                EXPECT_LT(AudibleEnd(m_output), whole * 3 / 4) << path;
        }
    }
}

// The resident memory at its highest since the last reset, in kilobytes (0 when the
// system does not tell).
long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

// A long whole sound is decoded into the storage its buffer then keeps: loading it
// raises the peak of resident memory by about its decoded size, never twice that.
// Measured in a child process, with the peak set back to the resident size first.
TEST_F(SoundFixture, LongWholeSoundIsHeldOnceWhileItLoads)
{
    if (testing_support::kResidentMemoryIsTheCheckers)
        GTEST_SKIP() << "resident memory holds the address checker's quarantine";
    const long frames = 60 * 44100; // a minute of stereo: 10.6 MB decoded
    Tone("sounds/long.ogg", 44100, 2, frames);
    Start();
    EXPECT_EXIT(
        {
            std::ofstream("/proc/self/clear_refs") << "5";
            const long before = PeakResidentKb();
            const bool played = m_manager->Play("sounds\\long.ogg", 0, false, false, false);
            const double grown = static_cast<double>(PeakResidentKb() - before) * 1024.0 / (4.0 * frames);
            std::fprintf(stderr, "played %d, the peak grew by %.2f times the decoded size\n", played ? 1 : 0, grown);
            std::_Exit(played && before > 0 && grown > 0.9 && grown < 1.4 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "played 1");
}

// A damaged page in the middle: the whole sound keeps what came before it; the stream
// skips it and plays on. Either way the sound ends in its time and reports once.
TEST_F(SoundFixture, CorruptPageEndsCleanly)
{
    const long frames = 4 * 22050;
    for (const char* path : {"sounds/bad.ogg", "streams/bad.ogg"}) {
        Tone(path, 22050, 1, frames, 440.0, 0.5);
        std::string bytes = testing_support::ReadFile(m_dir / path);
        for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 200; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        testing_support::WriteFile(m_dir / path, bytes);
    }
    Start();
    for (bool streamed : {false, true}) {
        m_output.clear();
        const char* path = streamed ? "streams\\bad.ogg" : "sounds\\bad.ogg";
        ASSERT_TRUE(m_manager->Play(path, 0, streamed, false, false)) << path;
        Run(MixedFrames(frames, 22050) + 2 * kFrameBlock);
        EXPECT_EQ(m_manager->GetGroupCount(0), 0) << path;
        EXPECT_GT(AudibleEnd(m_output), MixedFrames(frames, 22050) / 4) << path;
        EXPECT_LT(AudibleEnd(m_output), MixedFrames(frames, 22050)) << path;
    }
    EXPECT_EQ(m_manager->GetSoundReportCount(), 2);
}

// A file whose setup the decoder cannot make ready: the first read fails with a bad
// link, and reading again would run the decoder on half-made state (it divides by
// zero). The sound fails to load, whole or streamed.
TEST_F(SoundFixture, DecoderThatCannotStartIsNotReadAgain)
{
    const std::string fixture =
        testing_support::ReadFile(testing_support::SourceDir() + "/tests/data/sound/bad_link.ogg");
    testing_support::WriteFile(m_dir / "sounds/bad_link.ogg", fixture);
    testing_support::WriteFile(m_dir / "streams/bad_link.ogg", fixture);
    Start();
    EXPECT_FALSE(m_manager->Play("streams\\bad_link.ogg", 0, true, false, false));
    EXPECT_FALSE(m_manager->Play("sounds\\bad_link.ogg", 0, false, false, false));
    EXPECT_EQ(m_manager->GetGroupCount(0), 0);
}

TEST(SoundVolume, FactorToHundredthsInSinglePrecision)
{
    struct Case {
        float factor;
        long hundredths;
    };
    const Case cases[] = {{1.5f, 0},     {1.0f, 0},       {0.9f, -250},  {0.8f, -499},
                          {0.7f, -750},  {0.6f, -999},    {0.5f, -1250}, {0.4f, -1500},
                          {0.3f, -1750}, {0.2f, -2000},   {0.1f, -2250}, {0.0f, -10000},
                          {-1.0f, -10000}, {std::numeric_limits<float>::quiet_NaN(), -10000}};
    for (const Case& c : cases)
        EXPECT_EQ(CSound::VolumeFromFactor(c.factor), c.hundredths) << c.factor;
    // The options' steps 1 to 10 as the start-up divides them.
    for (int step = 1; step <= 10; ++step)
        EXPECT_EQ(CSound::VolumeFromFactor(step / 10.0f), -2500 + 250 * step + (step == 6 || step == 8 ? 1 : 0))
            << step;
}

} // namespace
} // namespace sound_test
