// Effect emitters: the particle life cycles of every setting the game uses (start,
// grow or fade in, age, shrink or fade out, death, removal and the emitter's deletion
// by its list), bursts cut to the room left, the emission clocks of the kinds, the
// explosion, path and cannon kinds, and the drawing read back from the renderer:
// rotated squares of the texture, additive against normal blending, the dead drawn
// once more, and the vertex buffers let go for a device reset.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/gfx/screen.h"
#include "files/random.h"
#include "objects/emitter.h"
#include "scene/scene_fixture.h"
#include "support/drawing.h"

using namespace testing_support;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kStep = 1.0f / 64.0f; // exact in binary: ages add up without drift
const char kWhite[] = "scenes\\effects\\particles\\white.tga";
const char kQuadrants[] = "scenes\\effects\\particles\\quadrants.png";

// Quadrant colours of the test texture: top left, top right, bottom left, bottom right.
constexpr uint32_t kTopLeft = 0xFFFF0000, kTopRight = 0xFF00FF00, kBottomLeft = 0xFF0000FF,
                   kBottomRight = 0xFFFFFF00;

// The emitters' textures in an archive, read through the game's cache.
class EmitterTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_tree.Image(kWhite, 16, 16, 0xFFFFFFFF);
        WriteQuadrants();
        m_tree.Open();
        SeedGameRandom(1);
    }

    // 20 by 20, so the texture is stretched to 32 by 32 and must still cover the square.
    void WriteQuadrants()
    {
        std::vector<uint32_t> pixels(20 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                pixels[y * 20 + x] = y < 10 ? (x < 10 ? kTopLeft : kTopRight) : (x < 10 ? kBottomLeft : kBottomRight);
        const std::string file = m_tree.HostPath(kQuadrants);
        MakeDirs(file.substr(0, file.rfind('/')));
        ASSERT_TRUE(SavePng(file, 20, 20, pixels, true));
    }

    SceneTree m_tree;
};

// A circle emitter whose particles a test may place.
class CTestEmitter : public CCircleEmitter {
public:
    CTestEmitter(float x, float y) : CCircleEmitter(x, y, 0.0f) {}
    std::vector<EmitterParticle>& Edit() { return m_particles; }
};

} // namespace

