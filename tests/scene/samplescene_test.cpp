// The sample game's square and its shed close-up, read from the packed game and drawn
// headless: each object shows at its place and depth, the close-up is centred above
// the bar and dims the square; its video objects play, each cut out by its mask.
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

// A point of the square where an object shows, found by its name or by a part of its
// picture's file name, and the object it lies over there (none: only that it shows).
struct Place {
    const char* what;
    const char* object;
    const char* below;
    int x, y;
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
    // The scene's pixel at the point as drawn now.
    uint32_t Drawn(CScene& scene, int x, int y)
    {
        m_headless.Get()->Clear(0xFF000000);
        scene.Render();
        return BackBuffer(m_headless.Get()).At(x, y);
    }
    // The object changes what the scene draws at the point: it shows there.
    bool ShowsAt(CScene& scene, CGameObject* object, int x, int y)
    {
        const uint32_t with = Drawn(scene, x, y);
        const uint8_t visible = object->m_visible;
        object->m_visible = 0;
        const uint32_t without = Drawn(scene, x, y);
        object->m_visible = visible;
        return !ColourNear(with, without, 3);
    }
    static CGameObject* Find(CScene& scene, const char* name)
    {
        CGameObject* named = scene.FindObjectByName(name, 0);
        return named ? named : scene.FindObject(name, 0, 0);
    }
    // Each object shows at its place, over the one below it there: hiding the one below
    // changes nothing while the object is in front.
    void CheckPlaces(CScene& scene, const std::vector<Place>& places)
    {
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(p.what) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
            CGameObject* object = Find(scene, p.object);
            ASSERT_NE(object, nullptr) << p.object;
            EXPECT_TRUE(object->IsVisible());
            EXPECT_TRUE(ShowsAt(scene, object, p.x, p.y));
            if (!p.below)
                continue;
            CGameObject* below = Find(scene, p.below);
            ASSERT_NE(below, nullptr) << p.below;
            // Drawn first: a lower depth, or the same depth earlier in the file.
            const auto index = [&](const CGameObject* o) {
                const auto& all = scene.Objects();
                return std::find_if(all.begin(), all.end(), [&](const auto& each) { return each.get() == o; }) -
                       all.begin();
            };
            EXPECT_TRUE(below->m_position.z < object->m_position.z ||
                        (below->m_position.z == object->m_position.z && index(below) < index(object)))
                << "drawn first";
            EXPECT_FALSE(ShowsAt(scene, below, p.x, p.y)) << "covered there";
            const uint8_t visible = object->m_visible;
            object->m_visible = 0;
            EXPECT_TRUE(ShowsAt(scene, below, p.x, p.y)) << "it lies below";
            object->m_visible = visible;
        }
    }

    ScopedGameFolder m_folder;
    Installed<CFileCache> m_cache;
    Installed<CInterface> m_interface;
    testing_support::CHeadlessDevice m_headless;
};

// What the square shows, each point away from the pictures' labels and borders.
const std::vector<Place> kSquare = {
    {"the panorama's low cloud at -4000 over the sky", "village_panorama", nullptr, 5, 262},
    {"the panorama's first cloud", "village_panorama", nullptr, 160, 190},
    {"the shed's roof at -100 over the panorama's low cloud", "village_shed.png", "village_panorama", 143, 275},
    {"the hall door", "village_hall_door", nullptr, 930, 430},
    {"the well at 0", "village_well", nullptr, 510, 560},
    {"the keeper at 100 over the well", "keeper", "village_well", 440, 540},
    {"the flag's first frame", "village_flag", nullptr, 860, 130},
    {"the bell's first frame", "village_bell", nullptr, 940, 262},
    {"the fence at 200", "village_fence", nullptr, 600, 540},
    {"the cart at 200 over the fence: later in the file", "village_cart", "village_fence", 740, 530},
    {"the lamp at 4500 in front of the hall door", "village_lamp", "village_hall_door", 999, 480},
    {"the lantern at 150, not yet taken", "lantern", nullptr, 320, 570},
    {"the sign to the east road at 300, over the fence", "village_road_sign", "village_fence", 905, 550},
    {"a stone of the fire's pit at 130 over the ground", "village_firepit", "village_square_back", 202, 572},
};

} // namespace

TEST_F(SampleScenes, TheSquareShowsEachObjectAtItsPlaceAndDepth)
{
    CScene square;
    Open(square, "town_square", 0);
    EXPECT_EQ(square.Objects().size(), 21u);
    EXPECT_EQ(square.dimsBelow, 0) << "a full-screen location is no popup";
    m_headless.Get()->Clear(0xFF000000);
    square.Render();
    Save("town_square");
    CheckPlaces(square, kSquare);
    CGameObject* glow = Find(square, "village_shed_over");
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->IsVisible()) << "the shed unlit: its mouse-over glow is hidden";
}

TEST_F(SampleScenes, TheShedIsCentredAboveTheBarAndDimsTheSquare)
{
    CScene square, shed;
    Open(square, "town_square", 0);
    const Place& outside = kSquare[0];
    const uint32_t undimmed = Drawn(square, outside.x, outside.y);
    Open(shed, "town_shed", 1);
    EXPECT_EQ(shed.dimsBelow, 1);
    const int dx = 32, dy = 42; // (1024 - 960) / 2, (768 - 560) / 2 - 62
    m_headless.Get()->Clear(0xFF000000);
    square.Render();
    shed.Render();
    Save("town_shed");

    // Outside the close-up and its frame the square lies under the shade.
    Check({{outside.what, outside.x, outside.y, undimmed}}, true);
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
    const Place flagAt = kSquare[6], bellAt = kSquare[7];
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

// The mill wheel turns beside the stone house, which shows between its spokes; the fire
// beside the shed shows the shed through the dark around its flame: each video's mask
// makes what is not wheel, water or flame transparent.
TEST_F(SampleScenes, TheSquaresVideosPlayEachCutOutByItsMask)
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
    CGameObject* wheel = square.FindObject("wheel", 0, kTagBINK);
    CGameObject* fire = square.FindObject("fire", 0, kTagBINK);
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(fire, nullptr);
    const int wheelX = static_cast<int>(wheel->m_position.x), wheelY = static_cast<int>(wheel->m_position.y);
    const int fireX = static_cast<int>(fire->m_position.x), fireY = static_cast<int>(fire->m_position.y);
    EXPECT_TRUE(ShowsAt(square, wheel, wheelX + 128, wheelY + 115)) << "the wheel's hub";
    // Half-way between two spokes the stone house shows through the wheel's mask, and
    // the shed's roof through the dark corner of the fire's.
    EXPECT_FALSE(ShowsAt(square, wheel, wheelX + 128 + 55, wheelY + 115 + 23)) << "the house between the spokes";
    EXPECT_FALSE(ShowsAt(square, wheel, wheelX + 4, wheelY + 4)) << "the wheel's corner";
    EXPECT_FALSE(ShowsAt(square, fire, fireX + 4, fireY + 4)) << "the fire's corner";
    const uint32_t flame = frame.At(fireX + 64, fireY + 205);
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
    EXPECT_GT(brightened(both, noDust, 700, 40, 1024, 440), 200) << "the motes in the light";
    EXPECT_EQ(brightened(both, noFire, 500, 0, 1024, 768), 0) << "nothing of the fire beyond its hearth";
    EXPECT_EQ(brightened(both, noDust, 0, 0, 600, 768), 0) << "nor of the dust beyond its light";
}
