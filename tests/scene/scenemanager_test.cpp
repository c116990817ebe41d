// The scene stack driven by the real event loop: scene commands in sequence with the
// stack, the current scene, the fades and the deletions after every frame; the start
// script and "event scene"; the reports the loop itself waits for; a missing scene
// file, a closing scene below the current one, the empty movie scene; the cross-fade
// overlay as a rule and on screen; the bar's scene and the navigation scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "base/warning.h"
#include "scene/scenemanager.h"
#include "scene_fixture.h"
#include "script/eventloop.h"
#include "script/node_fixture.h"
#include "state/gamestate.h"
#include "ui/interface.h"

using namespace testing_support;

namespace {

constexpr float kFrame = 0.016f;

// A scene's short name: its identifier's last part without ".slm".
std::string ShortName(const CScene& scene)
{
    std::string name = scene.identifier.substr(scene.identifier.rfind('\\') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".slm") == 0)
        name.resize(name.size() - 4);
    return name;
}

class SceneStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto Location = [&](const std::string& name, const std::string& extra = "") {
            ASSERT_EQ(m_tree.Scene(name, "scene \"scenes\\" + name.substr(0, name.find('_')) + "\\" + name +
                                             ".slm\"\n" + extra + "done\n"),
                      0);
        };
        Location("town_a",
                 "start \"0\" \"tag never +1\"\n"
                 "start \"tag gate\" \"tag gated +1\"\n"
                 "start \"\" \"tag plain +1\"\n"
                 "start \"\" \"tag never +1\"\n");
        Location("town_b");
        Location("town_close", "show 0\n");
        Location("town_closer", "show 0\n");
        Location("room_Nav_map");
        // Scenes the profile may name as its last location: a find-the-objects and a
        // puzzle screen entered by a change, and close-ups made to close back to the
        // scene below them, with a screen or without.
        const std::string close = "object SPOT\n  file \"\"\n  name \"shut\"\n  position 0 0 0\n"
                                  "  action \"fade out, scene close, fade in\"\nend\n";
        Location("town_hog", "screen \"puzzle_hog town_list\"\n");
        Location("town_pumpkin", "screen \"puz_pumpkin\"\n");
        Location("town_desk", close);
        Location("town_hogup", "screen \"puzzle_hog town_list\"\n" + close);
        Location("solo");
        m_tree.Open();
        node_fixture::AddTag("gate", 0);
        node_fixture::AddTag("gated", 0);
        node_fixture::AddTag("plain", 0);
        node_fixture::AddTag("never", 0);
        node_fixture::AddTag("after", 0);
    }
    void TearDown() override
    {
        m_loop.ClearEvents();
        FreeNodeData();
    }

    // One frame of the game's update, in the shell's order.
    void Frame()
    {
        m_manager.Update(kFrame);
        m_loop.Update(kFrame);
        m_interface.Update(kFrame);
    }

    // Each scene, bottom first: its name, its depth, * when current, + fading in,
    // ~ fading out, x closed.
    std::string Stack() const
    {
        std::string text;
        for (const std::unique_ptr<CScene>& scene : m_manager.Scenes()) {
            text += ShortName(*scene) + ":" + std::to_string(scene->depth);
            if (scene.get() == g_CurrentScene)
                text += "*";
            text += scene->closed ? "x" : scene->fadingOut ? "~" : scene->fadingIn ? "+" : "";
            text += " ";
        }
        return text;
    }

    bool Settled() const
    {
        if (m_loop.IsBusy())
            return false;
        for (const std::unique_ptr<CScene>& scene : m_manager.Scenes()) {
            if (scene->closed || scene->fadingIn || scene->fadingOut)
                return false;
        }
        return true;
    }

    // Queues the script and runs frames until the queue is idle and no scene fades or
    // waits to be deleted; every change of the stack in between, and the frame in
    // which the queue went idle.
    std::vector<std::string> Run(const char* script, int* idleFrame)
    {
        m_loop.AddEvents(script, nullptr);
        std::vector<std::string> trace;
        *idleFrame = -1;
        for (int frame = 1; frame <= 200; ++frame) {
            Frame();
            if (*idleFrame < 0 && !m_loop.IsBusy())
                *idleFrame = frame;
            const std::string now = Stack();
            if (trace.empty() || trace.back() != now)
                trace.push_back(now);
            if (Settled())
                break;
        }
        return trace;
    }

    void HoldScreenBlack(bool black)
    {
        m_interface.screenFadeMode = black ? ScreenFade::ToBlack : ScreenFade::Idle;
        m_interface.screenFadeAlpha = black ? 255.0f : 0.0f;
    }

    SceneTree m_tree;
    Installed<CEventLoop> m_loop;
    Installed<CInterface> m_interface;
    Installed<CSceneManager> m_manager;
};

