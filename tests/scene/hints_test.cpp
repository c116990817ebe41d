// Hints, skip, ambient loops and the idle sparkle: the hint ring's size, place and
// particles for each kind of box, the glow's size and lifetime, clearing the hint
// (also after the ring ran out by itself), the hint and skip buttons' scripts, the
// sparkle's candidates, the burning particles on their hot spot, and in the offline
// mixer an ambient loop that goes on across a scene change and scenes whose loops
// together pass the group's limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/random.h"
#include "objects/objhotspot.h"
#include "objects/objsprite.h"
#include "scene/scenemanager.h"
#include "scene_fixture.h"
#include "script/eventloop.h"
#include "script/node_fixture.h"
#include "sound/sound_fixture.h"
#include "state/gamestate.h"
#include "ui/inventorybar.h"

using namespace testing_support;

namespace {

constexpr float kFrame = 0.016f;

// A tree with the effects' textures (any picture format under their names) and one
// glow picture of 100 by 50 for node 0.
class HintTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* texture : {"chunky_burning.tga", "tri_red.tga", "partic19.tga"})
            m_tree.Image(std::string("scenes\\effects\\particles\\") + texture, 16, 16, 0xFFFFFFFF);
        m_tree.Image("scenes\\node0\\items\\door_glow.png", 100, 50, 0xFFFFC040);
        m_tree.Open();
    }
    void TearDown() override
    {
        m_loop.ClearEvents();
        FreeNodeData();
    }

    CLoggingObject* Add(CScene& scene, float depth = 0)
    {
        return static_cast<CLoggingObject*>(
            Adopt(scene, std::make_unique<CLoggingObject>(&m_log, "o", kTag2DOB, depth)));
    }

    SceneTree m_tree;
    Installed<CEventLoop> m_loop;
    std::string m_log;
};

