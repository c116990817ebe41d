// Input as the player gives it, through the real frame loop and window procedure on
// the packed sample: a press that one scene took is not released on the scene that
// opens after it (the second logo cut short, the main menu coming up while the
// button is held); Esc closes the top popup by its close or cancel button, one popup
// a press, and moves a conversation line, or a tip shown over a popup, on as a click
// does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell.h"
#include "backend/sys/messages.h"
#include "objects/gameobject.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "shell_fixture.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

namespace {

// Notes the presses and releases that reach it.
class CNotingScreen : public CPuzzle {
public:
    explicit CNotingScreen(std::string* log) : m_log(log) {}
    void OnMouseDown(int16_t x, int16_t y) override { *m_log += "down " + Point(x, y); }
    void OnMouseUp(int16_t x, int16_t y) override { *m_log += "up " + Point(x, y); }

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y) + " "; }
    std::string* m_log;
};

class InputHandover : public shell_fixture::PlayingShellTest {
protected:
    void SetUp() override
    {
        PlayingShellTest::SetUp();
        // A player saved before, so that the menu's profile check asks for no name.
        std::string player(sizeof(ProfileRecord), '\0');
        player.replace(0, 3, "Ada");
        testing_support::WriteFile(g_GameState->GetSlotPath(0), player);
    }
    // Frames until the test holds, at most the given seconds of them.
    template <class Test>
    bool RunUntil(Test test, float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 1000 / 16) && !test(); ++i)
            Frame();
        return test();
    }
    void Go(const char* script)
    {
        g_EventLoop->AddEvents(script, nullptr);
        ASSERT_TRUE(RunUntil([&] { return Idle(); }, 10.0f));
    }
    static int LiveScenes()
    {
        int live = 0;
        for (const auto& scene : g_SceneManager->Scenes())
            live += scene->closed ? 0 : 1;
        return live;
    }
    static std::string LogoFile()
    {
        CGameObject* logo = g_CurrentScene ? g_CurrentScene->FindObject("logo", 0, 0) : nullptr;
        return logo ? logo->GetFileName() : "";
    }
    // The key as the keyboard gives it: SDL's events, translated by the frame loop.
    void Escape()
    {
        ASSERT_TRUE(sys::InjectKey(sys::VK_ESCAPE, true));
        ASSERT_TRUE(sys::InjectKey(sys::VK_ESCAPE, false));
        Frame();
    }
    static void Press(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        sys::SendMessage(GameWindow, sys::WM_LBUTTONDOWN, 0, 0);
    }
    static void Release() { sys::SendMessage(GameWindow, sys::WM_LBUTTONUP, 0, 0); }
};

// The main menu's "New game" button lies at (362, 190) to (662, 254).
TEST_F(InputHandover, APressThatCutTheLogoShortIsNotReleasedOnTheMainMenu)
{
    ASSERT_TRUE(RunUntil([&] { return LogoFile() == "logo2.jpg" && Idle(); }, 12.0f));
    Press(512, 222);
    ASSERT_TRUE(RunUntil([&] { return Current() == "scenes\\menu\\menu_main.slm" && Idle(); }, 3.0f))
        << "the press cut the second logo short: " << Current();
    std::string log;
    g_CurrentScene->screen = std::make_unique<CNotingScreen>(&log);

    Release();
    EXPECT_EQ(log, "") << "the release of the splash's press";
    EXPECT_FALSE(g_EventLoop->IsBusy());
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(Current(), "scenes\\menu\\menu_main.slm") << "no button was pressed";

    // A press made on the menu is the menu's, release and all.
    Press(100, 700);
    Release();
    EXPECT_EQ(log, "down 100,700 up 100,700 ");
}

// A popup opened by a press, while the button is held: the release is not its.
TEST_F(InputHandover, APressThatOpenedAPopupIsNotReleasedOnIt)
{
    Go("scene change town_square, fade in");
    std::string log;
    g_CurrentScene->screen = std::make_unique<CNotingScreen>(&log);
    Press(136, 700); // the bar's menu button
    ASSERT_TRUE(RunUntil([&] { return Current() == "scenes\\ui\\ui_ingame.slm" && Idle(); }, 3.0f));
    std::string popup;
    g_CurrentScene->screen = std::make_unique<CNotingScreen>(&popup);
    Release();
    EXPECT_EQ(popup, "");
    EXPECT_EQ(log, "");
}

struct EscapeCase {
    const char* name;
    const char* open;  // the script that opens what Esc meets, over the square
    const char* after; // the current scene once Esc has done its work
    const char* sound; // a sound the close plays, or null
};

void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.name;
}

class EscapeKey : public InputHandover, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeKey, ClosesTheTopPopupByItsCloseOrCancelButton)
{
    const EscapeCase& c = GetParam();
    Go("scene change town_square, fade in");
    if (*c.open)
        Go(c.open);
    const int open = LiveScenes();