using Trace = std::vector<std::string>;

// 255 alpha units at 500 a second: the fades end in the 32nd frame after the one
// that started them.
TEST_F(SceneStack, CommandsInSequenceGiveTheStacksFadesAndDeletions)
{
    struct Step {
        const char* script;
        bool black; // the screen is held black
        Trace trace;
        int idleFrame;
        int warnings = 0;
    };
    const Step steps[] = {
        {"scene open town_a", false, {"town_a:0*+ ", "town_a:0* "}, 33},
        {"scene open town_close", false, {"town_a:0 town_close:1*+ ", "town_a:0 town_close:1* "}, 33},
        {"scene open town_closer", false,
         {"town_a:0 town_close:1 town_closer:2*+ ", "town_a:0 town_close:1 town_closer:2* "}, 33},
        // The closed scene reports at the end of its fade-out and goes a frame later.
        {"scene close", false,
         {"town_a:0 town_close:1* town_closer:2~ ", "town_a:0 town_close:1* town_closer:2x ",
          "town_a:0 town_close:1* "},
         33},
        // The new scene reports; the old ones go one a frame.
        {"scene change town_b", false,
         {"town_a:0~ town_close:1~ town_b:0*+ ", "town_a:0x town_close:1x town_b:0* ", "town_close:1x town_b:0* ",
          "town_b:0* "},
         33},
        // "movie" does not wait for its scene.
        {"movie intro", false,
         {"town_b:0~ emptymoviescene:0*+ ", "town_b:0x emptymoviescene:0* ", "emptymoviescene:0* "}, 1},
        {"scene change town_a", false,
         {"emptymoviescene:0~ town_a:0*+ ", "emptymoviescene:0x town_a:0* ", "town_a:0* "}, 33},
        // With the screen black nothing fades: reports come at once.
        {"scene open town_close", true, {"town_a:0 town_close:1* "}, 1},
        {"scene change town_b", true,
         {"town_a:0x town_close:1x town_b:0* ", "town_close:1x town_b:0* ", "town_b:0* "}, 1},
        // The only scene stays open: with none below, none would be current.
        {"scene close", true, {"town_b:0* "}, 1, 1},
        {"scene close", false, {"town_b:0* "}, 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script);
        HoldScreenBlack(step.black);
        int idleFrame = 0;
        CWarningCapture capture;
        EXPECT_EQ(Run(step.script, &idleFrame), step.trace);
        EXPECT_EQ(idleFrame, step.idleFrame);
        size_t refusals = 0;
        for (const std::string& warning : capture.Warnings())
            refusals += warning.find("\"scene close\" of the only scene") != std::string::npos;
        EXPECT_EQ(refusals, static_cast<size_t>(step.warnings)) << capture.Lines();
    }
    ASSERT_NE(g_CurrentScene, nullptr) << "the bottom scene stays";
    EXPECT_EQ(ShortName(*g_CurrentScene), "town_b");
}

