// The bounds on what a video file can make the manager read and hold: the headers
// are looked for in the first mebibyte read whatever the bytes, the tail that gives
// the length in the last few mebibytes (past that the length is unknown until the
// end), the frames and decoder state of all open clips within a budget, given back
// when a clip closes; memory read as resident memory of a child process. And one
// frame falls due a step at any frame rate.
#include "backend/video/videomanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "clip_fixture.h"
#include "support/support.h"

namespace {

using clip_fixture::Clip;
using video::CByteSource;
using video::CTheoraStream;
using video::CVideoClip;
using video::CVideoManager;
using video::OutputMode;

constexpr uint64_t kMiB = 1 << 20;

// Bytes served from a start and then a pattern repeated up to a length, none of them
// held: a file of any size. Counts what is read.
class CPatternSource : public CByteSource {
public:
    CPatternSource(std::vector<uint8_t> start, std::string pattern, uint64_t size, uint64_t* read)
        : m_start(std::move(start)), m_pattern(std::move(pattern)), m_size(size), m_read(read)
    {
    }
    size_t Read(uint8_t* buffer, size_t size) override
    {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size, m_size - m_at));
        for (size_t i = 0; i < n; ++i, ++m_at)
            buffer[i] = m_at < m_start.size() ? m_start[m_at]
                                              : static_cast<uint8_t>(m_pattern[(m_at - m_start.size()) % m_pattern.size()]);
        *m_read += n;
        return n;
    }
    bool Seek(uint64_t offset) override
    {
        if (offset > m_size)
            return false;
        m_at = offset;
        return true;
    }
    uint64_t Size() const override { return m_size; }

private:
    std::vector<uint8_t> m_start;
    std::string m_pattern;
    uint64_t m_size;
    uint64_t m_at = 0;
    uint64_t* m_read;
};

std::unique_ptr<CTheoraStream> OpenCounting(std::vector<uint8_t> start, const std::string& pattern, uint64_t size,
                                            uint64_t* read, std::string* warnings)
{
    testing::internal::CaptureStderr();
    std::unique_ptr<CTheoraStream> stream = CTheoraStream::Open(
        std::make_unique<CPatternSource>(std::move(start), pattern, size, read), "crafted");
    *warnings = testing::internal::GetCapturedStderr();
    return stream;
}

int Lines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(VideoLimits, HeadersAreLookedForInTheFirstMebibyteReadWhateverTheBytes)
{
    const std::vector<uint8_t>& good = Clip("size=32x32 frames=4");
    const std::vector<size_t> pages = clip_fixture::PageStarts(good);
    ASSERT_GE(pages.size(), 3u);
    const std::vector<uint8_t> firstPage(good.begin(), good.begin() + static_cast<long>(pages[1]));
    const struct {
        const char* what;
        std::vector<uint8_t> start;
        std::string pattern;
        const char* warning;
    } cases[] = {
        {"zeros for ever", {}, std::string(1, '\0'), "is not an Ogg Theora video"},
        {"page captures and nothing after them", {}, "OggS", "is not an Ogg Theora video"},
        {"text", {}, "scene \"x\"\n", "is not an Ogg Theora video"},
        // The video's first page, and never the rest of its headers.
        {"the first page, then zeros", firstPage, std::string(1, '\0'), "has damaged Theora headers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t read = 0;
        std::string warnings;
        // 64 MiB stand for a source without end.
        EXPECT_EQ(OpenCounting(c.start, c.pattern, 64 * kMiB, &read, &warnings), nullptr);
        EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
        EXPECT_EQ(Lines(warnings), 1) << warnings;
        EXPECT_LE(read, kMiB) << "every byte read counts";
    }
}

// A valid clip and then 256 MiB of zeros: the length is looked for in the last 4 MiB
// only, and is then unknown until the clip has played to its end.
TEST(VideoLimits, ATailWithoutVideoPagesIsReadToAFewMebibytesAndTheLengthIsKnownAtTheEnd)
{
    const std::vector<uint8_t>& clip = Clip("size=32x32 fps=10 frames=30 pattern=index");
    const uint64_t size = clip.size() + 256 * kMiB;
    uint64_t read = 0;
    std::string warnings;
    EXPECT_NE(OpenCounting(clip, std::string(1, '\0'), size, &read, &warnings), nullptr);
    EXPECT_NE(warnings.find("has no page of its video in its last 4 MiB"), std::string::npos) << warnings;
    EXPECT_EQ(Lines(warnings), 1) << warnings;
    EXPECT_LE(read, 8 * kMiB);

    // Opened in a child: the tail is not held.
    const long long growth = testing_support::PeakResidentGrowthInChild([&] {
        uint64_t childRead = 0;
        std::string told;
        EXPECT_NE(OpenCounting(clip, std::string(1, '\0'), size, &childRead, &told), nullptr);
    });
    ASSERT_GE(growth, 0);
    EXPECT_LT(growth, static_cast<long long>(32 * kMiB));

    // Played: every frame, and the length once the end is reached.
    CVideoManager manager(0);
    testing::internal::CaptureStderr();
    CVideoClip* played = manager.CreateVideoClipFromMemory(
        [&] {
            std::vector<uint8_t> bytes = clip;
            bytes.resize(clip.size() + 8 * kMiB, 0);
            return bytes;
        }(),
        OutputMode::Rgba, "long tail");
    testing::internal::GetCapturedStderr();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->GetDuration(), std::numeric_limits<float>::infinity());
    std::vector<int> seen;
    for (int step = 0; step < 32; ++step) {
        if (const video::CVideoFrame* frame = played->GetNextFrame()) {
            seen.push_back(static_cast<int>(frame->GetIndex()));
            played->PopFrame();
        }
        manager.Update(0.1f);
    }
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(seen.back(), 29);
    EXPECT_TRUE(played->IsDone());
    EXPECT_FLOAT_EQ(played->GetDuration(), 3.0f);
}

