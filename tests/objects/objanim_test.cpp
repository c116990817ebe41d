// The animation object: its numbered frame files, the playing modes of its flag word
// started by the real event loop's "play" (with the report that ends it) and by
// clicks and the interval, frames drawn and read back, and frame sounds heard in the
// offline mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "objects/objanim.h"
#include "objects/objectfactory.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "sound/sound_fixture.h"
#include "sprite_fixture.h"

using namespace testing_support;

namespace {

// Each frame is of one colour that tells its index in the sequence.
uint32_t FrameColour(int index)
{
    return 0xFF000000u | uint32_t(10 * (index + 1)) << 16 | 0x4080u;
}

// Frame files name01.png, name02.png, ... (from first on) under root, 8 x 8 unless told.
void WriteFrames(const std::string& root, const std::string& name, int count, int first = 1, int size = 8)
{
    for (int i = 0; i < count; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "%s%02d.png", name.c_str(), first + i);
        const std::string path = root + "/anim/" + file;
        MakeDirs(root + "/anim");
        ASSERT_TRUE(SavePng(path, size, size, std::vector<uint32_t>(size_t(size) * size, FrameColour(i)), false));
    }
}

// The frame the sprite holds to draw, as the index its colour tells; "-" for none.
std::string Shown(CObjAnim& a)
{
    if (!a.HasImage())
        return "-";
    return std::to_string(int((a.m_image->tiles[0]->Pixels()[0] >> 16) & 0xFF) / 10 - 1);
}

// Adds an item to a space-separated record.
void Append(std::string& record, const std::string& item)
{
    if (!record.empty())
        record += ' ';
    record += item;
}

struct Settings {
    uint32_t flags = kAnimPlayWhenClicked;
    float fps = 10.0f;
    int16_t loops = 1;
    int16_t increment = 1;
    int16_t start = 0;
    float interval = 5.0f;
    const char* file = "anim\\walk01.png";
};

// Loaded as the scene does: the image, the chunk, Reset; then shown.
void Prepare(CObjAnim& a, const Settings& s)
{
    a.Load(s.file);
    a.m_flags = s.flags;
    a.m_framesPerSecond = s.fps;
    a.m_loops = s.loops;
    a.m_framesPerIncrement = s.increment;
    a.m_startFrame = s.start;
    a.m_interval = s.interval;
    a.Reset();
    a.Show();
}

class AnimTest : public ::testing::Test {
protected:
    AnimTest() { WriteFrames(m_sprites.Folder(), "walk", 5); }
    SpriteFixture m_sprites;
    CEventLoop m_loop;
};

} // namespace

