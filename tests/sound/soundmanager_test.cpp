// The sound manager: group limits and volumes, name lookups, pausing and resuming,
// ambient hand-over, the "sound" report, the playlist, and running without a device.
#include "sound_fixture.h"

#include "backend/audio/output.h"
#include "files/random.h"
#include "script/eventloop.h"
#include "support/managers.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>
#include <set>

namespace sound_test {
namespace {

class SoundManagerTest : public SoundFixture {};

TEST_F(SoundManagerTest, GroupHoldsTenSoundsCountingPausedOnes)
{
    Tone("sounds/short.ogg", 22050, 1, 1000);
    Tone("sounds/long.ogg", 22050, 1, 22050 * 3);
    Start();
    ASSERT_TRUE(m_manager->Play("sounds\\short.ogg", 0, false, false, false));
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(m_manager->Play("sounds\\long.ogg", 0, false, false, true)) << i;
    m_manager->PauseByName("sounds\\long.ogg");
    EXPECT_FALSE(m_manager->Play("sounds\\long.ogg", 0, false, false, true));
    // Other groups have their own limits.
    EXPECT_TRUE(m_manager->Play("sounds\\long.ogg", 3, false, false, false));
    // The short one has ended, but it holds its place until the step removes it.
    RenderOnly(static_cast<int>(MixedFrames(2000, 22050)));
    EXPECT_FALSE(m_manager->Play("sounds\\long.ogg", 0, false, false, true));
    m_manager->Update();
    EXPECT_TRUE(m_manager->Play("sounds\\long.ogg", 0, false, false, true));
    EXPECT_EQ(m_manager->GetGroupCount(0), 10);
    EXPECT_FALSE(m_manager->Play("sounds\\long.ogg", 5, false, false, false));
    EXPECT_FALSE(m_manager->Play("sounds\\long.ogg", -1, false, false, false));
}

TEST_F(SoundManagerTest, PausedSoundIsResumedAndAPlayingOneIsStartedAgain)
{
    Tone("streams/ambient/a.ogg", 22050, 2, 22050 * 4);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\ambient\\a.ogg", 4, true, true, false));
    CSound* first = m_manager->FindSound("streams\\ambient\\a.ogg");
    Run(22050);
    m_manager->PauseGroup(4);
    ASSERT_TRUE(m_manager->Play("STREAMS\\AMBIENT\\A.OGG", 4, true, true, false));
    EXPECT_EQ(m_manager->GetGroupCount(4), 1);
    EXPECT_EQ(m_manager->FindSound("streams\\ambient\\a.ogg"), first);
    EXPECT_TRUE(first->IsPlaying());
    ASSERT_TRUE(m_manager->Play("streams\\ambient\\a.ogg", 4, true, true, false));
    EXPECT_EQ(m_manager->GetGroupCount(4), 2);
    // Forced, even a paused one is not reused.
    m_manager->PauseGroup(4);
    ASSERT_TRUE(m_manager->Play("streams\\ambient\\a.ogg", 4, true, true, true));
    EXPECT_EQ(m_manager->GetGroupCount(4), 3);
}

// A scene change: the old scene's loops are paused, the new scene's played without
// forcing, then the group purged. A shared loop goes on where it was.
TEST_F(SoundManagerTest, AmbientHandOverKeepsSharedLoopsAndDropsTheRest)
{
    Tone("streams/ambient/shared.ogg", 22050, 2, 22050 * 5);
    Tone("streams/ambient/old.ogg", 22050, 2, 22050 * 5, 300);
    Tone("streams/ambient/new.ogg", 22050, 2, 22050 * 5, 600);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\ambient\\shared.ogg", 4, true, true, false));
    ASSERT_TRUE(m_manager->Play("streams\\ambient\\old.ogg", 4, true, true, false));
    Run(22050);
    CSound* shared = m_manager->FindSound("streams\\ambient\\shared.ogg");

    m_manager->PauseGroup(4);
    ASSERT_TRUE(m_manager->Play("streams\\ambient\\shared.ogg", 4, true, true, false));
    ASSERT_TRUE(m_manager->Play("streams\\ambient\\new.ogg", 4, true, true, false));
    m_manager->PurgeGroup(4);

    EXPECT_EQ(m_manager->GetGroupCount(4), 2);
    EXPECT_EQ(m_manager->FindSound("streams\\ambient\\shared.ogg"), shared);
    EXPECT_EQ(m_manager->FindSound("streams\\ambient\\old.ogg"), nullptr);
    EXPECT_TRUE(m_manager->IsPlaying("streams\\ambient\\new.ogg"));
    EXPECT_TRUE(m_manager->IsPlaying("streams\\ambient\\shared.ogg"));
}

TEST_F(SoundManagerTest, StopByNameStopsOnlyTheFirstContainingTheText)
{
    Tone("sounds/door_a.ogg", 22050, 1, 22050);
    Tone("sounds/door_b.ogg", 22050, 1, 22050);
    Start();
    ASSERT_TRUE(m_manager->Play("sounds\\door_b.ogg", 0, false, false, false));
    ASSERT_TRUE(m_manager->Play("sounds\\door_a.ogg", 0, false, false, false));
    m_manager->StopByName("DOOR_");
    EXPECT_FALSE(m_manager->IsPlaying("sounds\\door_b.ogg"));
    EXPECT_TRUE(m_manager->IsPlaying("sounds\\door_a.ogg"));
    m_manager->StopByName("nothing like it");
    EXPECT_EQ(m_manager->GetGroupCount(0), 1);
    Run(MixedFrames(22050, 22050) + kFrameBlock);
    // Only the natural end reported.
    EXPECT_EQ(m_manager->GetSoundReportCount(), 1);
}

TEST_F(SoundManagerTest, OnlyANaturalEndInGroupZeroReportsSound)
{
    Tone("sounds/a.ogg", 22050, 1, 3000);
    Start();
    struct Case {
        int group;
        bool looping;
        bool stopped;
        int reports;
    };
    const Case cases[] = {{0, false, false, 1}, {0, true, false, 0}, {0, false, true, 0},
                          {1, false, false, 0}, {2, false, false, 0}, {4, false, false, 0}};
    for (const Case& c : cases) {
        const int before = m_manager->GetSoundReportCount();
        ASSERT_TRUE(m_manager->Play("sounds\\a.ogg", c.group, false, c.looping, true));
        if (c.stopped)
            m_manager->StopByName("sounds\\a.ogg");
        Run(3 * MixedFrames(3000, 22050));
        EXPECT_EQ(m_manager->GetSoundReportCount() - before, c.reports) << c.group << " " << c.looping;
        m_manager->StopByName("a.ogg");
    }
}

// The report goes to the event loop while the pass over the sounds runs; whatever the
// loop does in answer (start or stop sounds) leaves the pass sound.
TEST_F(SoundManagerTest, ReportReachesTheEventLoopDuringTheStep)
{
    Tone("sounds/a.ogg", 22050, 1, 1000);
    Tone("sounds/b.ogg", 22050, 1, 1500);
    Start();
    testing_support::Installed<CEventLoop> loop;
    ASSERT_EQ(g_EventLoop, &loop);
    ASSERT_TRUE(m_manager->Play("sounds\\a.ogg", 0, false, false, false));
    ASSERT_TRUE(m_manager->Play("sounds\\b.ogg", 0, false, false, false));
    Run(kFrameBlock * 6);
    EXPECT_EQ(m_manager->GetSoundReportCount(), 2);
    EXPECT_EQ(m_manager->GetGroupCount(0), 0);
}

TEST_F(SoundManagerTest, GroupZeroVolumeSetsEveryGroupButMusic)
{
    Tone("sounds/a.ogg", 22050, 1, 22050);
    Start();
    m_manager->SetGroupVolume(1, 0.3f);
    m_manager->SetGroupVolume(0, 0.5f);
    for (int group : {0, 2, 3, 4})
        EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(group), 0.5f) << group;
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(1), 0.3f);

