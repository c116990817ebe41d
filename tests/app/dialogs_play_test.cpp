// The sample's dialogs played through the real shell, frame loop and window procedure
// on a fake clock: the main menu's Help pages through the help and Esc closes it; in
// the square the bar's menu button opens the in-game menu, whose Help shows the help
// of the square, and whose Quit asks first: Esc keeps the game, Yes fades the screen
// out and ends the program.
#include <gtest/gtest.h>

#include <string>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/dialogs/uihelp.h"
#include "screens/dialogs/uiyesno.h"
#include "script/eventloop.h"
#include "shell_fixture.h"
#include "support/support.h"
#include "state/gamestate.h"
#include "ui/interface.h"

namespace {

using shell_fixture::ShellTest;

class DialogsPlay : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        g_GameState->options.fullScreen = 0;
        IsAppActive = true;
        sys::SetFakeClock(1000);
        ResetFrameClock();
    }
    void TearDown() override
    {
        sys::UseRealClock();
        ShellTest::TearDown();
    }

    void Frame()
    {
        sys::AdvanceFakeClock(16);
        RunFrameLoop(1);
    }
    bool Idle() const { return g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy(); }
    void Settle()
    {
        for (int i = 0; i < 600 && IsAppRunning && !Idle(); ++i)
            Frame();
        ASSERT_TRUE(Idle());
    }
    void Go(const char* script)
    {
        g_EventLoop->AddEvents(script, nullptr);
        Settle();
    }
    static std::string Current() { return g_CurrentScene ? g_CurrentScene->identifier : std::string(); }

    void ClickAt(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        sys::SendMessage(GameWindow, sys::WM_LBUTTONDOWN, 0, 0);
        sys::SendMessage(GameWindow, sys::WM_LBUTTONUP, 0, 0);
    }
    // A click on the middle of the current scene's object found by the text.
    void Click(const char* object)
    {
        CGameObject* found = g_CurrentScene ? g_CurrentScene->FindObject(object, 0, 0) : nullptr;
        ASSERT_NE(found, nullptr) << object;
        ASSERT_TRUE(found->IsVisible()) << object;
        ClickAt((found->m_hitRect.left + found->m_hitRect.right) / 2,
                (found->m_hitRect.top + found->m_hitRect.bottom) / 2);
    }
    static void Key(int character) { sys::SendMessage(GameWindow, sys::WM_CHAR, character, 0); }
};

TEST_F(DialogsPlay, HelpFromTheMainMenuAndQuittingFromTheGameMenu)
{
    // A player saved before, so that the menu's profile check asks for no name.
    std::string player(sizeof(ProfileRecord), '\0');
    player.replace(0, 3, "Ada");
    testing_support::WriteFile(g_GameState->GetSlotPath(0), player);
    Go("scene change menu_main, fade in, action profiles");
    // Without a sound device the menu says so first; Enter closes that message.
    if (Current() == "scenes\\ui\\ui_ok.slm") {
        Key(13);
        Settle();
    }
    ASSERT_EQ(Current(), "scenes\\menu\\menu_main.slm");
    EXPECT_EQ(g_GameState->GetProfileName(), "Ada");

    Click("menu_help");
    Settle();
    ASSERT_EQ(Current(), "scenes\\ui\\ui_help.slm");
    const auto* help = dynamic_cast<const CUiHelp*>(g_CurrentScene->screen.get());
    ASSERT_NE(help, nullptr);
    ASSERT_GE(help->pageCount, 2);
    EXPECT_EQ(help->entries.front().title, "Playing");
    Click("button_next");
    Settle();
    EXPECT_EQ(help->currentPage, 1);
    Key(27);
    Settle();
    EXPECT_EQ(Current(), "scenes\\menu\\menu_main.slm");

    // The square, and the bar's menu button (93 to 179 across, from 41 below the
    // bar's top at 600).
    Go("fade out, scene change town_square, fade in");
    ASSERT_EQ(Current(), "scenes\\town\\town_square.slm");
    ClickAt(136, 700);
    Settle();
    ASSERT_EQ(Current(), "scenes\\ui\\ui_ingame.slm");

    Click("ingame_help");
    Settle();
    ASSERT_EQ(Current(), "scenes\\ui\\ui_help.slm");
    help = dynamic_cast<const CUiHelp*>(g_CurrentScene->screen.get());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->entries.front().title, "Playing") << "the square has no screen: the default help";
    Click("button_close");
    Settle();
    ASSERT_EQ(Current(), "scenes\\ui\\ui_ingame.slm");

    Click("ingame_quit");
    Settle();
    ASSERT_EQ(Current(), "scenes\\ui\\ui_yesno.slm");
    const auto* question = dynamic_cast<const CUiYesNo*>(g_CurrentScene->screen.get());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->message, shell_fixture::SampleText("confirmquit"));
    Key(27);
    Settle();
    EXPECT_EQ(Current(), "scenes\\ui\\ui_ingame.slm") << "Esc keeps the game";
    EXPECT_TRUE(IsAppRunning);

    Click("ingame_quit");
    Settle();
    ASSERT_EQ(Current(), "scenes\\ui\\ui_yesno.slm");
    Click("button_yes");
    for (int i = 0; i < 200 && IsAppRunning; ++i)
        Frame();
    EXPECT_FALSE(IsAppRunning) << "the frame loop has stopped";
    EXPECT_EQ(GameWindow, nullptr) << "the window is gone";
    EXPECT_EQ(g_Interface->screenFadeMode, 1);
    EXPECT_EQ(g_Interface->screenFadeAlpha, 255.0f) << "the screen went black first";
    EXPECT_EQ(Current(), "scenes\\ui\\ui_ingame.slm") << "the question closed";
}

} // namespace