// The frame files: two digits before the extension count up until a file is missing.
TEST_F(AnimTest, FrameFilesCountUpFromTheFirstUntilOneIsMissing)
{
    const std::string root = m_sprites.Folder();
    WriteFrames(root, "long", 12);
    WriteFrames(root, "gap", 3);
    WriteFrames(root, "gap", 1, 5);
    WriteFrames(root, "top", 2, 98);
    WriteFrames(root, "top", 2, 0); // top00 and top01 follow only a wrong wrap of 99
    SavePng(root + "/anim/flag.png", 8, 8, std::vector<uint32_t>(64, FrameColour(0)), false);
    SavePng(root + "/anim/fl01.png", 8, 8, std::vector<uint32_t>(64, FrameColour(1)), false);
    SavePng(root + "/a.png", 8, 8, std::vector<uint32_t>(64, FrameColour(0)), false);
    WriteFrames(root, "bad", 3);
    WriteFile(root + "/anim/bad02.png", std::string("\x89PNG\r\n\x1a\n") + std::string(40, '\xff'));
    WriteFrames(root, "size", 2);
    WriteFrames(root, "size", 1, 3, 24);

    struct Case {
        const char* path;
        int frames;
        const char* shown; // the file the first frame shows
    };
    const Case cases[] = {
        {"anim\\long01.png", 12, "0"},
        {"anim\\long07.png", 6, "6"}, // from the number given
        {"anim\\gap01.png", 3, "0"},  // gap04 is missing
        {"anim\\top98.png", 2, "0"},  // ends at 99
        {"anim\\flag.png", 1, "0"},   // no digits: the one file
        {"a.png", 1, "0"},            // too short to hold a number
        {"anim\\bad01.png", 1, "0"},  // a damaged frame ends the sequence
        {"anim\\none01.png", 0, "-"},
        {"", 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CObjAnim a;
        EXPECT_EQ(a.Load(c.path), c.frames > 0);
        EXPECT_EQ(a.FrameCount(), c.frames);
        a.Show();
        EXPECT_EQ(Shown(a), c.shown) << "the first frame is shown";
    }

    // The sprite takes its size from the last frame loaded.
    CObjAnim sized;
    ASSERT_TRUE(sized.Load("anim\\size01.png"));
    EXPECT_EQ(sized.FrameCount(), 3);
    EXPECT_EQ(sized.m_width, 24);
}

// Every mode started by the script's "play": the frames shown at 10 frames a second
// and the "play" report that ends the command in the real event loop ("|"). Frames
// that run out always end a start, so "play" never waits for ever.
TEST_F(AnimTest, PlayModesAndThePlayReport)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Settings settings;
        int plays;
        const char* expected;
        int16_t endState;
    };
    const Case cases[] = {
        {"plays once through and finishes on frame 0", {}, 1, "1 2 3 4 0|", kAnimFinished},
        {"reverse when done", {.flags = 0x41}, 1, "1 2 3 4 3 2 1 0 0|", kAnimFinished},
        {"three loops", {.flags = 0x21, .loops = 3}, 1, "1 2 3 4 0 1 2 3 4 0 1 2 3 4 0|", kAnimFinished},
        {"two frames a start", {.flags = 0x09, .increment = 2}, 3, "1 2|3 4|0|", kAnimFinished},
        {"increments resume in the remembered direction", {.flags = 0x49, .increment = 3}, 3, "1 2 3|4 3 2|1 0|",
         kAnimFinished},
        {"hide when done, until started again", {.flags = 0x101}, 2, "1 2 3 4 -|0 1 2 3 4 -|", kAnimFinished},
        {"stay on the last frame", {.flags = 0x201}, 1, "1 2 3 4 4|", kAnimFinished},
        {"from the start frame", {.start = 3}, 1, "4 0|", kAnimFinished},
        {"a start frame past the last frame", {.start = 9}, 1, "0|", kAnimFinished},
        {"no frame files", {.file = "anim\\none01.png"}, 1, "-|", kAnimFinished},
        {"continuous: each pass ends a play, and it plays on", {.flags = 0x02}, 2, "1 2 3 4 0|1 2 3 4 0|",
         kAnimForward},
        {"continuous bouncing: the last frame ends a play", {.flags = 0x42}, 1, "1 2 3 4 3|", kAnimBackward},
        {"a loop count of 0 plays one pass", {.flags = 0x21, .loops = 0}, 1, "1 2 3 4 0|", kAnimFinished},
        {"a frame rate of 0 does not animate", {.fps = 0.0f}, 1, "0|", kAnimFinished},
        {"a negative frame rate", {.fps = -10.0f}, 1, "0|", kAnimFinished},
        {"a frame rate that is no number", {.fps = nan}, 1, "0|", kAnimFinished},
        {"a frame rate too small to have a frame step", {.fps = 1e-39f}, 1, "0|", kAnimFinished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjAnim a;
        Prepare(a, c.settings);
        std::string seen;
        for (int p = 0; p < c.plays; ++p) {
            m_loop.AddEvents("play", &a);
            m_loop.Update(0.016f); // starts it
            ASSERT_TRUE(m_loop.IsCurrentEvent("play"));
            std::string frames;
            for (int i = 0; i < 40 && m_loop.IsBusy(); ++i) {
                a.Update(0.1f);
                Append(frames, Shown(a));
            }
            seen += frames + (m_loop.IsBusy() ? " (still waits)" : "|");
            m_loop.ClearEvents();
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(a.m_state, c.endState);
    }
}

// Clicks ("c", followed by the frame shown right after) and frame steps ("uN": N steps
// of a tenth of a second), as the interface's click and the scene's updates give them.
TEST_F(AnimTest, ClicksAndTheInterval)
{
    struct Case {
        const char* what;
        Settings settings;
        const char* steps;
        const char* expected;
    };
    const Case cases[] = {
        {"without play-when-clicked a click does nothing", {.flags = 0}, "c u2", "c0 0 0"},
        {"a click while it plays forward is ignored", {}, "c u2 c u3", "c0 1 2 c2 3 4 0"},
        {"a click while it plays backward turns it forward", {.flags = 0x41}, "c u6 c u3",
         "c0 1 2 3 4 3 2 c2 3 4 3"},
        {"continuous: plays at once; a click stops it on its start frame, another starts it",
         {.flags = 0x03, .start = 1}, "u2 c u2 c u2", "2 3 c1 1 1 c1 2 3"},
        {"continuous, starting off: shows nothing until clicked", {.flags = 0x13}, "u2 c u2 c u1",
         "- - c- 1 2 c- -"},
        {"only once: a finished animation ignores clicks", {.flags = 0x81}, "c u5 c u2", "c0 1 2 3 4 0 c0 0 0"},
        {"a click on the last frame starts over from frame 0", {.flags = 0x201}, "c u5 c u2",
         "c0 1 2 3 4 4 c0 1 2"},
        {"at an interval, counted while it is stopped or finished", {.flags = 0x04, .interval = 0.25f}, "u12",
         "0 0 0 1 2 3 4 0 0 0 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjAnim a;
        Prepare(a, c.settings);
        std::istringstream steps(c.steps);
        std::string step, seen;
        while (steps >> step) {
            if (step == "c") {
                a.OnClick();
                Append(seen, std::string("c").append(Shown(a)));
                continue;
            }
            for (int i = std::stoi(step.substr(1)); i > 0; --i) {
                a.Update(0.1f);
                Append(seen, Shown(a));
            }
        }
        EXPECT_EQ(seen, c.expected);
    }
}

// "play" by name waits for the end and "playa" goes on; the report goes to the play
// that started the animation only once, so an animation that ends again later (by a
// click) does not end another animation's "play".
TEST_F(AnimTest, ThePlayReportEndsOnlyTheStartThatSetIt)
{
    WriteFrames(m_sprites.Folder(), "door", 8);
    CScene scene;
    scene.objects = std::make_unique<CObjectFactory>();
    auto* walk = static_cast<CObjAnim*>(scene.objects->Adopt(std::make_unique<CObjAnim>()));
    auto* door = static_cast<CObjAnim*>(scene.objects->Adopt(std::make_unique<CObjAnim>()));
    Prepare(*walk, {});
    Prepare(*door, {.file = "anim\\door01.png"});
    g_CurrentScene = &scene;
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            m_loop.Update(0.1f);
            walk->Update(0.1f);
            door->Update(0.1f);
        }
    };

    m_loop.AddEvents("playa walk", nullptr);
    step(1);
    EXPECT_FALSE(m_loop.IsBusy()) << "playa goes on at once";
    EXPECT_EQ(walk->m_state, kAnimForward);
    step(5);
    EXPECT_EQ(walk->m_state, kAnimFinished);

    m_loop.AddEvents("play door", nullptr);
    step(1);
    EXPECT_TRUE(m_loop.IsCurrentEvent("play"));
    walk->OnClick(); // ends after five frames, with nobody to report to
    step(6);
    EXPECT_EQ(walk->m_state, kAnimFinished);
    EXPECT_TRUE(m_loop.IsCurrentEvent("play")) << "the door still plays";
    step(2);
    EXPECT_FALSE(m_loop.IsBusy());
    EXPECT_EQ(door->m_state, kAnimFinished);
    g_CurrentScene = nullptr;
}

