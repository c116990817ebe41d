// Video objects over clips made by video-gen and decoded by the video manager in its
// synchronous mode: frames drawn and read back in their own colours with the mask's
// red as alpha at any size, centred when scaled, again after a device reset; the end
// of a video that does not loop completes a real event loop's "waitfor bink" and stays
// on its last frame, while one that loops starts again; hiding pauses; and files that
// give no clip never make "waitfor bink" wait.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "backend/video/videomanager.h"
#include "objects/objbink.h"
#include "scene/scene_fixture.h"
#include "script/eventloop.h"
#include "sprite_fixture.h"
#include "support/managers.h"
#include "support/support.h"

using namespace testing_support;

namespace {

constexpr uint32_t kBackground = 0xFF00FF00u;
constexpr uint32_t kVideoColour = 0xFF2060C0u; // red and blue apart, so a swap shows
constexpr int kTolerance = 7;                  // Theora is lossy

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = kTolerance)
{
    if (ColourNear(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Hex(actual) << " is not " << Hex(expected);
}

// The colour over the background at an alpha.
uint32_t Blended(uint32_t colour, uint32_t background, int alpha)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = (colour >> shift) & 0xFF, b = (background >> shift) & 0xFF;
        out |= uint32_t((c * alpha + b * (255 - alpha)) / 255) << shift;
    }
    return out;
}

// The frame number that video-gen's "index" pattern painted: grey 10 + 9 x i.
int IndexAt(const BackBuffer& frame, int x, int y)
{
    const int green = (frame.At(x, y) >> 8) & 0xFF;
    return (green - 10 + 4) / 9;
}

class VideoObjectTest : public ::testing::Test {
protected:
    // A clip made by "video-gen clip" with the keys, at a game path of the folder.
    void Clip(const std::string& gamePath, const std::string& keys)
    {
        const std::string host = SceneTree::HostPathIn(m_sprites.Folder(), gamePath);
        MakeDirs(host.substr(0, host.rfind('/')));
        ASSERT_EQ(RunCommand(BinPath("video-gen") + " clip '" + host + "' " + keys), 0) << keys;
    }

    // Loaded as a scene file loads it, placed and shown.
    std::unique_ptr<CObjBink> Video(const std::string& gamePath, float x = 0.0f, float y = 0.0f)
    {
        auto video = std::make_unique<CObjBink>();
        EXPECT_TRUE(video->Load(gamePath.c_str())) << gamePath;
        video->m_position = {x, y, 0.0f};
        video->Show();
        return video;
    }

    void Draw(CObjBink& video)
    {
        m_sprites.Get()->Clear(kBackground);
        video.Draw();
    }

    SpriteFixture m_sprites;
    video::CVideoManager m_videos{0};
};

} // namespace

TEST_F(VideoObjectTest, FramesShowTheirColoursWithTheMasksRedAsAlphaAtAnySize)
{
    struct Case {
        const char* what;
        const char* path;
        const char* video;
        const char* mask; // null: no mask file
        int x, y;         // a probe, picture coordinates
        int alpha;        // expected there
    };
    const Case cases[] = {
        {"256x512, mask square on", "video\\tall.ogg", "size=256x512", "size=256x512 pattern=checker:FFFFFF:000000:32",
         16, 16, 255},
        {"256x512, mask square off", "video\\tall.ogg", nullptr, nullptr, 48, 16, 0},
        {"320x240, a size the converter once refused", "video\\wide.ogg", "size=320x240",
         "size=320x240 pattern=checker:FFFFFF:000000:32", 48, 48, 255},
        {"320x240, mask square off", "video\\wide.ogg", nullptr, nullptr, 16, 48, 0},
        {"40x30 at an odd offset, grey mask", "video\\odd.ogg", "size=40x30 offset=3,5",
         "size=40x30 offset=3,5 pattern=solid:808080", 20, 15, 128},
        {"no mask: the decoded alpha", "video\\plain.ogg", "size=64x64", nullptr, 32, 32, 255},
        {"a mask of another size is ignored", "video\\small.ogg", "size=64x64", "size=32x32 pattern=solid:000000",
         32, 32, 255},
        {"another extension: the mask beside it", "video\\other.ogv", "size=64x64", "size=64x64 pattern=solid:000000",
         32, 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.video) {
            Clip(c.path, std::string(c.video) + " pattern=solid:2060C0");
            if (c.mask) {
                std::string mask = c.path;
                mask.replace(mask.size() - 3, 3, "msk");
                Clip(mask, c.mask);
            }
        }
        std::unique_ptr<CObjBink> video = Video(c.path, 100.0f, 50.0f);
        EXPECT_EQ(video->GetFileName(), std::string(c.path)) << "the path is not rewritten";
        video->Update(0.01f);
        Draw(*video);
        BackBuffer frame(m_sprites.Get());
        EXPECT_TRUE(Near(frame.At(100 + c.x, 50 + c.y), Blended(kVideoColour, kBackground, c.alpha)));
        EXPECT_EQ(frame.At(99, 50 + c.y), kBackground) << "nothing left of the picture";
        EXPECT_EQ(frame.At(100 + video->m_width, 50 + c.y), kBackground) << "nothing right of it";
    }
}

