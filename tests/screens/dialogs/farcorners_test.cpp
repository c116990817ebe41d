// The sample's options, players' and name popups on boxes at the far corners of the
// 32-bit range, as a crafted scene file can give them: the tracks, rows and caret the
// screens place from those boxes hold at the ends of the range, and drawing,
// pressing, dragging and typing over them run on (a build with the sanitizers checks
// every sum on the way).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "screens/dialogs/dialog_fixture.h"
#include "screens/dialogs/uiname.h"
#include "screens/dialogs/uioptions.h"
#include "screens/dialogs/uiprofiles.h"

namespace {

using namespace dialog_test;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class FarCorners : public DialogFixture {
protected:
    // Players Ada and Bob, the main menu, then the popup behind the menu's button.
    void OpenPopup(const char* button, const char* scene)
    {
        testing_support::WriteFile(SlotPath(0), PlayerFile("Ada"));
        testing_support::WriteFile(SlotPath(1), PlayerFile("Bob"));
        testing_support::WriteFile(OptionsPath(), OptionsFile(0));
        StartAtMenu();
        ClickObject(button);
        ASSERT_EQ(Current(), scene);
    }
    // The objects take the rectangle, and the screen opens on them again.
    static void Reopen(const std::vector<CGameObject*>& objects, const Rect& box)
    {
        for (CGameObject* object : objects) {
            ASSERT_NE(object, nullptr);
            object->m_hitRect = box;
        }
        CPuzzle* screen = g_CurrentScene->screen.get();
        screen->Open(screen->name.c_str(), g_CurrentScene);
    }
    // What a player does: frames drawn, a press held while the mouse moves, a release,
    // a few characters.
    void Play()
    {
        Frames(3);
        Press(300, 300);
        MoveTo(700, 300);
        Release();
        Type("Ab \b");
        Frames(3);
    }
    static CGameObject* Object(const char* text) { return g_CurrentScene->FindObject(text, 0, 0); }
};

TEST_F(FarCorners, TheOptionsTracksHoldAtTheEndsOfTheRange)
{
    const struct {
        Rect box;
        Rect musicTrack;
    } cases[] = {
        {{kMax - 10, kMax - 10, kMax, kMax}, {kMax - 10, kMax, kMax, kMax}},
        {{kMin, kMin, kMin + 10, kMin + 10}, {kMin, kMin + 77, kMin + 10, kMin + 87}},
        {{kMin, kMin, kMax, kMax}, {kMin, kMin + 77, kMax, kMax}},
        {{kMax, kMax, kMin, kMin}, {kMax, kMax, kMin, kMin + 77}},
    };
    OpenPopup("menu_options", kOptionsScene);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.left << " " << c.box.top << " " << c.box.right << " " << c.box.bottom);
        // The music volume may be 11 in a valid file: its slider stands past the track's end.
        g_GameState->options.musicVolume = 11;
        Reopen({Object("options_back"), g_CurrentScene->FindObjectByName("hs_cursor", 0)}, c.box);
        CUiOptions* screen = ScreenOf<CUiOptions>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->soundTrack, c.box);
        EXPECT_EQ(screen->musicTrack, c.musicTrack);
        Play();
        EXPECT_EQ(screen->dragging, kDragNone);
        EXPECT_EQ(Current(), kOptionsScene);
    }
}

TEST_F(FarCorners, ThePlayersRowsHoldAtTheEndsOfTheRange)
{
    const struct {
        Rect box;
        Rect rows[kProfileRows];
    } cases[] = {
        {{0, kMax - 100, 400, kMax - 60},
         {{0, kMax - 100, 400, kMax - 60}, {0, kMax - 50, 400, kMax - 10}, {0, kMax, 400, kMax}, {0, kMax, 400, kMax},
          {0, kMax, 400, kMax}}},
        {{kMin, kMin, kMin + 10, kMin + 10},
         {{kMin, kMin, kMin + 10, kMin + 10}, {kMin, kMin + 50, kMin + 10, kMin + 60},
          {kMin, kMin + 100, kMin + 10, kMin + 110}, {kMin, kMin + 150, kMin + 10, kMin + 160},
          {kMin, kMin + 200, kMin + 10, kMin + 210}}},
    };
    OpenPopup("menu_players", kProfilesScene);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.left << " " << c.box.top);
        Reopen({Object("profiles_back")}, c.box);
        CUiProfiles* screen = ScreenOf<CUiProfiles>();
        ASSERT_NE(screen, nullptr);
        for (int i = 0; i < kProfileRows; ++i)
            EXPECT_EQ(screen->rowRects[i], c.rows[i]) << "row " << i;
        Play();
        EXPECT_EQ(screen->rowCount, 2);
        EXPECT_EQ(Current(), kProfilesScene);
    }
}

TEST_F(FarCorners, TheNamesCaretHoldsAtTheEndsOfTheRange)
{
    const struct {
        Rect box;
        int caretX, caretY; // with no name typed
    } cases[] = {
        // The sample's caret is 3 by 32: it stands half its height above a box of 10.
        {{kMin, kMin, kMin + 10, kMin + 10}, kMin + 4, kMin},
        {{kMax - 2, kMax - 2, kMax, kMax}, kMax - 1, kMax - 14},
    };
    OpenPopup("menu_players", kProfilesScene);
    ClickObject("button_newplayer");
    ASSERT_EQ(Current(), kNameScene);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.left << " " << c.box.top);
        Reopen({Object("name_back")}, c.box);
        CUiName* screen = ScreenOf<CUiName>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->textBox, c.box);
        screen->nameText.clear();
        int x = 0, y = 0;
        screen->CaretPosition(&x, &y);
        EXPECT_EQ(x, c.caretX);
        EXPECT_EQ(y, c.caretY);
        Play();
        screen->caretShown = true;
        screen->nameText = "Ab ";
        Frames(2);
        EXPECT_EQ(Current(), kNameScene);
    }
}

} // namespace