TEST_F(SceneStack, ReactivationRefreshesTheSceneBelow)
{
    int idle = 0;
    Run("scene open town_a", &idle);
    CScene* location = g_CurrentScene;
    ASSERT_NE(location, nullptr);
    std::string log;
    CLoggingObject* object = static_cast<CLoggingObject*>(
        Adopt(*location, std::make_unique<CLoggingObject>(&log, "o", kTag2DOB, 0)));
    object->m_visibilityCondition = "tag gate";
    object->m_visible = 0;
    Run("scene open town_close", &idle);
    SetNodeTag("gate", 1);
    EXPECT_FALSE(object->IsVisible());
    Run("scene close", &idle);
    EXPECT_EQ(g_CurrentScene, location);
    EXPECT_TRUE(object->IsVisible()) << "visibilities are taken again when it is current again";
}

// The start script is the first pair whose condition holds, queued behind the running
// "scene" command, and the loop waits for the scene's own report.
TEST_F(SceneStack, StartScriptRunsBehindTheSceneCommandAndEventSceneRunsItAgain)
{
    m_loop.AddEvents("scene open town_a, tag after 5", nullptr);
    Frame();
    EXPECT_EQ(node_fixture::QueueOf(m_loop),
              (std::vector<std::string>{"scene|open|town_a", "tag|after|5", "tag|plain|+1"}));
    for (int frame = 2; frame <= 32; ++frame)
        Frame();
    EXPECT_TRUE(m_loop.IsCurrentEvent("scene")) << "still fading in";
    EXPECT_EQ(GetNodeTag("after"), 0);
    Frame(); // the fade ends and reports "scene"
    EXPECT_FALSE(m_loop.IsCurrentEvent("scene"));
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FALSE(m_loop.IsBusy());
    EXPECT_EQ(GetNodeTag("after"), 5);
    EXPECT_EQ(GetNodeTag("plain"), 1);
    EXPECT_EQ(GetNodeTag("gated"), 0);
    EXPECT_EQ(GetNodeTag("never"), 0);

    // "event scene" runs the first pair that holds now, with no "this".
    CLoggingObject someone(nullptr, "", kTag2DOB, 0);
    SetNodeTag("gate", 1);
    m_loop.AddEvents("event scene", &someone);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(GetNodeTag("gated"), 1);
    EXPECT_EQ(GetNodeTag("plain"), 1);
    EXPECT_EQ(m_loop.GetThisObject(), nullptr);
}

TEST_F(SceneStack, AMissingSceneFileEndsAtOnceWithOneWarningAndClosesNothing)
{
    int idle = 0;
    Run("scene open town_a", &idle);
    for (const char* script : {"scene open town_nowhere, tag after +1", "scene change town_nowhere, tag after +1"}) {
        SCOPED_TRACE(script);
        testing::internal::CaptureStderr();
        m_loop.AddEvents(script, nullptr);
        Frame();
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(m_loop.IsCurrentEvent("scene")) << "nothing will report, so it does not wait";
        EXPECT_NE(warnings.find("scenes\\town\\town_nowhere.slm"), std::string::npos) << warnings;
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
        Frame();
        EXPECT_FALSE(m_loop.IsBusy());
    }
    EXPECT_EQ(GetNodeTag("after"), 2);
    // Neither closed anything: the location is still current, and stays so.
    EXPECT_EQ(Stack(), "town_a:0* ");
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_EQ(Stack(), "town_a:0* ");

    // Nor does the change use up the music's restart, which waits for a change that
    // happens; nor does a change from a close-up close anything.
    m_manager.restartMusic = 1;
    Run("scene open town_close", &idle);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_manager.Change("town_nowhere", ""));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Stack(), "town_a:0 town_close:1* ");
    EXPECT_EQ(m_manager.restartMusic, 1);
}