TEST_F(VideoObjectTest, AScaledVideoIsDrawnCentredAndHitByItsWholeBox)
{
    Clip("video\\v.ogg", "size=64x64 pattern=solid:2060C0");
    std::unique_ptr<CObjBink> video = Video("video\\v.ogg", 100.0f, 100.0f);
    video->m_scale = {0.5f, 0.5f, 1.0f};
    video->Update(0.01f);
    Draw(*video);
    BackBuffer frame(m_sprites.Get());
    // Half size about the box's centre: 116 to 148.
    EXPECT_TRUE(Near(frame.At(118, 118), kVideoColour));
    EXPECT_TRUE(Near(frame.At(146, 146), kVideoColour));
    EXPECT_EQ(frame.At(113, 130), kBackground);
    EXPECT_EQ(frame.At(151, 130), kBackground);
    EXPECT_TRUE(video->HitTestPixels(160, 160, true, true)) << "the box, unscaled";
    EXPECT_FALSE(video->HitTestPixels(164, 130, true, true));
    video->Hide();
    EXPECT_FALSE(video->HitTestPixels(130, 130, true, true));
    EXPECT_TRUE(video->HitTestPixels(130, 130, true, false));
}

TEST_F(VideoObjectTest, DrawsAgainAfterADeviceReset)
{
    Clip("video\\v.ogg", "size=64x64 pattern=solid:2060C0");
    std::unique_ptr<CObjBink> video = Video("video\\v.ogg");
    video->Update(0.01f);
    m_sprites.Get()->SimulateLoss(1, 0, true);
    EXPECT_EQ(m_sprites.Get()->TestCooperativeLevel(), gfx::Result::DeviceLost);
    EXPECT_EQ(m_sprites.Get()->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
    video->OnLostDevice();
    ASSERT_EQ(m_sprites.Get()->Reset(&m_sprites.Headless().Parameters()), gfx::Result::Ok);
    video->OnResetDevice();
    Draw(*video);
    BackBuffer frame(m_sprites.Get());
    EXPECT_TRUE(Near(frame.At(32, 32), kVideoColour));
}

// A second of video at 8 frames a second, stepped in sixteenths of a second as the
// game steps it: the scene, then the event loop, then the video manager.
TEST_F(VideoObjectTest, TheEndReportsToWaitforBinkOrStartsAgain)
{
    Clip("video\\count.ogg", "size=32x32 fps=8 frames=8 pattern=index");
    for (const bool loops : {false, true}) {
        SCOPED_TRACE(loops ? "loop 1" : "loop 0");
        Installed<CEventLoop> loop;
        CScene scene;
        CurrentScene current(&scene);
        auto* video = static_cast<CObjBink*>(Adopt(scene, Video("video\\count.ogg")));
        video->m_loop = loops ? 1 : 0;
        EXPECT_EQ(video->CanReport(), !loops);

        testing::internal::CaptureStderr();
        loop.AddEvents("waitfor bink", nullptr);
        loop.Update(0.0f);
        const std::string told = testing::internal::GetCapturedStderr();
        // Nothing will end a wait on a video that loops: it completes at once.
        EXPECT_EQ(loop.IsBusy(), !loops);
        EXPECT_EQ(told.empty(), !loops) << told;

        std::string seen;
        int reportedAt = 0;
        for (int step = 1; step <= 20; ++step) {
            scene.Update(0.0625f);
            loop.Update(0.0625f);
            m_videos.Update(0.0625f);
            if (!reportedAt && !loop.IsBusy())
                reportedAt = step;
            if (step >= 14) {
                Draw(*video);
                seen += std::to_string(IndexAt(BackBuffer(m_sprites.Get()), 16, 16));
            }
        }
        if (loops) {
            // Restarted at the 16th step, which shows no new frame.
            EXPECT_EQ(seen, "6770112");
        } else {
            EXPECT_EQ(reportedAt, 16) << "the wait ends when the second is over";
            EXPECT_EQ(seen, "6777777") << "paused on the last frame";
            EXPECT_FALSE(video->CanReport());
            EXPECT_EQ(video->m_paused, 1);
        }
    }
}

// Clips that end within one game step (a sixtieth of a second): each shows the frame
// due at the first step, and one that does not loop stays on it once its wait is over,
// ended by the step that showed it.
TEST_F(VideoObjectTest, AClipShorterThanAStepShowsAFrame)
{
    const struct {
        const char* what;
        const char* keys;
        bool loops;
        const char* seen; // the frame drawn after each step; '-' for none
    } cases[] = {
        {"20 frames at 2400 fps", "fps=2400 frames=20", false, "000000"},
        {"20 frames at 2400 fps, looping", "fps=2400 frames=20", true, nullptr},
        {"one frame at 100 fps", "fps=100 frames=1", false, "000000"},
        {"one frame at 100 fps, looping", "fps=100 frames=1", true, "000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clip("video\\short.ogg", std::string("size=32x32 pattern=index ") + c.keys);
        Installed<CEventLoop> loop;
        CScene scene;
        CurrentScene current(&scene);
        auto* video = static_cast<CObjBink*>(Adopt(scene, Video("video\\short.ogg")));
        video->m_loop = c.loops ? 1 : 0;
        testing::internal::CaptureStderr();
        loop.AddEvents("waitfor bink", nullptr);
        loop.Update(0.0f);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(loop.IsBusy(), !c.loops);

        std::string seen;
        int reportedAt = 0;
        for (int step = 1; step <= 6; ++step) {
            scene.Update(1.0f / 60.0f);
            loop.Update(1.0f / 60.0f);
            m_videos.Update(1.0f / 60.0f);
            if (!reportedAt && !loop.IsBusy())
                reportedAt = step;
            Draw(*video);
            const BackBuffer frame(m_sprites.Get());
            seen += frame.At(16, 16) == kBackground ? '-' : static_cast<char>('0' + std::min(IndexAt(frame, 16, 16), 9));
        }
        if (c.seen) {
            EXPECT_EQ(seen, c.seen);
        }
        EXPECT_EQ(seen.find('-'), std::string::npos) << seen;
        if (!c.loops) {
            EXPECT_EQ(reportedAt, 1) << "the step that showed the frame ends the wait";
            EXPECT_EQ(video->m_paused, 1);
        }
    }
}

TEST_F(VideoObjectTest, HidingPausesAndShowingGoesOnWhereItWas)
{
    Clip("video\\count.ogg", "size=32x32 fps=8 frames=16 pattern=index");
    std::unique_ptr<CObjBink> video = Video("video\\count.ogg");
    auto step = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            video->Update(0.0625f);
            m_videos.Update(0.0625f);
        }
        Draw(*video);
        return IndexAt(BackBuffer(m_sprites.Get()), 16, 16);
    };
    EXPECT_EQ(step(6), 2);
    video->Hide();
    EXPECT_EQ(video->m_paused, 1);
    step(10);
    EXPECT_FLOAT_EQ(video->m_playTime, 0.375f);
    EXPECT_EQ(BackBuffer(m_sprites.Get()).At(16, 16), kBackground) << "hidden, it draws nothing";
    video->Show();
    EXPECT_EQ(step(2), 3);
}

