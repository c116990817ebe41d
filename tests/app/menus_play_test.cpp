// The packed sample from its first frame through the real shell and frame loop on a
// fake clock, with the sound mixed offline: the two logos five seconds each (read
// back from the renderer), then the main menu, whose music is heard and whose profile
// check loads the player saved in the test's save folder; the credits scroll and lead
// back; "New game" leads into the village square with the music going on. The menu's
// buttons light while the pointer rests on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "objects/gameobject.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "objects/objsprite.h"
#include "screens/menus/menucredits.h"
#include "screens/menus/menumain.h"
#include "script/eventloop.h"
#include "shell_fixture.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "ui/interface.h"

namespace {

class MenusPlay : public shell_fixture::OfflineSoundShellTest<22050> {
protected:

    // A player saved before the game starts, in slot 0 of the sample's save folder.
    static void SaveProfile(const char* name)
    {
        std::string bytes(sizeof(ProfileRecord), '\0');
        std::memcpy(&bytes[0], name, std::strlen(name));
        testing_support::WriteFile(std::string(std::getenv("XDG_DATA_HOME")) + "/Quenbury/" +
                                       shell_fixture::SampleText("title") + "/slot0.slm",
                                   bytes);
    }

    void Begin()
    {
        ASSERT_TRUE(Start());
        g_GameState->options.fullScreen = 0;
        IsAppActive = true;
        sys::SetFakeClock(1000);
        ResetFrameClock();
    }
    void Frame()
    {
        sys::AdvanceFakeClock(16);
        RunFrameLoop(1);
    }
    // Frames until the test holds, at most the given seconds of them.
    template <class Test>
    bool RunUntil(Test test, float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 1000 / 16) && !test(); ++i)
            Frame();
        return test();
    }
    bool Idle() const { return g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy(); }
    static std::string Current() { return g_CurrentScene ? g_CurrentScene->identifier : std::string(); }
    static std::string LogoFile()
    {
        CGameObject* logo = g_CurrentScene ? g_CurrentScene->FindObject("logo", 0, 0) : nullptr;
        return logo ? logo->GetFileName() : "";
    }
    static uint32_t BottomPixel() { return testing_support::BackBuffer(Device).At(512, 767); }

    // What the interface does for a clicked object with an action.
    static void Press(const char* file)
    {
        CGameObject* button = g_CurrentScene->FindObject(file, 0, 0);
        ASSERT_NE(button, nullptr) << file;
        std::string action;
        ASSERT_TRUE(button->GetAction(&action, false)) << file;
        g_EventLoop->ClearEvents();
        g_EventLoop->AddEvents(action.c_str(), button);
    }

    // The loudest sample of the next frames of the mix, the game running between them.
    int Loudest(int frames)
    {
        int loudest = 0;
        std::vector<int16_t> block(2 * kMixBlock);
        for (int i = 0; i < frames; ++i) {
            g_SoundManager->GetDevice()->Render(block.data(), kMixBlock);
            for (int16_t sample : block)
                loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
            Frame();
        }
        return loudest;
    }
};

TEST_F(MenusPlay, SplashThenTheMainMenuWithMusicThenANewGame)
{
    SaveProfile("Ada");
    Begin();
    ASSERT_TRUE(g_SoundManager && g_SoundManager->IsInitialized());

    // The first logo, once the screen has come up from black.
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 1.0f));
    Frame();
    EXPECT_EQ(Current(), "scenes\\menu\\menu_splash.slm");
    EXPECT_TRUE(testing_support::ColourNear(BottomPixel(), 0xFF30406A, 3)) << testing_support::Hex(BottomPixel());
    EXPECT_EQ(g_SoundManager->GetGroupCount(1), 0) << "no music before the menu";
    const float first = TotalTime;

    // The second logo, swapped in behind the black screen five seconds later.
    ASSERT_TRUE(RunUntil([&] { return LogoFile() == "logo2.jpg" && Idle(); }, 6.0f));
    EXPECT_GE(TotalTime - first, 5.0f);
    Frame();
    EXPECT_TRUE(testing_support::ColourNear(BottomPixel(), 0xFF6A4030, 3)) << testing_support::Hex(BottomPixel());
    EXPECT_EQ(g_SoundManager->GetGroupCount(1), 0);

    // No third logo: the main menu, and its profile check.
    ASSERT_TRUE(RunUntil([&] { return Current() == "scenes\\menu\\menu_main.slm" && Idle(); }, 6.0f));
    EXPECT_GE(TotalTime - first, 10.0f);
    EXPECT_LT(TotalTime - first, 11.0f);
    ASSERT_NE(g_CurrentScene->screen, nullptr);
    const CPuzzle& screen = *g_CurrentScene->screen;
    EXPECT_EQ(typeid(screen), typeid(CMenuMain));
    EXPECT_EQ(g_GameState->options.currentProfile, 0);
    EXPECT_EQ(g_GameState->GetProfileName(), "Ada");

    // The playlist plays one of the four tracks, and it is heard.
    const std::string track = g_SoundManager->GetCurrentTrack(1);
    EXPECT_EQ(track.rfind("streams\\music\\track_", 0), 0u) << track;
    EXPECT_TRUE(g_SoundManager->IsPlaying(track.c_str()));
    EXPECT_GT(Loudest(30), 1000);

    // The credits and back, then "New game".
    Press("menu_credits");
    ASSERT_TRUE(RunUntil([&] { return Current() == "scenes\\menu\\menu_credits.slm" && Idle(); }, 3.0f));
    const auto* credits = dynamic_cast<const CMenuCredits*>(g_CurrentScene->screen.get());
    ASSERT_NE(credits, nullptr);
    ASSERT_GT(credits->lines.size(), 3u);
    EXPECT_EQ(credits->lines.front().text, "Marrowick");
    EXPECT_EQ(credits->lines.front().style, kCreditAlone);
    const auto picture = std::find_if(credits->lines.begin(), credits->lines.end(),
                                      [](const CreditLine& line) { return line.picture != nullptr; });
    ASSERT_NE(picture, credits->lines.end());
    EXPECT_TRUE(picture->picture->HasImage()) << picture->text;
    EXPECT_LT(credits->scrollPosition, 768.0f) << "the credits scroll";
    Press("menu_return");
    ASSERT_TRUE(RunUntil([&] { return Current() == "scenes\\menu\\menu_main.slm" && Idle(); }, 3.0f));
    EXPECT_EQ(g_SoundManager->GetGroupCount(1), 1) << "the music did not start twice";

    Press("menu_new");
    ASSERT_TRUE(RunUntil([&] { return Current() == "scenes\\town\\town_square.slm"; }, 3.0f)) << Current();
    EXPECT_EQ(g_GameState->GetNode(), 1);
    EXPECT_EQ(g_GameState->GetLastLocation(), "town_square");
    EXPECT_EQ(g_GameState->GetProfileName(), "Ada");
    EXPECT_EQ(g_SoundManager->GetGroupCount(1), 1) << "the music goes on into the game";
    EXPECT_GT(Loudest(30), 1000);
}

