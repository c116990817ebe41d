// Every command that waits, run through the real event loop and the parts that end it
// (scenes and their objects, screens, the screen fade, sounds heard in the offline
// mixer), one game frame of 16 ms at a time in the shell's order: for each way a wait
// can end (its own report, its timer, a click, a target that is missing or cannot
// start) the queue is idle again within a bound of frames, and not before its own
// end; a wait that cannot be had ends at once with one warning line naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "backend/audio/output.h"
#include "backend/gfx/screen.h"
#include "base/warning.h"
#include "objects/objanim.h"
#include "scene/scene_fixture.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"

using namespace testing_support;

namespace {

constexpr float kFrame = 0.016f;
constexpr int kMixRate = 48000;
constexpr int kMixBlock = kMixRate * 16 / 1000; // the output frames of one game frame

int Count(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

int WarningLines(const std::string& text)
{
    return Count(text, "warning:");
}

// A small game: a room with a picture, animations of several lengths, one without
// frames and two whose frame rates have no usable step (none at all, and one of a
// million seconds that a frame step no longer counts down), a particle system; an empty
// room; rooms with the splash, credits and a mini-puzzle screen; a short and a long
// sound and a file that is no sound.
class WaitEnds : public ::testing::Test {
protected:
    void SetUp() override
    {
        audio::SetOfflineMode(true, kMixRate);
        Device = m_headless.Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
        AnimationFrames("walk", 3);
        AnimationFrames("door", 8);
        AnimationFrames("pass", 2);
        AnimationFrames("frozen", 2);
        AnimationFrames("slow", 2);
        m_tree.Image("scenes\\test\\box.png", 16, 16, 0xFF808080);
        m_tree.Image("scenes\\test\\spark.png", 4, 4, 0xFFFFFFFF);
        MakeDirs(m_tree.Root() + "/sounds");
        const std::string tone = BinPath("sound-gen") + " tone '" + m_tree.Root() + "/sounds/short.ogg' 22050 1 2205 440 0";
        ASSERT_EQ(RunCommand(tone), 0) << tone;
        const std::string longer = BinPath("sound-gen") + " tone '" + m_tree.Root() + "/sounds/long.ogg' 22050 1 22050 440 0";
        ASSERT_EQ(RunCommand(longer), 0) << longer;
        WriteFile(m_tree.Root() + "/sounds/bad.ogg", std::string(600, 'x'));

        ASSERT_EQ(m_tree.Scene("test_room", "scene \"scenes\\test\\test_room.slm\"\n"
                                            "object 2DOB\n  file \"scenes\\test\\box.png\"\n  position 10 10 0\nend\n"
                                            + Animation("walk", "10") + Animation("door", "10") +
                                            Animation("pass", "20") + Animation("frozen", "1e-39") + Animation("slow", "1e-6") +
                                            Animation("nothing", "10") +
                                            "object PART\n  file \"scenes\\test\\spark.png\"\n  name \"sparks\"\n"
                                            "  position 300 300 0\n  frequency 0.05\nend\n"
                                            "done\n"),
                  0);
        ASSERT_EQ(m_tree.Scene("test_other", "scene \"scenes\\test\\test_other.slm\"\ndone\n"), 0);
        ASSERT_EQ(m_tree.Scene("test_loop", "scene \"scenes\\test\\test_loop.slm\"\nstart \"\" \"tag nosuch +1, event scene\"\ndone\n"),
                  0);
        // Start scripts that go to their own scene again: by a change, by a change in
        // the dark, by opening it over itself.
        for (const auto& [name, start] : {std::pair<const char*, const char*>{"test_self", "scene change test_self"},
                                          {"test_selfdark", "fade out, scene change test_selfdark, fade in"},
                                          {"test_stack", "scene open test_stack"}}) {
            ASSERT_EQ(m_tree.Scene(name, std::string("scene \"scenes\\test\\") + name + ".slm\"\nstart \"\" \"" +
                                             start + "\"\ndone\n"),
                      0);
        }
        for (const char* screen : {"menu_splash", "menu_credits", "puz_pumpkin"}) {
            const std::string name = std::string("test_") + screen;
            ASSERT_EQ(m_tree.Scene(name, "scene \"scenes\\test\\" + name + ".slm\"\nscreen \"" + screen + "\"\ndone\n"),
                      0);
        }
        m_tree.Open();
        m_sound = MakeInstalled<CSoundManager>();
        ASSERT_TRUE(m_sound->Init());
    }

    void TearDown() override
    {
        m_loop.ClearEvents();
        m_manager.reset();
        m_sound.reset();
        audio::SetOfflineMode(false);
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }

    void AnimationFrames(const std::string& name, int count)
    {
        for (int i = 1; i <= count; ++i) {
            char file[64];
            std::snprintf(file, sizeof file, "scenes\\test\\%s%02d.png", name.c_str(), i);
            m_tree.Image(file, 8, 8, 0xFF000000u | uint32_t(20 * i) << 16);
        }
    }

    static std::string Animation(const std::string& name, const std::string& fps)
    {
        return "object 2DAN\n  file \"scenes\\test\\" + name + "01.png\"\n  position 100 100 0\n  flags 0x1\n  fps " +
               fps + "\nend\n";
    }

    // One frame as the shell runs it: the frame's sound is mixed, then every part is
    // updated in the shell's order.
    void Frame()
    {
        std::vector<int16_t> out(static_cast<size_t>(kMixBlock) * 2);
        m_sound->GetDevice()->Render(out.data(), kMixBlock);
        AppUpdate(kFrame);
    }

    bool Settled() const
    {
        if (m_loop.IsBusy())
            return false;
        for (const std::unique_ptr<CScene>& scene : m_manager->Scenes()) {
            if (scene->closed || scene->fadingIn || scene->fadingOut)
                return false;
        }
        return true;
    }

    // Runs the script until the queue is idle and no scene fades; false when that
    // did not come within the frames.
    bool Settle(const std::string& script, int frames = 200)
    {
        m_loop.AddEvents(script.c_str(), nullptr);
        for (int i = 0; i < frames && !Settled(); ++i)
            Frame();
        return Settled();
    }

    // The frames from queuing the script until the queue is idle (the limit when it
    // never is), with a click in frame clickAt (counted from 1) when that is above 0.
    // In frame engineAt (when above 0) the box is faded by the engine's own code, as a
    // screen fades its objects: in or out, with nobody to report to.
    int FramesToIdle(const std::string& script, int limit, int clickAt = 0, int engineAt = 0, bool engineIn = false)
    {
        m_loop.AddEvents(script.c_str(), nullptr);
        for (int frame = 1; frame <= limit; ++frame) {
            if (frame == clickAt)
                m_loop.OnMouseDown(500, 400);
            if (frame == engineAt) {
                CGameObject* box = g_CurrentScene ? g_CurrentScene->FindObject("box", 0, 0) : nullptr;
                if (!box)
                    return 0;
                if (engineIn)
                    box->FadeIn(nullptr);
                else
                    box->FadeOut(nullptr);
            }
            Frame();
            if (!m_loop.IsBusy())
                return frame;
        }
        return limit;
    }

    CObjAnim* Anim(const char* name) const
    {
        return g_CurrentScene ? dynamic_cast<CObjAnim*>(g_CurrentScene->FindObject(name, 0, 0)) : nullptr;
    }

    SceneTree m_tree;
    CHeadlessDevice m_headless;
    Installed<CEventLoop> m_loop;
    Installed<CInterface> m_interface;
    std::unique_ptr<CSceneManager> m_manager = MakeInstalled<CSceneManager>();
    std::unique_ptr<CSoundManager> m_sound;
};

// A fade takes 32 frames (255 alpha units at 500 a second), a zoom 13 (1.0 at 5 a
// second), the screen fade 16 (at 1000); walk's three frames at 10 a second 22 frames
// after its start, door's eight 57; pass ends its two frames within 10; the short
// sound lasts 0.1 s (7 frames), the long one 1 s (63).
TEST_F(WaitEnds, EveryWaitingCommandEndsWithinItsBound)
{
    struct Row {
        const char* scene;  // the room it runs in
        const char* script;
        int least, most;    // the frames until the queue is idle
        int warnings;       // warning lines while it runs
        int clickAt = 0;
        int engineAt = 0;   // the frame of the engine's fade of the box, if any
        bool engineIn = false;
    };
    const Row rows[] = {
        // The timer, and a click.
        {"test_room", "wait 0.5", 32, 34, 0},
        {"test_room", "wait 5 click", 10, 11, 0, 10},
        {"test_room", "wait 0", 1, 1, 1},
        {"test_room", "wait soon", 1, 1, 1},
        {"test_room", "wait -0", 1, 1, 1},
        {"test_room", "wait nan", 1, 1, 1},
        {"test_room", "wait inf", 1, 1, 1},
        // The screen fade.
        {"test_room", "fade out", 15, 17, 0},
        {"test_room", "fade in", 1, 1, 0},
        {"test_room", "fade in null 2147483647", 15, 17, 1},
        {"test_room", "fade out null -2147483647", 15, 17, 1},
        // Objects' fades and zooms: a picture, a particle system, a missing one.
        {"test_room", "fade out box", 32, 34, 0},
        {"test_room", "fade in box", 32, 34, 0},
        {"test_room", "zoom in box", 12, 15, 0},
        {"test_room", "zoom out box", 12, 15, 0},
        {"test_room", "fade out spark", 32, 34, 0},
        {"test_room", "fade in spark", 32, 34, 0},
        {"test_room", "zoom in spark", 12, 15, 0},
        {"test_room", "fade out nosuch", 1, 1, 1},
        {"test_room", "zoom in nosuch", 1, 1, 1},
        {"test_room", "zoom", 1, 1, 1},
        // Only the object's own report ends its wait: not the screen fade's end, not
        // the end of an animation's pass while it fades or zooms.
        {"test_room", "fadea out, fade in box", 33, 35, 0},
        {"test_room", "playa pass, fade out pass", 33, 35, 0},
        {"test_room", "playa pass, zoom out pass", 13, 16, 0},
        // The screen fade is awaited as its own: the box's fade, which ends in frame 33
        // while the screen fades (and would once have reported to the loop that its
        // zoom had), does not end it; the queue is idle only when the screen is black
        // (a frame, 13 for the zoom, 10 for the wait, 16 for the screen).
        {"test_room", "fadea out box, zoom in box, wait 0.15, fade out", 39, 42, 0},
        {"test_room", "fadea in box, zoom out box, wait 0.15, fade out", 39, 42, 0},
        // The engine fades an object the script waits for (frame 5): the wait ends
        // with the fade that replaced the script's (5 + 32), and a zoom is not touched.
        {"test_room", "fade out box", 36, 39, 0, 0, 5, true},
        {"test_room", "fade in box", 36, 39, 0, 0, 5, false},
        {"test_room", "zoom in box", 12, 15, 0, 0, 5, false},
        {"test_room", "zoom out box", 12, 15, 0, 0, 5, true},
        // Animations: to their end, only the animation the wait is for, one without
        // frames, one whose frame rate has no step, missing ones.
        {"test_room", "play walk", 20, 24, 0},
        {"test_room", "playa walk, play door", 56, 60, 0},
        {"test_room", "play nothing", 2, 10, 0},
        {"test_room", "play frozen", 1, 3, 0},
        {"test_room", "play slow", 1, 3, 0},
        {"test_room", "play nosuch", 1, 1, 1},
        {"test_room", "play box", 1, 1, 1},
        {"test_room", "play", 1, 1, 1},
        // Sounds: one that ends, looping ones that never would, missing and bad files;
        // only the end of its own sound ends the wait, not that of one started before.
        {"test_room", "sound short", 5, 9, 0},
        {"test_room", "sound long", 63, 66, 0},
        {"test_room", "sounda short, sound long", 64, 67, 0},
        {"test_room", "sounda long, sound short", 6, 10, 0},
        {"test_room", "sound short loop", 1, 1, 1},
        {"test_room", "sound short music", 1, 1, 1},
        {"test_room", "sound short ambient", 1, 1, 1},
        {"test_room", "sound nosuch", 1, 1, 1},
        {"test_room", "sound bad", 1, 1, 1},
        // Scenes: opened and closed by their fades; a file the archives lack.
        {"test_room", "scene open test_other", 32, 34, 0},
        {"test_room", "scene open test_other, scene close", 64, 68, 0},
        {"test_room", "scene change test_other", 32, 34, 0},
        {"test_room", "scene change test_nowhere", 1, 1, 1},
        {"test_room", "scene open test_nowhere", 1, 1, 1},
        {"test_room", "scene bogus test_other", 1, 1, 1},
        // "scene close" of the only scene would leave none current: refused.
        {"test_room", "scene close", 1, 1, 1},
        // A start script that goes to its own scene again: after a bound of changes
        // or opens in a row (16, each ended by its fade, or at once in the dark) the
        // next is refused, once, naming the scene.
        {"test_room", "scene change test_self", 500, 560, 1},
        {"test_room", "fade out, scene change test_selfdark, fade in", 500, 560, 1},
        {"test_room", "scene open test_stack", 500, 560, 1},
        // "win" on screens whose update is their own, on a base one, without a screen.
        {"test_menu_splash", "win", 32, 33, 0},
        {"test_menu_credits", "win", 32, 33, 0},
        {"test_puz_pumpkin", "win", 32, 33, 0},
        {"test_room", "win", 1, 1, 1},
        // What nothing here would report.
        {"test_room", "waitfor movie", 1, 1, 1},
        {"test_room", "waitfor bink", 1, 1, 1},
        {"test_room", "waitfor take", 1, 1, 0},
        {"test_room", "waitfor something", 1, 1, 1},
        {"test_room", "conv nobody", 1, 1, 1},
        {"test_room", "tutorial nosuch", 1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.scene) + ": " + row.script);
        testing::internal::CaptureStderr();
        const bool settled = Settle(std::string("scene change ") + row.scene);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(settled);
        testing::internal::CaptureStderr();
        const int frames = FramesToIdle(row.script, 600, row.clickAt, row.engineAt, row.engineIn);
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_GE(frames, row.least);
        EXPECT_LE(frames, row.most);
        EXPECT_EQ(WarningLines(warnings), row.warnings) << warnings;
        // The warning names what was missing or could not be had: the last word.
        const std::string script = row.script;
        if (row.warnings == 1) {
            EXPECT_NE(warnings.find(script.substr(script.rfind(' ') + 1)), std::string::npos) << warnings;
        }
        m_loop.ClearEvents();
        m_interface.screenFadeMode = ScreenFade::Idle;
        m_interface.screenFadeAlpha = 0.0f;
        for (int i = 0; i < 10; ++i)
            m_sound->StopByName("sounds"); // the looping ones too
    }
}

// A frame rate without a usable step is told once when its scene is read, naming the
// file.
TEST_F(WaitEnds, AFrameRateWithoutAStepIsToldWhenTheSceneIsRead)
{
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Settle("scene change test_room"));
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(warnings, "frame rate"), 2) << warnings;
    EXPECT_NE(warnings.find("animation \"scenes\\test\\frozen01.png\": frame rate 1e-39 has no frame step"),
              std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("animation \"scenes\\test\\slow01.png\": frame rate 1e-06 has no frame step"),
              std::string::npos)
        << warnings;
    for (const char* name : {"frozen", "slow"}) {
        ASSERT_NE(Anim(name), nullptr) << name;
        EXPECT_EQ(Anim(name)->m_state, kAnimStopped) << name;
    }
}

