// The sample game's square and its shed close-up, read from the packed game and drawn
// headless: each object shows at its place and depth, the close-up is centred above
// the bar and dims the square; its video objects play, the fire cut out by its mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "backend/gfx/screen.h"
#include "backend/video/videomanager.h"
#include "objects/objanim.h"
#include "objects/objitem.h"
#include "files/filecache.h"
#include "objects/objparticles.h"
#include "scene_fixture.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "support/managers.h"
#include "ui/interface.h"

using namespace testing_support;

namespace {

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance)
{
    if (ColourNear(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Hex(actual) << " is not " << Hex(expected);
}

// A colour under the black shade of alpha 128.
uint32_t Dimmed(uint32_t colour)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((colour >> shift) & 0xFF) * 127 / 255) << shift;
    return out;
}

struct Probe {
    const char* what;
    int x, y;
    uint32_t colour;
};

class SampleScenes : public ::testing::Test {
protected:
    SampleScenes() : m_folder(GameDir())
    {
        Device = m_headless.Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
    }
    ~SampleScenes() override
    {
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }
    void Open(CScene& scene, const char* name, int16_t depth)
    {
        scene.depth = depth;
        ASSERT_TRUE(scene.ReadSceneFile(ScenePath(name).c_str()));
        scene.Start(false, false); // the visibility refresh shows the objects
    }
    // With MARROWICK_SCREENSHOTS set to a folder, the frame is saved there for a look.
    void Save(const char* name)
    {
        const char* folder = std::getenv("MARROWICK_SCREENSHOTS");
        std::vector<uint32_t> pixels;
        if (folder && *folder && m_headless.Get()->ReadBackBuffer(&pixels))
            SavePng(std::string(folder) + "/" + name + ".png", 1024, 768, pixels, false);
    }
    void Check(const std::vector<Probe>& probes, bool dimmed, int tolerance = 3)
    {
        BackBuffer frame(m_headless.Get());
        for (const Probe& p : probes) {
            const uint32_t expected = dimmed ? Dimmed(p.colour) : p.colour;
            EXPECT_TRUE(Near(frame.At(p.x, p.y), expected, tolerance)) << p.what << " at " << p.x << "," << p.y;
        }
    }

    ScopedGameFolder m_folder;
    Installed<CFileCache> m_cache;
    Installed<CInterface> m_interface;
    testing_support::CHeadlessDevice m_headless;
};

// What the square shows, each probe away from the pictures' labels and borders.
const std::vector<Probe> kSquare = {
    {"the panorama's low cloud at -4000 over the sky", 5, 262, 0xFFC7D7E7},
    {"the panorama's first cloud", 160, 190, 0xFFDFE8F1},
    {"the shed's roof at -100 over the panorama's low cloud", 143, 275, 0xFF924835},
    {"the shed unlit: its mouse-over glow is hidden", 150, 300, 0xFFF2D890},
    {"the hall door", 900, 320, 0xFFB4A592},
    {"the well at 0", 510, 560, 0xFF928B7D},
    {"the keeper at 100 over the well", 440, 540, 0xFF4C5982},
    {"the flag's first frame", 860, 130, 0xFFD04040},
    {"the bell's first frame", 940, 262, 0xFFB08A30},
    {"the fence at 200", 600, 540, 0xFFEBDAAF},
    {"the cart at 200 over the fence: later in the file", 740, 530, 0xFFB87446},
    {"the lamp at 4500 in front of the hall door", 999, 480, 0xFF33333C},
    {"the lantern at 150, not yet taken", 320, 570, 0xFFFFF8D8},
    {"the sign to the east road at 300, over the fence", 905, 550, 0xFFE4B872},
};

} // namespace

TEST_F(SampleScenes, TheSquareShowsEachObjectAtItsPlaceAndDepth)
{
    CScene square;
    Open(square, "town_square", 0);
    EXPECT_EQ(square.Objects().size(), 20u);
    EXPECT_EQ(square.dimsBelow, 0) << "a full-screen location is no popup";
    m_headless.Get()->Clear(0xFF000000);
    square.Render();
    Save("town_square");
    Check(kSquare, false);
}