TEST_F(VideoObjectTest, AFileThatGivesNoClipNeverMakesWaitforBinkWait)
{
    Clip("video\\whole.ogg", "size=32x32 fps=8 frames=8");
    Clip("video\\wide.ogg", "size=320x240 fps=8 frames=8");
    const std::string whole = ReadFile(m_sprites.Folder() + "/video/whole.ogg");
    WriteFile(m_sprites.Folder() + "/video/text.ogg", "this is no video\n");
    WriteFile(m_sprites.Folder() + "/video/cut.ogg", whole.substr(0, whole.size() / 3));
    const struct {
        const char* path;
        const char* told;
        uint32_t maxTexture = 2048;
        size_t budget = video::kDefaultClipBudget;
    } cases[] = {
        {"video\\missing.ogg", "cannot be opened"},
        {"video\\text.ogg", "is not an Ogg Theora video"},
        {"video\\cut.ogg", "is cut short"},
        // Its picture goes into one texture, which the device cannot make that large.
        {"video\\wide.ogg", "is 320x240, larger than a texture can be (256x256)", 256},
        // The open videos' frames and decoders would pass their budget.
        {"video\\wide.ogg", "MB are left of the 1 MB for open videos", 2048, size_t(1) << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        const char* path = c.path;
        MaxTextureWidth = MaxTextureHeight = c.maxTexture;
        m_videos.SetMemoryBudget(c.budget);
        Installed<CEventLoop> loop;
        CScene scene;
        CurrentScene current(&scene);
        auto video = std::make_unique<CObjBink>();
        video->m_loop = 0;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(video->Load(path));
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
        EXPECT_NE(told.find(path), std::string::npos) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(video->GetClip(), nullptr);
        EXPECT_EQ(m_videos.GetMemoryInUse(), 0u) << "nothing is held for it";
        auto* adopted = static_cast<CObjBink*>(Adopt(scene, std::move(video)));
        adopted->Show();
        EXPECT_FALSE(adopted->CanReport());

        testing::internal::CaptureStderr();
        loop.AddEvents("waitfor bink", nullptr);
        loop.Update(0.016f);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loop.IsBusy());
        scene.Update(5.0f);
        Draw(*adopted);
        EXPECT_EQ(BackBuffer(m_sprites.Get()).At(16, 16), kBackground);
    }
}