// An object deleted while a command waits for it can never report: the wait ends at
// the next frame with one warning, and a new object made where it stood does not end
// a later wait.
TEST_F(WaitEnds, AnObjectDeletedWhileAwaitedEndsItsWait)
{
    for (const char* script : {"play door", "fade out door", "zoom out door"}) {
        SCOPED_TRACE(script);
        ASSERT_TRUE(Settle("scene change test_other"));
        ASSERT_TRUE(Settle("scene change test_room"));
        m_loop.AddEvents(script, nullptr);
        for (int i = 0; i < 3; ++i)
            Frame();
        ASSERT_TRUE(m_loop.IsBusy());
        CObjAnim* door = Anim("door");
        ASSERT_NE(door, nullptr);
        testing::internal::CaptureStderr();
        g_CurrentScene->objects->RemoveObject(door);
        Frame();
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(m_loop.IsBusy());
        EXPECT_EQ(WarningLines(warnings), 1) << warnings;
        EXPECT_NE(warnings.find(script), std::string::npos) << warnings;
        m_loop.ClearEvents();
    }
}

// A scene's start script that runs "event scene" unconditionally would run itself for
// ever, the queue never empty and input never allowed: after a bound of runs in a
// row it is refused, once, with a warning.
TEST_F(WaitEnds, AStartScriptThatRunsItselfIsStopped)
{
    testing::internal::CaptureStderr();
    const bool settled = Settle("scene change test_loop", 2000);
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(settled);
    EXPECT_EQ(Count(warnings, "runs itself"), 1) << warnings;
    EXPECT_NE(warnings.find("script \"event scene\""), std::string::npos) << warnings;
    // Once the queue has emptied, the scene's script runs again when asked.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Settle("event scene", 2000));
    EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), "runs itself"), 1);
}

