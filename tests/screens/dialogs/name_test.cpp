// The sample's name popup, typed into through the window procedure: which characters
// a name takes (letters, digits, single blanks after a character; fifteen at most;
// no wider than the box), Backspace, a character the code page lacks, the caret's
// blink, keys ignored while a script runs, and the very first player, who cannot
// leave without a name and whose name is saved in the slot the main menu chose.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "backend/sys/sdlwindow.h"
#include "screens/dialogs/dialog_fixture.h"
#include "screens/dialogs/dialogsupport.h"
#include "screens/dialogs/uiname.h"

namespace {

using namespace dialog_test;

class NameScreen : public DialogFixture {
protected:
    // One player, then the players' popup and its "New player".
    void OpenName()
    {
        testing_support::WriteFile(SlotPath(0), PlayerFile("Ada"));
        testing_support::WriteFile(OptionsPath(), OptionsFile(0));
        StartAtMenu();
        ClickObject("menu_players");
        ClickObject("button_newplayer");
        ASSERT_EQ(Current(), kNameScene);
        m_screen = ScreenOf<CUiName>();
        ASSERT_NE(m_screen, nullptr);
    }
    bool OkShown() const { return g_CurrentScene->FindObject("button_ok", 0, 0)->IsVisible(); }
    bool CancelShown() const { return g_CurrentScene->FindObject("button_cancel", 0, 0)->IsVisible(); }