    Escape();
    Frame();
    if (c.sound) {
        EXPECT_TRUE(g_SoundManager->IsPlaying(c.sound)) << c.sound;
    }
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 3.0f));
    EXPECT_EQ(Current(), c.after);
    EXPECT_EQ(LiveScenes(), open - (*c.open ? 1 : 0)) << "one popup closed, no more";
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapeKey,
    ::testing::Values(
        EscapeCase{"TheGameMenu", "scene open ui_ingame", "scenes\\town\\town_square.slm", nullptr},
        EscapeCase{"TheJournalAsItsOwnButtonClosesIt", "scene open journal_base", "scenes\\town\\town_square.slm",
                   "sounds\\journal_close.ogg"},
        EscapeCase{"APuzzleCloseUp", "scene open puz_statue", "scenes\\town\\town_square.slm", nullptr},
        // The help answers Esc itself: the menu under it stays.
        EscapeCase{"OnlyThePopupOnTop", "scene open ui_ingame, scene open ui_help", "scenes\\ui\\ui_ingame.slm",
                   nullptr},
        EscapeCase{"ALocationIsNoPopup", "", "scenes\\town\\town_square.slm", nullptr}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// The keeper's three lines: Esc moves each on as a click does, and after the last the
// conversation is over.
TEST_F(InputHandover, EscapeEndsAConversationLineAsAClickDoes)
{
    Go("scene change town_square, fade in");
    LoadNodeData(); // the conversations, as a new game reads them
    g_EventLoop->AddEvents("conv keeper", nullptr);
    const ConvLine* previous = nullptr;
    for (int line = 1; line <= 3; ++line) {
        ASSERT_TRUE(RunUntil([&] { return g_Dialogue->line && g_Dialogue->line != previous &&
                                          g_Dialogue->GetLineState() == kLineShown; },
                             5.0f))
            << "line " << line;
        previous = g_Dialogue->line;
        Escape();
        EXPECT_NE(g_Dialogue->GetLineState(), kLineShown) << "line " << line << " moved on";
    }
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 5.0f));
    EXPECT_FALSE(g_Dialogue->showing);
    EXPECT_EQ(Current(), "scenes\\town\\town_square.slm") << "the square is no popup";
}

struct TipCase {
    const char* name;
    const char* open;   // the popup opened over the square
    const char* tip;    // the tip's tag
    void (*bring)();    // what brings the tip up once the popup is open
};

void PrintTo(const TipCase& c, std::ostream* out)
{
    *out << c.name;
}

class EscapeOverATip : public InputHandover, public ::testing::WithParamInterface<TipCase> {
public:
    // The charges a frame short of full, as they fill while the player looks on.
    static void FillSkipCharge() { g_GameState->skipCharge = kSkipRecharge - 0.01f; }
    static void FillHintCharge() { g_GameState->hintCharge = kHintRecharge - 0.01f; }
    static void Nothing() {}
    // The bar's scripts for a first piece and a first whole, as a take queues them.
    static void FirstPiece() { g_EventLoop->AddEvents("tag tut_part, tutorial partial", nullptr); }
    static void FirstWhole() { g_EventLoop->AddEvents("tag tut_com, tutorial complete", nullptr); }
};

// A one-step tip over a popup, the pointer away from it: Esc moves the tip on, which
// fades and ends its command; the popup stays for the next Esc.
TEST_P(EscapeOverATip, MovesTheTipOnAndLeavesThePopupForTheNextEsc)
{
    const TipCase& c = GetParam();
    Go("scene change town_square, fade in");
    LoadNodeData(); // the tips, as a new game reads them
    g_EventLoop->AddEvents(c.open, nullptr);
    ASSERT_TRUE(RunUntil([&] { return LiveScenes() == 2 && (Idle() || g_EventLoop->IsCurrentEvent("tutorial")); },
                         10.0f));
    const std::string popup = Current();
    MouseX = 60.0f; // on the dimmed square, away from the tip
    MouseY = 60.0f;
    c.bring();
    ASSERT_TRUE(RunUntil([&] { return g_EventLoop->IsCurrentEvent("tutorial", c.tip) && g_Tutorial->alpha == 255.0f; },
                         3.0f))
        << "the tip " << c.tip;
    ASSERT_TRUE(g_Interface->IsInputAllowed()) << "a one-step tip lets the game act beside it";

    Escape();
    EXPECT_EQ(Current(), popup) << "Esc went to the tip";
    EXPECT_EQ(g_Tutorial->stepNumber, -1) << "the tip fades out";
    ASSERT_TRUE(RunUntil([&] { return !g_Tutorial->showing && Idle(); }, 2.0f)) << "the tip is still shown";
    EXPECT_EQ(g_Tutorial->step, nullptr);
    EXPECT_EQ(Current(), popup);

    Escape();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 3.0f));
    EXPECT_EQ(Current(), "scenes\\town\\town_square.slm") << "the next Esc closes the popup";
    EXPECT_FALSE(g_Tutorial->showing);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapeOverATip,
    ::testing::Values(
        TipCase{"TheSkipTipInAPuzzleCloseUp", "scene open puz_statue", "skip", &EscapeOverATip::FillSkipCharge},
        TipCase{"TheHintTipInTheShed", "scene open town_shed", "hint", &EscapeOverATip::FillHintCharge},
        TipCase{"TheMapTipInTheJournal", "scene open journal_base map", "map", &EscapeOverATip::Nothing},
        TipCase{"TheTaskListTipInTheJournal", "scene open journal_base tasks", "tasklist", &EscapeOverATip::Nothing},
        TipCase{"ThePieceTipInAPuzzleCloseUp", "scene open puz_statue", "partial", &EscapeOverATip::FirstPiece},
        TipCase{"TheWholeTipInAPuzzleCloseUp", "scene open puz_statue", "complete", &EscapeOverATip::FirstWhole}),
    [](const ::testing::TestParamInfo<TipCase>& info) { return std::string(info.param.name); });

} // namespace