// What the device draws: the shown frame at the object's place, nothing once hidden
// when done.
TEST_F(AnimTest, FramesAreDrawnAsTheyAdvance)
{
    WriteFrames(m_sprites.Folder(), "big", 3, 1, 40);
    CObjAnim a;
    Prepare(a, {.flags = 0x101, .file = "anim\\big01.png"});
    a.m_position = {100, 200, 0};
    std::vector<uint32_t> seen;
    auto frame = [&] {
        m_sprites.Get()->Clear(0xFF000000);
        a.Draw();
        BackBuffer back(m_sprites.Get());
        seen.push_back(back.At(120, 220));
        EXPECT_EQ(back.At(99, 220), 0xFF000000u);
        EXPECT_EQ(back.At(140, 220), 0xFF000000u);
    };
    frame();
    a.Start();
    for (int i = 0; i < 3; ++i) {
        a.Update(0.1f);
        frame();
    }
    const std::vector<uint32_t> expected = {FrameColour(0), FrameColour(1), FrameColour(2), 0xFF000000u};
    EXPECT_EQ(seen, expected);
}

namespace sound_test {
namespace {

// Frames and sounds in one game folder: the sounds/ folder packed, streams/ loose.
class AnimSoundTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        Device = m_headless.Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
        WriteFrames(m_dir.Path(), "bell", 5);
        Tone("sounds/bell.ogg", 22050, 1, kToneFrames, 660.0);
        Tone("streams/anim/bell.ogg", 22050, 1, kToneFrames, 880.0);
        Tone("sounds/long.ogg", 22050, 1, kLongFrames, 660.0);
        Tone("streams/anim/long.ogg", 22050, 1, kLongFrames, 880.0);
        Start();
    }
    void TearDown() override
    {
        SoundFixture::TearDown();
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }

