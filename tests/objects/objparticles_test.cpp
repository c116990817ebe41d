// Particle systems: the SYST chunk's fields at their offsets with the constructor's
// defaults and the field-count rule, the reset and the preload, where each motion type
// spawns and moves its particles (bounces included), one emission tick a step, the cap
// that no density passes, the cycle, freezing while hidden, the popup offset, and the
// drawing read back from the renderer: tint, fades, glow shrinking instead of fading,
// wiggle, the vertex buffer let go for a device reset, and the pixels one system may
// cover a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/gfx/screen.h"
#include "files/random.h"
#include "objects/objectrecord.h"
#include "objects/objparticles.h"
#include "record_stream.h"
#include "scene/scene_fixture.h"
#include "support/drawing.h"

using namespace testing_support;

namespace {

// One field of the chunk: where it lies, its type (f: f32, h: i16, b: byte), the value
// the test stores, how to read it back, and the constructor's default.
struct SystField {
    int offset;
    char type;
    float value;
    std::function<float(const CObjParticles&)> get;
    float fallback;
};

const std::vector<SystField>& Fields()
{
    using P = const CObjParticles&;
    static const std::vector<SystField> fields = {
        {6, 'f', 0.25f, [](P p) { return p.m_colour[0]; }, 1.0f},
        {10, 'f', 0.5f, [](P p) { return p.m_colour[1]; }, 1.0f},
        {14, 'f', 0.75f, [](P p) { return p.m_colour[2]; }, 1.0f},
        {18, 'f', -3.0f, [](P p) { return p.m_velocity.x; }, 10.0f},
        {22, 'f', 4.0f, [](P p) { return p.m_velocity.y; }, 50.0f},
        {26, 'f', 5.0f, [](P p) { return p.m_velocity.z; }, 10.0f},
        {30, 'h', 7, [](P p) { return float(p.m_density); }, 5},
        {32, 'f', 0.2f, [](P p) { return p.m_frequency; }, 0.1f},
        {36, 'h', 9, [](P p) { return float(p.m_intensity); }, 1},
        {38, 'h', 11, [](P p) { return float(p.m_radius); }, 1},
        {40, 'f', 0.125f, [](P p) { return p.m_bounceFactor; }, 0.25f},
        {44, 'h', 3, [](P p) { return float(p.m_maxBounces); }, 0},
        {46, 'f', 1.5f, [](P p) { return p.m_size; }, 1.0f},
        {50, 'f', 6.5f, [](P p) { return p.m_lifespan; }, 99.0f},
        {54, 'h', 2, [](P p) { return float(p.m_type); }, 0},
        {56, 'b', 1, [](P p) { return float(p.m_cycle); }, 0},
        {57, 'f', 0.75f, [](P p) { return p.m_onTime; }, 3.0f},
        {61, 'f', 1.25f, [](P p) { return p.m_offTime; }, 5.0f},
        {65, 'b', 1, [](P p) { return float(p.m_glow); }, 0},
        {66, 'b', 0, [](P p) { return float(p.m_preload); }, 1},
        {67, 'f', 8.0f, [](P p) { return p.m_wiggleFactor; }, 0.0f},
        {71, 'f', 2.5f, [](P p) { return p.m_wiggleSpeed; }, 0.0f},
        {75, 'f', -1.0f, [](P p) { return p.m_gravity; }, 9.8f},
        {79, 'f', 0.3f, [](P p) { return p.m_fadeInTime; }, 0.0f},
        {83, 'f', 0.6f, [](P p) { return p.m_fadeOutTime; }, 0.0f},
        {87, 'h', 12, [](P p) { return float(p.m_variance[0]); }, 0},
        {89, 'h', 13, [](P p) { return float(p.m_variance[1]); }, 0},
        {91, 'h', 14, [](P p) { return float(p.m_variance[2]); }, 0},
    };
    return fields;
}

// The whole chunk as the table lays it out (93 bytes), with the given field count.
std::string SystBytes(int count)
{
    std::string bytes(93, '\0');
    std::memcpy(&bytes[0], "TSYS", 4);
    const int16_t n = static_cast<int16_t>(count);
    std::memcpy(&bytes[4], &n, 2);
    for (const SystField& f : Fields()) {
        if (f.type == 'f') {
            std::memcpy(&bytes[f.offset], &f.value, 4);
        } else if (f.type == 'h') {
            const int16_t v = static_cast<int16_t>(f.value);
            std::memcpy(&bytes[f.offset], &v, 2);
        } else {
            bytes[f.offset] = static_cast<char>(f.value);
        }
    }
    return bytes;
}

// A base record naming an image no archive holds, then the tail.
std::string Record(const std::string& tail)
{
    ObjectRecord record;
    record.fileName = "scenes\\effects\\particles\\absent.png";
    record.x = 300;
    record.y = 200;
    CRecordWriter writer;
    WriteObjectRecord(writer, record);
    writer.PutRaw(tail);
    return writer.Bytes();
}

// A shown system at (300, 200) with one emission tick due at its next step, and no
// more for a long while.
void OneTickDue(CObjParticles& p)
{
    p.m_position = {300, 200, 0};
    p.Show();
    p.Reset();
    p.m_frequency = 1000.0f;
    p.m_emissionCountdown = 0.0f;
}

} // namespace

