// The screen base: a scene's PUZZ text to its screen, name and save slot; the "win"
// hold through the real event loop, counted only while the screen's scene is
// current; the solved report, also when the queue was busy; and the viewport clip,
// read back from the renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/display.h"
#include "objects/objsprite.h"
#include "objects/sprite_fixture.h"
#include "scene/scenemanager.h"
#include "scene_fixture.h"
#include "screens/hog/puzzlehog.h"
#include "screens/journal/journal.h"
#include "screens/puzzles/mill.h"
#include "screens/puzzles/mine.h"
#include "screens/puzzles/pumpkin.h"
#include "screens/puzzles/shed.h"
#include "screens/puzzles/statue.h"
#include "script/condition.h"
#include "script/eventloop.h"
#include "script/node_fixture.h"
#include "script/nodedata.h"

using namespace testing_support;

namespace {

constexpr float kFrame = 0.016f;

void AddPuzzleRow(const std::string& name, const std::string& slot)
{
    auto row = std::make_unique<PuzzleRow>();
    row->name = name;
    row->column4 = slot;
    g_NodeData.puzzles.push_back(std::move(row));
}

class ScreenBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddPuzzleRow("kitchen", "3");
        AddPuzzleRow("puz_mill", "abc");
        AddPuzzleRow("puz_mine", "20");
        AddPuzzleRow("puz_statue", "-1");
        AddPuzzleRow("puz_shed", "15");
        node_fixture::AddTag("solved", 0);
        node_fixture::AddTag("after", 0);
        node_fixture::AddEvent("puz_pumpkin", "tag solved +1");
    }
    void TearDown() override
    {
        m_loop.ClearEvents();
        FreeNodeData();
    }

    // A scene with the screen its PUZZ text names, current, started as the manager does.
    std::unique_ptr<CScene> SceneWithScreen(const char* spec)
    {
        auto scene = std::make_unique<CScene>();
        scene->screenSpec = spec;
        scene->CreateScreen();
        return scene;
    }

    Installed<CEventLoop> m_loop;
};

TEST_F(ScreenBase, ThePuzzTextMakesTheScreenWithItsNameAndSaveSlot)
{
    struct Case {
        const char* spec;
        const std::type_info* type; // null: no screen
        const char* name;
        int slot;
        bool warns;
    };
    const Case cases[] = {
        {"puzzle_hog kitchen", &typeid(CPuzzleHog), "kitchen", 3, false},
        {"PUZ_MILL", &typeid(CPuzzleMill), "PUZ_MILL", 0, false}, // the row's slot is no number
        {"puz_mine", &typeid(CPuzzleMine), "puz_mine", 0, true},  // 20: past the sixteen blocks
        {"puz_statue", &typeid(CPuzzleStatue), "puz_statue", 0, true},
        {"puz_shed", &typeid(CPuzzleShed), "puz_shed", 15, false},
        {"journal tasks", &typeid(CJournal), "journal", 0, false}, // no row
        {"puz_nothing", nullptr, "", 0, false},
        {"", nullptr, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        testing::internal::CaptureStderr();
        std::unique_ptr<CScene> scene = SceneWithScreen(c.spec);
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(warnings.find("save slot") != std::string::npos, c.warns) << warnings;
        if (!c.type) {
            EXPECT_EQ(scene->screen, nullptr);
            continue;
        }
        ASSERT_NE(scene->screen, nullptr);
        const CPuzzle& screen = *scene->screen;
        EXPECT_EQ(typeid(screen), *c.type);
        EXPECT_EQ(screen.name, c.name);
        EXPECT_EQ(screen.saveSlot, c.slot);
        EXPECT_EQ(screen.scene, scene.get());
    }
}

// A scene makes its screen from the table the scene manager was given, with the PUZZ
// text's first word; without a table no scene carries a screen.
TEST_F(ScreenBase, TheScreenComesFromTheTableTheManagerWasGiven)
{
    static std::vector<std::string> asked;
    asked.clear();
    const ScreenTable table = [](const std::string& word) -> std::unique_ptr<CPuzzle> {
        asked.push_back(word);
        return word == "mine" ? std::make_unique<CPuzzle>() : nullptr;
    };
    struct Restore {
        ScreenTable game = CSceneManager::SetScreenTable(nullptr);
        ~Restore() { CSceneManager::SetScreenTable(game); }
    } restore;

    EXPECT_EQ(SceneWithScreen("puz_mill")->screen, nullptr) << "no table: no screen";
    CSceneManager::SetScreenTable(table);
    std::unique_ptr<CScene> mine = SceneWithScreen("mine second third");
    ASSERT_NE(mine->screen, nullptr);
    EXPECT_EQ(typeid(*mine->screen), typeid(CPuzzle));
    EXPECT_EQ(mine->screen->name, "mine");
    EXPECT_EQ(mine->screen->scene, mine.get());
    EXPECT_EQ(SceneWithScreen("puz_mill")->screen, nullptr) << "a word the table lacks";
    EXPECT_EQ(asked, (std::vector<std::string>{"mine", "puz_mill"}));
}

TEST_F(ScreenBase, ActionsAndTheConditionGoToTheCurrentScreenOnly)
{
    std::unique_ptr<CScene> plain = SceneWithScreen("puz_unknown");
    CurrentScene current(plain.get());
    EXPECT_FALSE(EvaluateCondition("action anything")) << "no screen: the condition is false";
    m_loop.AddEvents("action win", nullptr);
    m_loop.Update(kFrame);
    EXPECT_FALSE(m_loop.IsBusy()) << "no screen: nothing happens";
}

// "win" completes half a second after it started, counted only in frames in which the
// screen's scene is current.
TEST_F(ScreenBase, TheWinHoldCountsOnlyWhileItsSceneIsCurrent)
{
    std::unique_ptr<CScene> puzzle = SceneWithScreen("puz_pumpkin");
    CScene over;
    CurrentScene current(puzzle.get());
    m_loop.AddEvents("win, tag after 1", nullptr);
    auto Frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            puzzle->Update(kFrame);
            m_loop.Update(kFrame);
        }
    };
    Frames(1); // "win" starts: the hold runs from the next update
    ASSERT_TRUE(m_loop.IsCurrentEvent("win"));
    Frames(20);
    g_CurrentScene = &over; // a scene opened over the puzzle
    Frames(100);
    EXPECT_TRUE(m_loop.IsCurrentEvent("win")) << "the hold waits while another scene is current";
    g_CurrentScene = puzzle.get();
    Frames(11);
    EXPECT_TRUE(m_loop.IsCurrentEvent("win"));
    Frames(1); // the 32nd counted frame: 0.512 s
    EXPECT_FALSE(m_loop.IsCurrentEvent("win"));
    Frames(1);
    EXPECT_EQ(GetNodeTag("after"), 1);

    // The base "action win" starts the same hold.
    puzzle->screen->OnAction("WIN", "");
    EXPECT_TRUE(puzzle->screen->winHoldRunning);
    puzzle->screen->OnAction("winner", "");
    EXPECT_EQ(puzzle->screen->winHoldTimer, 0.0f);
}