// After a "scene change" whose fade has not ended, the scenes below the new one are
// closing; closing the new one must not make one of them current, since it is
// deleted a few frames later.
TEST_F(SceneStack, CloseTopNeverLeavesAClosingSceneCurrent)
{
    ASSERT_TRUE(m_manager.Open("town_a", ""));
    ASSERT_TRUE(m_manager.Open("town_close", ""));
    ASSERT_TRUE(m_manager.Change("town_b", ""));
    CScene* changed = g_CurrentScene;
    {
        // The scenes below are all closing: the new one is the only scene, and stays.
        CWarningCapture capture;
        EXPECT_FALSE(m_manager.CloseTop());
        EXPECT_EQ(capture.Warnings().size(), 1u) << capture.Lines();
        EXPECT_TRUE(capture.Warned("\"scene close\" of the only scene")) << capture.Lines();
    }
    EXPECT_EQ(g_CurrentScene, changed);
    EXPECT_EQ(Stack(), "town_a:0~ town_close:1~ town_b:0*+ ");
    for (int i = 0; i < 40 && m_manager.Scenes().size() > 1; ++i) {
        m_manager.Update(kFrame);
        EXPECT_EQ(g_CurrentScene, changed);
    }
    EXPECT_EQ(Stack(), "town_b:0* ");

    // A live scene further down is taken instead of the closing one just below.
    ASSERT_TRUE(m_manager.Change("town_a", ""));
    for (int i = 0; i < 40 && m_manager.Scenes().size() > 1; ++i)
        m_manager.Update(kFrame);
    CScene* live = g_CurrentScene;
    ASSERT_TRUE(m_manager.Open("town_close", ""));
    ASSERT_TRUE(m_manager.Open("town_closer", ""));
    m_manager.Scenes()[1]->Close(true, false); // as a screen's own script might
    ASSERT_TRUE(m_manager.CloseTop());
    EXPECT_EQ(g_CurrentScene, live);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_manager.CloseTop()) << "the bottom scene stays";
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_CurrentScene, live);

    CSceneManager empty; // holds no scene
    EXPECT_FALSE(empty.CloseTop()) << "no current scene to close";
}

