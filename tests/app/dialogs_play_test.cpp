// The packed sample from its first frame, headless, as a new player meets it: after
// the logos the main menu asks for the first player's name; the players' popup adds
// a second player and goes back to the first; the options popup takes both volumes
// from their sliders and saves them; the game is quit from the menu. The save folder
// then holds both players' files and the options as the player left them.
#include <gtest/gtest.h>

#include <string>

#include "app/shell.h"
#include "screens/dialogs/dialog_fixture.h"
#include "screens/dialogs/uioptions.h"
#include "screens/dialogs/uiprofiles.h"

namespace {

using namespace dialog_test;

class DialogsPlay : public DialogFixture {
protected:
    // Frames until the test holds, at most the given seconds of them.
    template <class Test>
    bool RunUntil(Test test, float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 1000 / 16) && !test(); ++i)
            Frame();
        return test();
    }
    // The slider taken from where it stands to the track's left plus offset.
    void Slide(bool music, int offset)
    {
        const CUiOptions* screen = ScreenOf<CUiOptions>();
        ASSERT_NE(screen, nullptr);
        const Rect& track = music ? screen->musicTrack : screen->soundTrack;
        const int volume = music ? g_GameState->options.musicVolume : g_GameState->options.soundVolume;
        const int y = static_cast<int>((track.top + track.bottom) / 2);
        MoveTo(track.left + screen->step * volume, y);
        Press(track.left + screen->step * volume, y);
        MoveTo(track.left + offset, y);
        Release();
        Settle();
    }
};

TEST_F(DialogsPlay, ANewPlayerNamesThemselvesAddsAPlayerAndSetsTheVolumes)
{
    ASSERT_TRUE(Start());
    IsAppActive = true;
    sys::SetFakeClock(1000);
    ResetFrameClock();

    // No player yet: after the logos, the main menu's check asks for the first name.
    ASSERT_TRUE(RunUntil([&] { return Current() == kNameScene && Idle(); }, 14.0f)) << Current();
    Type("Ada Lee\r");
    Settle();
    ASSERT_EQ(Current(), kMenuScene);
    EXPECT_TRUE(SlotBytes(0) == PlayerFile("Ada Lee"));

    // A second player, then back to the first.
    ClickObject("menu_players");
    ASSERT_EQ(Current(), kProfilesScene);
    ClickObject("button_newplayer");
    ASSERT_EQ(Current(), kNameScene);
    Type("Bob");
    ClickObject("button_ok");
    ASSERT_EQ(Current(), kProfilesScene);
    EXPECT_EQ(g_GameState->options.currentProfile, 1);
    EXPECT_TRUE(SlotBytes(1) == PlayerFile("Bob"));
    const Rect first = ScreenOf<CUiProfiles>()->rowRects[0];
    Click(first.left + 10, first.top + 10);
    Settle();
    EXPECT_EQ(g_GameState->GetProfileName(), "Ada Lee");
    ClickObject("button_close");
    ASSERT_EQ(Current(), kMenuScene);

    // Both volumes from their sliders, heard at once, saved on "Done".
    ClickObject("menu_options");
    ASSERT_EQ(Current(), kOptionsScene);
    Slide(false, 90);
    Slide(true, 240);
    EXPECT_FLOAT_EQ(g_SoundManager->GetGroupVolume(0), 0.3f);
    EXPECT_FLOAT_EQ(g_SoundManager->GetGroupVolume(1), 0.8f);
    ClickObject("button_done");
    ASSERT_EQ(Current(), kMenuScene);

    // Quitting from the menu saves nothing more: the files hold what the popups wrote.
    const Rect quit = g_CurrentScene->FindObject("menu_quit", 0, 0)->m_hitRect;
    Click(static_cast<int>((quit.left + quit.right) / 2), static_cast<int>((quit.top + quit.bottom) / 2));
    Settle();
    const Rect yes = g_CurrentScene->FindObject("button_yes", 0, 0)->m_hitRect; // the question first
    Click(static_cast<int>((yes.left + yes.right) / 2), static_cast<int>((yes.top + yes.bottom) / 2));
    for (int i = 0; i < 60 && IsAppRunning; ++i)
        Frame();
    EXPECT_FALSE(IsAppRunning) << "the game has ended";
    EXPECT_EQ(testing_support::ReadFile(OptionsPath()), OptionsFile(0, 8, 3, 1)) << "full screen by default";
    EXPECT_TRUE(SlotBytes(0) == PlayerFile("Ada Lee"));
    EXPECT_TRUE(SlotBytes(1) == PlayerFile("Bob"));
    EXPECT_EQ(SlotBytes(2), "");
}

} // namespace
