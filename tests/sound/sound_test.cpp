// Sounds rendered offline through the manager: whole and streamed lengths, the end of
// a stream in every position against the halves, pause, loops, the volume scale, and
// files that cannot be played.
#include "sound_fixture.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>

namespace sound_test {
namespace {

// The mix of one sound at full volume, frame by frame, for rates 22050 and 44100:
// exactly the decoded samples (every other frame at 44100), mono on both sides.
void ExpectMixOf(const std::vector<int16_t>& out, long outFrom, const std::vector<int16_t>& decoded, int channels,
                 int rate, long count, long sourceFrom)
{
    const long step = rate / audio::kMixRate;
    for (long i = 0; i < count; ++i) {
        const size_t source = static_cast<size_t>((sourceFrom + i * step) * channels);
        const int16_t left = decoded[source];
        const int16_t right = channels == 2 ? decoded[source + 1] : left;
        if (out[2 * (outFrom + i)] != left || out[2 * (outFrom + i) + 1] != right) {
            ADD_FAILURE() << "output frame " << outFrom + i << " is " << out[2 * (outFrom + i)] << ","
                          << out[2 * (outFrom + i) + 1] << "; expected " << left << "," << right;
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
    ExpectMixOf(head, 0, decoded, channels, c.rate, expected - 1, 0);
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
                                           WholeCase{44100, 2, 170001}),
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

// The stream plays every decoded sample in order, then only silence until it stops;
// it reports "sound" once.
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
    while (m_manager->GetGroupCount(0) > 0 && rendered < expected + 4 * audio::kMixRate) {
        Run(c.block, c.block);
        rendered += c.block;
    }
    ASSERT_EQ(m_manager->GetGroupCount(0), 0) << "the stream never ended";
    EXPECT_LE(rendered - expected, c.block) << "stopped more than one update after its end";
    ExpectMixOf(m_output, 0, decoded, channels, c.rate, expected, 0);
    EXPECT_TRUE(AllSilent(m_output, expected, rendered));
    Run(audio::kMixRate);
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
                      StreamCase{"BelowOneHalf", 22050, 1, 50000, 22050},
                      StreamCase{"ExactlyOneHalf", 22050, 2, 65536, 22050},
                      StreamCase{"ExactlyTwoHalves", 22050, 2, 131072, 22050},
                      StreamCase{"SeveralHalvesAndAShortPiece", 44100, 2, 300000, 22050}),
    StreamCaseName);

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
    const long gap = 3 * audio::kMixRate; // longer than a whole buffer lasts
    Run(gap);
    EXPECT_EQ(m_manager->GetGroupCount(0), 1);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
    EXPECT_FALSE(m_manager->IsPlaying("streams\\long.ogg"));
    m_manager->ResumeAll();
    Run(expected - before + 2 * kFrameBlock);

    EXPECT_EQ(m_manager->GetGroupCount(0), 0);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 1);
    ExpectMixOf(m_output, 0, decoded, channels, 44100, before, 0);
    EXPECT_TRUE(AllSilent(m_output, before, before + gap));
    ExpectMixOf(m_output, before + gap, decoded, channels, 44100, expected - before, before * 2);
}

TEST_F(SoundFixture, StreamedLoopRestartsAtItsEndAndNeverReports)
{
    Tone("streams/loop.ogg", 22050, 1, 50000);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\loop.ogg", 4, true, true, false));
    Run(3 * 50000 + 25000);
    EXPECT_EQ(m_manager->GetGroupCount(4), 1);
    EXPECT_TRUE(m_manager->IsPlaying("streams\\loop.ogg"));
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
    // Three restarts, each leaving at most one update of silence.
    long silent = 0;
    for (size_t i = 0; i < m_output.size(); i += 2)
        silent += (m_output[i] == 0) ? 1 : 0;
    EXPECT_LE(silent, 3 * kFrameBlock + 50);
}

TEST_F(SoundFixture, WholeLoopPlaysOnAndRestartOnlyRewinds)
{
    Tone("sounds/loop.ogg", 22050, 1, 5000);
    Start();
    ASSERT_TRUE(m_manager->Play("sounds\\loop.ogg", 0, false, true, false));
    Run(5 * 5000 + 1234);
    EXPECT_TRUE(m_manager->IsPlaying("sounds\\loop.ogg"));
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
    EXPECT_EQ(AudibleEnd(m_output), 5 * 5000 + 1234);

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

TEST_F(SoundFixture, LoopWhoseFileIsGoneIsDeletedAtItsEnd)
{
    Tone("streams/gone.ogg", 22050, 1, 20000);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\gone.ogg", 0, true, true, false));
    std::remove((m_dir / "streams/gone.ogg").c_str());
    Run(20000 + 3 * kFrameBlock);
    EXPECT_EQ(m_manager->GetGroupCount(0), 0);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
    EXPECT_EQ(AudibleEnd(m_output), 20000);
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
// behind and nothing is reported.
TEST_F(SoundFixture, FilesThatCannotBePlayedAreRefused)
{
    struct Bad {
        const char* name;
        std::string bytes; // empty with makeTone: a generated file
        int toneChannels;  // > 0: made by the generator with that many channels
        long toneFrames;
        bool write;
    };
    const Bad cases[] = {
        {"missing", "", 0, 0, false},
        {"text", std::string(2000, 'x') + "OggS not really\n", 0, 0, true},
        {"empty", "", 0, 0, true},
        {"headers_only", "", 1, 0, true},
        {"three_channels", "", 3, 22050, true},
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
    for (const Bad& bad : cases) {
        const std::string whole = std::string("sounds\\") + bad.name + ".ogg";
        const std::string streamed = std::string("streams\\") + bad.name + ".ogg";
        EXPECT_FALSE(m_manager->Play(whole.c_str(), 0, false, false, false)) << bad.name;
        EXPECT_FALSE(m_manager->Play(streamed.c_str(), 0, true, false, false)) << bad.name;
        CSound sound;
        EXPECT_FALSE(sound.Load(streamed.c_str(), true, true)) << bad.name;
        EXPECT_TRUE(sound.IsFinished());
        EXPECT_FALSE(sound.Update());
    }
    EXPECT_EQ(m_manager->GetGroupCount(0), 0);
    Run(kFrameBlock);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0);
    EXPECT_EQ(AudibleEnd(m_output), 0);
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
        Run(frames + 2 * kFrameBlock);
        EXPECT_EQ(m_manager->GetGroupCount(0), 0) << path;
        EXPECT_GT(AudibleEnd(m_output), frames / 4) << path;
        EXPECT_LT(AudibleEnd(m_output), frames) << path;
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