// Each setting the game gives its emitters, one particle from Emit to its end: what it
// starts with, when it is whole (alpha and scale 1), when it begins to go, when it
// dies, and that it is drawn once more and removed, with its emitter, in the update
// after that.
TEST_F(EmitterTree, LifeCyclesTable)
{
    struct Case {
        const char* what;
        std::function<void(CBaseEmitter&)> settings; // after Init
        float startAlpha, startScale;
        float wholeAt;  // alpha and scale reach 1
        float goingAt;  // alpha or scale below 1 again (-1: never before death)
        float deadAt;
    };
    const Case cases[] = {
        {"idle sparkle: grows 1 s, shrinks 1 s, dies shrunk",
         [](CBaseEmitter& e) {
             e.SetSize(50, false, true, true, true);
             e.SetSpin(2, false);
             e.SetLifetime(3, 0);
         },
         1, 0, 1.0f, 1.0f, 2.0f},
        {"map marker: additive, grows 1 s without ageing, lives 0.25 s, shrinks 1 s",
         [](CBaseEmitter& e) {
             e.SetSize(25, false, true, true, true);
             e.SetSpin(3, false);
             e.SetLifetime(0.25f, 0);
             e.SetFlags(true, true, true);
         },
         1, 0, 1.0f, 1.25f, 2.25f},
        {"hint ring: additive, whole at once, lives 10 s, shrinks 1 s",
         [](CBaseEmitter& e) {
             e.SetSize(25, false, false, false, false);
             e.SetFlags(true, false, true);
             e.SetSpin(2.25f, true);
             e.SetLifetime(10, 0);
         },
         1, 1, 0.0f, 10.0f, 11.0f},
        {"burning: fades and grows in 1 s without ageing, shrinks from then, fades out after 0.35 s",
         [](CBaseEmitter& e) {
             e.SetSize(25, false, true, true, false);
             e.SetFade(true, true);
             e.SetSpin(1, true);
             e.SetLifetime(0.35f, 0);
         },
         0, 0, 1.0f, 1.0f, 2.35f},
        {"no flags: whole, dies at its lifetime", [](CBaseEmitter& e) { e.SetLifetime(0.5f, 0); }, 1, 1, 0.0f, -1,
         0.5f},
        {"fade-in only: does not age while fading in, then dies at once",
         [](CBaseEmitter& e) {
             e.SetFade(true, false);
             e.SetLifetime(0.5f, 0);
         },
         0, 1, 1.0f, -1, 1.5f},
        {"fade-out only: fades for 1 s after its lifetime",
         [](CBaseEmitter& e) {
             e.SetFade(false, true);
             e.SetLifetime(0.5f, 0);
         },
         1, 1, 0.0f, 0.5f, 1.5f},
        {"additive grow-in without shrink-out: dies at once after its lifetime",
         [](CBaseEmitter& e) {
             e.SetFlags(true, true, false);
             e.SetLifetime(0.5f, 0);
         },
         1, 0, 1.0f, -1, 1.5f},
    };
    constexpr float kTolerance = 2.5f * kStep; // growing ends one step past 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEmitterList list;
        float deletedAt = -1.0f, t = 0.0f;
        list.SetDeleteListener([&](const CBaseEmitter*) { deletedAt = t; });
        auto* emitter = new CCircleEmitter(300, 200, 10);
        ASSERT_TRUE(emitter->Init(kWhite, 1, 10, 1, 0));
        c.settings(*emitter);
        emitter->SetEmitting(false);
        emitter->Emit();
        list.AddEmitter(emitter);
        ASSERT_EQ(emitter->LiveCount(), 1);
        EXPECT_EQ(emitter->Particles()[0].alpha, c.startAlpha);
        EXPECT_EQ(emitter->Particles()[0].scale, c.startScale);

        float wholeAt = -1, goingAt = -1, deadAt = -1;
        auto look = [&] {
            const EmitterParticle& p = emitter->Particles()[0];
            const bool whole = p.alpha == 1.0f && p.scale == 1.0f;
            if (wholeAt < 0 && whole)
                wholeAt = t;
            if (wholeAt >= 0 && goingAt < 0 && !whole && p.alive)
                goingAt = t;
        };
        look();
        while (deadAt < 0 && t < 20.0f) {
            list.UpdateEmitters(kStep);
            t += kStep;
            ASSERT_EQ(list.Count(), 1u);
            look();
            if (!emitter->Particles()[0].alive)
                deadAt = t;
        }
        EXPECT_NEAR(wholeAt, c.wholeAt, kTolerance);
        if (c.goingAt < 0)
            EXPECT_LT(goingAt, 0.0f) << goingAt;
        else
            EXPECT_NEAR(goingAt, c.goingAt, kTolerance);
        EXPECT_NEAR(deadAt, c.deadAt, kTolerance);
        // Marked dead, it is still there to be drawn; the next update removes it and the
        // list deletes the finished emitter in that same update.
        EXPECT_EQ(emitter->Particles().size(), 1u);
        t += kStep;
        list.UpdateEmitters(kStep);
        EXPECT_EQ(list.Count(), 0u);
        EXPECT_EQ(deletedAt, t);
    }
}