    // Heard: the group's factor becomes -12.5 dB, a gain of 0.237.
    m_manager->SetGroupVolume(0, 1.0f);
    ASSERT_TRUE(m_manager->Play("sounds\\a.ogg", 0, false, false, true));
    const std::vector<int16_t> full = RenderOnly(11025);
    m_manager->StopByName("a.ogg");
    ASSERT_TRUE(m_manager->Play("sounds\\a.ogg", 2, false, false, true));
    m_manager->SetGroupVolume(0, 0.5f); // applies live to the playing sound
    const std::vector<int16_t> half = RenderOnly(11025);
    EXPECT_NEAR(Rms(half, 0, 11025) / Rms(full, 0, 11025), 0.2371, 0.002);
}

TEST_F(SoundManagerTest, DeactivationPausesEverythingAndActivationPlaysEverything)
{
    Tone("sounds/a.ogg", 22050, 1, 22050 * 2);
    Tone("streams/movie.ogg", 22050, 2, 22050 * 2);
    Start();
    ASSERT_TRUE(m_manager->Play("sounds\\a.ogg", 0, false, false, false));
    ASSERT_TRUE(m_manager->Play("streams\\movie.ogg", 2, true, false, false));
    Run(kMixRate / 2);
    m_manager->PauseByName("streams\\movie.ogg");
    m_manager->PauseAll();
    EXPECT_FALSE(m_manager->IsPlaying("sounds\\a.ogg"));
    Run(kMixRate);
    EXPECT_EQ(AudibleEnd(RenderOnly(100)), 0);
    m_manager->ResumeAll();
    EXPECT_TRUE(m_manager->IsPlaying("sounds\\a.ogg"));
    EXPECT_TRUE(m_manager->IsPlaying("streams\\movie.ogg"));
    // Both go on from where they were: 1.5 s are left of each.
    m_output.clear();
    Run(kMixRate * 3 / 2 + 2 * kFrameBlock);
    EXPECT_EQ(m_manager->GetGroupCount(0) + m_manager->GetGroupCount(2), 0);
    EXPECT_NEAR(AudibleEnd(m_output), kMixRate * 3 / 2, 2);
}

