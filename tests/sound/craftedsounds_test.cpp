// Sounds made from a valid one as an attacker or a careless tool would: zeros after it,
// false page starts with a valid page after every 255 of them (after it and in its
// middle), a cut, a chain that changes its format, a comment header of megabytes, and
// last pages that lie about the length. Each is loaded whole from the archives and
// streamed from a loose file and played to its end; each row bounds the bytes read
// through the reader's callbacks, the memory a child holds while it plays, what is
// heard, and the one warning it is told with.
#include "sound_fixture.h"

#include "backend/ogg/pagereader.h"
#include "support/oggdamage.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace sound_test {
namespace {

constexpr uint64_t kMiB = 1 << 20;

int64_t Granule(const std::string& bytes, size_t at)
{
    int64_t granule = 0;
    std::memcpy(&granule, &bytes[at + 6], sizeof granule);
    return granule;
}

void SetGranule(std::string& bytes, size_t at, int64_t granule)
{
    std::memcpy(&bytes[at + 6], &granule, sizeof granule);
    SetPageChecksum(bytes, at);
}

// The last page made to claim that many frames; with `consistent`, the page before it
// claims as many fewer as it did, so the two agree.
std::string WithLastGranule(std::string bytes, int64_t frames, bool consistent)
{
    const std::vector<size_t> pages = PageStarts(bytes);
    const size_t last = pages.back(), before = pages[pages.size() - 2];
    if (consistent)
        SetGranule(bytes, before, frames - (Granule(bytes, last) - Granule(bytes, before)));
    SetGranule(bytes, last, frames);
    return bytes;
}

// The first page of a stream, holding no packet.
std::string FirstEmptyPage(uint32_t serial)
{
    std::string page = testing_support::EmptyPage(serial, 0);
    page[5] = 2; // the beginning of the stream
    SetPageChecksum(page, 0);
    return page;
}

// One warning line about the sound that starts with `told`; when it names seconds
// ("after S s"), they come back through *seconds.
bool ToldOnce(const std::string& warnings, const std::string& path, const std::string& told, double* seconds)
{
    const std::string start = "warning: sound \"" + path + "\" " + told;
    if (warnings.rfind(start, 0) != 0 || std::count(warnings.begin(), warnings.end(), '\n') != 1)
        return false;
    const size_t after = warnings.find(" after ", start.size() - told.size() - 1);
    if (after != std::string::npos)
        *seconds = std::atof(warnings.c_str() + after + 7);
    return true;
}

enum Modes { kWhole = 1, kStreamed = 2, kBoth = 3 };

struct CraftedSound {
    const char* name;
    std::string bytes;    // empty: written by the row's own code (a sparse file)
    uint64_t zerosAfter;  // bytes of zeros appended as a hole of the file
    int modes;
    uint64_t mostRead;    // bytes read through the callbacks, at most
    double heard;         // seconds heard; < 0: up to the seconds the warning names
    const char* told;     // the start of the one warning ("" none)
};

class CraftedSounds : public SoundFixture {
protected:
    // Plays the path to its end through the manager: the bytes the sound read, and the
    // warnings told while it loaded and played. False when it did not load.
    bool PlayToTheEnd(const std::string& path, bool streamed, uint64_t* read, std::string* warnings)
    {
        m_output.clear();
        ::testing::internal::CaptureStderr();
        const bool played = m_manager->Play(path.c_str(), 0, streamed, false, false);
        for (long rendered = 0; played && m_manager->GetGroupCount(0) > 0 && rendered < 20 * kMixRate;
             rendered += kFrameBlock) {
            if (const CSound* sound = m_manager->FindSound(path.c_str()))
                *read = sound->GetBytesRead();
            Run(kFrameBlock);
        }
        *warnings = ::testing::internal::GetCapturedStderr();
        return played;
    }
};

TEST_F(CraftedSounds, CostFollowsTheGoodBytesAndWhatCutsASoundShortIsToldOnce)
{
    const long frames = 4 * 22050;
    Tone("parts/good.ogg", 22050, 1, frames, 440.0, 0.3);
    Tone("parts/other.ogg", 44100, 2, 40000, 660.0, 0.3);
    Tone("parts/comment.ogg", 22050, 1, frames, 440.0, 0.3, 16 << 20);
    Tone("parts/link.ogg", 22050, 1, 1000, 440.0, 0.3);
    Tone("parts/commented_link.ogg", 22050, 1, 2 * 22050, 440.0, 0.3, 900 << 10);
    const std::string good = testing_support::ReadFile(m_dir / "parts/good.ogg");
    // Chains of links of the same format, each link's headers well within their bound:
    // the decoder opens every link it is given, and holds its headers.
    const auto chain = [&](const char* part, int links) {
        const std::string link = testing_support::ReadFile(m_dir / part);
        std::string bytes;
        for (int i = 0; i < links; ++i)
            bytes += WithSerial(link, 1000 + static_cast<uint32_t>(i));
        return bytes;
    };
    const std::string manyLinks = chain("parts/link.ogg", 1000);
    const std::string commentedLinks = chain("parts/commented_link.ogg", 12);
    // A movie's soundtrack is read from the movie: Theora pages beside the Vorbis ones.
    const std::string moviePath = m_dir / "parts/movie.ogg";
    ASSERT_EQ(testing_support::RunCommand(testing_support::BinPath("video-gen") + " clip '" + moviePath +
                                          "' size=64x48 fps=10 frames=30 audio=1"),
              0);
    const std::string movie = testing_support::ReadFile(moviePath);
    const std::vector<size_t> pages = PageStarts(good);
    ASSERT_GE(pages.size(), 8u);
    const size_t middle = pages[pages.size() / 2];
    // The first link beginning thirty thousand streams: an empty first page of each
    // after the sound's own.
    std::string manyStreams = good.substr(0, pages[1]);
    for (uint32_t serial = 1; serial <= 30000; ++serial)
        manyStreams += FirstEmptyPage(serial);
    manyStreams += good.substr(pages[1]);
    const uint64_t size = good.size();
    const std::string damage = testing_support::FalseStartsWithResets(kMiB);
    const double seconds = 4.0;
    // A sound reads its good bytes a few times (to look at them, to open the decoder, to
    // decode them), and then the last few mebibytes looked at for the end and the one
    // read past it without a page.
    const uint64_t mostRead = 4 * size + 6 * kMiB;
    const CraftedSound cases[] = {
        {"zeros_after", good + std::string(16 * kMiB, '\0'), 0, kBoth, mostRead, seconds, ""},
        {"many_zeros_after", good, 64 * kMiB, kStreamed, mostRead, seconds, ""},
        {"a_movie_with_zeros_after", movie, 64 * kMiB, kStreamed, 4 * movie.size() + 6 * kMiB, 3.0, ""},
        {"false_starts_after", good + damage, 0, kBoth, mostRead, seconds, ""},
        {"false_starts_in_the_middle", good.substr(0, middle) + damage + good.substr(middle), 0, kBoth, mostRead, -1,
         "is damaged after "},
        {"cut_at_half", good.substr(0, good.size() / 2), 0, kBoth, mostRead, -1, "is cut short after "},
        {"a_chain_changing_its_format", good + WithSerial(testing_support::ReadFile(m_dir / "parts/other.ogg"), 77), 0,
         kBoth, mostRead, seconds, "changes to 44100 Hz and 2 channels after "},
        {"a_comment_of_16_MiB", testing_support::ReadFile(m_dir / "parts/comment.ogg"), 0, kBoth,
         COggView::kHeaderBytes + 2 * 65536, 0, "has headers longer than 1 MiB; not played"},
        {"a_last_page_claiming_one_second", WithLastGranule(good, 22050, false), 0, kBoth, mostRead, seconds, ""},
        {"a_first_link_of_thirty_thousand_streams", manyStreams, 0, kBoth, 2 * 65536, 0,
         "begins more than 16 streams; not played"},
        {"a_chain_of_a_thousand_links", manyLinks, 0, kBoth, 4 * manyLinks.size() + 6 * kMiB, -1,
         "chains more than 16 streams after "},
        {"a_chain_of_long_headers", commentedLinks, 0, kBoth, 4 * commentedLinks.size() + 6 * kMiB, -1,
         "chains more than 1 MiB of stream headers after "},
    };
    for (const CraftedSound& c : cases) {
        for (const char* folder : {"sounds", "streams"}) {
            const std::string path = m_dir / (std::string(folder) + "/" + c.name + ".ogg");
            testing_support::MakeDirs(m_dir / folder);
            testing_support::WriteFile(path, c.bytes);
            if (c.zerosAfter > 0)
                std::filesystem::resize_file(path, c.bytes.size() + c.zerosAfter);
        }
    }
    Start();
    for (const CraftedSound& c : cases) {
        for (bool streamed : {false, true}) {
            if (!(c.modes & (streamed ? kStreamed : kWhole)))
                continue;
            const std::string path = std::string(streamed ? "streams\\" : "sounds\\") + c.name + ".ogg";
            SCOPED_TRACE(path);
            uint64_t read = 0;
            std::string warnings;
            const bool played = PlayToTheEnd(path, streamed, &read, &warnings);
            double named = 0.0;
            if (*c.told)
                EXPECT_TRUE(ToldOnce(warnings, path, c.told, &named)) << warnings;
            else
                EXPECT_EQ(warnings, "");
            EXPECT_EQ(played, c.heard != 0);
            if (!played) {
                CSound sound;
                ::testing::internal::CaptureStderr();
                EXPECT_FALSE(sound.Load(path.c_str(), streamed, false));
                ::testing::internal::GetCapturedStderr();
                read = sound.GetBytesRead();
            }
            EXPECT_LE(read, c.mostRead) << "of " << c.bytes.size() + c.zerosAfter;
            const double heard = static_cast<double>(AudibleEnd(m_output)) / kMixRate;
            if (c.heard > 0) {
                EXPECT_NEAR(heard, c.heard, 0.05);
            } else if (c.heard < 0) {
                EXPECT_NEAR(heard, named, 0.05);
                EXPECT_GT(heard, 0.5);
                EXPECT_LT(heard, seconds - 0.5);
            }
            EXPECT_EQ(m_manager->GetGroupCount(0), 0);

            // A child plays it holding little more than the sound's samples.
            const long long growth = testing_support::PeakResidentGrowthInChild([&] {
                std::string told;
                uint64_t childRead = 0;
                PlayToTheEnd(path, streamed, &childRead, &told);
            });
            ASSERT_GE(growth, 0);
            if (!testing_support::kResidentMemoryIsTheCheckers) {
                EXPECT_LT(growth, static_cast<long long>(8 * kMiB));
            }
        }
    }
}

// A minute of stereo (10.6 MB decoded) loaded whole: with its true total it is decoded
// in place; with a last page claiming a second, or an hour, that the page before does
// not bear out, its storage grows in steps that remap rather than copy; either way the
// peak of resident memory grows by about the decoded size, never twice that. A total
// more than a buffer holds that the page before bears out is refused before anything
// is decoded: little is read, nothing is held.
TEST_F(CraftedSounds, AWholeSoundIsHeldOnceWhateverItsLastPageClaims)
{
    if (testing_support::kResidentMemoryIsTheCheckers)
        GTEST_SKIP() << "resident memory holds the address checker's quarantine";
    const long frames = 60 * 44100;
    const double decodedBytes = 4.0 * frames;
    Tone("parts/minute.ogg", 44100, 2, frames);
    const std::string minute = testing_support::ReadFile(m_dir / "parts/minute.ogg");
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"true_total", minute, true},
        {"claiming_a_second", WithLastGranule(minute, 44100, false), true},
        {"claiming_an_hour", WithLastGranule(minute, int64_t{3600} * 44100, false), true},
        {"claiming_half_an_hour_borne_out", WithLastGranule(minute, int64_t{1800} * 44100, true), false},
    };
    testing_support::MakeDirs(m_dir / "sounds");
    for (const auto& c : cases)
        testing_support::WriteFile(m_dir / (std::string("sounds/") + c.name + ".ogg"), c.bytes);
    Start();
    for (const auto& c : cases) {
        const std::string path = std::string("sounds\\") + c.name + ".ogg";
        SCOPED_TRACE(path);
        ::testing::internal::CaptureStderr();
        const long long growth = testing_support::PeakResidentGrowthInChild([&] {
            CSound sound;
            EXPECT_EQ(sound.Load(path.c_str(), false, false), c.loads);
            if (!c.loads) {
                EXPECT_LE(sound.GetBytesRead(), 4 * ogg::kTailBlock + 2 * 65536);
            }
        });
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        ASSERT_GE(growth, 0) << warnings;
        if (c.loads) {
            EXPECT_GT(static_cast<double>(growth), 0.9 * decodedBytes);
            EXPECT_LT(static_cast<double>(growth), 1.4 * decodedBytes);
            EXPECT_EQ(warnings, "");
        } else {
            EXPECT_LT(growth, static_cast<long long>(4 * kMiB));
            EXPECT_EQ(warnings, "warning: sound \"" + path + "\" is longer than a sound buffer holds; not played\n");
        }
    }
}