    CUiName* m_screen = nullptr;
};

TEST_F(NameScreen, TakesLettersDigitsAndSingleBlanksUpToFifteen)
{
    OpenName();
    EXPECT_FALSE(OkShown()) << "no name, no OK";
    EXPECT_TRUE(CancelShown());
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {
        {"Ann", "Ann"},
        {" Ann", "Ann"},               // no leading blank
        {"Ann  Lee", "Ann Lee"},       // no two blanks in a row
        {"Ann Lee ", "Ann Lee "},      // one at the end
        {"Ann-Lee!_42", "AnnLee42"},   // letters and digits only
        {"Jos\xE9 \xC5sa", "Jos sa"},  // nor letters of the code page beyond ASCII
        {"a\tb\x7F" "c", "abc"},
        {"abcdefghijklmnopq", "abcdefghijklmno"}, // fifteen at most
        {"Anna\b\bdy", "Andy"},
        {"\b\bBo", "Bo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(std::string(20, '\b'));
        EXPECT_FALSE(OkShown());
        Type(c.typed);
        EXPECT_EQ(m_screen->nameText, c.name);
        EXPECT_TRUE(OkShown()) << "the OK button shows once a name is typed";
        EXPECT_TRUE(m_screen->TestAction("ok", ""));
    }
}

TEST_F(NameScreen, ANameNoWiderThanItsBox)
{
    OpenName();
    // A box narrower than the sample's, so that a few capitals fill it.
    m_screen->textBox.right = m_screen->textBox.left + 70;
    Type("WWWWWWWW");
    int width = 0, height = 0;
    g_Interface->MeasureText(4, m_screen->nameText, &width, &height);
    EXPECT_LE(width, 70);
    ASSERT_FALSE(m_screen->nameText.empty());
    g_Interface->MeasureText(4, m_screen->nameText + "W", &width, &height);
    EXPECT_GT(width, 70) << "one more would not fit: " << m_screen->nameText;
    Type("i");
    g_Interface->MeasureText(4, m_screen->nameText, &width, &height);
    EXPECT_LE(width, 70) << "a narrow letter is taken only when it fits: " << m_screen->nameText;
}

// A typed character the profile's 8-bit text cannot hold never turns into another:
// the window passes only the code page's characters, and the screen checks the
// whole code (U+0141 would otherwise be taken as its low byte, "A").
TEST_F(NameScreen, ACharacterWithoutACodeIsRefused)
{
    OpenName();
    m_screen->OnChar(0x141);
    m_screen->OnChar(0x161);
    EXPECT_EQ(m_screen->nameText, "");

    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(sys::GetSdlWindow(GameWindow));
    SDL_strlcpy(event.text.text, "\xC5\x81x\xE2\x82\xAC", sizeof event.text.text); // "Łx€"
    SDL_PushEvent(&event);
    Frame();
    EXPECT_EQ(m_screen->nameText, "x");
}

TEST_F(NameScreen, KeysWaitForAnIdleQueue)
{
    OpenName();
    g_EventLoop->AddEvents("wait 1", nullptr);
    Frame();
    Type("Ab\r\x1b");
    EXPECT_EQ(m_screen->nameText, "");
    Settle();
    EXPECT_EQ(Current(), kNameScene);
    Type("Ab");
    EXPECT_EQ(m_screen->nameText, "Ab");
    Type("\x1b");
    Settle();
    EXPECT_EQ(Current(), kProfilesScene) << "Esc cancels";
    EXPECT_EQ(SlotBytes(1), "") << "nobody was made";
}

// The caret blinks every third of a second just right of the centred name.
TEST_F(NameScreen, TheCaretBlinksBesideTheName)
{
    OpenName();
    Type("Ab");
    int nameWidth = 0, height = 0;
    g_Interface->MeasureText(4, "Ab", &nameWidth, &height);
    const Rect box = m_screen->textBox;
    int x = 0, y = 0;
    m_screen->CaretPosition(&x, &y);
    EXPECT_GT(x, static_cast<int>((box.left + box.right) / 2 + nameWidth / 2));
    EXPECT_LT(x, static_cast<int>((box.left + box.right) / 2 + nameWidth / 2 + 8));
    int flips = 0;
    for (bool was = m_screen->caretShown; flips < 3;) {
        Frame();
        if (m_screen->caretShown == was)
            continue;
        was = m_screen->caretShown;
        ++flips;
        const uint32_t pixel = Look(was ? "name_caret" : "name_nocaret").At(x + 1, y + 16);
        EXPECT_EQ(testing_support::ColourNear(pixel, 0xFFF0F0F0, 12), was) << testing_support::Hex(pixel);
    }
}

// No player yet: the main menu asks for the first one, who must be named.
TEST_F(NameScreen, TheFirstPlayerMustBeNamed)
{
    StartAtMenu();
    ASSERT_EQ(Current(), kNameScene);
    m_screen = ScreenOf<CUiName>();
    ASSERT_NE(m_screen, nullptr);
    EXPECT_TRUE(m_screen->IsFirst());
    EXPECT_FALSE(CancelShown());
    Type("\x1b\r");
    g_EventLoop->AddEvents("action cancel", nullptr);
    Settle();
    EXPECT_EQ(Current(), kNameScene) << "neither Esc, Enter without a name nor cancel leaves";

    Type("Ada Lovelace \r");
    Settle();
    EXPECT_EQ(Current(), kMenuScene);
    EXPECT_EQ(g_GameState->options.currentProfile, 0);
    EXPECT_TRUE(SlotBytes(0) == PlayerFile("Ada Lovelace")) << "a fresh record under the name, its last blank dropped";
    EXPECT_EQ(g_GameState->GetProfileName(), "Ada Lovelace");
}

// A name scene whose "name_back" has no usable rectangle: the box is the dialogs'
// centred one, said once, so that a name can be typed even at the first start.
TEST_F(NameScreen, WithoutAUsableBoxTheNameGoesInTheMiddle)
{
    for (const Rect& box : {Rect{}, Rect{300, 300, 100, 400}, Rect{100, 300, 500, 300}}) {
        SCOPED_TRACE(testing::Message() << box.left << " " << box.top << " " << box.right << " " << box.bottom);
        StartAtMenu();
        ASSERT_EQ(Current(), kNameScene);
        m_screen = ScreenOf<CUiName>();
        ASSERT_NE(m_screen, nullptr);
        ASSERT_TRUE(m_screen->IsFirst());
        CGameObject* back = g_CurrentScene->FindObject("name_back", 0, 0);
        ASSERT_NE(back, nullptr);
        back->m_hitRect = box;
        testing::internal::CaptureStderr();
        m_screen->Open(m_screen->name.c_str(), g_CurrentScene);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m_screen->textBox, kDefaultDialogBox);
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
        EXPECT_NE(told.find("name_back"), std::string::npos) << told;
        Type("Zoe\r");
        Settle();
        EXPECT_EQ(Current(), kMenuScene);
        EXPECT_EQ(g_GameState->GetProfileName(), "Zoe");
        ShellShutDown();
        m_started = false;
        std::remove(SlotPath(0).c_str());
    }
}

} // namespace
