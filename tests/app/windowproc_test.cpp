// The window procedure as a table of messages with their results and effects,
// then the pause and resume rules and the cursor.
#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "backend/sys/cursor.h"
#include "backend/sys/messages.h"
#include "backend/sys/sdlwindow.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "shell_fixture.h"
#include "script/eventloop.h"
#include "state/gamestate.h"
#include "ui/interface.h"

namespace {

using shell_fixture::ShellTest;
using Lines = std::vector<std::string>;

// Marks an expectation a row leaves open. The checked values are 0 and 1, so INT_MIN can't be
// mistaken for one of them.
constexpr int kAny = INT_MIN;

// The fields up to lParam set up the state and the message; those from result on are what must
// come of it. Rows fill the fields by position, so a new field belongs at the end with a default,
// or the values in the existing rows shift.
struct MessageCase {
    const char* name;
    bool fullScreen;
    bool active;
    bool paused;
    int desktopWidth;
    bool iconic;
    sys::UINT message;
    sys::WPARAM wParam;
    sys::LPARAM lParam;
    sys::LRESULT result;
    Lines calls;
    // From here on the fields have defaults, so most rows stop at calls. A row that sets a later
    // one must spell out those before it: the inactive paint ends in "true, kAny, 1, 1" to reach
    // presents.
    bool windowAlive = true;
    int fullScreenAfter = kAny;
    int pausedAfter = kAny;
    int presents = 0;
};

class WindowProcedure : public ShellTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(WindowProcedure, HandlesEachMessageAsTheTableSays)
{
    const MessageCase& c = GetParam();
    ASSERT_TRUE(Start());
    // The row's state goes in after Start, so it is the row's values and not those of start-up
    // that the message meets.
    g_GameState->options.fullScreen = c.fullScreen ? 1 : 0;
    IsAppActive = c.active;
    IsAppPaused = c.paused;
    DesktopWidth = c.desktopWidth;
    // The height follows from the width: 1024 gives a 1024 by 768 desktop, just the size of the
    // game, and any other width gets 1080 lines.
    DesktopHeight = c.desktopWidth == 1024 ? 768 : 1080;
    sys::SetIconic(GameWindow, c.iconic);
    // Frames presented during start-up must not count towards the row's presents.
    gfx::ResetPresentCount();
    // A copy of the handle, because the rows that close the game leave GameWindow null and the old
    // handle is still needed to ask whether the window lives.
    const sys::HWND window = GameWindow;

    const sys::LRESULT result = sys::SendMessage(window, c.message, c.wParam, c.lParam);

