// Hot spots, items and paths in a scene read from a scene file: the hover that shows
// the mouse-over object and plays its sound once per entry, the click sound, both
// heard in the offline mixer; the burning mark that shows nothing; a spot whose only
// action fails; a HOTS chunk cut short; the item's found animation; a path that lends
// its polygon and never takes a click.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/shellstate.h"
#include "objects/objhotspot.h"
#include "objects/objitem.h"
#include "objects/objpath.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "sound/sound_fixture.h"
#include "ui/interface.h"

namespace {

using sound_test::kFrameBlock;

const char kYard[] = R"(scene "scenes\test\test_yard.slm"
object 2DOB
  file "scenes\test\test_lamp.png"
  visible "0"
end
object 2DOB
  file "scenes\test\test_ember.png"
  visible "0"
end
object 2DOB
  file "scenes\test\particles_glow.png"
  visible "0"
end
object 2DOB
  file "scenes\test\test_short.png"
  visible "0"
end
object SPOT
  file ""
  name "door"
  position 400 300 5000
  rect 100 100 200 200
  action "sound door"
  over "test_lamp"
  over-sound "sounds\hover.ogg"
  click-sound "sounds\click.ogg"
end
object SPOT
  file ""
  name "fire"
  position 400 300 5000
  rect 300 100 400 200
  action "sound fire"
  over "Particles"
  over-sound "sounds\hover.ogg"
end
object SPOT
  file ""
  name "shut"
  position 400 300 5000
  rect 500 100 600 200
  when "0" "sound never"
  over "test_ember"
  over-sound "sounds\hover.ogg"
end
object SPOT
  file ""
  name "short"
  position 400 300 5000
  rect 700 100 800 200
  action "sound short"
  over "test_short"
  over-sound "sounds\hover.ogg"
  click-sound "sounds\click.ogg"
  chunk-fields 1
end
object PATH
  file ""
  name "track"
  position 400 300 5000
  rect 100 400 900 600
  polygon 100 600 500 400 900 600
  action "sound path"
  path-type 3
end
done
)";

constexpr double kHoverPitch = 660.0;
constexpr double kClickPitch = 1320.0;

// The pitch of the left side over output frames [from, to), from its zero crossings.
double Pitch(const std::vector<int16_t>& out, long from, long to)
{
    int crossings = 0;
    for (long i = from + 1; i < to; ++i) {
        if ((out[2 * (i - 1)] < 0) != (out[2 * i] < 0))
            ++crossings;
    }
    return crossings / 2.0 * sound_test::kMixRate / static_cast<double>(to - from);
}

class HotSpots : public sound_test::SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        // A fifth of a second each, told apart by their pitch.
        Tone("sounds/hover.ogg", 22050, 1, 4410, kHoverPitch);
        Tone("sounds/click.ogg", 22050, 1, 4410, kClickPitch);
        testing_support::WriteFile(m_dir / "src/test_yard.scene", kYard);
        testing_support::MakeDirs(m_dir / "scenes/test");
        std::string output;
        ASSERT_EQ(testing_support::RunCommand(testing_support::BinPath("scene-tool") + " build '" +
                                                  (m_dir / "src/test_yard.scene") + "' '" +
                                                  (m_dir / "scenes/test/test_yard.slm") + "' 2>&1",
                                              &output),
                  0)
            << output;
        ASSERT_TRUE(PackFolder("scenes"));
        Start();
        m_loop = testing_support::MakeInstalled<CEventLoop>();
        m_ui = testing_support::MakeInstalled<CInterface>();
        ASSERT_TRUE(m_yard.ReadSceneFile("scenes\\test\\test_yard.slm"));
        m_yard.Start(false, false);
        g_CurrentScene = &m_yard;
    }
    void TearDown() override
    {
        g_CurrentScene = nullptr;
        MouseX = 512.0f;
        MouseY = 384.0f;
        m_ui.reset();
        m_loop.reset();
        SoundFixture::TearDown();
    }

    // The mouse at (x, y) for a game frame: the scene steps its objects, then the
    // mixer renders the frame's sound. Returns where the frame's output begins.
    long FrameAt(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        m_yard.Update(1.0f / 60.0f);
        const long start = static_cast<long>(m_output.size() / 2);
        Run(kFrameBlock);
        return start;
    }
    // Frames at (x, y) for the given seconds; returns where their output begins.
    long Stay(int x, int y, float seconds)
    {
        const long start = FrameAt(x, y);
        for (int i = 1; i < static_cast<int>(seconds * 60.0f); ++i)
            FrameAt(x, y);
        return start;
    }
    long Now() const { return static_cast<long>(m_output.size() / 2); }
    CObjHotSpot* Spot(const char* name)
    {
        return dynamic_cast<CObjHotSpot*>(m_yard.FindObjectByName(name, 0));
    }
    bool Shown(const char* file) { return m_yard.FindObject(file, 0, 0)->IsVisible(); }

    std::unique_ptr<CEventLoop> m_loop;
    std::unique_ptr<CInterface> m_ui;
    CScene m_yard;
};

