// The packed sample played headless through the real shell, frame loop and window
// procedure on a fake clock: the well in the square opens its close-up over the
// square, its water glints and splashes, a click beside its frame closes it; the
// hall's way out is a door to the square; the main menu's help pages, and the bar's
// menu leads to the help and to quitting after a question; the shed's find-the-objects
// list is solved by clicks for the key, and again for the second completion. Frames are
// read back from the renderer (and saved with MARROWICK_SCREENSHOTS set to a folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/dialogs/uihelp.h"
#include "screens/dialogs/uiyesno.h"
#include "screens/hog/puzzlehog.h"
#include "script/condition.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "edited_sample.h"
#include "files/random.h"
#include "shell_fixture.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/support.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

namespace {


class SamplePlay : public shell_fixture::PlayingShellTest {
protected:
    // Frames until nothing runs and the player may act (at most ten seconds).
    void Settle() override
    {
        PlayingShellTest::Settle();
        ASSERT_TRUE(g_Interface->IsInputAllowed());
    }
    void MoveTo(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        Frame();
    }
    using PlayingShellTest::Click;
    // A click on the middle of the current scene's object found by the text.
    void Click(const char* object)
    {
        CGameObject* found = g_CurrentScene ? g_CurrentScene->FindObject(object, 0, 0) : nullptr;
        ASSERT_NE(found, nullptr) << object;
        ASSERT_TRUE(found->IsVisible()) << object;
        Click((found->m_hitRect.left + found->m_hitRect.right) / 2, (found->m_hitRect.top + found->m_hitRect.bottom) / 2);
    }
    static void Key(int character) { sys::SendMessage(GameWindow, sys::WM_CHAR, character, 0); }
    void Go(const char* script)
    {
        g_EventLoop->AddEvents(script, nullptr);
        Settle();
    }
    testing_support::BackBuffer Look(const char* name)
    {
        if (const char* folder = std::getenv("MARROWICK_SCREENSHOTS"); folder && *folder) {
            std::vector<uint32_t> pixels;
            if (Device->ReadBackBuffer(&pixels))
                testing_support::SavePng(std::string(folder) + "/" + name + ".png", 1024, 768, pixels, false);
        }
        return testing_support::BackBuffer(Device);
    }
};

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 4)
{
    if (testing_support::ColourNear(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << testing_support::Hex(actual) << " is not "
                                         << testing_support::Hex(expected);
}

// The well's close-up: its 560 by 360 view lies at (232, 142) to (792, 502) above the
// bar, its frame 20 pixels around it.
TEST_F(SamplePlay, TheWellOpensItsCloseUpOverTheSquareAndABesideClickClosesIt)
{
    Go("scene change town_square, fade in");
    ASSERT_EQ(Current(), "scenes\\town\\town_square.slm");

    // The game's own arrow follows the mouse over the square.
    MoveTo(700, 300);
    EXPECT_TRUE(Near(Look("square_cursor").At(705, 312), 0xFFF8F4E8)) << "the pointer's face";

    Click(500, 450);
    Settle();
    ASSERT_EQ(Current(), "scenes\\town\\town_well.slm");
    EXPECT_EQ(g_CurrentScene->depth, 1);
    EXPECT_EQ(g_SceneManager->Scenes().size(), 2u) << "over the square, which stays open";

    // The water glints while the mouse is over it, with its sound.
    CGameObject* glint = g_CurrentScene->FindObject("village_well_glint", 0, 0);
    ASSERT_NE(glint, nullptr);
    MoveTo(512, 322);
    EXPECT_TRUE(glint->IsVisible());
    EXPECT_TRUE(g_SoundManager->IsPlaying("sounds\\glint.ogg"));
    Look("well_glint");
    MoveTo(260, 200);
    EXPECT_FALSE(glint->IsVisible());

    // A click on the water splashes and rings the ripple out.
    CGameObject* ripple = g_CurrentScene->FindObject("village_well_ripple", 0, 0);
    ASSERT_NE(ripple, nullptr);
    Click(512, 322);
    EXPECT_TRUE(g_SoundManager->IsPlaying("sounds\\splash.ogg"));
    Settle();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_TRUE(ripple->IsVisible());
    EXPECT_EQ(ripple->m_scale.x, 1.0f) << "grown to its size";

    // The frame takes no click; beside it, on the dimmed square, the close-up closes.
    Click(222, 300);
    Settle();
    EXPECT_EQ(Current(), "scenes\\town\\town_well.slm");
    Click(100, 100);
    Settle();
    EXPECT_EQ(Current(), "scenes\\town\\town_square.slm");
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(g_SceneManager->Scenes().size(), 1u) << "the closed close-up is deleted";
}

// The hall's way out: a sign by the door whose action fades out, changes to the square
// and fades in again.
TEST_F(SamplePlay, TheHallDoorLeadsToTheSquare)
{
    Go("fade out, scene change town_hall, fade in");
    ASSERT_EQ(Current(), "scenes\\town\\town_hall.slm");
    MoveTo(140, 605); // the sign to the square
    Click(140, 605);
    Frame();
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("fade", "out"));
    Settle();
    EXPECT_EQ(Current(), "scenes\\town\\town_square.slm");
    EXPECT_EQ(g_SceneManager->Scenes().size(), 1u);
    EXPECT_EQ(g_GameState->GetLastLocation(), "town_square");
}

// The shed from the square's door: each listed thing clicked where the pixel pick
// finds it (clicks on the conversation and the take while the script runs), until
// the list's first completion gives the key. Opened again, the key is no longer
// there to list, and the new list's completion runs the second event.
class ShedPlay : public SamplePlay {
protected:
    void SetUp() override
    {
        SamplePlay::SetUp();
        g_GameState->SetProfileName("Player");
        LoadNodeData();
        Go("scene change town_square, fade in");
    }
    void TearDown() override
    {
        FreeNodeData();
        SamplePlay::TearDown();
    }

    CPuzzleHog* OpenShed()
    {
        Click(140, 400); // the shed door
        Settle();
        EXPECT_EQ(Current(), "scenes\\town\\town_shed.slm");
        return g_CurrentScene ? dynamic_cast<CPuzzleHog*>(g_CurrentScene->screen.get()) : nullptr;
    }
    // A point where the pixel pick answers with the object.
    bool PointOn(CGameObject* object, int* x, int* y)
    {
        const int left = static_cast<int>(object->m_position.x), top = static_cast<int>(object->m_position.y);
        for (int dy = 0; dy < object->m_height; dy += 2) {
            for (int dx = 0; dx < object->m_width; dx += 2) {
                if (g_CurrentScene->PickItem(left + dx, top + dy) == object) {
                    *x = left + dx;
                    *y = top + dy;
                    return true;
                }
            }
        }
        return false;
    }
    // Finds every listed thing by clicks.
    void FindAll(CPuzzleHog& screen)
    {
        std::vector<CGameObject*> things;
        for (int i = 0; i < static_cast<int>(screen.List().Entries().size()); ++i)
            things.push_back(screen.EntryObject(i));
        for (CGameObject* thing : things) {
            int x = 0, y = 0;
            ASSERT_TRUE(PointOn(thing, &x, &y)) << thing->GetObjectName();
            Settle();
            Click(x, y);
            Frame();
        }
    }
    // Out by the cross, back in the square once the shed is deleted.
    void LeaveShed()
    {
        Click(32 + 950, 42 + 5);
        Settle();
        ASSERT_EQ(Current(), "scenes\\town\\town_square.slm");
        for (int i = 0; i < 3; ++i)
            Frame();
    }
    // Finds every listed thing, then plays the completion's script through, clicking
    // on while a line or a take waits for it.
    void Solve(CPuzzleHog& screen)
    {
        ASSERT_NO_FATAL_FAILURE(FindAll(screen));
        for (int i = 0; i < 1200 && g_EventLoop->IsBusy(); ++i) {
            Frame();
            if (i % 30 == 29)
                Click(512, 200);
        }
        EXPECT_FALSE(g_EventLoop->IsBusy());
    }
    static HogRecord StoredList()
    {
        HogRecord record{};
        g_GameState->GetHogList(0, record.data());
        return record;
    }
};

TEST_F(ShedPlay, TheShedsListIsSolvedByClicksForTheKeyAndAgainForTheSecondEvent)
{
    CPuzzleHog* screen = OpenShed();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->name, "shed_list");
    EXPECT_EQ(screen->List().FilledPositions(), kHogPositions);
    CGameObject* key = g_CurrentScene->FindObjectByName("Key", 0);
    ASSERT_NE(key, nullptr);
    bool keyListed = false;
    for (int i = 0; i < static_cast<int>(screen->List().Entries().size()); ++i)
        keyListed = keyListed || screen->EntryObject(i) == key;
    EXPECT_TRUE(keyListed) << "the key is required";
    Look("shed_list");

    Solve(*screen);
    EXPECT_TRUE(EvaluateCondition("has key")) << "the first completion gives the key";
    EXPECT_EQ(GetNodeTag("shed_list"), 1);
    EXPECT_FALSE(CHogList::HasList(StoredList()));
    EXPECT_EQ(Current(), "scenes\\town\\town_shed.slm") << "the player leaves by the frame or the cross";

    // Out by the cross, in again: a new list without the key, solved for the second event.
    ASSERT_NO_FATAL_FAILURE(LeaveShed());
    screen = OpenShed();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(CHogList::HasList(StoredList()));
    for (int i = 0; i < static_cast<int>(screen->List().Entries().size()); ++i)
        EXPECT_NE(screen->EntryObject(i)->GetObjectName(), std::string("Key"));
    Solve(*screen);
    EXPECT_EQ(GetNodeTag("shed_list"), 2);
    EXPECT_FALSE(CHogList::HasList(StoredList()));
    EXPECT_TRUE(EvaluateCondition("has key"));
}