// "Continue" ("scene change last_location") enters the profile's last location alone,
// at depth 0: any scene the game enters by a change, a find-the-objects or puzzle
// screen among them; not one made to close back to the scene below it, whose close
// would be refused there for ever. That one leaves the scenes as they are, with one
// warning.
TEST_F(SceneStack, TheLastLocationIsEnteredUnlessItClosesItself)
{
    Installed<CGameState> state;
    const struct {
        const char* location;
        bool entered;
    } cases[] = {
        {"town_b", true},      {"town_hog", true},    {"town_pumpkin", true},
        {"town_desk", false},  {"town_hogup", false}, {"town_close", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        int idle = 0;
        Run("scene change town_a", &idle);
        state.SetLastLocation(c.location);
        CWarningCapture capture;
        Run("fade out, scene change last_location, fade in", &idle);
        ASSERT_NE(g_CurrentScene, nullptr);
        EXPECT_EQ(ShortName(*g_CurrentScene), c.entered ? c.location : "town_a");
        EXPECT_EQ(g_CurrentScene->depth, 0);
        EXPECT_EQ(capture.Warned("no location to return to"), !c.entered) << capture.Lines();
        EXPECT_FALSE(m_loop.IsBusy());
        EXPECT_EQ(m_interface.screenFadeMode, ScreenFade::Idle);
    }
}

TEST_F(SceneStack, FoldersNamesParametersAndTheFrameClock)
{
    sys::SetFakeClock(5000);
    FrameLast = 0;
    // A name without an underscore is its own folder.
    ASSERT_TRUE(m_manager.Open("solo", "first"));
    EXPECT_EQ(g_CurrentScene->identifier, "scenes\\solo\\solo.slm");
    EXPECT_EQ(g_CurrentScene->openParam, "first");
    EXPECT_EQ(FrameLast, 5000u) << "the load is not one long frame step";
    ASSERT_TRUE(m_manager.Open("town_close", "a_parameter_longer_than_thirty_one_characters"));
    EXPECT_EQ(g_CurrentScene->openParam, "a_parameter_longer_than_thirty_");
    EXPECT_EQ(g_CurrentScene->depth, 1);

    // The movie scene restarts no clock; the next change restarts the music.
    FrameLast = 0;
    m_manager.restartMusic = 1;
    ASSERT_TRUE(m_manager.Change(nullptr, ""));
    EXPECT_EQ(ShortName(*g_CurrentScene), "emptymoviescene");
    EXPECT_EQ(g_CurrentScene->showsBar, 0);
    EXPECT_EQ(g_CurrentScene->movieOnly, 1);
    EXPECT_EQ(g_CurrentScene->depth, 0);
    EXPECT_TRUE(g_CurrentScene->Objects().empty());
    EXPECT_EQ(FrameLast, 0u);
    EXPECT_EQ(m_manager.restartMusic, 0);
    sys::UseRealClock();
}

TEST_F(SceneStack, AMovieBeforeAnySceneHasItsScene)
{
    m_loop.AddEvents("movie intro", nullptr);
    Frame();
    ASSERT_NE(g_CurrentScene, nullptr);
    EXPECT_EQ(g_CurrentScene->identifier, kEmptyMovieScene);
    EXPECT_NE(g_CurrentScene->movie, nullptr);
    EXPECT_FALSE(m_loop.IsBusy());
}

TEST_F(SceneStack, TheBarsSceneAndTheNavigationScene)
{
    std::string found;
    EXPECT_FALSE(m_manager.FindNavScene(&found));
    EXPECT_EQ(m_manager.GetTopVisibleScene(), nullptr);
    ASSERT_TRUE(m_manager.Open("town_a", ""));
    CScene* location = g_CurrentScene;
    ASSERT_TRUE(m_manager.Open("town_close", ""));
    EXPECT_EQ(m_manager.GetTopVisibleScene(), location) << "the close-up hides the bar";
    ASSERT_TRUE(m_manager.Open("room_Nav_map", ""));
    CScene* nav = g_CurrentScene;
    ASSERT_TRUE(m_manager.Open("town_b", ""));
    EXPECT_EQ(m_manager.GetTopVisibleScene(), g_CurrentScene);
    g_CurrentScene->closed = 1;
    EXPECT_EQ(m_manager.GetTopVisibleScene(), nav) << "a closed scene does not count";
    ASSERT_TRUE(m_manager.FindNavScene(&found));
    EXPECT_EQ(found, "scenes\\room\\room_Nav_map.slm");
    nav->closed = 1;
    EXPECT_FALSE(m_manager.FindNavScene(&found)) << "a closed scene waiting for its deletion is not open";
}

TEST(SceneCrossFade, OverlayAlphaRule)
{
    struct Case {
        int incoming, outgoing, alpha;
    };
    const Case cases[] = {
        {0, 200, 0},   {200, 0, 0},   {60, 255, 0},   {100, 200, 110}, {200, 100, 110},
        {100, 100, 255}, {127, 127, 255}, {128, 128, 254}, {255, 1, 0},   {1, 1, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSceneManager::CrossFadeAlpha(c.incoming, c.outgoing), c.alpha) << c.incoming << " " << c.outgoing;
}

// On screen: over a white frame, the two fading scenes draw nothing of their own (a
// location below half draws no objects) and the overlay darkens by its alpha.
TEST_F(SceneStack, TheOverlayDarkensTheFrameWhileOneSceneFadesOutAndAnotherIn)
{
    testing_support::CHeadlessDevice headless;
    Device = headless.Get();
    ASSERT_TRUE(m_manager.Open("town_a", ""));
    ASSERT_TRUE(m_manager.Change("town_b", ""));
    struct Case {
        float outgoing, incoming;
        int expected; // the white left under the overlay
    };
    const Case cases[] = {{200.0f, 55.0f, 145}, {127.5f, 127.5f, 0}, {255.0f, 0.0f, 255}};
    for (const Case& c : cases) {
        m_manager.Scenes()[0]->fadeAlpha = c.outgoing;
        m_manager.Scenes()[1]->fadeAlpha = c.incoming;
        Device->Clear(0xFFFFFFFF);
        m_manager.Render();
        BackBuffer frame(Device);
        EXPECT_TRUE(ColourNear(frame.At(512, 384), 0xFF000000u | 0x010101u * c.expected, 2))
            << Hex(frame.At(512, 384)) << " for " << c.outgoing << " / " << c.incoming;
    }
    m_manager.CloseAll(false, false);
    m_manager.Update(kFrame);
    m_manager.Update(kFrame);
    Device = nullptr;
}

} // namespace