TEST_F(HotSpots, HoverShowsItsObjectAndPlaysItsSoundOncePerEntry)
{
    Stay(900, 700, 0.2f);
    EXPECT_EQ(sound_test::Rms(m_output, 0, Now()), 0.0) << "silence before";

    // Entering: the lamp shows and the hover sound plays, once however long the mouse stays.
    long from = Stay(150, 150, 0.2f);
    EXPECT_TRUE(Shown("test_lamp"));
    EXPECT_EQ(Spot("door")->m_hovering, 1);
    EXPECT_GT(sound_test::Rms(m_output, from, Now()), 1000.0);
    EXPECT_NEAR(Pitch(m_output, from, from + 3000), kHoverPitch, 40.0);
    from = Stay(160, 160, 0.5f);
    EXPECT_LT(sound_test::Rms(m_output, from + 1000, Now()), 50.0) << "staying plays nothing more";

    // Leaving hides the lamp without a sound; coming back plays it again.
    from = Stay(900, 700, 0.3f);
    EXPECT_FALSE(Shown("test_lamp"));
    EXPECT_EQ(Spot("door")->m_hovering, 0);
    EXPECT_LT(sound_test::Rms(m_output, from + 1000, Now()), 50.0);
    from = Stay(150, 150, 0.2f);
    EXPECT_TRUE(Shown("test_lamp"));
    EXPECT_GT(sound_test::Rms(m_output, from, Now()), 1000.0);
}

// The click through the interface's road: the spot's click sound, then its action.
TEST_F(HotSpots, ClickPlaysTheClickSound)
{
    Stay(150, 150, 0.4f); // the hover sound has played out
    const long from = Now();
    m_ui->OnLeftButtonDown(150, 150);
    ASSERT_EQ(m_loop->GetQueue().size(), 1u);
    EXPECT_EQ(m_loop->GetQueue().front().command, "sound");
    EXPECT_EQ(m_loop->GetQueue().front().argument1, "door");
    Run(kFrameBlock * 10);
    EXPECT_GT(sound_test::Rms(m_output, from, Now()), 1000.0);
    EXPECT_NEAR(Pitch(m_output, from, from + 3000), kClickPitch, 60.0);
}

// While the player may not act the hover keeps its state: entering starts nothing,
// leaving ends nothing.
TEST_F(HotSpots, HoverHoldsWhileInputIsBlocked)
{
    m_loop->AddEvents("wait 10", nullptr);
    m_loop->Update(0.0f);
    const long from = Stay(150, 150, 0.3f);
    EXPECT_EQ(Spot("door")->m_hovering, 0);
    EXPECT_FALSE(Shown("test_lamp"));
    EXPECT_EQ(sound_test::Rms(m_output, from, Now()), 0.0);

    m_loop->ClearEvents();
    Stay(150, 150, 0.1f);
    ASSERT_EQ(Spot("door")->m_hovering, 1);
    m_loop->AddEvents("wait 10", nullptr);
    m_loop->Update(0.0f);
    Stay(900, 700, 0.1f);
    EXPECT_EQ(Spot("door")->m_hovering, 1);
    EXPECT_TRUE(Shown("test_lamp")) << "its object stays shown";
}