// A start script that changes to its own scene, or opens it over itself, queues the
// next start with each start: after a bound of scenes opened in a row the next is
// refused with one warning, the queue empties, and the player may act in that scene;
// opened over itself, the stack stops at the bound.
TEST_F(WaitEnds, AStartScriptThatGoesToItsOwnSceneIsStopped)
{
    const struct {
        const char* script;
        const char* scene;
        size_t scenes; // open when it has settled
    } cases[] = {
        {"scene change test_self", "test_self", 1},
        {"fade out, scene change test_selfdark, fade in", "test_selfdark", 1},
        {"scene open test_stack", "test_stack", 17}, // the room and sixteen over it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(Settle("scene change test_room"));
        CWarningCapture capture;
        EXPECT_TRUE(Settle(c.script, 2000));
        EXPECT_EQ(capture.Warnings().size(), 1u) << capture.Lines();
        EXPECT_TRUE(capture.Warned(std::string("scene ") + (c.scenes > 1 ? "open " : "change ") + c.scene))
            << capture.Lines();
        ASSERT_NE(g_CurrentScene, nullptr);
        EXPECT_EQ(g_CurrentScene->identifier, std::string("scenes\\test\\") + c.scene + ".slm");
        EXPECT_EQ(m_manager->Scenes().size(), c.scenes);
        EXPECT_TRUE(m_interface.IsInputAllowed());
        // The bound counts from the queue's last emptying: the scene opens again.
        capture.Take();
        EXPECT_TRUE(Settle(c.script, 2000));
        EXPECT_EQ(capture.Warnings().size(), 1u) << capture.Lines();
        EXPECT_TRUE(m_interface.IsInputAllowed());
    }
}

} // namespace
