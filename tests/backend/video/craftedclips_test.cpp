// Clips made from valid ones as an attacker or a careless tool would: false page starts
// with a valid page after every 255 of them, after a clip and in its middle; a false
// page start running past the end just before the last pages; a clip cut at half; two
// clips joined end to end under one stream number. For each: what opens, the frames the
// stream gives, the warnings, the bytes read through the source, the memory a child
// holds while it opens and plays the clip, and the clip's length once played through
// the manager.
#include "backend/video/videomanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "clip_fixture.h"
#include "support/oggdamage.h"
#include "support/support.h"

namespace {

using clip_fixture::Clip;
using video::CByteSource;
using video::CTheoraStream;

constexpr uint64_t kMiB = 1 << 20;

// A source whose reads are counted.
class CCountingSource : public CByteSource {
public:
    CCountingSource(std::unique_ptr<CByteSource> inner, uint64_t* read) : m_inner(std::move(inner)), m_read(read) {}
    size_t Read(uint8_t* buffer, size_t size) override
    {
        const size_t n = m_inner->Read(buffer, size);
        *m_read += n;
        return n;
    }
    bool Seek(uint64_t offset) override { return m_inner->Seek(offset); }
    uint64_t Size() const override { return m_inner->Size(); }

private:
    std::unique_ptr<CByteSource> m_inner;
    uint64_t* m_read;
};

std::vector<uint8_t> Joined(std::vector<uint8_t> first, const std::string& middle, const std::vector<uint8_t>& last)
{
    first.insert(first.end(), middle.begin(), middle.end());
    first.insert(first.end(), last.begin(), last.end());
    return first;
}

std::vector<uint8_t> Part(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    return std::vector<uint8_t>(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to));
}

std::string Warning(const std::string& said)
{
    return said.empty() ? std::string() : "warning: video \"crafted\" " + said + "\n";
}

struct CraftedClip {
    const char* what;
    std::vector<uint8_t> bytes;
    uint64_t goodBytes;      // the bytes of the valid clips in it
    const char* opening;     // the warning told when it opens ("" none); null: it is refused with it
    const char* refusal;
    int64_t fewest, most;    // the frames the stream gives, numbered from 0
    const char* stream;      // the warning the stream tells at its end ("" none); %lld: its last frame
    const char* clip;        // the one the clip tells at its end, played through the manager
    int64_t count;           // the clip's frame count at its end; -1: the frames it gave
};

// Opens the bytes and plays every frame; the frames in order, the warnings told, the
// bytes read.
struct Played {
    bool opened = false;
    std::vector<int64_t> frames;
    std::string openWarnings, playWarnings;
    uint64_t read = 0;
};

Played OpenAndPlay(const std::vector<uint8_t>& bytes)
{
    Played played;
    testing::internal::CaptureStderr();
    std::unique_ptr<CTheoraStream> stream =
        CTheoraStream::Open(std::make_unique<CCountingSource>(video::MakeMemorySource(bytes), &played.read), "crafted");
    played.openWarnings = testing::internal::GetCapturedStderr();
    played.opened = stream != nullptr;
    if (!stream)
        return played;
    testing::internal::CaptureStderr();
    for (int64_t index = -1; stream->NextFrame(&index);)
        played.frames.push_back(index);
    played.playWarnings = testing::internal::GetCapturedStderr();
    return played;
}