// A burst is cut to the room left under the maximum; a full emitter makes nothing;
// an emitter whose texture did not load never emits and is finished.
TEST_F(EmitterTree, BurstsAreCutToTheRoomLeft)
{
    CBoxEmitter box(500, 400, 100, 60);
    ASSERT_TRUE(box.Init(kWhite, 5, 1, 3, 0));
    const int expected[] = {3, 5, 5};
    for (int count : expected) {
        box.Emit();
        EXPECT_EQ(box.LiveCount(), count);
        EXPECT_EQ(box.Particles().size(), static_cast<size_t>(count));
    }
    // Anywhere in the box, at rest.
    for (const EmitterParticle& p : box.Particles()) {
        EXPECT_LE(std::fabs(p.position.x - (500 - 512)), 50.0f);
        EXPECT_LE(std::fabs(p.position.y - (384 - 400)), 30.0f);
        EXPECT_EQ(p.velocity.x, 0.0f);
    }

    CBoxEmitter missing(500, 400, 100, 60);
    EXPECT_FALSE(missing.Init("scenes\\effects\\particles\\none.tga", 5, 0.1f, 3, 0));
    EXPECT_EQ(missing.maximum, 0) << "nothing stored";
    missing.SetEmitting(true);
    for (int i = 0; i < 10; ++i)
        missing.Update(0.2f);
    EXPECT_EQ(missing.LiveCount(), 0);
    missing.SetEmitting(false);
    EXPECT_TRUE(missing.IsFinished());
    EXPECT_EQ(missing.VertexBuffer(), nullptr);
}