    EXPECT_EQ(result, c.result);
    // The whole log is compared, so a missing, extra or reordered call fails. It isn't cleared
    // first: the rows that expect no calls rely on Start leaving it empty.
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(sys::IsWindow(window), c.windowAlive);
    EXPECT_EQ(GameWindow != nullptr, c.windowAlive);
    if (c.fullScreenAfter != kAny) {
        EXPECT_EQ(g_GameState->options.fullScreen, c.fullScreenAfter);
    }
    if (c.pausedAfter != kAny) {
        EXPECT_EQ(IsAppPaused, c.pausedAfter != 0);
    }
    EXPECT_EQ(gfx::GetPresentCount(), c.presents);
}

// The calls of one switch between window and full screen. All five owners let go of the device
// before the first one is reset, and both halves run in the same order.
const Lines kToggle = {"InventoryBar.OnLostDevice", "Interface.OnLostDevice", "SceneManager.OnLostDevice",
                       "Dialogue.OnLostDevice", "Tutorial.OnLostDevice", "InventoryBar.OnResetDevice",
                       "Interface.OnResetDevice", "SceneManager.OnResetDevice", "Dialogue.OnResetDevice",
                       "Tutorial.OnResetDevice"};

// Columns: name, full screen, active, paused, desktop width, minimized; message,
// wParam, lParam; result, calls, window alive, full screen after, paused after, presents.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowProcedure,
    ::testing::Values(
        MessageCase{"Create", true, true, false, 1920, false, sys::WM_CREATE, 0, 0, 0, {}},
        MessageCase{"KeyDownIgnored", true, true, false, 1920, false, sys::WM_KEYDOWN, 'A', 0, 0, {}},
        MessageCase{"SysKeyOtherThanF4", true, true, false, 1920, false, sys::WM_SYSKEYDOWN, 'X', 0, 0, {}},
        MessageCase{"AltF4Closes", true, true, false, 1920, false, sys::WM_SYSKEYDOWN, sys::VK_F4, 0, 0, {}, false},
        MessageCase{"AltEnterLeavesFullScreen", true, true, false, 1920, false, sys::WM_SYSCOMMAND,
                    sys::SC_KEYMENU, 13, 0, kToggle, true, 0},
        MessageCase{"AltEnterEntersFullScreen", false, true, false, 1920, false, sys::WM_SYSCOMMAND,
                    sys::SC_KEYMENU, 13, 0, kToggle, true, 1},
        MessageCase{"AltEnterOnASmallDesktop", true, true, false, 1024, false, sys::WM_SYSCOMMAND,
                    sys::SC_KEYMENU, 13, 0, {"EventLoop.AddEvents scene open ui_ok resolution1"}, true, 1},
        MessageCase{"AltEnterIntoFullScreenOnASmallDesktop", false, true, false, 1024, false,
                    sys::WM_SYSCOMMAND, sys::SC_KEYMENU, 13, 0, kToggle, true, 1},
        MessageCase{"AltAloneRefused", true, true, false, 1920, false, sys::WM_SYSCOMMAND, sys::SC_KEYMENU, 0, 1,
                    {}},
        MessageCase{"AltLetterRefused", false, true, false, 1920, false, sys::WM_SYSCOMMAND, sys::SC_KEYMENU,
                    'f', 1, {}},
        MessageCase{"SystemMenuRefused", false, true, false, 1920, false, sys::WM_SYSCOMMAND,
                    sys::SC_MOUSEMENU, 0, 1, {}},
        MessageCase{"SizingRefused", false, true, false, 1920, false, sys::WM_SYSCOMMAND, sys::SC_SIZE | 3, 0,
                    1, {}},
        MessageCase{"MoveRefusedInFullScreen", true, true, false, 1920, false, sys::WM_SYSCOMMAND, sys::SC_MOVE,
                    0, 1, {}},
        MessageCase{"MovePassedOnInAWindow", false, true, false, 1920, false, sys::WM_SYSCOMMAND, sys::SC_MOVE,
                    0, 0, {}},
        MessageCase{"MonitorPowerRefusedInFullScreen", true, true, false, 1920, false, sys::WM_SYSCOMMAND,
                    sys::SC_MONITORPOWER, 2, 1, {}},
        MessageCase{"MaximizeRefused", false, true, false, 1920, false, sys::WM_SYSCOMMAND, sys::SC_MAXIMIZE, 0,
                    1, {}},
        MessageCase{"MaximizePassedOnWhenMinimized", false, true, false, 1920, true, sys::WM_SYSCOMMAND,
                    sys::SC_MAXIMIZE, 0, 0, {}},
        MessageCase{"CloseBoxEndsTheGame", false, true, false, 1920, false, sys::WM_SYSCOMMAND, sys::SC_CLOSE, 0,
                    0, {}, false},
        MessageCase{"MinimizePassedOn", false, true, false, 1920, false, sys::WM_SYSCOMMAND, sys::SC_MINIMIZE,
                    0, 0, {}},
        MessageCase{"ClickWhilePausedOnlyResumes", false, true, true, 1920, false, sys::WM_LBUTTONDOWN, 0, 0, 0,
                    {"SoundManager.ResumeAll"}, true, kAny, 0},
        MessageCase{"MiddleButtonIgnored", true, true, false, 1920, false, sys::WM_MBUTTONDOWN, 0, 0, 0, {}},
        MessageCase{"MovingFeedsTheSound", false, true, false, 1920, false, sys::WM_MOVING, 0, 0, 0,
                    {"SoundManager.Update"}},
        MessageCase{"HitTestInFullScreen", true, true, false, 1920, false, sys::WM_NCHITTEST, 0, 0,
                    sys::HTCLIENT, {}},
        MessageCase{"HitTestInAWindowPassedOn", false, true, false, 1920, false, sys::WM_NCHITTEST, 0, 0, 0, {}},
        MessageCase{"CursorSetWhileActive", true, true, false, 1920, false, sys::WM_SETCURSOR, 0, 0, 1, {}},
        MessageCase{"CursorLeftToTheSystemWhileInactive", true, false, false, 1920, false, sys::WM_SETCURSOR, 0,
                    0, 0, {}},
        MessageCase{"PaintWhileActivePassedOn", false, true, false, 1920, false, sys::WM_PAINT, 0, 0, 0, {}},
        MessageCase{"PaintWhileInactiveInAWindowPresents", false, false, true, 1920, false, sys::WM_PAINT, 0, 0,
                    0, {"SceneManager.Render", "Interface.Render"}, true, kAny, 1, 1},
        MessageCase{"PaintWhileInactiveInFullScreenDrawsNothing", true, false, false, 1920, false, sys::WM_PAINT,
                    0, 0, 0, {}}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// The messages that reach the interface, with the sample's square current and the
// player free to act: what each does there (markers, the click road, the screen).
class NotingScreen : public CPuzzle {
public:
    // The log belongs to the caller and must outlive every handler call made on this screen.
    explicit NotingScreen(std::string* log) : m_log(log) {}
    // Each entry ends in a space, so several would stay apart in the one string, and the expected
    // texts in the table carry that space too.
    void OnMouseUp(int16_t x, int16_t y) override { *m_log += "up " + std::to_string(x) + "," + std::to_string(y) + " "; }
    void OnChar(int c) override { *m_log += "char " + std::to_string(c) + " "; }

private:
    std::string* m_log;
};

// The fields up to markersBefore are set before the message; markersAfter, queue and screen are
// compared after it.
struct InterfaceMessageCase {
    const char* name;
    bool active;
    bool paused;
    sys::UINT message;
    sys::WPARAM wParam;
    // The position goes in through MouseX and MouseY, since the test sends every message with an
    // lParam of 0. Fractions are allowed: 100.9 must reach the screen as 100.
    float mouseX, mouseY;
    float markersBefore, markersAfter;
    Lines queue; // the script queue after the message
    std::string screen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row is printed as raw bytes.
void PrintTo(const InterfaceMessageCase& c, std::ostream* out)
{
    *out << c.name;
}

class InterfaceMessages : public ShellTest, public ::testing::WithParamInterface<InterfaceMessageCase> {
protected:
    // The square through the game's own script, on a fake clock, until nothing runs.
    void EnterTheSquare()
    {
        // The fake clock comes first and the frame clock is reset after it, so that the first
        // frame isn't measured from a real time taken earlier.
        sys::SetFakeClock(1000);
        ResetFrameClock();
        // Drops whatever start-up queued, so only the change to the square runs.
        g_EventLoop->ClearEvents();
        g_EventLoop->AddEvents("scene change town_square, fade in", nullptr);
        // Waits for both an idle script and permitted input. The limit of 100 frames, 1.6 seconds
        // of fake time at 16 ms each, keeps a script that never ends from hanging the test; the
        // caller asserts that the square was really reached.
        for (int i = 0; i < 100 && (g_EventLoop->IsBusy() || !g_Interface->IsInputAllowed()); ++i) {
            sys::AdvanceFakeClock(16);
            RunFrameLoop(1);
        }
        sys::UseRealClock();
    }
};

TEST_P(InterfaceMessages, ReachTheInterfaceWithTheirEffect)
{
    const InterfaceMessageCase& c = GetParam();
    ASSERT_TRUE(Start());
    g_GameState->options.fullScreen = 0;
    // The way into the square is walked as an active game in every row. The row's own active and
    // paused values follow once the square has settled, so even an inactive row starts from the
    // same scene.
    IsAppActive = true;
    EnterTheSquare();
    // Both asserts stop a row whose entry ran out of frames, and this one also guards the use of
    // the scene below.
    ASSERT_NE(g_CurrentScene, nullptr);
    ASSERT_TRUE(g_Interface->IsInputAllowed());
    std::string log;
    // The scene takes ownership of the noting screen in place of the one it had, so what reaches
    // the screen ends up in log.
    g_CurrentScene->screen = std::make_unique<NotingScreen>(&log);
    IsAppActive = c.active;
    IsAppPaused = c.paused;
    MouseX = c.mouseX;
    MouseY = c.mouseY;
    // Set after the last frame of the entry, so no frame can change the timer before the message
    // does.
    g_Interface->markerTimer = c.markersBefore;

    sys::SendMessage(GameWindow, c.message, c.wParam, 0);

    EXPECT_FLOAT_EQ(g_Interface->markerTimer, c.markersAfter);
    Lines queue;
    // Each record becomes one line of command and two arguments joined by spaces, as in "scene
    // open town_well". An empty argument would still leave its space.
    for (const EventRecord& record : g_EventLoop->GetQueue())
        queue.push_back(record.command + " " + record.argument1 + " " + record.argument2);
    // Compared whole, so an empty list in a row proves that the message queued no script.
    EXPECT_EQ(queue, c.queue);
    EXPECT_EQ(log, c.screen);
    // Only a press of the left button ends the pause. The release row is paused as well, but it is
    // left out of this check.
    if (c.paused && c.message == sys::WM_LBUTTONDOWN) {
        EXPECT_FALSE(IsAppPaused);
    }
}

// The well lies at (430, 380) to (590, 580); its action opens its close-up.
INSTANTIATE_TEST_SUITE_P(
    Table, InterfaceMessages,
    ::testing::Values(
        InterfaceMessageCase{"KeyUpFromTheLowByteReleasesTheMarkers", true, false, sys::WM_KEYUP, 0x141, 512, 384,
                             kMarkersHeld, kMarkersReleased, {}, ""},
        InterfaceMessageCase{"SpaceFromTheLowByteShowsThem", true, false, sys::WM_CHAR, 0x120, 512, 384, 0.0f,
                             kMarkersHeld, {}, "char 32 "},
        InterfaceMessageCase{"CharactersGoToTheScreen", false, false, sys::WM_CHAR, 0x161, 512, 384, 0.0f, 0.0f, {},
                             "char 97 "},
        InterfaceMessageCase{"ClickTakesTheRoad", true, false, sys::WM_LBUTTONDOWN, 0, 500.5f, 450.0f,
                             kMarkersHeld, 0.0f, {"scene open town_well"}, ""},
        InterfaceMessageCase{"ClickWhileInactiveDoesNothing", false, false, sys::WM_LBUTTONDOWN, 0, 500, 450,
                             kMarkersHeld, kMarkersHeld, {}, ""},
        InterfaceMessageCase{"ClickWhilePausedOnlyResumes", true, true, sys::WM_LBUTTONDOWN, 0, 500, 450,
                             kMarkersHeld, kMarkersHeld, {}, ""},
        // A captured mouse above the window: the position is clamped, not wrapped.
        InterfaceMessageCase{"ReleaseReachesTheScreenEvenInactive", false, true, sys::WM_LBUTTONUP, 0, 100.9f,
                             -7.0f, 0.0f, 0.0f, {}, "up 100,0 "},
        InterfaceMessageCase{"RightButtonDownShowsTheMarkers", true, false, sys::WM_RBUTTONDOWN, 0, 100, 0, 0.0f,
                             kMarkersHeld, {}, ""},
        InterfaceMessageCase{"RightButtonUpReleasesThemEvenInactive", false, false, sys::WM_RBUTTONUP, 0, 100, 0,
                             kMarkersHeld, kMarkersReleased, {}, ""}),
    [](const ::testing::TestParamInfo<InterfaceMessageCase>& info) { return std::string(info.param.name); });

using WindowProcedureState = ShellTest;

// Equal smallest and largest track sizes leave no room to resize. The position centres the window
// on the 1920 by 1080 desktop, with the top 10 pixels higher: x is 448 and y is 156 - 10 = 146.
TEST_F(WindowProcedureState, GetMinMaxInfoHoldsAWindowAtItsSize)
{
    ASSERT_TRUE(Start());
    g_GameState->options.fullScreen = 0;
    sys::MINMAXINFO info;
    // The structure travels as a pointer in lParam and the handler fills it in place, so it has to
    // live until SendMessage returns.
    EXPECT_EQ(sys::SendMessage(GameWindow, sys::WM_GETMINMAXINFO, 0, reinterpret_cast<sys::LPARAM>(&info)), 0);
    EXPECT_EQ(info.minTrackSize.x, 1024);
    EXPECT_EQ(info.minTrackSize.y, 768);
    EXPECT_EQ(info.maxTrackSize.x, 1024);
    EXPECT_EQ(info.maxTrackSize.y, 768);
    EXPECT_EQ(info.maxPosition.x, (1920 - 1024) / 2);
    EXPECT_EQ(info.maxPosition.y, (1080 - 768) / 2 - 10);
}

// Goes through the SDL queue and Pump instead of SendMessage, so the translation of the event is
// covered too. Before any move the position is the middle of the 1024 by 768 picture.
TEST_F(WindowProcedureState, MouseMovesAreStoredInLogicalPixels)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(MouseX, 512.0f) << "before the first move";
    EXPECT_EQ(MouseY, 384.0f);
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    // The event is built by hand, so it has to name the game's window itself.
    motion.motion.windowID = SDL_GetWindowID(sys::GetSdlWindow(GameWindow));
    motion.motion.x = 300;
    motion.motion.y = 200;
    SDL_PushEvent(&motion);
    Pump();
    EXPECT_EQ(MouseX, 300.0f);
    EXPECT_EQ(MouseY, 200.0f);
}

// A result of 0 proves little here, as a switch that takes place returns 0 too. The unchanged
// option and the empty log show that nothing was switched.
TEST_F(WindowProcedureState, AltEnterIsIgnoredWhileTheDeviceIsLost)
{
    ASSERT_TRUE(Start());
    IsDeviceLost = true;
    EXPECT_EQ(sys::SendMessage(GameWindow, sys::WM_SYSCOMMAND, sys::SC_KEYMENU, 13), 0);
    EXPECT_EQ(g_GameState->options.fullScreen, 1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(IsAppRunning);
}

// The last field is the expected outcome. A pause needs a window, not minimized, with the bar in
// its scene: the first row meets all three conditions and each of the others breaks just one.
struct PauseCase {
    const char* name;
    bool fullScreen;
    bool iconic;
    bool sceneWithBar;
    bool paused;
};

// The scene manager while it lives: its stack holds a scene with the bar, or none.
// The one start-up made is put back when it ends.
class SceneManagerWithBar : public CSceneManager {
public:
    // The caller passes g_SceneManager as started, and that argument is read before the body
    // overwrites the global, so the old manager is kept.
    SceneManagerWithBar(bool withBar, CSceneManager* started) : m_withBar(withBar), m_started(started)
    {
        g_SceneManager = this;
    }
    // The global must not keep pointing at this object once it is gone. The started manager is
    // only borrowed and isn't deleted here.
    ~SceneManagerWithBar() override { g_SceneManager = m_started; }
    // A default CScene stands for a scene with the bar; null stands for none at all.
    CScene* GetTopVisibleScene() override { return m_withBar ? &m_scene : nullptr; }

private:
    bool m_withBar;
    CSceneManager* m_started;
    CScene m_scene;
};

class PauseRules : public ShellTest, public ::testing::WithParamInterface<PauseCase> {};

// Three steps run in order on the same window: deactivation, activation and a click. Each is
// checked against the row's one expectation, and the log is cleared between them so that each step
// sees only its own calls.
TEST_P(PauseRules, DeactivationPausesOnlyAWindowedSceneWithTheBar)
{
    const PauseCase& c = GetParam();
    ASSERT_TRUE(Start());
    g_GameState->options.fullScreen = c.fullScreen ? 1 : 0;
    sys::SetIconic(GameWindow, c.iconic);
    // Lives to the end of the test, so all three messages meet the same scene stack.
    SceneManagerWithBar scenes(c.sceneWithBar, g_SceneManager);

    sys::SendMessage(GameWindow, sys::WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(IsAppActive);
    EXPECT_EQ(IsAppPaused, c.paused);
    EXPECT_EQ(Calls(), Lines{"SoundManager.PauseAll"}) << "every deactivation pauses the sounds";
    EXPECT_FALSE(sys::GetClipRect(nullptr)) << "an inactive game frees the cursor";
    sys::MSG message;
    // The message is looked at only if one was waiting. For a row without a pause, an empty queue
    // and a first message of another kind both count as no repaint.
    const bool repaint = sys::PeekMessage(&message) && message.message == sys::WM_PAINT;
    EXPECT_EQ(repaint, c.paused) << "the pause notice is drawn by a repaint";
    // Whatever is still queued goes, so a pending repaint can't take part in the next steps.
    sys::FlushMessages();

    shell_test::Calls().clear();
    // The minimized row comes back as a normal window before it is activated, so from here on all
    // rows continue alike.
    sys::SetIconic(GameWindow, false);
    sys::SendMessage(GameWindow, sys::WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(IsAppActive);
    EXPECT_EQ(IsAppPaused, c.paused) << "a paused window stays frozen until clicked";
    // In the paused row the sounds stay silent on activation and resume with the click below; in
    // the others they resume at once, and the click resumes nothing.
    EXPECT_EQ(Calls(), c.paused ? Lines{} : Lines{"SoundManager.ResumeAll"});

    shell_test::Calls().clear();
    // Held markers make the click's effect visible: an ordinary click drops the timer to 0, while
    // one that only resumes leaves it as it was.
    g_Interface->markerTimer = kMarkersHeld;
    sys::SendMessage(GameWindow, sys::WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(IsAppPaused);
    EXPECT_EQ(Calls(), c.paused ? Lines{"SoundManager.ResumeAll"} : Lines{});
    EXPECT_EQ(g_Interface->markerTimer, c.paused ? kMarkersHeld : 0.0f) << "the resuming click does nothing else";
}

INSTANTIATE_TEST_SUITE_P(Table, PauseRules,
                         ::testing::Values(PauseCase{"WindowWithBar", false, false, true, true},
                                           PauseCase{"WindowInTheMenus", false, false, false, false},
                                           PauseCase{"MinimizedWindow", false, true, true, false},
                                           PauseCase{"FullScreen", true, false, true, false}),
                         [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// The cursor can be marked as outside only after the mouse leaves a window, so the test first goes
// from full screen to a window, sends the leave event, and then switches back with the mark still
// set.
TEST_F(WindowProcedureState, FullScreenCursorNeverStaysOutside)
{
    ASSERT_TRUE(Start());
    ToggleFullscreen();
    ASSERT_EQ(g_GameState->options.fullScreen, 0);
    SDL_Event leave = {};
    leave.type = SDL_WINDOWEVENT;
    leave.window.windowID = SDL_GetWindowID(sys::GetSdlWindow(GameWindow));
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    SDL_PushEvent(&leave);
    Pump();
    EXPECT_TRUE(IsCursorOutside) << "windowed, the mouse left the client area";

    // Alt+Enter now: in full screen the cursor must show again.
    sys::SendMessage(GameWindow, sys::WM_SYSCOMMAND, sys::SC_KEYMENU, 13);
    ASSERT_EQ(g_GameState->options.fullScreen, 1);
    g_GameState->options.customCursor = 1;
    // The result 1 says the game set the cursor itself. Handling this message in full screen is
    // also what clears the mark left over from the window.
    EXPECT_EQ(sys::SendMessage(GameWindow, sys::WM_SETCURSOR, 0, 0), 1);
    EXPECT_FALSE(IsCursorOutside);
    EXPECT_FALSE(sys::IsSystemCursorShown()) << "the game draws its own cursor";

    g_GameState->options.customCursor = 0;
    // The same message again, since the changed option is applied when the cursor is next set.
    sys::SendMessage(GameWindow, sys::WM_SETCURSOR, 0, 0);
    EXPECT_TRUE(sys::IsSystemCursorShown());
}

} // namespace