// Four tracks of distinct pitches: the playlist plays them one after another in the
// generator's order, at the music group's volume, each streamed from its loose file.
TEST_F(SoundManagerTest, PlaylistPlaysItsTracksOneAfterAnother)
{
    const double pitches[4] = {220, 330, 495, 660};
    const long trackFrames = 10900;
    for (int i = 0; i < 4; ++i)
        Tone("streams/music/track_" + std::to_string(i + 1) + ".ogg", 22050, 1, trackFrames, pitches[i]);
    Start();
    m_manager->SetGroupVolume(1, 0.5f);
    for (int i = 1; i <= 4; ++i)
        m_manager->AddToPlaylist(1, ("streams\\music\\track_" + std::to_string(i) + ".ogg").c_str());

    SeedGameRandom(1234);
    (void)GameRandom();
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back(GameRandom() % 4);
    SeedGameRandom(1234);
    m_manager->StartPlaylist(1);
    m_manager->StartPlaylist(1); // already running: no second track
    EXPECT_EQ(m_manager->GetGroupCount(1), 1);

    // A track ends inside a frame; the step at the end of that frame starts the next.
    const long heardFrames = MixedFrames(trackFrames, 22050);
    const long segment = (heardFrames + kFrameBlock - 1) / kFrameBlock * kFrameBlock;
    std::vector<int> heard;
    for (int t = 0; t < 6; ++t) {
        const std::string& track = m_manager->GetCurrentTrack(1);
        heard.push_back(track.empty() ? -1 : track[track.size() - 5] - '1');
        for (long frame = 0; frame < segment; frame += kFrameBlock) {
            Run(kFrameBlock);
            EXPECT_LE(m_manager->GetGroupCount(1), 1);
        }
    }
    EXPECT_EQ(heard, expected);

    // Each track sounds at its own pitch (zero crossings) and at -12.5 dB of a full tone.
    for (int t = 0; t < 6; ++t) {
        const long from = t * segment + 1000, to = t * segment + heardFrames - 1000;
        int crossings = 0;
        for (long i = from + 1; i < to; ++i)
            crossings += (m_output[2 * (i - 1)] < 0) != (m_output[2 * i] < 0) ? 1 : 0;
        const double hz = crossings / 2.0 / (double(to - from) / kMixRate);
        EXPECT_NEAR(hz, pitches[expected[t]], 6.0) << t;
        EXPECT_NEAR(Rms(m_output, from, to), 0.5 * 32767 / std::sqrt(2.0) * 0.2371, 150.0) << t;
        // Between two tracks, past the last frames' ring, silence for the rest of the frame.
        ASSERT_LT(heardFrames + FilterTail(22050), segment);
        EXPECT_TRUE(AudibleEnd(std::vector<int16_t>(m_output.begin() + 2 * (t * segment + heardFrames +
                                                                            FilterTail(22050)),
                                                    m_output.begin() + 2 * (t + 1) * segment)) == 0);
    }

    m_manager->StopPlaylist(1);
    EXPECT_EQ(m_manager->GetGroupCount(1), 0);
    Run(4 * heardFrames);
    EXPECT_EQ(m_manager->GetGroupCount(1), 0);
}