TEST_F(HotSpots, BurningMarkShowsNothingAndAFailedActionIsNeverHovered)
{
    ASSERT_TRUE(Spot("fire")->MarksBurningPlace()) << "\"Particles\" in any case";
    Stay(350, 150, 0.2f);
    EXPECT_EQ(Spot("fire")->m_hovering, 1);
    EXPECT_FALSE(Shown("particles_glow")) << "the mark names no object to show";
    Stay(900, 700, 0.1f);
    EXPECT_FALSE(Shown("particles_glow"));

    const long from = Stay(550, 150, 0.3f);
    EXPECT_EQ(Spot("shut")->m_hovering, 0);
    EXPECT_FALSE(Shown("test_ember"));
    EXPECT_EQ(sound_test::Rms(m_output, from, Now()), 0.0);
}

TEST_F(HotSpots, ShortChunkGivesOnlyTheMouseOverObject)
{
    CObjHotSpot* spot = Spot("short");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->m_mouseOverObject.value_or(""), "test_short");
    EXPECT_FALSE(spot->m_mouseOverSound);
    EXPECT_FALSE(spot->m_clickSound);
    const long from = Stay(750, 150, 0.2f);
    EXPECT_TRUE(Shown("test_short"));
    m_ui->OnLeftButtonDown(750, 150);
    Run(kFrameBlock * 10);
    EXPECT_EQ(sound_test::Rms(m_output, from, Now()), 0.0) << "no sound to hover or click with";
}

// Other parts read a path's points and bounds by name; no click ever reaches it.
TEST_F(HotSpots, PathLendsItsPolygonAndTakesNoClick)
{
    CGameObject* track = m_yard.FindObjectByName("track", 0);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetTypeTag(), kTagPATH);
    EXPECT_EQ(dynamic_cast<CObjPath*>(track)->m_pathType, 3);
    ASSERT_EQ(track->m_polygon.size(), 3u);
    Rect bounds;
    track->GetPolygonBounds(&bounds);
    EXPECT_EQ(bounds, (Rect{100, 400, 900, 600}));
    int16_t x = 0, y = 0;
    track->GetCenter(&x, &y);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 500);

    EXPECT_FALSE(track->HitTest(500, 550, true)) << "inside its polygon";
    EXPECT_EQ(m_yard.PickObject(500, 550, 0, false), nullptr);
    m_ui->OnLeftButtonDown(500, 550);
    EXPECT_TRUE(m_loop->GetQueue().empty()) << "its action never runs";
}

// The found animation at 60 frames a second: up to 1.5 in a third of a second, back
// to 1, up again, then away in half a second while fading below full size.
TEST(ItemFound, PopsTwiceThenShrinksAwayAndHides)
{
    CObjItem item;
    item.Show();
    item.m_position.z = 10.0f;
    item.StartFoundEffect();
    EXPECT_EQ(item.m_position.z, kFoundDepth);
    int peakAt = 0, peaks = 0, fadingFrom = 0, goneAt = 0;
    float previous = 1.0f;
    for (int frame = 1; frame <= 200 && !goneAt; ++frame) {
        item.Update(1.0f / 60.0f);
        if (!item.IsVisible()) {
            goneAt = frame;
            break;
        }
        const float scale = item.m_scale.x;
        EXPECT_EQ(item.m_scale.y, scale);
        if (scale == 1.5f && previous < 1.5f && ++peaks == 1)
            peakAt = frame;
        if (item.m_alpha < 255 && !fadingFrom) {
            fadingFrom = frame;
            EXPECT_EQ(item.m_alpha, static_cast<int16_t>(scale * 255.0f));
        }
        previous = scale;
    }
    // Each stage may end a frame late as the steps add up in floats.
    EXPECT_EQ(peaks, 2);
    EXPECT_NEAR(peakAt, 20, 1);
    EXPECT_NEAR(fadingFrom / 60.0, 1.0 + 1.0 / 6.0, 0.07) << "fading once below full size in the last shrink";
    EXPECT_NEAR(goneAt / 60.0, 1.5, 0.07) << "1/3 + 1/3 + 1/3 + 1/2 seconds in all";
    // Ready to be shown again at full size and strength, still above the others.
    EXPECT_EQ(item.m_foundPhase, 0);
    EXPECT_EQ(item.m_alpha, 255);
    EXPECT_EQ(item.m_scale.x, 1.0f);
    EXPECT_EQ(item.m_scale.y, 1.0f);
    EXPECT_EQ(item.m_position.z, kFoundDepth);
}

} // namespace