// The welcome line stands whole on the screen, descenders and shadow included, centred
// across it: the pixels the line changes, found by drawing the menu with and without a
// player's name.
TEST_F(MenusPlay, TheWelcomeLineStandsWholeAndCentredAtTheBottom)
{
    Begin();
    g_EventLoop->ClearEvents();
    g_EventLoop->AddEvents("scene change menu_main, fade in", nullptr);
    ASSERT_TRUE(RunUntil([&] { return Current() == "scenes\\menu\\menu_main.slm" && Idle(); }, 3.0f));
    g_GameState->SetProfileName("Ada");
    g_GameState->SetNode(1); // "Welcome back, Ada.": its comma reaches down
    Frame();
    const std::vector<uint32_t> named = testing_support::BackBuffer(Device).Pixels();
    g_GameState->SetProfileName("");
    Frame();
    const std::vector<uint32_t> nameless = testing_support::BackBuffer(Device).Pixels();
    ASSERT_EQ(named.size(), nameless.size());
    ASSERT_EQ(named.size(), 1024u * 768u);

    int left = 1024, right = -1, top = 768, bottom = -1;
    for (int y = 600; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const size_t at = static_cast<size_t>(y) * 1024 + x;
            if (!testing_support::ColourNear(named[at], nameless[at], 8)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, left) << "the line is drawn";
    EXPECT_LT(bottom, 766) << "the line ends above the screen's last rows: " << top << " to " << bottom;
    EXPECT_NEAR((left + right) / 2.0, 511.5, 2.0) << "from " << left << " to " << right;
}

// Each button lights while the pointer rests on it, and only then: its lit picture shows
// and the frame is brighter there.
TEST_F(MenusPlay, TheMenusButtonsLightUnderThePointer)
{
    SaveProfile("Ada");
    Begin();
    g_EventLoop->ClearEvents();
    g_EventLoop->AddEvents("scene change menu_main, fade in", nullptr);
    ASSERT_TRUE(RunUntil([&] { return Current() == "scenes\\menu\\menu_main.slm" && Idle(); }, 3.0f));
    const auto brightness = [](int x, int y) {
        const uint32_t c = testing_support::BackBuffer(Device).At(x, y);
        return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
    };
    for (const char* button : {"menu_new", "menu_continue", "menu_players", "menu_options", "menu_credits",
                               "menu_help", "menu_quit"}) {
        SCOPED_TRACE(button);
        CGameObject* spot = g_CurrentScene->FindObject(button, 0, 0);
        CGameObject* lit = g_CurrentScene->FindObject((std::string(button) + "_lit").c_str(), 0, 0);
        ASSERT_NE(spot, nullptr);
        ASSERT_NE(lit, nullptr);
        const Rect& r = spot->m_hitRect;
        // A point of the button's face, below its label.
        const int x = static_cast<int>(r.left + 20), y = static_cast<int>(r.bottom - 12);
        MouseX = 40.0f;
        MouseY = 40.0f;
        Frame();
        Frame();
        EXPECT_FALSE(lit->IsVisible());
        const unsigned dark = brightness(x, y);
        MouseX = static_cast<float>((r.left + r.right) / 2);
        MouseY = static_cast<float>((r.top + r.bottom) / 2);
        Frame();
        Frame();
        EXPECT_TRUE(lit->IsVisible());
        EXPECT_GT(brightness(x, y), dark + 60);
    }
    MouseX = 40.0f;
    MouseY = 40.0f;
    Frame();
    for (int i = 0; CGameObject* object = g_CurrentScene->FindObject("_lit", i, 0); ++i)
        EXPECT_FALSE(object->IsVisible()) << object->GetFileName();
}

} // namespace