// A whole sound whose last page claims a length the page before does not bear out
// grows by half its storage at a time; the steps must stay whole frames, or the store
// fills to a sample short of its room, the next read asks the decoder for less than a
// frame, and the sound ends there untold. Claiming 44101 frames of stereo, the third
// step is an odd count of samples (72.8 s): a sound of 75 s is heard to its end, as
// one with its true total is.
TEST_F(CraftedSounds, AWholeSoundGrownInStepsIsHeldToItsEnd)
{
    const long frames = 75 * 44100;
    Tone("parts/long.ogg", 44100, 2, frames);
    const std::string sound = testing_support::ReadFile(m_dir / "parts/long.ogg");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"true_total", sound},
        {"claiming_a_second_and_a_frame", WithLastGranule(sound, 44101, false)},
        {"claiming_an_hour", WithLastGranule(sound, int64_t{3600} * 44100, false)},
    };
    testing_support::MakeDirs(m_dir / "sounds");
    for (const auto& c : cases)
        testing_support::WriteFile(m_dir / (std::string("sounds/") + c.name + ".ogg"), c.bytes);
    Start();
    for (const auto& c : cases) {
        const std::string path = std::string("sounds\\") + c.name + ".ogg";
        SCOPED_TRACE(path);
        m_output.clear();
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(m_manager->Play(path.c_str(), 0, false, false, false));
        for (long rendered = 0; m_manager->GetGroupCount(0) > 0 && rendered < 90 * kMixRate; rendered += kMixRate)
            Run(kMixRate, kMixRate / 10);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_NEAR(static_cast<double>(AudibleEnd(m_output)) / kMixRate, 75.0, 0.05);
    }
}

} // namespace
} // namespace sound_test