TEST(ParticleSystem, DefaultsStandForEveryField)
{
    const CObjParticles p;
    for (size_t i = 0; i < Fields().size(); ++i)
        EXPECT_EQ(Fields()[i].get(p), Fields()[i].fallback) << "field " << i + 1;
    EXPECT_EQ(p.m_colour[3], 1.0f);
    EXPECT_EQ(p.m_maximum, 2048);
    EXPECT_EQ(p.m_liveCount, 0);
    EXPECT_EQ(p.m_cycleCountdown, 0.0f);
    EXPECT_EQ(p.m_cyclePhase, 0);
    EXPECT_EQ(p.VertexBuffer(), nullptr);
    EXPECT_EQ(p.GetTypeTag(), kTagPART);
}

// Each field lies at its offset of the 93-byte chunk; a count of 1 to 28 reads that
// many fields and leaves the stream right after them, any other count reads all 28.
TEST(ParticleSystem, SystFieldCountTable)
{
    struct Case {
        int count;
        int read;
    };
    const Case cases[] = {{28, 28}, {1, 1}, {5, 5}, {16, 16}, {27, 27}, {0, 28}, {-3, 28}, {29, 28}, {40, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        TestStream stream(Record(SystBytes(c.count)));
        CObjParticles p;
        EXPECT_FALSE(p.LoadRecord(stream.Get())) << "the image is missing: the base result";
        const long chunkStart = static_cast<long>(Record("").size());
        const long end = c.read == 28 ? 93 : Fields()[c.read].offset;
        EXPECT_EQ(stream.Position(), chunkStart + end);
        for (int i = 0; i < 28; ++i) {
            const SystField& f = Fields()[i];
            EXPECT_EQ(f.get(p), i < c.read ? f.value : f.fallback) << "field " << i + 1;
        }
    }
}

// Without the tag the stream goes back to where the chunk would have begun, the
// defaults stand and neither the reset nor the preload runs; a chunk cut short keeps
// the defaults of the fields it lacks and still resets and preloads.
TEST(ParticleSystem, MissingAndShortChunks)
{
    {
        TestStream stream(Record("TPS2rest"));
        CObjParticles p;
        EXPECT_TRUE(p.LoadRecord(stream.Get()));
        EXPECT_EQ(stream.Position(), static_cast<long>(Record("").size()));
        EXPECT_EQ(p.m_liveCount, 0) << "no preload";
        EXPECT_EQ(p.m_clock, 0.0f);
        EXPECT_EQ(p.m_density, 5);
    }
    {
        // The stream ends inside the size field: red to max bounces are read.
        TestStream stream(Record(SystBytes(28).substr(0, 48)));
        CObjParticles p;
        p.LoadRecord(stream.Get());
        EXPECT_EQ(p.m_maxBounces, 3);
        EXPECT_EQ(p.m_size, 1.0f);
        EXPECT_EQ(p.m_preload, 1);
        // Preloaded from the chunk's values: ticks of density 7.
        EXPECT_GT(p.m_liveCount, 0);
        EXPECT_EQ(p.m_liveCount % 7, 0);
    }
}

// With the defaults the preload runs 31 steps of 0.1 s (3.1 s in single precision),
// one emission tick of 5 particles each, while the system stays hidden.
TEST(ParticleSystem, PreloadRunsThirtyOneSteps)
{
    SystChunk chunk;
    CRecordWriter writer;
    WriteSystChunk(writer, chunk);
    TestStream stream(Record(writer.Bytes()));
    CObjParticles p;
    p.LoadRecord(stream.Get());
    EXPECT_EQ(p.m_liveCount, 155);
    EXPECT_EQ(p.m_particles.size(), 155u);
    EXPECT_NEAR(p.m_clock, 3.1f, 1e-4f);
    EXPECT_EQ(p.m_visible, 0);
}

// Where new particles start, for each motion type: spread about the position by the
// radius (a radius of 0 is the position itself), a static system without a radius
// takes its velocity as the half-size of a rectangle, and a ballistic one varies its
// start velocity by up to the variance.
TEST(ParticleSystem, SpawnTable)
{
    struct Case {
        const char* what;
        int16_t type, radius;
        float vx, vy;
        int16_t varianceX;
        float minX, maxX, minY, maxY;   // spawn point about (300, 200)
        float minVx, maxVx, minVy, maxVy; // start velocity
    };
    const Case cases[] = {
        {"static, radius 5", 1, 5, 10, 50, 0, 295, 304, 195, 204, 0, 0, 0, 0},
        {"static, no radius: the velocity's rectangle", 1, 0, 4, 6, 0, 296, 303, 194, 205, 0, 0, 0, 0},
        {"static, no radius, a velocity under a pixel: the position", 1, 0, 0.5f, -0.5f, 0, 300, 300, 200, 200, 0,
         0, 0, 0},
        // spread(32767) = -32767 + a 15-bit draw; spread(-32768) = 32768 + a 15-bit draw.
        {"static, no radius, a huge velocity: int16's rectangle", 1, 0, 1e9f, -1e9f, 0, 300 - 32767, 300,
         200 + 32768, 200 + 32768 + 32767, 0, 0, 0, 0},
        {"drift, no radius: the position", 2, 0, 10, 50, 0, 300, 300, 200, 200, 0, 0, 0, 0},
        {"drift, a negative radius keeps its lopsided range", 2, -4, 10, 50, 0, 304, 311, 200, 200, 0, 0, 0, 0},
        {"ballistic, no radius, a variance in x", 0, 0, 10, 50, 3, 300, 300, 200, 200, 8, 12, 50, 50},
        {"ballistic, radius 2", 0, 2, -10, 20, 0, 298, 301, 200, 200, -10, -10, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeedGameRandom(5);
        CObjParticles p;
        p.m_type = c.type;
        p.m_radius = c.radius;
        p.m_velocity = {c.vx, c.vy, 0};
        p.m_variance[0] = c.varianceX;
        p.m_density = 400;
        p.m_gravity = 0;
        OneTickDue(p);
        p.Update(0.0f);
        ASSERT_EQ(p.m_liveCount, 400);
        float minX = 1e9f, maxX = -1e9f, minVx = 1e9f, maxVx = -1e9f;
        for (const SystemParticle& s : p.m_particles) {
            EXPECT_GE(s.start.x, c.minX);
            EXPECT_LE(s.start.x, c.maxX);
            EXPECT_GE(s.start.y, c.minY);
            EXPECT_LE(s.start.y, c.maxY);
            EXPECT_EQ(s.position.x, s.start.x);
            EXPECT_GE(s.vx0, c.minVx);
            EXPECT_LE(s.vx0, c.maxVx);
            EXPECT_GE(s.vy0, c.minVy);
            EXPECT_LE(s.vy0, c.maxVy);
            minX = std::min(minX, s.start.x);
            maxX = std::max(maxX, s.start.x);
            minVx = std::min(minVx, s.vx0);
            maxVx = std::max(maxVx, s.vx0);
        }
        if (c.maxX - c.minX < 20) {
            EXPECT_EQ(minX, c.minX) << "the whole range comes up";
            EXPECT_EQ(maxX, c.maxX);
        }
        EXPECT_EQ(minVx, c.minVx);
        EXPECT_EQ(maxVx, c.maxVx);
    }
}

// How one particle moves and when it goes, for each motion type: static ones stay
// and die of age, drift ones move with the system's velocity and go only below the
// screen, ballistic ones fly their arc and bounce from the top edge while they may.
TEST(ParticleSystem, MotionTable)
{
    struct Step {
        float dt;
        bool alive;
        float x, y;
        int bounces;
    };
    struct Case {
        const char* what;
        std::function<void(CObjParticles&)> settings;
        std::vector<Step> steps; // after the spawn at (300, 200)
    };
    const Case cases[] = {
        {"static: stays, dies past its lifespan",
         [](CObjParticles& p) {
             p.m_type = 1;
             p.m_velocity = {0, 0, 0}; // no rectangle either: the spawn is the position
             p.m_lifespan = 2;
         },
         {{1.0f, true, 300, 200, 0}, {1.0f, true, 300, 200, 0}, {0.5f, false, 300, 200, 0}}},
        {"drift: moves with the velocity, never dies of age, goes at y 800",
         [](CObjParticles& p) {
             p.m_type = 2;
             p.m_lifespan = 1;
             p.m_velocity = {10, 100, 0};
         },
         {{2.0f, true, 320, 400, 0}, {3.0f, true, 350, 700, 0}, {0.5f, true, 355, 750, 0}, {0.5f, false, 360, 800, 0}}},
        {"ballistic: its arc, then gone without bounces",
         [](CObjParticles& p) {
             p.m_velocity = {10, 20, 0};
             p.m_gravity = 4;
             p.m_lifespan = 3;
         },
         // y = 200 + 20 t - 2 t^2 (positive gravity pulls towards the top)
         {{1.0f, true, 310, 218, 0}, {2.0f, true, 330, 242, 0}, {0.5f, false, 335, 245.5f, 0}}},
        {"ballistic: bounces twice from the top edge at half speed, then gone",
         [](CObjParticles& p) {
             p.m_velocity = {40, 0, 0};
             p.m_gravity = 0;
             p.m_lifespan = 1;
             p.m_bounceFactor = 0.5f;
             p.m_maxBounces = 2;
         },
         {{1.5f, true, 360, 0, 1},
          {0.5f, true, 370, 0, 1},
          {1.0f, true, 390, 0, 2},
          {0.5f, true, 395, 0, 2},
          {1.0f, false, 0, 0, 2}}},
        {"ballistic with a bounce factor of 0: no bounce",
         [](CObjParticles& p) {
             p.m_velocity = {40, 0, 0};
             p.m_gravity = 0;
             p.m_lifespan = 1;
             p.m_bounceFactor = 0;
             p.m_maxBounces = 2;
         },
         {{1.5f, false, 360, 200, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjParticles p;
        p.m_radius = 0;
        p.m_density = 1;
        c.settings(p);
        OneTickDue(p);
        p.Update(0.0f);
        ASSERT_EQ(p.m_liveCount, 1);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const SystemParticle before = p.m_particles[0];
            p.Update(s.dt);
            if (!s.alive) {
                EXPECT_EQ(p.m_liveCount, 0);
                EXPECT_TRUE(p.m_particles.empty());
                break;
            }
            ASSERT_EQ(p.m_liveCount, 1);
            const SystemParticle& now = p.m_particles[0];
            EXPECT_NEAR(now.position.x, s.x, 1e-3f);
            EXPECT_NEAR(now.position.y, s.y, 1e-3f);
            EXPECT_EQ(now.bounces, s.bounces);
            if (now.bounces > before.bounces) {
                EXPECT_EQ(now.vx0, before.vx0 * 0.5f);
                EXPECT_EQ(now.start.y, 0.0f);
                EXPECT_EQ(now.startTime, p.m_clock);
            }
        }
    }
}

// A step of any length has at most one tick of density particles; no density makes a
// system pass 2048 live particles, and a full one stops emitting.
TEST(ParticleSystem, OneTickAStepAndNeverMoreThan2048)
{
    CObjParticles p;
    p.m_type = 2; // drift upwards: never below the screen, never dead
    p.m_velocity = {0, -1, 0};
    p.m_density = 5;
    p.m_position = {300, 200, 0};
    p.Show();
    p.Reset();
    p.Update(5.0f);
    EXPECT_EQ(p.m_liveCount, 5) << "one tick for five seconds";
    EXPECT_FLOAT_EQ(p.m_emissionCountdown, 0.1f) << "the overshoot is dropped";
    p.Update(0.05f);
    EXPECT_EQ(p.m_liveCount, 5);
    p.Update(0.06f);
    EXPECT_EQ(p.m_liveCount, 10);

    p.m_density = 32767;
    p.Update(0.1f);
    EXPECT_EQ(p.m_liveCount, 2048);
    for (int i = 0; i < 20; ++i)
        p.Update(0.1f);
    EXPECT_EQ(p.m_liveCount, 2048);
    EXPECT_EQ(p.m_particles.size(), 2048u);

    p.m_density = -4;
    p.Reset();
    p.Update(0.1f);
    EXPECT_EQ(p.m_liveCount, 0) << "a negative density emits nothing";
}

// A hidden system neither ages nor emits nor moves; shown again it goes on.
TEST(ParticleSystem, HiddenSystemsFreeze)
{
    CObjParticles p;
    p.m_type = 2;
    p.m_density = 1;
    OneTickDue(p);
    p.Update(0.1f);
    ASSERT_EQ(p.m_liveCount, 1);
    const float clock = p.m_clock, y = p.m_particles[0].position.y;
    p.Hide();
    for (int i = 0; i < 10; ++i)
        p.Update(1.0f);
    EXPECT_EQ(p.m_clock, clock);
    EXPECT_EQ(p.m_particles[0].position.y, y);
    p.Show();
    p.Update(1.0f);
    EXPECT_EQ(p.m_particles[0].position.y, y + 50.0f);
}

// With the cycle on, emission runs for the on time and rests for the off time; the
// reset picks the first phase from the generator.
TEST(ParticleSystem, TheCycleSwitchesEmissionOnAndOff)
{
    CObjParticles p;
    p.m_cycle = 1;
    p.m_onTime = 0.5f;
    p.m_offTime = 1.0f;
    p.m_density = 1;
    p.m_frequency = 0.125f;
    p.m_lifespan = 100;
    p.Show();
    SeedGameRandom(2);
    p.Reset();
    const int firstPhase = p.m_cyclePhase;
    EXPECT_EQ(p.m_cycleCountdown, firstPhase ? 0.5f : 1.0f);
    // Force a known start: on, half a second left.
    p.m_cyclePhase = 1;
    p.m_cycleCountdown = 0.5f;
    p.m_emissionCountdown = 0.125f;
    std::vector<int> emitted;
    for (int i = 0; i < 24; ++i) {
        const int before = p.m_liveCount;
        p.Update(0.125f);
        emitted.push_back(p.m_liveCount - before);
    }
    // The step that ends a phase switches it before the emission: on for 3 steps and
    // the switch, off for 7 and the switch back, which emits at once.
    const std::vector<int> expected = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(emitted, expected);
}

// The popup layout's offset moves ballistic arcs with the object; static and drift
// particles already out stay where they are.
TEST(ParticleSystem, AnOffsetMovesArcsOnly)
{
    for (int16_t type : {0, 1, 2}) {
        SCOPED_TRACE("type " + std::to_string(type));
        CObjParticles p;
        p.m_type = type;
        p.m_radius = 0;
        p.m_density = 1;
        p.m_gravity = 0;
        p.m_velocity = {0, 0, 0};
        OneTickDue(p);
        p.Update(0.0f);
        p.Offset(40, -30);
        EXPECT_EQ(p.m_position.x, 340.0f);
        p.Update(0.1f);
        ASSERT_EQ(p.m_liveCount, 1);
        const Vec3 at = p.m_particles[0].position;
        if (type == 0) {
            EXPECT_EQ(at.x, 340.0f);
            EXPECT_EQ(at.y, 170.0f);
        } else {
            EXPECT_EQ(at.x, 300.0f);
            EXPECT_EQ(at.y, 200.0f);
        }
    }
}

namespace {

const char kSpark[] = "scenes\\effects\\particles\\spark.png";

// A device and an archive holding a 12 by 12 white particle image (stretched to a
// 16 by 16 texture, drawn at its own size).
class ParticleDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_tree.Image(kSpark, 12, 12, 0xFFFFFFFF);
        m_tree.Open();
        Device = m_headless.Get();
    }
    void TearDown() override { Device = nullptr; }

    // One particle at (300, 200), age seconds old, of a system tinted (1, 0.5, 0) and
    // drawn at size 2 (24 pixels).
    std::unique_ptr<CObjParticles> System(const std::function<void(CObjParticles&)>& settings, float age)
    {
        auto p = std::make_unique<CObjParticles>();
        EXPECT_TRUE(p->Load(kSpark));
        EXPECT_EQ(p->m_width, 12);
        p->m_type = 2; // drift at rest: never dies, stays put
        p->m_velocity = {0, 0, 0};
        p->m_radius = 0;
        p->m_density = 1;
        p->m_size = 2;
        p->m_colour[1] = 0.5f;
        p->m_colour[2] = 0.0f;
        settings(*p);
        OneTickDue(*p);
        p->Update(0.0f);
        p->Update(age);
        return p;
    }

    CHeadlessDevice m_headless;
    SceneTree m_tree;
};

} // namespace

// The colour, fade and size of one drawn particle over grey: normal particles fade,
// glowing ones are added and shrink instead, and past its fade-out a glowing particle
// is gone (not drawn larger and mirrored).
TEST_F(ParticleDrawing, FadesGlowAndWiggleTable)
{
    struct Case {
        const char* what;
        std::function<void(CObjParticles&)> settings;
        float age;
        int16_t alpha;
        int centreX;       // where the particle's middle lands
        uint32_t colour;   // there, over 808080
        int halfSize;      // 0: nothing drawn
    };
    const Case cases[] = {
        {"normal, whole", [](CObjParticles&) {}, 1, 255, 300, 0xFFFF8000, 12},
        {"normal, half faded in", [](CObjParticles& p) { p.m_fadeInTime = 2; }, 1, 255, 300, 0xFFBF8040, 12},
        {"normal, a quarter faded out",
         [](CObjParticles& p) {
             p.m_lifespan = 5;
             p.m_fadeOutTime = 4;
         },
         4, 255, 300, 0xFF9F8060, 12},
        {"normal, the object's alpha", [](CObjParticles&) {}, 1, 64, 300, 0xFFA08060, 12},
        {"glow, whole: added", [](CObjParticles& p) { p.m_glow = 1; }, 1, 255, 300, 0xFFFFFF80, 12},
        {"glow, half faded in: half the size, still added",
         [](CObjParticles& p) {
             p.m_glow = 1;
             p.m_fadeInTime = 2;
         },
         1, 255, 300, 0xFFFFFF80, 6},
        {"glow, the object's alpha at a half: half the size",
         [](CObjParticles& p) { p.m_glow = 1; }, 1, 128, 300, 0xFFFFFF80, 6},
        {"glow, past its fade-out: gone",
         [](CObjParticles& p) {
             p.m_glow = 1;
             p.m_lifespan = 2;
             p.m_fadeOutTime = 1;
         },
         4, 255, 300, 0xFF808080, 0},
        {"wiggle: moved by the sine of its phase",
         [](CObjParticles& p) {
             p.m_wiggleFactor = 20;
             p.m_wiggleSpeed = 0.5f;
         },
         3.14159265f, 255, 320, 0xFFFF8000, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CObjParticles> p = System(c.settings, c.age);
        p->m_alpha = c.alpha;
        Device->Clear(0xFF808080);
        p->Draw();
        BackBuffer frame(Device);
        const int x = c.centreX, y = 200;
        EXPECT_TRUE(ColourNear(frame.At(x, y), c.colour)) << Hex(frame.At(x, y));
        if (c.halfSize > 0) {
            EXPECT_TRUE(ColourNear(frame.At(x - c.halfSize + 1, y - c.halfSize + 1), c.colour));
            EXPECT_TRUE(ColourNear(frame.At(x + c.halfSize - 2, y + c.halfSize - 2), c.colour));
            EXPECT_EQ(frame.At(x - c.halfSize - 2, y), 0xFF808080u) << "outside the left edge";
            EXPECT_EQ(frame.At(x, y + c.halfSize + 1), 0xFF808080u) << "below the bottom edge";
        }
    }
}

// The wiggle phase starts at the system's age at birth and turns at the wiggle speed.
TEST_F(ParticleDrawing, WigglePhaseStartsAtTheBirthClock)
{
    std::unique_ptr<CObjParticles> p = System([](CObjParticles& s) { s.m_wiggleSpeed = 2; }, 0.0f);
    p->Update(0.5f);
    p->m_emissionCountdown = 0.0f;
    p->Update(0.25f); // a second particle born at 0.75 s
    ASSERT_EQ(p->m_liveCount, 2);
    EXPECT_FLOAT_EQ(p->m_particles[0].wigglePhase, 0.0f + 2 * 0.75f);
    EXPECT_FLOAT_EQ(p->m_particles[1].wigglePhase, 0.75f);
}

// A hidden system draws nothing; the vertex buffer goes for a device reset and comes
// back with it.
TEST_F(ParticleDrawing, HiddenOrWithoutABufferNothingIsDrawn)
{
    std::unique_ptr<CObjParticles> p = System([](CObjParticles&) {}, 1);
    auto drawn = [&] {
        Device->Clear(0xFF000000);
        p->Draw();
        return BackBuffer(Device).At(300, 200) != 0xFF000000u;
    };
    EXPECT_TRUE(drawn());
    p->Hide();
    EXPECT_FALSE(drawn());
    p->Show();
    EXPECT_EQ(Device->GetDefaultPoolCount(), 1);
    Device->SimulateLoss(0, 0, true);
    EXPECT_EQ(Device->Reset(&m_headless.Parameters()), gfx::Result::InvalidCall);
    p->OnLostDevice();
    EXPECT_FALSE(drawn());
    ASSERT_EQ(Device->Reset(&m_headless.Parameters()), gfx::Result::Ok);
    p->OnResetDevice();
    EXPECT_TRUE(drawn()) << "the texture survives a new renderer";
}

// What one system draws a frame is bounded: 2048 particles of a size from a record
// cover at most four screens of pixels together, all drawn alike and smaller when they
// would cover more (told once per system); a size that is negative or no number draws
// them at size 0. The quads are read from the vertex buffer the draw filled.
TEST_F(ParticleDrawing, OneSystemCoversAtMostFourScreensAFrame)
{
    constexpr double kScreens = 4.0 * 1024 * 768;
    const struct {
        const char* what;
        float size;
        double side; // of each quad, in pixels; < 0: whatever fills four screens
        bool told;
    } cases[] = {
        {"size 1: 12 pixels, as authored", 1.0f, 12.0, false},
        {"size 16: 24 screens' worth", 16.0f, -1.0, true},
        {"size 1e30", 1e30f, -1.0, true},
        {"an infinite size", INFINITY, 0.0, false},
        {"size -500", -500.0f, 0.0, false},
        {"no number", NAN, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CObjParticles> p = System([&](CObjParticles& s) {
            s.m_density = kMaxSystemParticles;
            s.m_size = c.size;
        }, 1.0f);
        ASSERT_EQ(p->m_liveCount, kMaxSystemParticles);
        std::string told;
        for (int frame = 0; frame < 2; ++frame) {
            testing::internal::CaptureStderr();
            p->Draw();
            told += testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), c.told ? 1 : 0) << told;
        if (c.told) {
            EXPECT_NE(told.find(std::string("particles \"") + kSpark + "\": 2048 particles"), std::string::npos)
                << told;
        }
        const gfx::CentredVertex* v = p->VertexBuffer()->Vertices();
        const double first = v[2].x - v[0].x;
        double covered = 0.0;
        for (int i = 0; i < kMaxSystemParticles; ++i) {
            const gfx::CentredVertex* quad = v + 6 * i;
            const double w = quad[2].x - quad[0].x, h = quad[2].y - quad[0].y;
            ASSERT_FLOAT_EQ(static_cast<float>(w), static_cast<float>(first)) << "quads alike, " << i;
            ASSERT_FLOAT_EQ(static_cast<float>(h), static_cast<float>(first)) << "square, " << i;
            covered += w * h;
        }
        if (c.side >= 0.0)
            EXPECT_NEAR(first, c.side, 1e-3);
        else
            EXPECT_NEAR(covered, kScreens, kScreens * 1e-3);
        EXPECT_LE(covered, kScreens * (1.0 + 1e-5));
    }
}