// A solve found while a script runs is reported once the queue is idle, and only once.
TEST_F(ScreenBase, TheSolvedReportWaitsForAnIdleQueueInsteadOfBeingLost)
{
    std::unique_ptr<CScene> puzzle = SceneWithScreen("puz_pumpkin");
    CurrentScene current(puzzle.get());
    CPuzzle& screen = *puzzle->screen;

    screen.PostNameEvent();
    EXPECT_EQ(node_fixture::QueueOf(m_loop), (std::vector<std::string>{"tag|solved|+1"}));
    m_loop.Update(kFrame);
    EXPECT_EQ(GetNodeTag("solved"), 1);

    m_loop.AddEvents("wait 0.1", nullptr);
    m_loop.Update(kFrame);
    ASSERT_TRUE(m_loop.IsBusy());
    screen.PostNameEvent();
    EXPECT_EQ(node_fixture::QueueOf(m_loop), (std::vector<std::string>{"wait|0.1"})) << "nothing added while busy";
    for (int i = 0; i < 20; ++i) {
        puzzle->Update(kFrame);
        m_loop.Update(kFrame);
    }
    EXPECT_FALSE(m_loop.IsBusy());
    EXPECT_EQ(GetNodeTag("solved"), 2) << "added once the queue was idle";
    for (int i = 0; i < 5; ++i) {
        puzzle->Update(kFrame);
        m_loop.Update(kFrame);
    }
    EXPECT_EQ(GetNodeTag("solved"), 2) << "and only once";
}

// A board clipped from DrawUnder to the first object of depth 4000 or more: the
// objects below are cut at its edge, those above are not, and the clip ends there.
class CBoardScreen : public CPuzzle {
public:
    void DrawUnder() override { ClipTo(100, 100, 200, 200); }
};

TEST(ScreenClip, TheBoardClipCutsTheObjectsBelowDepth4000Only)
{
    SpriteFixture device;
    auto Get = [&] { return device.Get(); };
    device.WriteSolid("red.png", 400, 20, 0xFFFF0000);
    device.WriteSolid("green.png", 400, 20, 0xFF00FF00);
    {
        CScene scene;
        AddSprite(scene, "red.png", 0, 150, 10);
        AddSprite(scene, "green.png", 0, 200, 4000);
        scene.screen = std::make_unique<CBoardScreen>();
        scene.Render();
        BackBuffer frame(Get());
        EXPECT_EQ(frame.At(150, 155), 0xFFFF0000u) << "inside the board";
        EXPECT_EQ(frame.At(50, 155), 0xFF000000u) << "cut left of the board";
        EXPECT_EQ(frame.At(350, 155), 0xFF000000u) << "cut right of the board";
        EXPECT_EQ(frame.At(50, 205), 0xFF00FF00u) << "the layer at 4000 is not clipped";
        EXPECT_EQ(frame.At(350, 205), 0xFF00FF00u);
        gfx::Viewport now;
        Get()->GetViewport(&now);
        EXPECT_EQ(now.width, 1024u) << "EndClip restored the viewport";

        // Without an object at 4000 or more the clip lasts for the rest of the frame,
        // until the screen goes with its scene.
        scene.Objects().back()->m_visible = 0;
        scene.Render();
        Get()->GetViewport(&now);
        EXPECT_EQ(now.x, 100u);
        EXPECT_EQ(now.width, 200u);
    }
    gfx::Viewport after;
    Get()->GetViewport(&after);
    EXPECT_EQ(after.x, 0u);
    EXPECT_EQ(after.width, 1024u);
    EXPECT_EQ(after.height, 768u);

    // EndClip without a saved viewport leaves it alone.
    CBoardScreen idle;
    const gfx::Viewport narrow = {10, 10, 50, 50, 0.0f, 1.0f};
    Get()->SetViewport(&narrow);
    idle.EndClip();
    Get()->GetViewport(&after);
    EXPECT_EQ(after.width, 50u);
    ResetScreenViewport();
}

} // namespace