// A file whose last page names a frame far beyond those it holds (here one some fifty
// years on): the video ends with its frames, and "waitfor bink" with it, as for an
// honest file of the same frames.
TEST_F(VideoObjectTest, ALastPageNamingFramesTheFileLacksDoesNotHoldTheWait)
{
    Clip("video\\lying.ogg", "size=32x32 fps=8 frames=8 pattern=index");
    const std::string host = m_sprites.Folder() + "/video/lying.ogg";
    std::string bytes = ReadFile(host);
    size_t last = 0;
    for (size_t at = 0; at + 27 <= bytes.size();) {
        last = at;
        const uint8_t segments = static_cast<uint8_t>(bytes[at + 26]);
        size_t length = 27 + segments;
        for (int i = 0; i < segments; ++i)
            length += static_cast<uint8_t>(bytes[at + 27 + i]);
        at += length;
    }
    const int64_t granule = int64_t(1) << 40;
    std::memcpy(&bytes[last + 6], &granule, sizeof granule);
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(&bytes[last]);
    page.header_len = 27 + static_cast<uint8_t>(bytes[last + 26]);
    page.body = page.header + page.header_len;
    page.body_len = static_cast<long>(bytes.size() - last) - page.header_len;
    ogg_page_checksum_set(&page);
    WriteFile(host, bytes);

    Installed<CEventLoop> loop;
    CScene scene;
    CurrentScene current(&scene);
    auto* video = static_cast<CObjBink*>(Adopt(scene, Video("video\\lying.ogg")));
    video->m_loop = 0;
    testing::internal::CaptureStderr();
    loop.AddEvents("waitfor bink", nullptr);
    int reportedAt = 0;
    for (int step = 1; step <= 40 && !reportedAt; ++step) {
        scene.Update(0.0625f);
        loop.Update(0.0625f);
        m_videos.Update(0.0625f);
        if (!loop.IsBusy())
            reportedAt = step;
    }
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reportedAt, 16) << "the wait ends when the eight frames' second is over";
    EXPECT_NE(told.find("holds 8 frames"), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_FLOAT_EQ(video->m_playTime, 0.0f);
}

// A scene of a dozen objects of one small file that claims a large picture: the open
// clips keep to their budget, the objects past it behave as ones whose video is
// missing (one warning each), and what the game holds stays bounded, whatever the
// count. Measured as resident memory of a child process.
TEST_F(VideoObjectTest, ManyObjectsOfALargeVideoKeepToTheBudget)
{
    Clip("video\\big.ogg", "size=1024x1024 fps=10 frames=4 quality=10 pattern=solid:2060C0");
    const size_t budget = size_t(64) << 20;
    const long long growth = PeakResidentGrowthInChild([&] {
        m_videos.SetMemoryBudget(budget);
        std::vector<std::unique_ptr<CObjBink>> objects;
        int loaded = 0, told = 0;
        for (int i = 0; i < 12; ++i) {
            auto video = std::make_unique<CObjBink>();
            testing::internal::CaptureStderr();
            const bool ok = video->Load("video\\big.ogg");
            const std::string warnings = testing::internal::GetCapturedStderr();
            loaded += ok;
            told += static_cast<int>(std::count(warnings.begin(), warnings.end(), '\n'));
            EXPECT_EQ(ok, video->GetClip() != nullptr);
            video->Show();
            objects.push_back(std::move(video));
        }
        EXPECT_EQ(loaded, 2);
        EXPECT_EQ(told, 10) << "one warning for each object refused";
        for (int step = 0; step < 4; ++step) {
            for (auto& video : objects) {
                video->Update(0.1f);
                video->Draw();
            }
            m_videos.Update(0.1f);
        }
        EXPECT_LE(m_videos.GetMemoryInUse(), budget);
        objects.clear();
        EXPECT_EQ(m_videos.GetMemoryInUse(), 0u) << "deleted objects give their clips' share back";
    });
    ASSERT_GE(growth, 0);
    // The budget, and the two shown objects' own frame buffer and texture.
    EXPECT_LT(growth, static_cast<long long>(budget + (size_t(56) << 20)));
}