// While everything is paused (the window dragged in the background), steps must not
// start a second track; after the resume the same track goes on.
TEST_F(SoundManagerTest, PlaylistWaitsWhileItsTrackIsPaused)
{
    for (int i = 1; i <= 4; ++i)
        Tone("streams/music/track_" + std::to_string(i) + ".ogg", 22050, 2, 22050);
    Start();
    for (int i = 1; i <= 4; ++i)
        m_manager->AddToPlaylist(1, ("streams\\music\\track_" + std::to_string(i) + ".ogg").c_str());
    m_manager->StartPlaylist(1);
    Run(5000);
    CSound* track = m_manager->FindSound(m_manager->GetCurrentTrack(1).c_str());
    m_manager->PauseAll();
    for (int i = 0; i < 100; ++i)
        m_manager->Update();
    EXPECT_EQ(m_manager->GetGroupCount(1), 1);
    m_manager->ResumeAll();
    EXPECT_EQ(m_manager->FindSound(m_manager->GetCurrentTrack(1).c_str()), track);
    EXPECT_TRUE(track->IsPlaying());
}

TEST_F(SoundManagerTest, PlaylistOfMissingTracksKeepsTrying)
{
    Start();
    m_manager->StartPlaylist(1); // empty: nothing
    EXPECT_EQ(m_manager->GetCurrentTrack(1), "");
    m_manager->StopPlaylist(1);
    m_manager->AddToPlaylist(1, "streams\\music\\none.ogg");
    m_manager->StartPlaylist(1);
    EXPECT_EQ(m_manager->GetCurrentTrack(1), "streams\\music\\none.ogg");
    Run(10 * kFrameBlock);
    EXPECT_EQ(m_manager->GetGroupCount(1), 0);
}

TEST(SoundManagerOff, WithoutInitEveryCallDoesNothing)
{
    testing_support::Installed<CSoundManager> manager;
    EXPECT_EQ(g_SoundManager, &manager);
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_FALSE(manager.Play("sounds\\hint.ogg", 0, false, false, false));
    EXPECT_FALSE(manager.IsPlaying("sounds\\hint.ogg"));
    manager.AddToPlaylist(1, "streams\\music\\track_1.ogg");
    manager.StartPlaylist(1);
    manager.SetGroupVolume(0, 0.5f);
    manager.PauseAll();
    manager.ResumeAll();
    manager.Update();
    EXPECT_EQ(manager.GetDevice(), nullptr);
    EXPECT_EQ(manager.GetGroupCount(1), 0);
}

TEST(SoundManagerOff, NoAudioDeviceLeavesTheGameSilent)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing_support::Installed<CSoundManager> manager;
    EXPECT_FALSE(manager.Init());
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_EQ(manager.GetDevice(), nullptr);
    EXPECT_FALSE(manager.Play("sounds\\hint.ogg", 0, false, false, false));
    manager.Update();
    unsetenv("SDL_AUDIODRIVER");
}

