// A game folder with generated Vorbis files, the archive cache over its packed
// sounds, and an offline sound manager whose mix the test renders itself, one game
// frame at a time.
#pragma once

#include "backend/audio/output.h"
#include "backend/sys/loosefile.h"
#include "files/filecache.h"
#include "files/packer.h"
#include "sound/sound.h"
#include "sound/soundmanager.h"
#include "support/managers.h"
#include "support/oggdamage.h"
#include "support/signal.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sound_test {

using testing_support::ScopedGameFolder;
using testing_support::TempDir;

// The rate the offline mix runs at, as an output device usually does.
constexpr int kMixRate = 48000;
// Output frames of one 60 Hz game frame.
constexpr int kFrameBlock = kMixRate / 60;

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        audio::SetOfflineMode(true, kMixRate);
        m_folder = std::make_unique<ScopedGameFolder>(m_dir.Path());
    }

    void TearDown() override
    {
        m_manager.reset();
        m_cache.reset();
        m_folder.reset();
        audio::SetOfflineMode(false);
    }

    // A steady tone of exactly frames frames at path (slashes, under the game folder),
    // with a comment of commentBytes in its headers.
    void Tone(const std::string& path, int rate, int channels, long frames, double hz = 440.0, double noise = 0.0,
              long commentBytes = 0)
    {
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            testing_support::MakeDirs(m_dir / path.substr(0, slash));
        const std::string command = testing_support::BinPath("sound-gen") + " tone '" + m_dir.Path() + "/" + path +
                                    "' " + std::to_string(rate) + " " + std::to_string(channels) + " " +
                                    std::to_string(frames) + " " + std::to_string(hz) + " " + std::to_string(noise) +
                                    " " + std::to_string(commentBytes);
        ASSERT_EQ(testing_support::RunCommand(command), 0) << command;
    }

    // Packs sounds/ (when there is one) and starts the cache and the manager.
    void Start()
    {
        if (testing_support::PathExists(m_dir / "sounds")) {
            ASSERT_TRUE(PackFolder("sounds"));
        }
        m_cache = testing_support::MakeInstalled<CFileCache>();
        m_manager = testing_support::MakeInstalled<CSoundManager>();
        ASSERT_TRUE(m_manager->Init());
    }

    // Renders the given output frames in game-frame blocks, stepping the manager after
    // each block; the samples are appended to m_output.
    void Run(long frames, int block = kFrameBlock)
    {
        std::vector<int16_t> out;
        while (frames > 0) {
            const int n = static_cast<int>(std::min<long>(frames, block));
            out.assign(static_cast<size_t>(n) * 2, 0);
            m_manager->GetDevice()->Render(out.data(), n);
            m_output.insert(m_output.end(), out.begin(), out.end());
            m_manager->Update();
            frames -= n;
        }
    }

    // Renders the given output frames as a real output pulls them, `pull` frames at a
    // time, while the game steps the manager 60 times a second: each pull and each step
    // at its own time, in the order they come.
    void RunInPulls(long frames, int pull)
    {
        std::vector<int16_t> out(static_cast<size_t>(pull) * 2);
        long pulled = 0, steps = 0;
        while (pulled < frames) {
            // Step j falls at j / 60 s, pull k at k * pull / kMixRate s.
            if (steps * kMixRate <= pulled * 60) {
                m_manager->Update();
                ++steps;
                continue;
            }
            m_manager->GetDevice()->Render(out.data(), pull);
            m_output.insert(m_output.end(), out.begin(), out.end());
            pulled += pull;
        }
    }

    // Renders without stepping the manager.
    std::vector<int16_t> RenderOnly(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        m_manager->GetDevice()->Render(out.data(), frames);
        return out;
    }

    TempDir m_dir;
    std::unique_ptr<ScopedGameFolder> m_folder;
    std::unique_ptr<CFileCache> m_cache;
    std::unique_ptr<CSoundManager> m_manager;
    std::vector<int16_t> m_output; // interleaved stereo, everything Run rendered
};

// Output frames a sound of frames frames at rate lasts at the mix rate.
inline long MixedFrames(long frames, int rate)
{
    return static_cast<long>(std::ceil(static_cast<double>(frames) * kMixRate / rate));
}

// Output frames a stream of that rate may still sound after its last frame, until the
// step that stops it: the resampling filter's reach past a frame (a stream's buffer
// plays on into silence, and the filter rings out the last frames into it).
inline long FilterTail(int rate)
{
    const audio::CResampleFilter filter(rate, kMixRate);
    return MixedFrames(filter.GetTaps() / 2, rate) + 1;
}

// The index after the last output frame that is not silent (0 when all are).
inline long AudibleEnd(const std::vector<int16_t>& out)
{
    for (long i = static_cast<long>(out.size() / 2); i > 0; --i) {
        if (out[2 * (i - 1)] != 0 || out[2 * (i - 1) + 1] != 0)
            return i;
    }
    return 0;
}

// Root mean square of the left side over output frames [from, to).
inline double Rms(const std::vector<int16_t>& out, long from, long to)
{
    return testing_support::SideRms(out, 0, from, to);
}

// Frames the decoder gives for a file of the game folder, read directly with libvorbisfile.
inline long DecodedFrames(const std::string& path)
{
    OggVorbis_File file;
    if (ov_fopen(sys::GameFolderPath(path.c_str()).c_str(), &file) != 0)
        return -1;
    const long frames = static_cast<long>(ov_pcm_total(&file, -1));
    ov_clear(&file);
    return frames;
}

// Every sample of a file of the game folder as the decoder gives it.
inline std::vector<int16_t> DecodeAll(const std::string& path, int* channels)
{
    std::vector<int16_t> samples;
    OggVorbis_File file;
    if (ov_fopen(sys::GameFolderPath(path.c_str()).c_str(), &file) != 0)
        return samples;
    *channels = ov_info(&file, -1)->channels;
    char buffer[8192];
    int bitstream = 0;
    for (long n; (n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &bitstream)) != 0;) {
        if (n < 0)
            continue;
        const size_t old = samples.size();
        samples.resize(old + static_cast<size_t>(n) / 2);
        std::memcpy(samples.data() + old, buffer, static_cast<size_t>(n));
    }
    ov_clear(&file);
    return samples;
}

// The offsets of the Ogg pages at the start of the bytes.
inline std::vector<size_t> PageStarts(const std::string& bytes)
{
    return testing_support::PageStartsIn(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Sets the checksum of the page at the offset again, after an edit.
inline void SetPageChecksum(std::string& bytes, size_t at)
{
    testing_support::SetChecksumAt(reinterpret_cast<uint8_t*>(&bytes[at]));
}

// Every page of an Ogg file given another stream serial number (its checksum made
// right), so that two generated files can be chained into one.
inline std::string WithSerial(std::string bytes, uint32_t serial)
{
    for (size_t at : PageStarts(bytes)) {
        std::memcpy(&bytes[at + 14], &serial, sizeof serial);
        SetPageChecksum(bytes, at);
    }
    return bytes;
}

} // namespace sound_test