TEST_F(SampleScenes, TheShedIsCentredAboveTheBarAndDimsTheSquare)
{
    CScene square, shed;
    Open(square, "town_square", 0);
    Open(shed, "town_shed", 1);
    EXPECT_EQ(shed.dimsBelow, 1);
    const int dx = 32, dy = 42; // (1024 - 960) / 2, (768 - 560) / 2 - 62
    m_headless.Get()->Clear(0xFF000000);
    square.Render();
    shed.Render();
    Save("town_shed");

    // Outside the close-up and its frame the square lies under the shade.
    Check({kSquare[0]}, true);
    // The close-up, moved by (32, 42).
    Check({{"a plank of the back wall", dx + 120, dy + 40, 0xFF59432B},
           {"the shelf at -100", dx + 200, dy + 160, 0xFF8F6E4C},
           {"the crate at 100 over the key at 0", dx + 395, dy + 466, 0xFFA9804F},
           {"the key's ring beside the crate", dx + 350, dy + 466, 0xFFDFBA43},
           {"the close button over the frame", dx + 936, dy - 8, 0xFF802020}},
          false, 4);
    const CGameObject* close = shed.FindObject("close", 0, 0);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->m_hitRect.left, 930 + dx);
    EXPECT_EQ(close->m_hitRect.top, -15 + dy);
    // The find-the-objects pick: the key through its uncovered ring, not through the crate.
    EXPECT_EQ(shed.PickItem(dx + 350, dy + 466), shed.FindObject("key", 0, kTagITEM));
    EXPECT_EQ(shed.PickItem(dx + 395, dy + 466), nullptr);
}

// The square's two animations: the flag waves from the start and wraps around; the
// bell swings out and back when clicked, and a script's "play" of it waits for that.
TEST_F(SampleScenes, TheFlagWavesAndTheBellSwingsWhenClicked)
{
    CScene square;
    Open(square, "town_square", 0);
    // Only the current scene steps its objects.
    struct Current {
        explicit Current(CScene* scene) { g_CurrentScene = scene; }
        ~Current() { g_CurrentScene = nullptr; }
    } current(&square);
    auto* flag = dynamic_cast<CObjAnim*>(square.FindObject("village_flag", 0, kTag2DAN));
    auto* bell = dynamic_cast<CObjAnim*>(square.FindObject("village_bell", 0, kTag2DAN));
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(flag->FrameCount(), 3);
    EXPECT_EQ(bell->FrameCount(), 4);
    const Probe flagAt = kSquare[7], bellAt = kSquare[8];
    const uint32_t flagFrames[] = {0xFFD04040, 0xFFB83434, 0xFFE05050};
    const uint32_t bellFrames[] = {0xFFB08A30, 0xFFC89C38, 0xFFE0B040, 0xFFF8D060};

    // At 4 frames a second the flag shows frames 1, 2, 0, 1 a quarter second apart;
    // the bell waits for a click.
    std::string flagSeen, bellSeen;
    auto look = [&](const char* tag) {
        m_headless.Get()->Clear(0xFF000000);
        square.Render();
        BackBuffer frame(m_headless.Get());
        for (int i = 0; i < 3; ++i)
            flagSeen += Near(frame.At(flagAt.x, flagAt.y), flagFrames[i], 3) ? std::to_string(i) : "";
        for (int i = 0; i < 4; ++i)
            bellSeen += Near(frame.At(bellAt.x, bellAt.y), bellFrames[i], 3) ? std::to_string(i) : "";
        flagSeen += tag;
        bellSeen += tag;
    };
    for (int i = 0; i < 4; ++i) {
        square.Update(0.25f);
        look(" ");
    }
    EXPECT_EQ(flagSeen, "1 2 0 1 ");
    EXPECT_EQ(bellSeen, "0 0 0 0 ");

    // A click swings the bell out to its last frame and back to the first, at 8 frames
    // a second.
    bellSeen.clear();
    bell->OnClick();
    for (int i = 0; i < 8; ++i) {
        square.Update(0.125f);
        look(" ");
    }
    EXPECT_EQ(bellSeen, "1 2 3 2 1 0 0 0 ");
    EXPECT_EQ(bell->m_state, kAnimFinished);

    // The script's "play" of the bell ends when the swing does.
    CEventLoop loop;
    loop.AddEvents("play village_bell", nullptr);
    int steps = 0;
    for (loop.Update(0.125f); loop.IsBusy() && steps < 20; ++steps) {
        square.Update(0.125f);
        loop.Update(0.125f);
    }
    EXPECT_FALSE(loop.IsBusy());
    EXPECT_EQ(steps, 7);
}

