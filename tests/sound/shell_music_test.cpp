// The music as the shell sets it up: the start-up creates the sound manager, sets the
// group volumes from the options and queues the sample's four tracks; started, the
// playlist is heard track after track at the music volume (rendered offline at the
// tracks' own rate, so each is heard sample for sample).
#include "app/shell_fixture.h"
#include "sound_fixture.h"

#include "files/random.h"
#include "state/gamestate.h"

#include <cmath>
#include <set>

namespace sound_test {
namespace {

constexpr int kTrackRate = 22050;
constexpr int kTrackBlock = kTrackRate / 60;

using ShellMusicTest = shell_fixture::OfflineSoundShellTest<kTrackRate>;

TEST_F(ShellMusicTest, StartUpVolumesAndTheFourTracksAreHeardInTurn)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(g_SoundManager, nullptr);
    ASSERT_TRUE(g_SoundManager->IsInitialized());
    const float music = g_GameState->options.musicVolume / 10.0f;
    const float effects = g_GameState->options.soundVolume / 10.0f;
    ASSERT_NE(music, effects) << "the check below needs two different volumes";
    EXPECT_FLOAT_EQ(g_SoundManager->GetGroupVolume(1), music);
    for (int group : {0, 2, 3, 4})
        EXPECT_FLOAT_EQ(g_SoundManager->GetGroupVolume(group), effects) << group;

    std::vector<int16_t> tracks[4];
    for (int i = 0; i < 4; ++i) {
        int channels = 0;
        tracks[i] = DecodeAll("streams/music/track_" + std::to_string(i + 1) + ".ogg", &channels);
        ASSERT_EQ(channels, 2) << "the comparison below takes stereo at the mix rate";
        ASSERT_GT(tracks[i].size(), 2u * kTrackRate);
    }

    // A seed whose six picks (after the discarded draw) hear every track.
    constexpr int kPicks = 6;
    std::vector<int> picks;
    unsigned int seed = 0;
    while (std::set<int>(picks.begin(), picks.end()).size() < 4) {
        SeedGameRandom(++seed);
        (void)GameRandom();
        picks.clear();
        for (int i = 0; i < kPicks; ++i)
            picks.push_back(GameRandom() % 4);
    }
    SeedGameRandom(seed);
    g_SoundManager->StartPlaylist(1);

    // Each track starts with the frame after the one in which the last one ended.
    const double gain = std::pow(10.0, CSound::VolumeFromFactor(music) / 2000.0);
    std::vector<int16_t> expected;
    for (int pick : picks) {
        for (int16_t sample : tracks[pick])
            expected.push_back(static_cast<int16_t>(std::lrint(sample * gain)));
        while (expected.size() % (2 * kTrackBlock) != 0)
            expected.push_back(0);
    }
    std::vector<int16_t> heard(expected.size());
    for (size_t at = 0; at < heard.size(); at += 2 * kTrackBlock) {
        g_SoundManager->GetDevice()->Render(heard.data() + at, kTrackBlock);
        g_SoundManager->Update();
    }
    for (size_t i = 0; i < heard.size(); ++i) {
        if (std::abs(heard[i] - expected[i]) > 1) {
            ADD_FAILURE() << "output frame " << i / 2 << " is " << heard[i] << ", expected " << expected[i];
            break;
        }
    }
    EXPECT_EQ(g_SoundManager->GetGroupCount(1), 1) << "the seventh track has started";
}

} // namespace
} // namespace sound_test