TEST(CraftedClips, DamageCostsAtMostTheGoodBytesAndEveryFrameOrEndIsTold)
{
    const std::vector<uint8_t>& clip = Clip("size=320x240 fps=10 frames=300 pattern=index");
    const std::vector<size_t> pages = clip_fixture::PageStarts(clip);
    ASSERT_GE(pages.size(), 8u);
    const size_t middle = pages[pages.size() / 2];
    // The last pages, all within the last 64 KiB, and a false start just before them.
    const size_t lastPages = pages[pages.size() - 3];
    ASSERT_LT(clip.size() - lastPages, 65536u);
    const std::vector<uint8_t>& sixty = Clip("size=32x32 fps=10 frames=60 pattern=index");
    const std::vector<uint8_t>& thirty = Clip("size=32x32 fps=10 frames=30 pattern=index");

    const std::vector<uint8_t> cutBeforeItsEnd = Part(clip, 0, pages.back());
    const char* const more = "holds 60 frames, its last page names frame 29; it plays them all";
    const CraftedClip cases[] = {
        {"false starts with a valid page after every 255, after the clip",
         Joined(clip, testing_support::FalseStartsWithResets(4 * kMiB), {}), clip.size(),
         "has damaged data near its end; its length is unknown until it ends", nullptr, 300, 300, "", "", 300},
        {"false starts with a valid page after every 255, in the middle",
         Joined(Part(clip, 0, middle), testing_support::FalseStartsWithResets(8 * kMiB), Part(clip, middle, clip.size())),
         clip.size(), "", nullptr, 11, 289, "is damaged past frame %lld; it ends there", "", 300},
        {"a false page start running past the end, before the last pages",
         Joined(Part(clip, 0, lastPages), testing_support::ClaimOfTheLongestPage(), Part(clip, lastPages, clip.size())),
         clip.size(), "", nullptr, 300, 300, "", "", 300},
        {"cut at half", Part(clip, 0, clip.size() / 2), clip.size() / 2, nullptr, "is cut short; not played", 0, 0, "",
         "", 0},
        // The first ends with its end-of-stream page, the last page is the second's.
        {"two clips joined under one stream number", Joined(sixty, "", thirty), sixty.size() + thirty.size(), "",
         nullptr, 60, 60, "", more, 60},
        {"a clip cut before its end, then another under the same number", Joined(cutBeforeItsEnd, "", thirty),
         cutBeforeItsEnd.size() + thirty.size(), "", nullptr, 31, 299,
         "starts a second stream of the same number after frame %lld; it ends there", "", -1},
    };
    for (const CraftedClip& c : cases) {
        SCOPED_TRACE(c.what);
        const Played played = OpenAndPlay(c.bytes);
        EXPECT_LE(played.read, 2 * c.goodBytes + kMiB) << "of " << c.bytes.size() << " bytes";
        if (!c.opening) {
            EXPECT_FALSE(played.opened);
            EXPECT_EQ(played.openWarnings, Warning(c.refusal));
            continue;
        }
        ASSERT_TRUE(played.opened) << played.openWarnings;
        EXPECT_EQ(played.openWarnings, Warning(c.opening));
        const int64_t count = static_cast<int64_t>(played.frames.size());
        EXPECT_GE(count, c.fewest);
        EXPECT_LE(count, c.most);
        for (int64_t i = 0; i < count; ++i)
            ASSERT_EQ(played.frames[static_cast<size_t>(i)], i);
        char said[200];
        std::snprintf(said, sizeof said, c.stream, static_cast<long long>(count - 1));
        EXPECT_EQ(played.playWarnings, Warning(said));

        // A child that opens and plays it holds little more than one clip's decoder.
        const long long growth = testing_support::PeakResidentGrowthInChild([&] { OpenAndPlay(c.bytes); });
        ASSERT_GE(growth, 0);
        EXPECT_LT(growth, static_cast<long long>(24 * kMiB));

        // Played through the manager, the clip shows every frame the stream gives and
        // then lasts as long as they do.
        video::CVideoManager manager(0);
        testing::internal::CaptureStderr();
        video::CVideoClip* shown = manager.CreateVideoClipFromMemory(c.bytes, video::OutputMode::Rgba, "crafted");
        ASSERT_NE(shown, nullptr);
        int64_t seen = 0;
        for (int step = 0; step < 400 && !shown->IsDone(); ++step) {
            if (const video::CVideoFrame* frame = shown->GetNextFrame()) {
                EXPECT_EQ(frame->GetIndex(), seen);
                ++seen;
                shown->PopFrame();
            }
            manager.Update(0.1f);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), Warning(c.opening) + Warning(said) + Warning(c.clip));
        EXPECT_TRUE(shown->IsDone());
        EXPECT_EQ(seen, count);
        EXPECT_FLOAT_EQ(shown->GetDuration(), static_cast<float>(count) / 10.0f);
        // The count the last page names, or the stream's where it gave more.
        EXPECT_EQ(shown->GetFrameCount(), c.count >= 0 ? c.count : count);
    }
}

} // namespace
