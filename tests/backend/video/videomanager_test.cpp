// The video manager over clips made by video-gen: size and duration, frames in order
// at their times under fixed steps, late frames dropped, pause, restart and looping,
// colours in each chroma layout and at odd picture offsets, the synchronous and the
// threaded modes giving the same frames, and files that are no playable video.
#include "backend/video/videomanager.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/support.h"
#include "clip_fixture.h"

namespace {

using clip_fixture::Clip;
using clip_fixture::EditIdentification;
using clip_fixture::PageStarts;
using clip_fixture::ToBytes;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using video::CVideoClip;
using video::CVideoFrame;
using video::CVideoManager;
using video::OutputMode;

// The channels are int rather than bytes so that subtracting one from another can go below zero,
// as Distance and IndexOf do.
struct Rgb {
    int r, g, b;
};

// Reads one pixel of four bytes from rows packed without padding: in a frame 64 wide, x 2 and y 1
// start at byte (64 + 2) * 4 = 264. The mode must be the one the clip was opened with, since it
// decides which byte is alpha. Each call also checks that alpha is 255, so a wrong mode mostly
// shows up here. x and y must lie inside the frame; nothing checks them.
Rgb PixelAt(const CVideoFrame& frame, OutputMode mode, int x, int y)
{
    const uint8_t* p = frame.GetPixels() + (static_cast<size_t>(y) * frame.GetWidth() + x) * 4;
    if (mode == OutputMode::Argb) {
        EXPECT_EQ(p[0], 255);
        return {p[1], p[2], p[3]};
    }
    EXPECT_EQ(p[3], 255);
    return {p[0], p[1], p[2]};
}

// The largest difference in one channel, not the sum: {200, 60, 30} and {198, 63, 30} are 3 apart.
// The tolerances in the tests are thus limits for each channel.
int Distance(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The frame number that video-gen's "index" pattern painted: grey 10 + 9 x (i mod 27).
int IndexOf(const CVideoFrame& frame)
{
    // The pattern is grey, so one channel is enough. Rounding takes up coding errors of up to 4
    // levels: greens from 24 to 32 all give 2, painted as 28. Frames 27 apart look alike, so
    // callers compare with the index modulo 27.
    const Rgb centre = PixelAt(frame, OutputMode::Rgba, frame.GetWidth() / 2, frame.GetHeight() / 2);
    return static_cast<int>(std::lround((centre.g - 10) / 9.0));
}

// A running hash over all bytes of the frame, where each step depends on the ones before, so
// swapped pixels change the result as well as altered ones. The multiplication is meant to wrap
// around at 64 bits. The sums are compared only with each other, never with stored values.
uint64_t Checksum(const CVideoFrame& frame)
{
    uint64_t sum = 1469598103934665603ull;
    for (size_t i = 0; i < frame.GetSize(); ++i)
        sum = (sum ^ frame.GetPixels()[i]) * 1099511628211ull;
    return sum;
}

// The keys serve as the clip's name too. The manager owns the clip: the pointer is good until
// DestroyVideoClip or the end of the manager. It is null when the clip is refused, so callers
// check it first.
CVideoClip* Open(CVideoManager& manager, const std::string& keys, OutputMode mode = OutputMode::Rgba)
{
    return manager.CreateVideoClipFromMemory(Clip(keys), mode, keys.c_str());
}

TEST(VideoClipTest, SizeFrameRateAndDurationComeFromTheFile)
{
    // Duration is frames divided by rate: 25 / 10 = 2.5 s, and 12 * 1001 / 24000 = 0.5005 s. In
    // the second case the picture sits at an offset within the coded frame, and the size reported
    // must still be the picture's 40 x 30.
    struct Case {
        const char* keys;
        int width, height;
        double fps, duration;
    } cases[] = {
        {"size=64x48 fps=10 frames=25", 64, 48, 10.0, 2.5},
        {"size=40x30 offset=3,5 fps=24000/1001 frames=12", 40, 30, 24000.0 / 1001, 12 * 1001 / 24000.0},
        // The Vorbis stream beside the video is skipped, its format noted.
        {"size=32x32 fps=15 frames=30 audio=1", 32, 32, 15.0, 2.0},
    };
    // With 0 threads the manager decodes synchronously, so frames can be asked for without waiting
    // for a worker.
    CVideoManager manager(0);
    for (const Case& c : cases) {
        CVideoClip* clip = Open(manager, c.keys);
        ASSERT_NE(clip, nullptr) << c.keys;
        EXPECT_EQ(clip->GetWidth(), c.width) << c.keys;
        EXPECT_EQ(clip->GetHeight(), c.height) << c.keys;
        // 24000/1001 has no exact binary value, so rate and duration are compared within a
        // tolerance.
        EXPECT_NEAR(clip->GetFps(), c.fps, 1e-4) << c.keys;
        EXPECT_NEAR(clip->GetDuration(), c.duration, 1e-5) << c.keys;
        // The first frame is due at time 0, before any Update.
        const CVideoFrame* frame = clip->GetNextFrame();
        ASSERT_NE(frame, nullptr) << c.keys;
        EXPECT_EQ(frame->GetWidth(), c.width);
        EXPECT_EQ(frame->GetHeight(), c.height);
        EXPECT_EQ(frame->GetSize(), static_cast<size_t>(c.width) * c.height * 4);
        manager.DestroyVideoClip(clip);
    }
    // The loop destroyed its clips, so the one with sound is opened afresh to look at its audio
    // format.
    CVideoClip* withSound = Open(manager, cases[2].keys);
    ASSERT_NE(withSound, nullptr);
    EXPECT_EQ(withSound->GetInfo().audioChannels, 2);
    EXPECT_EQ(withSound->GetInfo().audioRate, 22050);
}

// Steps the clip by dt and notes, per step, the frame due (or -1), popping it.
std::vector<int> Play(CVideoManager& manager, CVideoClip* clip, float dt, int steps)
{
    std::vector<int> seen;
    for (int i = 0; i < steps; ++i) {
        const CVideoFrame* frame = clip->GetNextFrame();
        seen.push_back(frame ? static_cast<int>(frame->GetIndex()) : -1);
        if (frame) {
            // Checks that the picture belongs to the index reported, which only works for clips
            // painted with the index pattern. Frame 30, for example, must look like number 3.
            EXPECT_EQ(IndexOf(*frame), frame->GetIndex() % 27) << "pixels of another frame";
            clip->PopFrame();
        }
        // The clock moves after the frame was taken, so the first entry of the result is for the
        // time at which Play was called, and the last update is not looked at.
        manager.Update(dt);
        manager.WaitForDecoding();
    }
    return seen;
}

TEST(VideoClipTest, FramesComeInOrderWhenTheirTimeIsDue)
{
    CVideoManager manager(0);
    CVideoClip* clip = Open(manager, "size=32x16 fps=10 frames=6");
    ASSERT_NE(clip, nullptr);
    // Half a frame period a step: every frame once, on every second step.
    EXPECT_EQ(Play(manager, clip, 0.05f, 11), (std::vector<int>{0, -1, 1, -1, 2, -1, 3, -1, 4, -1, 5}));
    EXPECT_FALSE(clip->IsDone()) << "the last frame's time is not over yet";
    // Eleven steps have brought the clock to 0.55 s. Frame 5 is due at 0.5 s and lasts until 0.6
    // s, which this twelfth step reaches.
    manager.Update(0.05f);
    EXPECT_TRUE(clip->IsDone());
    EXPECT_EQ(clip->GetNextFrame(), nullptr);
}

TEST(VideoClipTest, AFrameStaysUntilPoppedAndLateFramesAreDropped)
{
    CVideoManager manager(0);
    CVideoClip* clip = Open(manager, "size=16x16 fps=10 frames=20");
    ASSERT_NE(clip, nullptr);
    const CVideoFrame* first = clip->GetNextFrame();
    ASSERT_NE(first, nullptr);
    // Asking again without a pop gives the same frame, so Play below still starts with frame 0. At
    // 10 frames a second its steps then fall on 0, 2.5, 5, 7.5 and so on, each rounded down to the
    // frame shown.
    EXPECT_EQ(clip->GetNextFrame(), first);
    // A quarter of a second a step: the frame shown is the latest one due.
    EXPECT_EQ(Play(manager, clip, 0.25f, 8), (std::vector<int>{0, 2, 5, 7, 10, 12, 15, 17}));
    // A frame left unpopped is overtaken too.
    clip->Restart();
    // Frame 0 is fetched but deliberately not popped. At 0.35 s frame 3 is due, and the held frame
    // must give way to it.
    ASSERT_NE(clip->GetNextFrame(), nullptr);
    manager.Update(0.35f);
    const CVideoFrame* later = clip->GetNextFrame();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetIndex(), 3);
}

TEST(VideoClipTest, PauseHoldsTheClockAndRestartGoesBackToTheFirstFrame)
{
    CVideoManager manager(0);
    CVideoClip* clip = Open(manager, "size=16x16 fps=10 frames=20");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(Play(manager, clip, 0.1f, 3), (std::vector<int>{0, 1, 2}));
    clip->Pause();
    EXPECT_TRUE(clip->IsPaused());
    // The clock stands at 0.3 s, so frame 3 was already due and is still handed out. After that
    // nothing more comes, although each step is a full second.
    EXPECT_EQ(Play(manager, clip, 1.0f, 2), (std::vector<int>{3, -1}));
    clip->Play();
    // The clock goes on from 0.3 s, whose frame has been popped: the first look finds nothing, and
    // a step of 0.1 s later frame 4 is due.
    EXPECT_EQ(Play(manager, clip, 0.1f, 2), (std::vector<int>{-1, 4}));

    clip->Restart();
    EXPECT_EQ(Play(manager, clip, 0.1f, 3), (std::vector<int>{0, 1, 2}));
    // A restart while paused stays paused, at the first frame.
    clip->Pause();
    clip->Restart();
    EXPECT_EQ(Play(manager, clip, 0.1f, 2), (std::vector<int>{0, -1}));
}

TEST(VideoClipTest, AutoRestartIsOffByDefaultAndLoopsWhenSet)
{
    CVideoManager manager(0);
    CVideoClip* once = Open(manager, "size=16x16 fps=10 frames=4");
    CVideoClip* looping = Open(manager, "size=16x16 fps=10 frames=4");
    ASSERT_NE(once, nullptr);
    ASSERT_NE(looping, nullptr);
    EXPECT_FALSE(once->GetAutoRestart());
    looping->SetAutoRestart(true);
    std::vector<int> seenOnce, seenLooping;
    // Both clips belong to one manager, so a single Update moves their clocks together. Each lasts
    // 0.4 s; ten steps of 0.1 s take the looping one through two passes and half of a third, its
    // frame numbers starting again at 0 each time.
    for (int step = 0; step < 10; ++step) {
        for (auto [clip, seen] : {std::pair{once, &seenOnce}, std::pair{looping, &seenLooping}}) {
            const CVideoFrame* frame = clip->GetNextFrame();
            seen->push_back(frame ? static_cast<int>(frame->GetIndex()) : -1);
            if (frame)
                clip->PopFrame();
        }
        manager.Update(0.1f);
    }
    EXPECT_EQ(seenOnce, (std::vector<int>{0, 1, 2, 3, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(seenLooping, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));
    EXPECT_TRUE(once->IsDone());
    // A looping clip plays on, and tells that its first pass is over until restarted,
    // so a player that restarts more with it (a movie's soundtrack) knows when.
    EXPECT_TRUE(looping->IsDone());
    looping->Restart();
    EXPECT_FALSE(looping->IsDone());
}

// A clip that restarts by itself is done once the clock reaches the end of its first
// pass, not before, whatever was decoded ahead.
TEST(VideoClipTest, ALoopingClipIsDoneAtTheEndOfItsFirstPass)
{
    CVideoManager manager(0);
    CVideoClip* clip = Open(manager, "size=16x16 fps=10 frames=4");
    ASSERT_NE(clip, nullptr);
    clip->SetAutoRestart(true);
    std::vector<bool> done;
    for (int step = 0; step < 7; ++step) {
        // Read before the update, so entry i is the state at i * 0.1 s. The pass of four frames
        // ends at 0.4 s, which makes the fifth entry the first true one.
        done.push_back(clip->IsDone());
        if (clip->GetNextFrame())
            clip->PopFrame();
        manager.Update(0.1f);
    }
    EXPECT_EQ(done, (std::vector<bool>{false, false, false, false, true, true, true}));
}

// The same colour is given twice, in hex for video-gen and in decimal for the comparison, and the
// two must agree: C83C1E is {200, 60, 30}.
struct ColourCase {
    const char* layout;
    const char* colour;
    Rgb expected;
};

class VideoColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(VideoColourTest, SolidColoursComeBackInBothByteOrders)
{
    const ColourCase& c = GetParam();
    const std::string keys = std::string("size=48x32 frames=2 layout=") + c.layout + " pattern=solid:" + c.colour;
    CVideoManager manager(0);
    // The expected colour is the same in both modes because PixelAt undoes the byte order.
    for (OutputMode mode : {OutputMode::Rgba, OutputMode::Argb}) {
        CVideoClip* clip = Open(manager, keys, mode);
        ASSERT_NE(clip, nullptr);
        const CVideoFrame* frame = clip->GetNextFrame();
        ASSERT_NE(frame, nullptr);
        int worst = 0;
        for (int y = 0; y < frame->GetHeight(); ++y)
            for (int x = 0; x < frame->GetWidth(); ++x)
                worst = std::max(worst, Distance(PixelAt(*frame, mode, x, y), c.expected));
        // Colours pass through YCbCr and lossy coding and do not come back exactly, hence the 3
        // levels of slack for the worst pixel.
        EXPECT_LE(worst, 3) << keys << " mode " << static_cast<int>(mode);
        manager.DestroyVideoClip(clip);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, VideoColourTest,
                         testing::Values(ColourCase{"420", "C83C1E", {200, 60, 30}},
                                         ColourCase{"420", "2080D0", {32, 128, 208}},
                                         ColourCase{"422", "C83C1E", {200, 60, 30}},
                                         ColourCase{"422", "40C060", {64, 192, 96}},
                                         ColourCase{"444", "C83C1E", {200, 60, 30}},
                                         ColourCase{"444", "E0E0E0", {224, 224, 224}}));

class VideoOffsetTest : public testing::TestWithParam<const char*> {};

// Squares of two colours, laid on the coded frame's grid, seen through a picture at
// an odd offset: each pixel must take the chroma coded at its own frame position.
TEST_P(VideoOffsetTest, OddPictureOffsetsPairEachPixelWithItsOwnChroma)
{
    // These must match the keys below: C83C28 and 285AD2 are the two colours, 3,5 the offset and 8
    // the side of a square.
    const Rgb first{200, 60, 40}, second{40, 90, 210};
    const int offsetX = 3, offsetY = 5, cell = 8;
    const std::string keys = std::string("size=37x27 offset=3,5 frames=1 pattern=checker:C83C28:285AD2:8 layout=") +
                             GetParam();
    CVideoManager manager(0);
    CVideoClip* clip = Open(manager, keys);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetWidth(), 37);
    EXPECT_EQ(clip->GetHeight(), 27);
    const CVideoFrame* frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    int wrong = 0;
    for (int y = 0; y < 27; ++y) {
        for (int x = 0; x < 37; ++x) {
            // Back from picture to frame coordinates, where the squares are laid. In the top row
            // fy is 5; x = 4 gives fx = 7, still the first colour, and x = 5 gives fx = 8, the
            // second.
            const int fx = x + offsetX, fy = y + offsetY;
            const Rgb& expected = ((fx / cell + fy / cell) % 2) == 0 ? first : second;
            // The two colours are 170 apart, so a limit of 40 forgives coding errors at the edges
            // of squares but not a pixel that took its neighbour's colour.
            if (Distance(PixelAt(*frame, OutputMode::Rgba, x, y), expected) > 40)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << keys;
}

INSTANTIATE_TEST_SUITE_P(Layouts, VideoOffsetTest, testing::Values("420", "422", "444"));

// (frame index, checksum) of every frame shown.
using Shown = std::vector<std::pair<int64_t, uint64_t>>;

// Steps all clips together and notes their frames in one list, in the order of the clips within
// each step. The clip and step are not noted, so two runs compare equal only when given the same
// clips and steps in the same order.
Shown PlayThrough(CVideoManager& manager, const std::vector<CVideoClip*>& clips, const std::vector<float>& steps)
{
    Shown shown;
    // Without this wait, workers might not have the first frames ready, after opening or a
    // restart, and the result would depend on thread timing. The wait after each update serves the
    // same end.
    manager.WaitForDecoding();
    for (float dt : steps) {
        for (CVideoClip* clip : clips) {
            if (const CVideoFrame* frame = clip->GetNextFrame()) {
                shown.emplace_back(frame->GetIndex(), Checksum(*frame));
                clip->PopFrame();
            }
        }
        manager.Update(dt);
        manager.WaitForDecoding();
    }
    return shown;
}

TEST(VideoManagerTest, SynchronousAndThreadedModesShowTheSameFrames)
{
    const std::string a = "size=96x64 fps=25 frames=60 pattern=checker:C83C28:285AD2:8";
    const std::string b = "size=64x48 fps=10 frames=30 layout=444";
    // Uneven steps: some shorter than a frame, some skipping several.
    std::vector<float> steps;
    // The factors run 0, 7, 3, 10, 6 and so on, giving steps from 0 to 0.13 s, the longest over
    // three frames of the 25 fps clip. Together they make about 2.6 s: enough to finish the first
    // clip of 2.4 s, while the second, of 3 s, loops only in the second playthrough.
    for (int i = 0; i < 40; ++i)
        steps.push_back(0.013f * static_cast<float>((i * 7) % 11));
    // Each run has a manager and clips of its own, so nothing but the thread count differs. Only
    // the first clip is restarted midway; the second plays on from where it was.
    const auto run = [&](int threads, bool restartMidway) {
        CVideoManager manager(threads);
        std::vector<CVideoClip*> clips{Open(manager, a), Open(manager, b)};
        clips[1]->SetAutoRestart(true);
        Shown shown = PlayThrough(manager, clips, steps);
        if (restartMidway) {
            clips[0]->Restart();
            const Shown again = PlayThrough(manager, clips, steps);
            shown.insert(shown.end(), again.begin(), again.end());
        }
        return shown;
    };
    const Shown synchronous = run(0, true);
    // Two empty lists would be equal as well, so the reference must first be shown to hold a good
    // number of frames.
    EXPECT_GT(synchronous.size(), 60u);
    EXPECT_EQ(run(2, true), synchronous);
    EXPECT_EQ(run(1, true), synchronous);
}

TEST(VideoManagerTest, ClipsDestroyedWhileWorkersDecodeThem)
{
    CVideoManager manager(2);
    for (int round = 0; round < 6; ++round) {
        CVideoClip* first = Open(manager, "size=160x120 fps=30 frames=40");
        CVideoClip* second = Open(manager, "size=160x120 fps=30 frames=40 layout=422");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Half a second is 15 frames of work, and there is no wait after it, so the clips can be
        // destroyed while workers are still busy with them. Every other round a restart is added
        // just before.
        manager.Update(0.5f);
        if (round % 2)
            second->Restart();
        manager.DestroyVideoClip(first);
        manager.DestroyVideoClip(second);
    }
    // Clips left alive go with their manager.
    Open(manager, "size=160x120 fps=30 frames=40");
}

TEST(VideoManagerTest, TheFirstManagerIsTheInstance)
{
    // Holds only if no manager of an earlier test is still alive.
    EXPECT_EQ(CVideoManager::Instance(), nullptr);
    {
        // The second is destroyed before the first, in reverse order of declaration, so the
        // instance is cleared by the end of the first.
        CVideoManager first(0);
        CVideoManager second(0);
        EXPECT_EQ(CVideoManager::Instance(), &first);
    }
    EXPECT_EQ(CVideoManager::Instance(), nullptr);
}

TEST(VideoManagerTest, LooseFilesAreFoundWithoutRegardToCase)
{
    TempDir dir;
    // The begin and end must come from one vector, so this relies on Clip giving the same stored
    // bytes for the same keys.
    testing_support::WriteFile(dir / "movies/Intro.ogg", std::string(Clip("size=16x16 frames=3").begin(),
                                                                        Clip("size=16x16 frames=3").end()));
    testing_support::ScopedGameFolder folder(dir.Path());
    CVideoManager manager(0);
    CVideoClip* clip = manager.CreateVideoClip("MOVIES\\intro.ogg", OutputMode::Argb);
    ASSERT_NE(clip, nullptr);
    // The name stays as the caller wrote it, with its case and backslash, not as the file is
    // called on disk.
    EXPECT_EQ(clip->GetName(), "MOVIES\\intro.ogg");
    EXPECT_EQ(clip->GetOutputMode(), OutputMode::Argb);
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.CreateVideoClip("movies\\missing.ogg", OutputMode::Argb), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\"movies\\missing.ogg\" cannot be opened"),
              std::string::npos);
}

// --- Files that are no playable video ---------------------------------------------

struct BadCase {
    const char* name;
    // A function, so that the bytes are made only when the case's turn comes. Several capture the
    // test's locals by reference and must not outlive them.
    std::function<std::vector<uint8_t>()> bytes;
    const char* warning;
};

TEST(VideoClipTest, FilesThatAreNoPlayableVideoGiveNoClipAndOneWarning)
{
    const std::vector<uint8_t>& good = Clip("size=64x48 frames=40 audio=1");
    const std::vector<size_t> pages = PageStarts(good);
    // The cuts below index the third page and the last but one, so the clip must have enough pages
    // for them to fall in different places.
    ASSERT_GE(pages.size(), 6u);
    TempDir dir;
    const std::string tone = dir / "tone.ogg";
    ASSERT_EQ(RunCommand(BinPath("sound-gen") + " tone '" + tone + "' 22050 1 4000"), 0);
    const BadCase cases[] = {
        {"text", [] { return ToBytes("scene \"x\"\nobject 2DOB\n"); }, "is not an Ogg Theora video"},
        {"empty", [] { return std::vector<uint8_t>(); }, "is not an Ogg Theora video"},
        {"sound only", [&] { return ToBytes(ReadFile(tone)); }, "is not an Ogg Theora video"},
        {"cut in the headers", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + pages[2] + 40); },
         "is cut short"},
        {"cut inside a page", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2 + 7); },
         "is cut short"},
        {"cut between pages", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + pages[pages.size() - 2]); },
         "is cut short"},
        // A header that claims a 65520-pixel coded frame around a small picture.
        {"huge coded frame",
         [&] { return EditIdentification(good, [](uint8_t* p) { p[10] = 0x0F, p[11] = 0xFF; }); },
         "larger than 4096 on a side"},
        {"wide picture", [] { return Clip("size=4112x16 frames=1 quality=10"); }, "larger than 4096 on a side"},
        {"tall picture", [] { return Clip("size=16x4100 frames=1 quality=10"); }, "larger than 4096 on a side"},
        {"no frame rate",
         [&] { return EditIdentification(good, [](uint8_t* p) { std::memset(p + 22, 0, 4); }); },
         "is not an Ogg Theora video"},
        // Version 3.2.0 counts frames from the granule itself: with no keyframe shift a
        // last granule of INT64_MAX names frame INT64_MAX, one past which is no number.
        {"last frame at the top of the range",
         [&] {
             std::vector<uint8_t> bytes = EditIdentification(good, [](uint8_t* p) {
                 p[9] = 0;                                    // version 3.2.0
                 // The shift is five bits lying across two bytes: 0xFC clears the low two of the
                 // first, 0x1F the top three of the second, and the bits beside them stay as they
                 // were.
                 p[40] &= 0xFC, p[41] &= 0x1F;                // keyframe shift 0
             });
             return clip_fixture::WithLastVideoGranule(bytes, INT64_MAX);
         },
         "names its last frame at the end of the frame numbers"},
        {"last frame below 0", [&] { return clip_fixture::WithLastVideoGranule(good, 0); }, "holds no frames"},
    };
    // One manager serves all cases, so a refused file must also leave it fit for the next.
    CVideoManager manager(2);
    for (const BadCase& c : cases) {
        // Made before stderr is captured, so that anything printed while building the bytes is not
        // counted among the manager's warnings.
        const std::vector<uint8_t> bytes = c.bytes();
        testing::internal::CaptureStderr();
        EXPECT_EQ(manager.CreateVideoClipFromMemory(bytes, OutputMode::Rgba, c.name), nullptr) << c.name;
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.name << ": " << warnings;
        // One newline means one warning: a file refused for one reason must not be reported again
        // by a later step.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << c.name << ": " << warnings;
    }
}

} // namespace