// The list's first completion takes the key while the shed, which covers the bar's
// middle with its list bar and leaves the panel closed, is on screen: the key flies
// to the closed panel's "Items" button, where the player opens the panel to find it,
// and is seen over the list bar up to its landing; once out of the shed, the panel
// shows it in its cell.
TEST_F(ShedPlay, TheTakeOfTheKeyLandsOnTheClosedPanelsButtonAndIsSeenThere)
{
    constexpr uint32_t kKeyGold = 0xFFD4B040;
    CPuzzleHog* screen = OpenShed();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(FindAll(*screen));
    // Through the line and the hold, a click now and then, to the flight.
    InventoryItem* key = g_InventoryBar->Model().FindItem("key");
    ASSERT_NE(key, nullptr);
    for (int i = 0; i < 1200 && !(g_InventoryBar->takeItem == key && g_InventoryBar->takeState == TakeState::FlyToCell);
         ++i) {
        Frame();
        if (i % 30 == 29)
            Click(512, 200);
    }
    ASSERT_EQ(g_InventoryBar->takeState, TakeState::FlyToCell);
    const Rect button = g_InventoryBar->HandleRect(); // "Items", on the closed panel
    const int landX = g_InventoryBar->takeTarget.x + 128, landY = g_InventoryBar->takeTarget.y + 128;
    EXPECT_TRUE(button.Contains(landX, landY)) << "lands at " << landX << "," << landY;

    // The end of the flight, the picture drawn small about its middle, over the list bar.
    while (g_InventoryBar->takeState == TakeState::FlyToCell && g_InventoryBar->takeTimer > 0.15f)
        Frame();
    ASSERT_EQ(g_InventoryBar->takeState, TakeState::FlyToCell);
    const float t = g_InventoryBar->takeTimer;
    const int x = static_cast<int>(landX * (1 - t) + 512 * t), y = static_cast<int>(landY * (1 - t) + 384 * t);
    EXPECT_GT(y, screen->listPanel.top) << "over the list bar";
    const testing_support::BackBuffer frame = Look("shed_take_landing");
    bool seen = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            seen = seen || testing_support::ColourNear(frame.At(x + dx, y + dy), kKeyGold, 8);
    EXPECT_TRUE(seen) << "the key at " << x << "," << y << ": " << testing_support::Hex(frame.At(x, y));
    EXPECT_EQ(g_InventoryBar->panelState, kPanelClosed) << "the shed uses no panel";

    for (int i = 0; i < 600 && g_EventLoop->IsBusy(); ++i)
        Frame();
    ASSERT_FALSE(g_EventLoop->IsBusy());
    EXPECT_TRUE(EvaluateCondition("has key"));
    ASSERT_NO_FATAL_FAILURE(LeaveShed());
    MoveTo((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    for (int i = 0; i < 120 && g_InventoryBar->panelState != kPanelOpen; ++i)
        Frame();
    ASSERT_EQ(g_InventoryBar->panelState, kPanelOpen);
    const Point16 cell = g_InventoryBar->CellCorner(static_cast<int16_t>(key->state));
    EXPECT_TRUE(Near(Look("square_panel_key").At(cell.x + 37, cell.y + 37), kKeyGold)) << "the key in its cell";
}

// Everything found, the bar's hint has nothing to point at: the answer that there is
// nothing more to find costs no charge, and while its line shows, a click on the cross
// closes the shed at once.
TEST_F(ShedPlay, AHintWithNothingLeftCostsNothingAndTheCrossAnswersAtOnce)
{
    CPuzzleHog* screen = OpenShed();
    ASSERT_NE(screen, nullptr);
    Solve(*screen);
    ASSERT_EQ(Current(), "scenes\\town\\town_shed.slm");
    g_GameState->hintCharge = kHintRecharge; // charged again, as after 45 seconds
    Settle();
    const Rect& hint = g_InventoryBar->ButtonRect(kButtonHint);
    Click((hint.left + hint.right) / 2, (hint.top + hint.bottom) / 2);
    for (int i = 0; i < 60 && !g_EventLoop->IsCurrentEvent("conv", "gen_nothing"); ++i)
        Frame();
    ASSERT_TRUE(g_EventLoop->IsCurrentEvent("conv", "gen_nothing"));
    EXPECT_EQ(g_GameState->hintCharge, kHintRecharge) << "a hint that gives nothing costs nothing";
    for (int i = 0; i < 30; ++i) // the line shows
        Frame();
    ASSERT_TRUE(g_EventLoop->IsCurrentEvent("conv", "gen_nothing"));

    Click(32 + 950, 42 + 5); // the cross, once
    for (int i = 0; i < 120 && Current() != "scenes\\town\\town_square.slm"; ++i)
        Frame();
    EXPECT_EQ(Current(), "scenes\\town\\town_square.slm");
}

// The shed with its third horseshoe never shown: no new list takes the horseshoes,
// whose set could never be completed, so every list holds sixteen things a click can
// find and comes back as it was on the next visit.
class ShedWithAHiddenHorseshoe : public ShedPlay {
protected:
    static void SetUpTestSuite()
    {
        s_game = std::make_unique<edited_sample::CEditedSample>(
            "town_shed", "  position 840 480 0\n  set 1\n", "  position 840 480 0\n  visible \"0\"\n  set 1\n");
    }
    static void TearDownTestSuite() { s_game.reset(); }
    std::string GameFolder() override { return s_game->Path(); }
    void SetUp() override
    {
        ASSERT_TRUE(s_game->IsReady());
        ShedPlay::SetUp();
    }
    static std::unique_ptr<edited_sample::CEditedSample> s_game;
};

std::unique_ptr<edited_sample::CEditedSample> ShedWithAHiddenHorseshoe::s_game;

TEST_F(ShedWithAHiddenHorseshoe, NewListsTakeNoSetWithAHiddenPartAndComeBackOnTheNextVisit)
{
    for (unsigned int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        g_GameState->SetHogList(0, HogRecord{}.data()); // no list stored: the visit draws one
        SeedGameRandom(seed);
        CPuzzleHog* screen = OpenShed();
        ASSERT_NE(screen, nullptr);
        CGameObject* hidden = g_CurrentScene->FindObjectByName("Horseshoe", 2);
        ASSERT_NE(hidden, nullptr);
        ASSERT_FALSE(hidden->IsVisible());
        EXPECT_EQ(screen->List().FilledPositions(), kHogPositions);
        for (int i = 0; i < static_cast<int>(screen->List().Entries().size()); ++i) {
            EXPECT_TRUE(screen->EntryObject(i)->IsVisible()) << screen->EntryObject(i)->GetObjectName();
            EXPECT_NE(screen->EntryObject(i)->GetObjectName(), std::string("Horseshoe"));
        }
        const HogRecord drawn = StoredList();
        ASSERT_TRUE(CHogList::HasList(drawn));

        // Out by the cross and in again: the same list.
        ASSERT_NO_FATAL_FAILURE(LeaveShed());
        screen = OpenShed();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(StoredList(), drawn) << "the list of the last visit";
        ASSERT_NO_FATAL_FAILURE(LeaveShed());
    }
}

// Every row of the shed's list lies on the screen, the fourth too: each name's cell,
// and its line centred in the cell with the font's shadow, end above the screen's
// bottom, with room below the line for the bar's edge.
TEST_F(ShedPlay, EveryRowOfTheListLiesOnTheScreen)
{
    constexpr int kScreenBottom = 768;
    CPuzzleHog* screen = OpenShed();
    ASSERT_NE(screen, nullptr);
    g_CurrentScene->texts.Clear();
    screen->DrawList();
    ASSERT_EQ(g_CurrentScene->texts.Items().size(), static_cast<size_t>(kHogPositions));
    int lastRow = 0;
    for (const auto& item : g_CurrentScene->texts.Items()) {
        SCOPED_TRACE(item->text);
        int width = 0, height = 0;
        EXPECT_EQ(g_Interface->MeasureTextBox(item->font, item->box, item->text, &width, &height, item->flags), 1);
        const int top = item->box.top + (item->box.Height() - height) / 2;
        const int bottom = top + height + 1; // the shadow lies a pixel lower
        EXPECT_GE(item->box.top, 0);
        EXPECT_LE(item->box.bottom, kScreenBottom);
        EXPECT_LE(bottom, kScreenBottom - 2);
        lastRow += item->box.top == screen->listPanel.top + 3 * (screen->listPanel.Height() / 4);
    }
    EXPECT_EQ(lastRow, 4) << "four names in the bottom row";
}

// The main menu's Help pages through the help and Esc closes it; in the square the
// bar's menu button opens the in-game menu, whose Help shows the square's help and
// whose Quit asks first: Esc keeps the game, Yes fades out and ends the program.
TEST_F(SamplePlay, HelpFromTheMainMenuAndQuittingFromTheGameMenu)
{
    // A player saved before, so that the menu's profile check asks for no name.
    std::string player(sizeof(ProfileRecord), '\0');
    player.replace(0, 3, "Ada");
    testing_support::WriteFile(g_GameState->GetSlotPath(0), player);
    ToMainMenu();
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
    Click(136, 700);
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
    EXPECT_EQ(g_Interface->screenFadeMode, ScreenFade::ToBlack);
    EXPECT_EQ(g_Interface->screenFadeAlpha, 255.0f) << "the screen went black first";
    EXPECT_EQ(Current(), "scenes\\ui\\ui_ingame.slm") << "the question closed";
}

} // namespace