TEST_F(HintTree, TheRingsSizeAndPlaceFollowTheObjectsBox)
{
    struct Case {
        const char* what;
        Rect rect;
        std::vector<PolygonPoint> polygon;
        Vec3 position;
        int16_t width, height;
        int centreX, centreY, radius, particles;
    };
    const Case cases[] = {
        {"300 by 40: the half width, at most 100", {100, 200, 400, 240}, {}, {}, 0, 0, 250, 220, 100, 33},
        {"60 by 20: at least 35 and 12", {0, 0, 60, 20}, {}, {}, 0, 0, 30, 10, 35, 12},
        {"40 by 90: the full height", {10, 10, 50, 100}, {}, {}, 0, 0, 30, 55, 90, 30},
        {"the polygon before the rectangle", {0, 0, 300, 300}, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, {}, 0, 0, 50,
         25, 50, 16},
        {"the image when there is no shape", {}, {}, {10.7f, 20.2f, 0}, 120, 60, 70, 50, 60, 20},
        {"no box at all: at its position", {}, {}, {77, 88, 0}, 0, 0, 77, 88, 35, 12},
        // Corners far apart: the width, 2^32 - 1296, kept in 16 bits is -1296.
        {"a box wider than 32 bits can count", {-2147483000, 0, 2147483000, 100}, {}, {}, 0, 0, INT32_MIN, 50, 100,
         33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScene scene;
        CLoggingObject* object = Add(scene);
        object->m_hitRect = c.rect;
        object->m_polygon = c.polygon;
        object->m_position = c.position;
        object->m_width = c.width;
        object->m_height = c.height;
        scene.ShowHint(object, "");
        ASSERT_NE(scene.hintRing, nullptr);
        const CCircleEmitter& ring = *scene.hintRing;
        EXPECT_EQ(ring.radius, c.radius);
        EXPECT_EQ(ring.position.x, c.centreX - 512.0f);
        EXPECT_EQ(ring.position.y, 384.0f - c.centreY);
        ASSERT_EQ(ring.LiveCount(), c.particles);
        // Evenly spaced from the point right of the centre, counter-clockwise on screen.
        for (int i = 0; i < c.particles; i += c.particles / 4) {
            const float angle = 6.2831853f * i / c.particles;
            EXPECT_NEAR(ring.Particles()[i].position.x, ring.position.x + c.radius * std::cos(angle), 0.01f) << i;
            EXPECT_NEAR(ring.Particles()[i].position.y, ring.position.y + c.radius * std::sin(angle), 0.01f) << i;
        }
        EXPECT_EQ(scene.hintGlow, nullptr) << "no glow name, no glow";
    }
}

TEST_F(HintTree, TheGlowIsSizedToTheRingAndGoesAfterElevenSeconds)
{
    Installed<CGameState> state;
    CScene scene;
    CLoggingObject* object = Add(scene);
    object->m_hitRect = {200, 100, 260, 120}; // r = 35
    scene.ShowHint(object, "door");
    ASSERT_NE(scene.hintGlow, nullptr);
    EXPECT_EQ(scene.hintGlow->m_glow, 1);
    EXPECT_FLOAT_EQ(scene.hintGlow->m_scale.x, 0.6f) << "(35 + 25) / 100";
    EXPECT_FLOAT_EQ(scene.hintGlow->m_scale.y, 0.6f);
    EXPECT_EQ(scene.hintGlow->m_position.x, 230 - 50);
    EXPECT_EQ(scene.hintGlow->m_position.y, 110 - 25);
    EXPECT_EQ(scene.hintGlowTime, 11.0f);

    for (int i = 0; i < 10; ++i)
        scene.Update(1.0f);
    EXPECT_NE(scene.hintGlow, nullptr);
    EXPECT_NEAR(scene.hintGlowTime, 1.0f, 1e-5f);
    scene.Update(1.0f);
    EXPECT_EQ(scene.hintGlow, nullptr) << "the glow time ran out";
    EXPECT_EQ(scene.hintGlowTime, 0.0f);
    EXPECT_EQ(scene.hintRing, nullptr) << "the feedback is cleared with it";

    // A glow picture that is missing has no size: it shows nothing and keeps scale 1.
    testing::internal::CaptureStderr();
    scene.ShowHint(object, "nothing");
    testing::internal::GetCapturedStderr();
    ASSERT_NE(scene.hintGlow, nullptr);
    EXPECT_EQ(scene.hintGlow->m_width, 0);
    EXPECT_EQ(scene.hintGlow->m_scale.x, 1.0f);
    // The glow's folder is the profile's node.
    state.SetNode(3);
    testing::internal::CaptureStderr();
    scene.ShowHint(object, "door");
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(scene.hintGlow->GetFileName(), "scenes\\node3\\items\\door_glow.png");
}

// A left click ends the feedback at once; the ring's emitter goes in the next update.
TEST_F(HintTree, ClearingTheHintRemovesTheGlowAndSwitchesTheRingOff)
{
    CScene scene;
    CLoggingObject* object = Add(scene);
    object->m_hitRect = {0, 0, 100, 100};
    scene.ShowHint(object, "door");
    CCircleEmitter* ring = scene.hintRing;
    const size_t emitters = scene.emitters.Count();
    ASSERT_EQ(emitters, 2u) << "the burning particles and the ring";
    scene.ClearHint();
    EXPECT_EQ(scene.hintGlow, nullptr);
    EXPECT_EQ(scene.hintRing, nullptr);
    EXPECT_EQ(ring->enabled, 0);
    scene.Update(kFrame);
    EXPECT_EQ(scene.emitters.Count(), 1u);

    // A new hint replaces the old one: one ring at a time.
    scene.ShowHint(object, "");
    scene.ShowHint(object, "");
    scene.Update(kFrame);
    EXPECT_EQ(scene.emitters.Count(), 2u);
}

// The ring's particles live 10 s and shrink away for 1 s; the list then deletes the
// ring, and the scene must forget it: a click after that touches nothing freed.
TEST_F(HintTree, ARingThatRanOutIsForgottenBeforeTheListDeletesIt)
{
    CScene scene;
    CLoggingObject* object = Add(scene);
    object->m_hitRect = {0, 0, 100, 100};
    scene.ShowHint(object, "");
    int frames = 0;
    while (scene.hintRing && frames < 1000) {
        scene.Update(0.1f);
        ++frames;
    }
    EXPECT_EQ(scene.hintRing, nullptr);
    EXPECT_NEAR(frames * 0.1f, 11.05f, 0.1f) << "10 s of life, 1 s of shrinking, then removed";
    EXPECT_EQ(scene.emitters.Count(), 1u);
    scene.ClearHint();
    EXPECT_EQ(scene.emitters.Count(), 1u);
}

TEST_F(HintTree, HintAndSkipButtonsRunTheFirstPairThatHolds)
{
    Installed<CGameState> state;
    node_fixture::AddTag("never", 0);
    CScene scene;
    // Thirty commands: longer than the 260 bytes the hint buffer once held.
    std::string longHint;
    std::vector<std::string> longQueue;
    for (int i = 0; i < 30; ++i) {
        longHint += (i ? ", tag h" : "tag h") + std::to_string(i) + " +1";
        longQueue.push_back("tag|h" + std::to_string(i) + "|+1");
    }
    ASSERT_GT(longHint.size(), 300u);
    scene.hintList = {{"tag never", "tag h1 +1"}, {"", longHint}, {"", "tag h4 +1"}};
    scene.skipList = {{"0", "tag s1 +1"}, {"", "tag s2 +1"}};

    std::string command;
    EXPECT_TRUE(scene.GetHintCommand(&command));
    EXPECT_EQ(command, longHint) << "never cut into a short buffer";

    // Only the current scene answers the buttons.
    state.hintCharge = 45.0f;
    scene.OnHintButton();
    scene.Skip();
    EXPECT_TRUE(node_fixture::QueueOf(m_loop).empty());

    CurrentScene current(&scene);
    scene.OnHintButton();
    EXPECT_EQ(node_fixture::QueueOf(m_loop), longQueue);
    EXPECT_EQ(state.hintCharge, 0.0f);
    m_loop.ClearEvents();
    scene.Skip();
    EXPECT_EQ(node_fixture::QueueOf(m_loop), (std::vector<std::string>{"tag|s2|+1"}));
    m_loop.ClearEvents();

    // No hint holds: the offer to skip instead, or nothing to do; the charge is kept.
    state.hintCharge = 45.0f;
    scene.hintList = {{"0", "tag h1 +1"}};
    scene.OnHintButton();
    EXPECT_EQ(node_fixture::QueueOf(m_loop), (std::vector<std::string>{"scene|open|ui_yesno|nohintskip"}));
    m_loop.ClearEvents();
    scene.skipList.clear();
    EXPECT_FALSE(scene.GetSkipCommand(nullptr));
    scene.OnHintButton();
    EXPECT_EQ(node_fixture::QueueOf(m_loop), (std::vector<std::string>{"conv|gen_nothing"}));
    EXPECT_EQ(state.hintCharge, 45.0f);
    EXPECT_FALSE(scene.GetHintCommand(&command));
    EXPECT_TRUE(command.empty());
}

// The hint button spends its charge only on a hint that shows something: a lone "hint"
// whose object is not there (or, for "hog", a screen with nothing to point at) only
// answers that there is nothing more to find.
TEST_F(HintTree, AHintThatFindsNothingCostsNoCharge)
{
    Installed<CGameState> state;
    CScene scene;
    CurrentScene current(&scene);
    Add(scene)->m_fileName = "scenes\\test\\door.png";
    struct Case {
        const char* hint;
        bool spent;
    };
    const Case cases[] = {
        {"hint door", true},
        {"hint window", false},
        {"hint hog", false}, // no screen to ask
        {"hint window, tag x +1", true},
        {"conv x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        scene.hintList = {{"", c.hint}};
        state.hintCharge = kHintRecharge;
        scene.OnHintButton();
        EXPECT_EQ(state.hintCharge, c.spent ? 0.0f : kHintRecharge);
        EXPECT_FALSE(node_fixture::QueueOf(m_loop).empty()) << "the hint runs either way";
        m_loop.ClearEvents();
    }
}

TEST_F(HintTree, TheSparkleChoosesVisibleObjectsThePlayerCanUse)
{
    struct Case {
        int16_t cursor;
        bool visible;
        bool hasBox;
        bool particlesSpot;
        bool candidate;
    };
    const Case cases[] = {
        {1, true, true, false, true},   {2, true, true, false, true},   {9, true, true, false, true},
        {10, true, true, false, true},  {13, true, true, false, true},  {0, true, true, false, false},
        {3, true, true, false, false},  {4, true, true, false, false},  {5, true, true, false, false},
        {6, true, true, false, false},  {7, true, true, false, false},  {8, true, true, false, false},
        {11, true, true, false, false}, {12, true, true, false, false}, {1, false, true, false, false},
        {1, true, false, false, false}, {1, true, true, true, false},
    };
    CScene scene;
    std::vector<CGameObject*> expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        CGameObject* object = nullptr;
        if (c.particlesSpot) {
            auto spot = std::make_unique<CObjHotSpot>();
            spot->m_mouseOverObject = "Particles";
            object = Adopt(scene, std::move(spot));
        } else {
            object = Add(scene);
        }
        object->m_defaultCursor = c.cursor;
        object->m_visible = c.visible;
        const int32_t x = static_cast<int32_t>(i) * 40;
        if (c.hasBox)
            object->m_hitRect = {x, 100, x + 30, 130};
        if (c.candidate)
            expected.push_back(object);
    }
    std::vector<CGameObject*> candidates;
    scene.SparkleCandidates(&candidates);
    EXPECT_EQ(candidates, expected);

    // Each sparkle lands on the centre of one of them.
    SeedGameRandom(7);
    for (int i = 0; i < 20; ++i)
        scene.SpawnSparkle();
    ASSERT_EQ(scene.emitters.Count(), 21u);
    std::vector<int> hits(expected.size(), 0);
    for (size_t e = 1; e < scene.emitters.Count(); ++e) {
        const CBaseEmitter* sparkle = scene.emitters.At(e);
        EXPECT_EQ(sparkle->LiveCount(), 1);
        bool found = false;
        for (size_t k = 0; k < expected.size(); ++k) {
            int16_t x = 0, y = 0;
            expected[k]->GetCenter(&x, &y);
            if (sparkle->position.x == x - 512.0f && sparkle->position.y == 384.0f - y) {
                ++hits[k];
                found = true;
            }
        }
        EXPECT_TRUE(found) << e;
    }
    for (size_t k = 0; k < hits.size(); ++k)
        EXPECT_GT(hits[k], 0) << "every candidate comes up in 20 tries: " << k;
    // One particle grows for a second and shrinks for one, then the sparkle goes.
    for (int i = 0; i < 15; ++i)
        scene.Update(0.1f);
    EXPECT_EQ(scene.emitters.Count(), 21u);
    EXPECT_LT(scene.emitters.At(1)->Particles()[0].scale, 0.6f) << "shrinking";
    for (int i = 0; i < 10; ++i)
        scene.Update(0.1f);
    EXPECT_EQ(scene.emitters.Count(), 1u);

    // A scene with a screen never sparkles; the current scene sparkles every 4 s.
    scene.screenSpec = "puz_mill";
    scene.SpawnSparkle();
    EXPECT_EQ(scene.emitters.Count(), 1u);
    scene.screenSpec.clear();
    CurrentScene current(&scene);
    scene.sparkleTimer = 4.0f;
    for (int i = 0; i < 39; ++i)
        scene.Update(0.1f);
    EXPECT_EQ(scene.emitters.Count(), 1u);
    scene.Update(0.11f);
    EXPECT_EQ(scene.emitters.Count(), 2u);
    EXPECT_FLOAT_EQ(scene.sparkleTimer, 4.0f);
}

// A spot whose corners span the whole 32-bit range still has its centre and half sides.
TEST_F(HintTree, BurningParticlesOnAFarReachingSpot)
{
    CScene scene;
    auto spot = std::make_unique<CObjHotSpot>();
    spot->m_mouseOverObject = "particles";
    spot->m_hitRect = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    Adopt(scene, std::move(spot));
    scene.RefreshObjects();
    const CBoxEmitter& fire = *scene.burningEmitter;
    ASSERT_TRUE(fire.emitting);
    EXPECT_EQ(fire.position.x, -1 - 512.0f);
    EXPECT_EQ(fire.position.y, 384.0f + 1);
    EXPECT_EQ(fire.halfWidth, static_cast<float>(INT32_MAX));
    EXPECT_EQ(fire.halfHeight, static_cast<float>(INT32_MAX));
}

TEST_F(HintTree, BurningParticlesFollowTheFirstVisibleParticlesSpot)
{
    node_fixture::AddTag("fire", 1);
    CScene scene;
    auto Spot = [&](const char* over, const char* visible, Rect rect) {
        auto spot = std::make_unique<CObjHotSpot>();
        spot->m_mouseOverObject = over;
        spot->m_visibilityCondition = visible;
        spot->m_hitRect = rect;
        return static_cast<CObjHotSpot*>(Adopt(scene, std::move(spot)));
    };
    Spot("glow", "", {0, 0, 50, 50});
    Spot("PARTICLES", "tag fire", {100, 100, 300, 200});
    CObjHotSpot* second = Spot("particles", "0", {});
    second->m_polygon = {{500, 500}, {600, 500}, {600, 540}};

    CBoxEmitter& fire = *scene.burningEmitter;
    scene.RefreshObjects();
    EXPECT_TRUE(fire.emitting);
    EXPECT_EQ(fire.position.x, 200 - 512.0f);
    EXPECT_EQ(fire.position.y, 384.0f - 150);
    EXPECT_EQ(fire.halfWidth, 100.0f);
    EXPECT_EQ(fire.halfHeight, 50.0f);
    EXPECT_GT(fire.LiveCount(), 5) << "already burning: half a second run ahead";
    for (const EmitterParticle& p : fire.Particles()) {
        EXPECT_LE(std::abs(p.position.x - fire.position.x), 100.0f);
        EXPECT_LE(std::abs(p.position.y - fire.position.y), 50.0f);
    }

    // The marked spot hidden: the fire goes out; the other spot, once shown, takes it
    // by its polygon's bounds.
    SetNodeTag("fire", 0);
    scene.RefreshObjects();
    EXPECT_FALSE(fire.emitting);
    EXPECT_GT(fire.LiveCount(), 0) << "the particles out live out their time";
    for (int i = 0; i < 100; ++i)
        scene.Update(0.05f);
    EXPECT_EQ(scene.emitters.Count(), 1u) << "the burning emitter stays, finished or not";
    EXPECT_EQ(fire.LiveCount(), 0);
    second->m_visibilityCondition = std::nullopt;
    scene.RefreshObjects();
    EXPECT_TRUE(fire.emitting);
    EXPECT_EQ(fire.position.x, 550 - 512.0f);
    EXPECT_EQ(fire.halfHeight, 20.0f);
}

// The offline mixer behind two scenes that share a loop: a scene change keeps the
// shared loop playing on (the same sound), drops the loop the new scene lacks, starts
// its own, and never plays a loop whose condition fails.
class AmbientChange : public sound_test::SoundFixture {
protected:
    void Scene(const std::string& name, const std::string& ambient)
    {
        const std::string source = m_dir / (name + ".scene");
        WriteFile(source, "scene \"scenes\\town\\" + name + ".slm\"\n" + ambient + "done\n");
        MakeDirs(m_dir / "scenes/town");
        ASSERT_EQ(RunCommand(BinPath("scene-tool") + " build '" + source + "' '" +
                             (m_dir / ("scenes/town/" + name + ".slm")) + "'"),
                  0);
    }
};

TEST_F(AmbientChange, ASharedLoopGoesOnAcrossASceneChange)
{
    Tone("streams/ambient/shared.ogg", 22050, 2, 22050 * 4);
    Tone("streams/ambient/square.ogg", 22050, 2, 22050 * 4, 300);
    Tone("streams/ambient/hall.ogg", 22050, 2, 22050 * 4, 600);
    Tone("streams/ambient/never.ogg", 22050, 2, 22050 * 4, 900);
    Scene("town_square", "ambient \"\" \"streams\\ambient\\shared.ogg\"\n"
                         "ambient \"\" \"streams\\ambient\\square.ogg\"\n");
    Scene("town_hall", "ambient \"0\" \"streams\\ambient\\never.ogg\"\n"
                       "ambient \"\" \"streams\\ambient\\hall.ogg\"\n"
                       "ambient \"\" \"streams\\ambient\\Shared.ogg\"\n");
    ASSERT_TRUE(PackFolder("scenes"));
    Start();
    Installed<CSceneManager> scenes;
    ASSERT_TRUE(scenes.Open("town_square", ""));
    EXPECT_TRUE(m_manager->IsPlaying("streams\\ambient\\shared.ogg"));
    EXPECT_TRUE(m_manager->IsPlaying("streams\\ambient\\square.ogg"));
    Run(22050);
    CSound* shared = m_manager->FindSound("streams\\ambient\\shared.ogg");
    ASSERT_NE(shared, nullptr);

    ASSERT_TRUE(scenes.Change("town_hall", ""));
    EXPECT_EQ(m_manager->FindSound("streams\\ambient\\shared.ogg"), shared) << "not restarted";
    EXPECT_TRUE(m_manager->IsPlaying("streams\\ambient\\shared.ogg"));
    EXPECT_TRUE(m_manager->IsPlaying("streams\\ambient\\hall.ogg"));
    EXPECT_EQ(m_manager->FindSound("streams\\ambient\\square.ogg"), nullptr);
    EXPECT_EQ(m_manager->FindSound("streams\\ambient\\never.ogg"), nullptr);
    EXPECT_EQ(m_manager->GetGroupCount(4), 2);
    m_output.clear();
    Run(4410);
    EXPECT_GT(sound_test::Rms(m_output, 0, 4410), 100.0) << "the loops are heard";
}

// Six loops in each of two locations and in a close-up, more than the ambient group's
// limit of ten between any two of them: after a change, after the close-up opens over
// the second location and after it closes again, every loop the current scene names
// plays, each heard at its own pitch in the offline mixer, and no other.
TEST_F(AmbientChange, EveryLoopASceneNamesPlaysWhateverTheSceneBeforeHeld)
{
    const char* const names[] = {"town_square", "town_hall", "town_nook"};
    std::vector<std::string> loops;
    std::vector<double> pitches;
    for (int scene = 0; scene < 3; ++scene) {
        std::string ambient;
        for (int i = 0; i < 6; ++i) {
            const std::string loop = std::string(names[scene]) + "_" + std::to_string(i) + ".ogg";
            pitches.push_back(200.0 + 50.0 * static_cast<double>(loops.size()));
            Tone("streams/ambient/" + loop, 22050, 1, 22050 * 2, pitches.back());
            loops.push_back("streams\\ambient\\" + loop);
            ambient += "ambient \"\" \"" + loops.back() + "\"\n";
        }
        Scene(names[scene], ambient);
    }
    ASSERT_TRUE(PackFolder("scenes"));
    Start();
    m_manager->SetGroupVolume(0, 0.1f); // six loops at once stay below full scale
    const double level = 0.5 * 32767 * audio::GainFromVolume(CSound::VolumeFromFactor(0.1f));
    const auto expectOnly = [&](int scene, const char* when) {
        for (size_t i = 0; i < loops.size(); ++i)
            EXPECT_EQ(m_manager->IsPlaying(loops[i].c_str()), static_cast<int>(i / 6) == scene) << loops[i] << when;
        m_output.clear();
        const int rate = sound_test::kMixRate;
        Run(rate / 2);
        const testing_support::ToneFit fit = FitTones(m_output, 0, 0, rate / 2, pitches, rate);
        for (size_t i = 0; i < loops.size(); ++i) {
            if (static_cast<int>(i / 6) == scene)
                EXPECT_NEAR(fit.amplitudes[i], level, 0.1 * level) << loops[i] << when;
            else
                EXPECT_LT(fit.amplitudes[i], 0.03 * level) << loops[i] << when;
        }
    };
    Installed<CSceneManager> scenes;
    ASSERT_TRUE(scenes.Open("town_square", ""));
    expectOnly(0, " in the first location");
    ASSERT_TRUE(scenes.Change("town_hall", ""));
    expectOnly(1, " after the change");
    ASSERT_TRUE(scenes.Open("town_nook", ""));
    expectOnly(2, " in the close-up");
    ASSERT_TRUE(scenes.CloseTop());
    expectOnly(1, " back in the location");
    EXPECT_EQ(m_manager->GetGroupCount(4), 6);
}

} // namespace