    // A tenth of a second each: the animation steps, the mix of the step is rendered,
    // then the sounds are stepped. "*" marks a step in which a sound starts.
    std::string Steps(CObjAnim& a, int count)
    {
        std::string seen;
        for (int i = 0; i < count; ++i) {
            a.Update(0.1f);
            Append(seen, Shown(a) + Heard());
        }
        return seen;
    }
    std::string Heard()
    {
        const std::vector<int16_t> out = RenderOnly(kStepFrames);
        m_manager->Update();
        return Rms(out, 0, kStepFrames) > 500.0 ? "*" : "";
    }

    static constexpr int kStepFrames = sound_test::kMixRate / 10;
    static constexpr long kToneFrames = 1000;   // shorter than a step
    static constexpr long kLongFrames = 12000;  // five and a half steps
    testing_support::CHeadlessDevice m_headless;
};

} // namespace

// The frame sound plays when its frame is reached in the directions it is for, and on
// a start from that frame; whole from the archives, starting over when its frame comes
// again, or streamed from a loose file with the sound flag, left to play out.
TEST_F(AnimSoundTest, FrameSoundsPlayAtTheirFrameInTheirDirections)
{
    struct Case {
        const char* what;
        const char* sound;
        uint8_t soundFlag;
        int16_t soundFrame;
        int16_t direction;
        const char* expected; // the step of the start first
        int steps = 9;
    };
    const Case cases[] = {
        {"both directions", "sounds\\bell.ogg", 0, 2, 0, "0 1 2* 3 4 3 2* 1 0 0"},
        {"only forward", "sounds\\bell.ogg", 0, 2, 1, "0 1 2* 3 4 3 2 1 0 0"},
        {"only backward", "sounds\\bell.ogg", 0, 2, 2, "0 1 2 3 4 3 2* 1 0 0"},
        {"a start on the sound frame plays it", "sounds\\bell.ogg", 0, 0, 0, "0* 1 2 3 4 3 2 1 0* 0"},
        {"streamed from the loose file with the sound flag", "streams\\anim\\bell.ogg", 1, 2, 0,
         "0 1 2* 3 4 3 2* 1 0 0"},
        {"without the flag a whole sound comes from the archives only", "streams\\anim\\bell.ogg", 0, 2, 0,
         "0 1 2 3 4 3 2 1 0 0"},
        {"a long whole sound starts over", "sounds\\long.ogg", 0, 2, 0, "0 1 2* 3* 4* 3* 2* 1* 0* 0* 0* 0* 0 0 0", 14},
        {"a long streamed sound plays out", "streams\\anim\\long.ogg", 1, 2, 0, "0 1 2* 3* 4* 3* 2* 1* 0 0 0 0 0 0 0",
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjAnim a;
        Prepare(a, {.flags = 0x41, .file = "anim\\bell01.png"});
        a.m_sound = c.sound;
        a.m_soundStartFrame = c.soundFrame;
        a.m_soundDirection = c.direction;
        a.m_soundFlag = c.soundFlag;
        a.Start();
        const std::string start = Shown(a) + Heard();
        EXPECT_EQ(start + " " + Steps(a, c.steps), c.expected);
    }
}

} // namespace sound_test