// The wheel turns behind the cart; the fire beside the shed shows the shed through
// the dark around its flame, which its mask makes transparent.
TEST_F(SampleScenes, TheSquaresVideosPlayAndTheFireIsCutOutByItsMask)
{
    video::CVideoManager videos(0); // before the scene: its objects take it
    CScene square;
    Open(square, "town_square", 0);
    auto frameOf = [&](float dt) {
        square.Update(dt);
        videos.Update(dt);
        m_headless.Get()->Clear(0xFF000000);
        square.Render();
        std::vector<uint32_t> pixels;
        m_headless.Get()->ReadBackBuffer(&pixels);
        return pixels;
    };
    const std::vector<uint32_t> first = frameOf(0.01f);
    Save("town_square_videos");
    BackBuffer frame(m_headless.Get());
    EXPECT_TRUE(Near(frame.At(610 + 128, 200 + 115), 0xFF463224, 10)) << "the wheel's hub";
    EXPECT_TRUE(Near(frame.At(204, 334), 0xFF7E3E2E, 4)) << "the shed's roof through the fire's dark corner";
    const uint32_t flame = frame.At(200 + 64, 330 + 205);
    EXPECT_GT((flame >> 16) & 0xFF, 200u) << Hex(flame);
    EXPECT_GT((flame >> 8) & 0xFF, (flame & 0xFF)) << "orange, not blue: " << Hex(flame);

    std::vector<uint32_t> later;
    for (int i = 0; i < 8; ++i)
        later = frameOf(0.0625f);
    int turned = 0;
    for (int y = 200; y < 456; ++y) {
        for (int x = 610; x < 866; ++x) {
            const size_t at = static_cast<size_t>(y) * 1024 + x;
            turned += ColourNear(first[at], later[at], 12) ? 0 : 1;
        }
    }
    EXPECT_GT(turned, 500) << "the spokes have moved";
}

// The hall's fire and dust are preloaded when the hall opens and drawn at their
// depths: the flames are added over the fireplace (they brighten it), the motes
// lighten the window's light.
TEST_F(SampleScenes, TheHallsFireBurnsAndItsDustFloats)
{
    CScene hall;
    Open(hall, "town_hall", 0);
    auto* fire = dynamic_cast<CObjParticles*>(hall.FindObjectByName("hall_fire", 0));
    auto* dust = dynamic_cast<CObjParticles*>(hall.FindObjectByName("hall_dust", 0));
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(dust, nullptr);
    EXPECT_GT(fire->m_liveCount, 10) << "preloaded";
    EXPECT_GT(dust->m_liveCount, 10) << "preloaded";
    {
        CurrentScene current(&hall);
        for (int i = 0; i < 300; ++i)
            hall.Update(1.0f / 60.0f);
    }
    auto frame = [&] {
        m_headless.Get()->Clear(0xFF000000);
        hall.Render();
        std::vector<uint32_t> pixels;
        m_headless.Get()->ReadBackBuffer(&pixels);
        return pixels;
    };
    const std::vector<uint32_t> both = frame();
    Save("town_hall");
    fire->Hide();
    const std::vector<uint32_t> noFire = frame();
    fire->Show();
    dust->Hide();
    const std::vector<uint32_t> noDust = frame();
    // Pixels of a box that the system makes brighter (by 2 or more in some channel);
    // one that it makes darker (by more than the renderer's rounding) counts against.
    auto brightened = [](const std::vector<uint32_t>& with, const std::vector<uint32_t>& without, int left, int top,
                         int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const uint32_t a = with[y * 1024 + x], b = without[y * 1024 + x];
                int most = 0, least = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int change = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
                    most = std::max(most, change);
                    least = std::min(least, change);
                }
                if (least < -1)
                    count -= 1000;
                else if (most >= 2)
                    ++count;
            }
        }
        return count;
    };
    EXPECT_GT(brightened(both, noFire, 250, 430, 490, 620), 2000) << "the flames over the fireplace";
    EXPECT_GT(brightened(both, noDust, 620, 40, 940, 440), 200) << "the motes in the light";
    EXPECT_EQ(brightened(both, noFire, 500, 0, 1024, 768), 0) << "nothing of the fire beyond its hearth";
    EXPECT_EQ(brightened(both, noDust, 0, 0, 600, 768), 0) << "nor of the dust beyond its light";
}