// When the kinds' clocks give a burst: the box and circle kinds once the timer has
// passed the interval (strictly) and only while emitting, though the timer runs
// either way; the base kind at the interval whatever emitting says; the explosion
// kind only while emitting, starting with a full timer; the path kind while active.
TEST_F(EmitterTree, EmissionClocksTable)
{
    struct Case {
        const char* what;
        std::function<CBaseEmitter*()> make;
        bool emitting;
        std::vector<int> burstSteps; // steps of 0.125 s after which a burst has come
    };
    auto init = [](CBaseEmitter* e, float interval) {
        EXPECT_TRUE(e->Init(kWhite, 100, interval, 1, 0));
        e->SetLifetime(100, 0);
        return e;
    };
    const Case cases[] = {
        {"box, emitting", [&] { return init(new CBoxEmitter(0, 0, 10, 10), 0.25f); }, true, {3, 6, 9}},
        {"box, not emitting", [&] { return init(new CBoxEmitter(0, 0, 10, 10), 0.25f); }, false, {}},
        {"circle, interval 0, emitting: every step", [&] { return init(new CCircleEmitter(0, 0, 5), 0.0f); }, true,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"base, not emitting", [&] { return init(new CBaseEmitter, 0.25f); }, false, {2, 4, 6, 8, 10}},
        {"explosion, emitting",
         [&] {
             auto* e = new CExplosionEmitter(0, 0, 10);
             EXPECT_TRUE(e->Init(kWhite, 100, 1.0f, 1, 0));
             e->SetLifetime(100, 0);
             e->emissionTimer = 1.0f;
             return e;
         },
         true, {1, 9}},
        {"explosion, not emitting", [&] { return init(new CExplosionEmitter(0, 0, 10), 0.25f); }, false, {}},
        {"path, active, whatever the loop switch",
         [&] { return init(new CPathEmitter(0, {{0, 0, 0}, {100, 0, 0}}, false, 0.01f), 0.25f); }, false,
         {2, 4, 6, 8, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CBaseEmitter> emitter(c.make());
        emitter->emitting = c.emitting;
        std::vector<int> bursts;
        for (int step = 1; step <= 10; ++step) {
            const int before = emitter->LiveCount();
            emitter->Update(0.125f);
            if (emitter->LiveCount() > before)
                bursts.push_back(step);
        }
        EXPECT_EQ(bursts, c.burstSteps);
    }
}

// Running the clock ahead without moving (the burning particles placed on a hot
// spot) leaves every burst where it was placed, unaged.
TEST_F(EmitterTree, AdvancedEmissionLeavesTheBurstsInPlace)
{
    CBoxEmitter box(400, 300, 100, 100);
    ASSERT_TRUE(box.Init(kWhite, 1000, 0.05f, 2, 0));
    box.SetFade(true, true);
    box.SetEmitting(true);
    box.AdvanceEmission(0.5f, true);
    // 50 or 51 steps of 0.01 s in single precision, a burst of 2 each time the timer
    // has passed 0.05 s (strictly): 8 to 10 bursts.
    EXPECT_GE(box.LiveCount(), 16);
    EXPECT_LE(box.LiveCount(), 20);
    for (const EmitterParticle& p : box.Particles()) {
        EXPECT_EQ(p.alpha, 0.0f);
        EXPECT_EQ(p.age, 0.0f);
    }
    const int live = box.LiveCount();
    box.AdvanceEmission(0.5f, false);
    EXPECT_GT(box.Particles()[0].alpha, 0.45f) << "moved and faded in this time";
    EXPECT_GT(box.LiveCount(), live);
}

// Explosion particles sit one angle step apart on the ring and fly outwards; the
// angle runs on from one explosion emitter to the next.
TEST_F(EmitterTree, ExplosionsShareOneRunningAngle)
{
    CExplosionEmitter first(512, 384, 10), second(100, 100, 20);
    for (CExplosionEmitter* e : {&first, &second}) {
        ASSERT_TRUE(e->Init(kWhite, 100, 1.0f, 4, 0));
        EXPECT_FLOAT_EQ(e->angle, 2 * kPi) << "the step was made for one particle";
        e->SetAngleStep(2 * kPi);
        EXPECT_FLOAT_EQ(e->angle, kPi / 2);
    }
    first.Emit();
    second.Emit();
    std::vector<float> angles;
    for (const CExplosionEmitter* e : {&first, &second}) {
        ASSERT_EQ(e->LiveCount(), 4);
        for (const EmitterParticle& p : e->Particles()) {
            const float dx = p.position.x - e->position.x, dy = p.position.y - e->position.y;
            EXPECT_NEAR(std::hypot(dx, dy), e->radius, 1e-3f);
            EXPECT_NEAR(p.velocity.x, 50.0f * dx / e->radius, 1e-3f) << "outwards at the speed";
            EXPECT_NEAR(p.velocity.y, 50.0f * dy / e->radius, 1e-3f);
            EXPECT_EQ(p.size, 35.0f);
            angles.push_back(std::atan2(dy, dx));
        }
    }
    for (size_t i = 1; i < angles.size(); ++i) {
        const float step = std::remainder(angles[i] - angles[i - 1], 2 * kPi);
        EXPECT_NEAR(step, kPi / 2, 1e-3f) << i;
    }
}

// A path emitter moves from its first point towards its second; without the loop
// switch its journey ends once and it is finished when its particles are gone.
TEST_F(EmitterTree, PathEmittersTravelTheirFirstLeg)
{
    CPathEmitter path(7.5f, {{100, 100, 0}, {300, 500, 0}, {900, 900, 0}}, false, 0.5f);
    ASSERT_TRUE(path.Init(kWhite, 50, 0.25f, 1, 0));
    path.SetLifetime(0.3f, 0);
    path.SetSpread(4, 2);
    EXPECT_EQ(path.position.x, 100 - 512.0f);
    EXPECT_EQ(path.position.y, 384 - 100.0f);
    path.Update(0.5f); // a quarter of the way
    EXPECT_FLOAT_EQ(path.position.x, 150 - 512.0f);
    EXPECT_FLOAT_EQ(path.position.y, 384 - 200.0f);
    ASSERT_EQ(path.LiveCount(), 1);
    EXPECT_LE(std::fabs(path.Particles()[0].position.x - (100 - 512.0f)), 4.0f) << "spread about the start";
    for (int i = 0; i < 3; ++i)
        path.Update(0.5f);
    EXPECT_TRUE(path.active) << "not past the end yet";
    path.Update(0.5f);
    EXPECT_FALSE(path.active);
    EXPECT_EQ(path.position.x, 100 - 512.0f) << "back at the first point";
    EXPECT_FALSE(path.IsFinished()) << "its last particles live on";
    path.Update(0.5f);
    path.Update(0.5f);
    EXPECT_TRUE(path.IsFinished());

    path.Restart();
    EXPECT_TRUE(path.active);
    EXPECT_EQ(path.LiveCount(), 0);
    EXPECT_FALSE(path.IsFinished());

    // With the loop switch the journey starts over.
    CPathEmitter loop(0, {{0, 0, 0}, {10, 0, 0}}, true, 1.0f);
    ASSERT_TRUE(loop.Init(kWhite, 50, 0.25f, 1, 0));
    for (int i = 0; i < 6; ++i)
        loop.Update(0.25f);
    EXPECT_TRUE(loop.active);
    EXPECT_FLOAT_EQ(loop.progress, 0.25f);
}

// A cannon runs its path emitter out, then sets off its second emitter once, and with
// repeat starts the path over when the second has run out; it is finished only when
// disabled.
TEST_F(EmitterTree, CannonsAlternateTheirTwoEmitters)
{
    auto path = std::make_unique<CPathEmitter>(0, std::vector<Vec3>{{100, 100, 0}, {200, 100, 0}}, false, 2.0f);
    ASSERT_TRUE(path->Init(kWhite, 20, 0.1f, 1, 0));
    path->SetLifetime(0.1f, 0);
    auto burst = std::make_unique<CCircleEmitter>(200, 100, 10);
    ASSERT_TRUE(burst->Init(kWhite, 20, 100, 6, 0));
    burst->SetLifetime(0.5f, 0);
    CPathEmitter* pathSeen = path.get();
    CCircleEmitter* burstSeen = burst.get();
    CEmitterList list;
    auto* cannon = new CCannonEmitter(std::move(path), std::move(burst), true);
    list.AddEmitter(cannon);

    int step = 0;
    while (cannon->state == 0 && step < 100) {
        list.UpdateEmitters(0.05f);
        ++step;
    }
    ASSERT_EQ(cannon->state, 1);
    EXPECT_TRUE(pathSeen->IsFinished());
    EXPECT_EQ(burstSeen->LiveCount(), 6) << "one burst as the path ends";
    while (cannon->state == 1 && step < 200) {
        list.UpdateEmitters(0.05f);
        ++step;
    }
    ASSERT_EQ(cannon->state, 0) << "repeat";
    EXPECT_TRUE(pathSeen->active);
    EXPECT_EQ(pathSeen->progress, 0.0f);
    EXPECT_EQ(pathSeen->LiveCount(), 1) << "the restarted path emits at once";
    EXPECT_EQ(list.Count(), 1u);
    cannon->enabled = 0;
    list.UpdateEmitters(0.05f);
    EXPECT_EQ(list.Count(), 0u);
}

// Emitters draw their particles as squares of the texture turned counter-clockwise
// on the screen by their rotation, alpha blended or added (additive ignores alpha).
TEST_F(EmitterTree, DrawsTurnedSquaresAdditiveOrBlended)
{
    CHeadlessDevice headless;
    Device = headless.Get();
    struct Case {
        const char* what;
        float size;
        float rotation;
        bool additive;
        float alpha;
        uint32_t topLeft, topRight, bottomLeft, bottomRight; // over grey 808080
    };
    const Case cases[] = {
        {"upright, opaque", 40, 0, false, 1, kTopLeft, kTopRight, kBottomLeft, kBottomRight},
        {"a quarter turn", 40, kPi / 2, false, 1, kTopRight, kBottomRight, kTopLeft, kBottomLeft},
        {"a negative size: turned half way", -40, 0, false, 1, kBottomRight, kBottomLeft, kTopRight, kTopLeft},
        {"half alpha", 40, 0, false, 0.5f, 0xFFBF4040, 0xFF40BF40, 0xFF4040BF, 0xFFBFBF40},
        {"additive, half alpha ignored", 40, 0, true, 0.5f, 0xFFFF8080, 0xFF80FF80, 0xFF8080FF, 0xFFFFFF80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device->Clear(0xFF808080);
        CTestEmitter emitter(300, 200);
        ASSERT_TRUE(emitter.Init(kQuadrants, 4, 0, 1, 0));
        emitter.SetSize(c.size, false, false, false, false);
        emitter.SetFlags(c.additive, false, false);
        emitter.Emit();
        emitter.Edit()[0].rotation = c.rotation;
        emitter.Edit()[0].alpha = c.alpha;
        emitter.Draw();
        BackBuffer frame(Device);
        EXPECT_TRUE(ColourNear(frame.At(290, 190), c.topLeft)) << Hex(frame.At(290, 190));
        EXPECT_TRUE(ColourNear(frame.At(310, 190), c.topRight)) << Hex(frame.At(310, 190));
        EXPECT_TRUE(ColourNear(frame.At(290, 210), c.bottomLeft)) << Hex(frame.At(290, 210));
        EXPECT_TRUE(ColourNear(frame.At(310, 210), c.bottomRight)) << Hex(frame.At(310, 210));
        for (const auto& [x, y] : {std::pair{278, 200}, {322, 200}, {300, 178}, {300, 222}})
            EXPECT_EQ(frame.At(x, y), 0xFF808080u) << x << "," << y << " lies outside the 40-pixel square";
    }
    Device = nullptr;
}

// A particle that dies in an update is drawn in that frame and gone in the next; the
// list's emitters let go of their buffers for a device reset and draw again after it.
TEST_F(EmitterTree, TheDeadAreDrawnOnceAndBuffersFollowTheDevice)
{
    CHeadlessDevice headless;
    Device = headless.Get();
    {
        CEmitterList list;
        auto* emitter = new CCircleEmitter(300, 200, 0);
        ASSERT_TRUE(emitter->Init(kWhite, 1, 0, 1, 0));
        emitter->SetSize(20, false, false, false, false);
        emitter->SetLifetime(0.5f, 0);
        emitter->Emit();
        emitter->persistent = 1;
        list.AddEmitter(emitter);
        auto drawn = [&] {
            Device->Clear(0xFF000000);
            list.DrawEmitters();
            return BackBuffer(Device).At(300, 200) == 0xFFFFFFFFu;
        };
        EXPECT_TRUE(drawn());
        list.UpdateEmitters(0.5f);
        EXPECT_FALSE(emitter->Particles()[0].alive);
        EXPECT_TRUE(drawn()) << "dead, drawn once more";
        list.UpdateEmitters(0.1f);
        EXPECT_FALSE(drawn());
        ASSERT_EQ(list.Count(), 1u) << "finished but persistent";

        // The cannon's two emitters hold buffers of their own.
        auto path = std::make_unique<CPathEmitter>(0, std::vector<Vec3>{{0, 0, 0}}, false, 1.0f);
        ASSERT_TRUE(path->Init(kWhite, 4, 1, 1, 0));
        auto second = std::make_unique<CCircleEmitter>(0, 0, 0);
        ASSERT_TRUE(second->Init(kWhite, 4, 1, 1, 0));
        list.AddEmitter(new CCannonEmitter(std::move(path), std::move(second), false));
        EXPECT_EQ(Device->GetDefaultPoolCount(), 3);

        Device->SimulateLoss(0, 0, false);
        EXPECT_EQ(Device->Reset(&headless.Parameters()), gfx::Result::InvalidCall);
        list.OnLostDevice();
        EXPECT_EQ(Device->GetDefaultPoolCount(), 0);
        ASSERT_EQ(Device->Reset(&headless.Parameters()), gfx::Result::Ok);
        list.OnResetDevice();
        EXPECT_EQ(Device->GetDefaultPoolCount(), 3);
        emitter->Emit();
        EXPECT_TRUE(drawn()) << "drawn again after the reset";
    }
    Device = nullptr;
}