// The real output (SDL's dummy driver mixes on its own thread in real time) while
// the game refills a stream: the refill of a half and the mixing never overlap.
TEST_F(SoundManagerTest, RealOutputMixesWhileTheGameRefills)
{
    audio::SetOfflineMode(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Tone("streams/live.ogg", 44100, 2, 44100 * 4);
    Start();
    ASSERT_TRUE(m_manager->Play("streams\\live.ogg", 0, true, false, false));
    // A half lasts 1.5 s at this rate: run past the first refill.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1800);
    while (std::chrono::steady_clock::now() < until) {
        m_manager->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_TRUE(m_manager->IsPlaying("streams\\live.ogg"));
    m_manager->Shutdown();
    EXPECT_FALSE(m_manager->IsInitialized());
}

// An inactive game pauses every sound; the real output then stops pulling the mix,
// so the window in the background costs no time.
TEST_F(SoundManagerTest, PauseAllStopsTheRealOutputAndResumeAllRestartsIt)
{
    audio::SetOfflineMode(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Start();
    ASSERT_TRUE(m_manager->IsInitialized());
    const auto feedsDuring = [](int milliseconds) {
        const int before = audio::GetFeedCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return audio::GetFeedCount() - before;
    };
    EXPECT_GT(feedsDuring(300), 0);
    m_manager->PauseAll();
    feedsDuring(100); // a pull already under way may finish
    EXPECT_EQ(feedsDuring(300), 0);
    m_manager->ResumeAll();
    EXPECT_GT(feedsDuring(300), 0);
    m_manager->Shutdown();
}

struct PullCase {
    const char* name;
    int frames;    // asked for by each pull
    double period; // seconds between two pulls
};

void PrintTo(const PullCase& c, std::ostream* os)
{
    *os << c.frames << " frames every " << c.period << " s";
}

class PacedVoice : public SoundFixture, public ::testing::WithParamInterface<PullCase> {};

// An output pulls the mix, with the game stepping its sounds after each pull, on a
// clock the test keeps: at its rate, as SDL's dummy driver does (whole milliseconds of
// sleep, so a little fast), as fast as it can, and far ahead in one go. Whatever it
// does, a voice of 2 s is heard for its length: it ends no sooner than its frames last
// at the mix rate, less the reserve of pulls a device may make ahead and the clock's
// tolerance, and (for an output that keeps to real time) in the pull that is due then.
TEST_P(PacedVoice, LastsItsLengthWhateverTheOutputPulls)
{
    const PullCase c = GetParam();
    Tone("sounds/VO/keeper_1.ogg", 22050, 1, 2 * 22050);
    Start();
    const int reserve = 4 * 2048;
    audio::CMixPacer pacer(kMixRate, reserve);
    ASSERT_TRUE(m_manager->Play("sounds\\VO\\keeper_1.ogg", 0, false, false, false));
    std::vector<int16_t> out(static_cast<size_t>(c.frames) * 2);
    const double start = 1000.0;
    double now = start;
    for (int pull = 0; pull < 100000 && m_manager->IsPlaying("sounds\\VO\\keeper_1.ogg"); ++pull) {
        now = start + pull * c.period;
        audio::RenderPaced(*m_manager->GetDevice(), pacer, now, out.data(), c.frames);
        m_manager->Update();
    }
    const double lasted = now - start;
    const double length = static_cast<double>(MixedFrames(2 * 22050, 22050));
    EXPECT_GE(lasted, (length - reserve) / (kMixRate * (1.0 + audio::CMixPacer::kPaceTolerance)) - c.period);
    if (c.period * kMixRate >= c.frames * (1.0 - audio::CMixPacer::kPaceTolerance)) {
        EXPECT_LE(lasted, length / kMixRate);
    }
    EXPECT_EQ(m_manager->GetSoundReportCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Outputs, PacedVoice,
                         ::testing::Values(PullCase{"AtItsRate", 2048, 2048.0 / kMixRate},
                                           PullCase{"DummyDriver", 2048, 0.042},
                                           PullCase{"AsFastAsItCan", 2048, 0.0001},
                                           PullCase{"FarAheadAtOnce", 4 * kMixRate, 0.01}),
                         [](const ::testing::TestParamInfo<PullCase>& info) { return info.param.name; });

// The paths of the sample game's sounds as the game names them (backslashes), from
// their recipes.
std::vector<std::string> SampleSoundPaths()
{
    std::vector<std::string> paths;
    const std::string recipes = testing_support::ReadFile(testing_support::SourceDir() + "/sample/sounds/sounds.txt");
    size_t start = 0;
    while (start < recipes.size()) {
        size_t end = recipes.find('\n', start);
        if (end == std::string::npos)
            end = recipes.size();
        std::string path = recipes.substr(start, recipes.find_first_of(" \t\n", start) - start);
        start = end + 1;
        if (path.empty() || path[0] == '#')
            continue;
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        paths.push_back(path);
    }
    return paths;
}

// The sample game's own sounds: every whole one loads from its archive and every
// streamed one from its loose file.
TEST(SampleSounds, EverySampleSoundPlays)
{
    audio::SetOfflineMode(true);
    {
        ScopedGameFolder game(testing_support::GameDir());
        testing_support::Installed<CFileCache> cache;
        testing_support::Installed<CSoundManager> manager;
        ASSERT_TRUE(manager.Init());
        int whole = 0, streamed = 0;
        for (const std::string& path : SampleSoundPaths()) {
            const bool isStream = path.rfind("streams\\", 0) == 0;
            EXPECT_TRUE(manager.Play(path.c_str(), isStream ? 4 : 3, isStream, false, true)) << path;
            (isStream ? streamed : whole) += 1;
            manager.StopByName(path.c_str());
        }
        EXPECT_GE(whole, 10);
        EXPECT_GE(streamed, 5);
    }
    audio::SetOfflineMode(false);
}

// A spoken line moves on when its voice ends, so each of the sample's voices
// ("sounds\VO\<conversation>_<line id>.ogg") is heard for as long as its line's text
// takes to read: 70 ms a character, and at least 2 s.
TEST(SampleSounds, EveryVoiceLastsAsLongAsItsLineTakesToRead)
{
    std::map<std::string, std::string> texts; // "<conversation>_<line id>" to the text
    std::istringstream table(testing_support::ReadFile(testing_support::SourceDir() + "/sample/text/dialogue.txt"));
    for (std::string row; std::getline(table, row);) {
        std::vector<std::string> fields;
        std::istringstream cells(row);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        if (fields.size() >= 4)
            texts[fields[0] + "_" + fields[1]] = fields[3];
    }
    audio::SetOfflineMode(true, kMixRate);
    {
        ScopedGameFolder game(testing_support::GameDir());
        testing_support::Installed<CFileCache> cache;
        testing_support::Installed<CSoundManager> manager;
        ASSERT_TRUE(manager.Init());
        int voices = 0;
        const std::string folder = "sounds\\VO\\";
        for (const std::string& path : SampleSoundPaths()) {
            if (path.rfind(folder, 0) != 0)
                continue;
            ++voices;
            const std::string line = path.substr(folder.size(), path.size() - folder.size() - 4);
            ASSERT_EQ(texts.count(line), 1u) << path << " speaks no line";
            const double needed = std::max(2.0, 0.07 * static_cast<double>(texts[line].size()));
            ASSERT_TRUE(manager.Play(path.c_str(), 0, false, false, false)) << path;
            std::vector<int16_t> out(2 * kFrameBlock);
            long heard = 0;
            while (manager.IsPlaying(path.c_str()) && heard < 60 * kMixRate) {
                manager.GetDevice()->Render(out.data(), kFrameBlock);
                heard += kFrameBlock;
            }
            const double seconds = static_cast<double>(heard) / kMixRate;
            EXPECT_GE(seconds, needed) << path << ": \"" << texts[line] << "\"";
            EXPECT_LE(seconds, needed + 0.1) << path << ": \"" << texts[line] << "\"";
            manager.Update();
        }
        EXPECT_GE(voices, 3);
    }
    audio::SetOfflineMode(false);
}

} // namespace
} // namespace sound_test