// Damaged data can hold a false page start every few bytes, each naming a body of
// tens of kilobytes that must be checked before it is passed over: a mebibyte of them
// costs seconds. A reader gives up once they have cost more than the good pages it
// found allow, and reads little of them: before the headers the file is refused, in
// the tail the length is unknown, and while playing the clip ends after its last good
// frame, with one warning.
TEST(VideoLimits, FalsePageStartsInARowAreGivenUpOnAfterAFew)
{
    const std::vector<uint8_t>& clip = Clip("size=320x240 fps=10 frames=300 pattern=index");
    const std::vector<size_t> pages = clip_fixture::PageStarts(clip);
    ASSERT_GE(pages.size(), 6u);
    const std::vector<uint8_t> firstPage(clip.begin(), clip.begin() + static_cast<long>(pages[1]));
    // "OggS", then 255 where the segment count and most of the table fall.
    const std::string captures = std::string("OggS") + std::string(4, '\xff');
    // The clip with two mebibytes of them before the page that ends its headers' half.
    const size_t cut = pages[pages.size() / 2];
    std::vector<uint8_t> middle(clip.begin(), clip.begin() + static_cast<long>(cut));
    for (size_t i = 0; i < 2 * kMiB; ++i)
        middle.push_back(static_cast<uint8_t>(captures[i % captures.size()]));
    middle.insert(middle.end(), clip.begin() + static_cast<long>(cut), clip.end());
    const struct {
        const char* what;
        std::vector<uint8_t> start; // then 8 MiB of false page starts
        bool opens;
        const char* warning;
        bool ends; // before its last frame, with a warning
    } cases[] = {
        {"after the first page", firstPage, false, "has damaged Theora headers", false},
        {"after the whole clip", clip, true, "has damaged data near its end; its length is unknown until it ends", false},
        {"in the middle", middle, true, "has damaged data near its end; its length is unknown until it ends", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t read = 0;
        std::string warnings;
        std::unique_ptr<CTheoraStream> stream =
            OpenCounting(c.start, captures, c.start.size() + 8 * kMiB, &read, &warnings);
        EXPECT_EQ(stream != nullptr, c.opens);
        EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
        EXPECT_EQ(Lines(warnings), 1) << warnings;
        if (stream) {
            int64_t index = -1, frames = 0, last = -1;
            testing::internal::CaptureStderr();
            while (stream->NextFrame(&index)) {
                ++frames;
                last = index;
            }
            warnings = testing::internal::GetCapturedStderr();
            if (c.ends) {
                EXPECT_GE(frames, 1);
                EXPECT_LT(frames, 300);
                EXPECT_EQ(last, frames - 1);
                EXPECT_NE(warnings.find("warning: video \"crafted\" is damaged past frame " + std::to_string(last) +
                                        "; it ends there\n"),
                          std::string::npos)
                    << warnings;
                EXPECT_EQ(Lines(warnings), 1) << warnings;
            } else {
                EXPECT_EQ(frames, 300);
                EXPECT_EQ(last, 299);
                EXPECT_EQ(warnings, "");
            }
        }
        EXPECT_LE(read, c.start.size() + kMiB / 2) << "of " << c.start.size() << " good bytes";
    }
}

// 1024 x 1024 clips, each holding three frames of 4 MiB and a decoder: two fit a
// budget of 64 MiB, the rest are refused with one warning each, and a closed clip
// gives its share back. What the child holds stays within the budget.
TEST(VideoLimits, OpenClipsStayWithinTheBudgetAndGiveItBackWhenClosed)
{
    const std::vector<uint8_t>& big = Clip("size=1024x1024 fps=10 frames=6 quality=10");
    const size_t share = video::ClipMemoryBytes([&] {
        CVideoManager probe(0);
        CVideoClip* clip = probe.CreateVideoClipFromMemory(big, OutputMode::Rgba, "probe");
        EXPECT_NE(clip, nullptr);
        return clip ? clip->GetInfo() : video::VideoInfo{};
    }());
    ASSERT_GT(share, 16 * kMiB);
    const size_t budget = 64 * kMiB;
    const int fit = static_cast<int>(budget / share);
    ASSERT_GE(fit, 1);

    const long long growth = testing_support::PeakResidentGrowthInChild([&] {
        CVideoManager manager(2);
        manager.SetMemoryBudget(budget);
        std::vector<CVideoClip*> open;
        int refused = 0;
        for (int i = 0; i < 10; ++i) {
            testing::internal::CaptureStderr();
            CVideoClip* clip = manager.CreateVideoClipFromMemory(big, OutputMode::Rgba, "big");
            const std::string told = testing::internal::GetCapturedStderr();
            if (clip) {
                open.push_back(clip);
                EXPECT_EQ(told, "");
            } else {
                ++refused;
                EXPECT_NE(told.find("warning: video \"big\" needs"), std::string::npos) << told;
                EXPECT_NE(told.find("of the 64 MB for open videos; not played"), std::string::npos) << told;
                EXPECT_EQ(Lines(told), 1) << told;
            }
        }
        EXPECT_EQ(static_cast<int>(open.size()), fit);
        EXPECT_EQ(refused, 10 - fit);
        EXPECT_LE(manager.GetMemoryInUse(), budget);
        for (int step = 0; step < 8; ++step) {
            for (CVideoClip* clip : open) {
                if (clip->GetNextFrame())
                    clip->PopFrame();
            }
            manager.Update(0.1f);
            manager.WaitForDecoding();
        }
        // Closed, a clip's share is free for the next one; closed all, nothing is held.
        manager.DestroyVideoClip(open.back());
        open.back() = manager.CreateVideoClipFromMemory(big, OutputMode::Rgba, "big");
        EXPECT_NE(open.back(), nullptr);
        for (CVideoClip* clip : open)
            manager.DestroyVideoClip(clip);
        EXPECT_EQ(manager.GetMemoryInUse(), 0u);
    });
    ASSERT_GE(growth, 0);
    EXPECT_LT(growth, static_cast<long long>(budget + 24 * kMiB));
}

// Above 2000 frames a second the period is shorter than the clock's float slack: a
// step of one period still makes exactly the next frame due.
TEST(VideoLimits, OneFrameFallsDueAStepAtAnyFrameRate)
{
    for (const char* fps : {"fps=2400", "fps=30000/7", "fps=15"}) {
        SCOPED_TRACE(fps);
        CVideoManager manager(0);
        CVideoClip* clip =
            manager.CreateVideoClipFromMemory(Clip(std::string("size=16x16 frames=20 ") + fps), OutputMode::Rgba, fps);
        ASSERT_NE(clip, nullptr);
        const float step = 1.0f / clip->GetFps();
        std::vector<int> seen;
        for (int i = 0; i < 20; ++i) {
            if (const video::CVideoFrame* frame = clip->GetNextFrame()) {
                seen.push_back(static_cast<int>(frame->GetIndex()));
                clip->PopFrame();
            }
            manager.Update(step);
        }
        std::vector<int> all(20);
        for (int i = 0; i < 20; ++i)
            all[i] = i;
        EXPECT_EQ(seen, all);
    }
}

} // namespace
