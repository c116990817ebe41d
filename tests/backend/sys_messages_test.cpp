// SDL events in, window messages out: the translation table, the default
// procedure's behaviours, the queue's order, and mouse positions in logical pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "backend/sys/cursor.h"
#include "backend/sys/messages.h"
#include "backend/sys/sdlwindow.h"
#include "backend/sys/window.h"

namespace {

// Feeds hand-made SDL events to the message queue and checks what a window procedure receives,
// told as short strings. A test creates its window, pushes events that carry the window's SDL id,
// then pumps: each message is taken, translated and dispatched to the recording procedure, which
// adds a line to this list and mostly hands on to the default procedure. Creation itself sends
// messages, so tests clear the list after it when they compare only what follows. The list, the
// queue and the wait limit outlive a window, so the fixture resets them around each test.
std::vector<std::string> g_Seen;

// The number is added only where tests tell cases apart by it, so Enter going down reads "keydown
// 13" while a mouse move carries no position.
std::string Describe(sys::UINT message, sys::WPARAM wParam, sys::LPARAM lParam)
{
    switch (message) {
    case sys::WM_CREATE: return "create";
    case sys::WM_DESTROY: return "destroy";
    case sys::WM_PAINT: return "paint";
    case sys::WM_CLOSE: return "close";
    case sys::WM_ACTIVATEAPP: return "activate " + std::to_string(wParam);
    case sys::WM_SETCURSOR: return "setcursor";
    case sys::WM_KEYDOWN: return "keydown " + std::to_string(wParam);
    case sys::WM_KEYUP: return "keyup " + std::to_string(wParam);
    case sys::WM_CHAR: return "char " + std::to_string(wParam);
    case sys::WM_SYSKEYDOWN: return "syskeydown " + std::to_string(wParam);
    case sys::WM_SYSKEYUP: return "syskeyup " + std::to_string(wParam);
    case sys::WM_SYSCHAR: return "syschar " + std::to_string(wParam);
    case sys::WM_SYSCOMMAND:
        // This command has its character in lParam, not wParam: Alt+Enter reads "keymenu 13".
        if (wParam == sys::SC_KEYMENU)
            return "keymenu " + std::to_string(lParam);
        // The comparison is exact: a close command with low bits set would read "syscommand" and
        // its number.
        return wParam == sys::SC_CLOSE ? "sc_close" : "syscommand " + std::to_string(wParam);
    case sys::WM_MOUSEMOVE: return "mousemove";
    case sys::WM_LBUTTONDOWN: return "lbuttondown";
    case sys::WM_LBUTTONUP: return "lbuttonup";
    case sys::WM_RBUTTONDOWN: return "rbuttondown";
    case sys::WM_RBUTTONUP: return "rbuttonup";
    case sys::WM_MBUTTONDOWN: return "mbuttondown";
    case sys::WM_MBUTTONUP: return "mbuttonup";
    case sys::WM_MOVING: return "moving";
    // An unforeseen message keeps its number, so it fails a comparison instead of going unnoticed.
    default: return "message " + std::to_string(message);
    }
}

// Records before it acts, so messages that the default procedure sends from inside this call land
// after the one that caused them, as in "sc_close", "close", "destroy".
sys::LRESULT RecordingProc(sys::HWND window, sys::UINT message, sys::WPARAM wParam, sys::LPARAM lParam)
{
    g_Seen.push_back(Describe(message, wParam, lParam));
    // Quitting is left to the window procedure; without this post the pump would never record
    // "quit" after a close.
    if (message == sys::WM_DESTROY) {
        sys::PostQuitMessage(0);
        return 0;
    }
    return sys::DefWindowProc(window, message, wParam, lParam);
}

class SysMessages : public ::testing::Test {
protected:
    // Runs before each test, so registering the same class name again must succeed.
    void SetUp() override
    {
        sys::WNDCLASS windowClass;
        windowClass.windowProc = &RecordingProc;
        windowClass.className = "SysMessagesTest";
        ASSERT_TRUE(sys::RegisterClass(windowClass));
        sys::FlushMessages();
        g_Seen.clear();
    }
    void TearDown() override
    {
        // Tests that close the window, such as the Alt+F4 one, leave nothing to destroy here.
        if (sys::IsWindow(m_window))
            sys::DestroyWindow(m_window);
        // Destroying the window runs the recording procedure, which posts a quit message; flushed
        // here, it cannot end the next test's pump early.
        sys::FlushMessages();
        // Undoes the limit of 20 that the waiting test sets.
        sys::SetMessageWaitLimit(-1);
    }
    // Call it before any of the push helpers, since they address their events with the id stored
    // here. It leaves the creation messages in the list.
    void Create(bool fullScreen, int width = 1024, int height = 768)
    {
        // The style alone tells the two kinds of window apart; the size is passed on the same way
        // for both.
        const sys::DWORD style = fullScreen ? (sys::WS_VISIBLE | sys::WS_SYSMENU)
                                            : (sys::WS_VISIBLE | sys::WS_OVERLAPPEDWINDOW);
        m_window = sys::CreateWindowEx(0, "SysMessagesTest", "test", style, 0, 0, width, height);
        ASSERT_NE(m_window, nullptr);
        m_sdlId = SDL_GetWindowID(sys::GetSdlWindow(m_window));
    }
    // Dispatches everything waiting, as the frame loop does; stops at WM_QUIT.
    void Pump()
    {
        sys::MSG message;
        // The loop ends only when nothing waits. A paint message comes back until the window is
        // validated, so a procedure that neither validated nor passed paint on would keep this
        // running for ever.
        while (sys::PeekMessage(&message)) {
            // The quit message is not dispatched, so it is recorded here. Whatever still waits
            // behind it stays in the queue for the teardown to flush.
            if (message.message == sys::WM_QUIT) {
                g_Seen.push_back("quit");
                return;
            }
            // Translation must come before dispatch. The character it makes is taken ahead of the
            // SDL events already waiting, hence "keydown 13", "char 13" before the repeat's
            // "keydown 13".
            sys::TranslateMessage(&message);
            sys::DispatchMessage(&message);
        }
    }
    // The pressed state follows from the event type, so the two cannot disagree; a repeat is a
    // further key-down with the flag set.
    void PushKey(Uint32 type, SDL_Keycode key, Uint16 modifiers, bool repeat = false)
    {
        SDL_Event event = {};
        event.type = type;
        event.key.windowID = m_sdlId;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        // SDL copies the event into its own queue, so a local one is enough here and in the other
        // helpers.
        SDL_PushEvent(&event);
    }
    // The text is UTF-8. It is copied into the event's fixed array, so a longer string would be
    // cut short but still terminated.
    void PushText(const char* text)
    {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = m_sdlId;
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        SDL_PushEvent(&event);
    }
    void PushWindowEvent(Uint8 what)
    {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = m_sdlId;
        event.window.event = what;
        SDL_PushEvent(&event);
    }
    // Positions are window pixels, before any scaling to the logical screen. Motion and button
    // events use different members of the SDL union, so the id and position must go into the one
    // that matches the type.
    void PushMouse(Uint32 type, int x, int y, Uint8 button = 0)
    {
        SDL_Event event = {};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = m_sdlId;
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.windowID = m_sdlId;
            event.button.button = button;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }
    // Gives the recorded lines in order without those equal to an entry of skip. Cursor messages
    // are left out by default, so that expected lists need not name them.
    std::vector<std::string> Seen(std::vector<std::string> skip = {"setcursor"})
    {
        std::vector<std::string> kept;
        for (const std::string& entry : g_Seen) {
            bool skipped = false;
            for (const std::string& s : skip)
                skipped = skipped || entry == s;
            if (!skipped)
                kept.push_back(entry);
        }
        return kept;
    }

    sys::HWND m_window = nullptr;
    // Stays 0 until the window is created.
    Uint32 m_sdlId = 0;
};

using Lines = std::vector<std::string>;

// Activation is told on a change only. The window is active once created, so of the four focus
// events the first gain and the second loss give nothing.
TEST_F(SysMessages, CreationSendsCreateThenTheFirstActivation)
{
    Create(false);
    EXPECT_EQ(Seen(), (Lines{"create", "activate 1"}));
    g_Seen.clear();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); // no change: nothing
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    EXPECT_EQ(Seen(), (Lines{"activate 0", "activate 1"}));
}

struct KeyCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    SDL_Keycode key;
    Uint16 modifiers;
    Lines expected; // from the key press, its repeat and its release
};

class SysKeys : public SysMessages, public ::testing::WithParamInterface<KeyCase> {};

// All three key events wait in SDL's queue before the pump starts, so the expected order also
// shows that each character stays with its own key press.
TEST_P(SysKeys, KeysBecomeKeyCharacterAndSystemMessages)
{
    const KeyCase& c = GetParam();
    Create(false);
    g_Seen.clear();
    PushKey(SDL_KEYDOWN, c.key, c.modifiers);
    PushKey(SDL_KEYDOWN, c.key, c.modifiers, true);
    PushKey(SDL_KEYUP, c.key, c.modifiers);
    Pump();
    EXPECT_EQ(Seen(), c.expected);
}

// Enter gives a character on the repeat too, but Alt+Enter gives its character and menu command
// only once. The letter gives no character, since that comes with SDL's text event, and its code
// is 65 though SDLK_a is 97. Alt alone and F10 are system keys without another key held. Right Alt
// together with the mode flag is AltGr, which leaves Enter an ordinary key.
INSTANTIATE_TEST_SUITE_P(
    Table, SysKeys,
    ::testing::Values(
        KeyCase{"AltEnter", SDLK_RETURN, KMOD_LALT,
                {"syskeydown 13", "syschar 13", "keymenu 13", "syskeydown 13", "syskeyup 13"}},
        KeyCase{"RightAltEnter", SDLK_RETURN, KMOD_RALT,
                {"syskeydown 13", "syschar 13", "keymenu 13", "syskeydown 13", "syskeyup 13"}},
        KeyCase{"Enter", SDLK_RETURN, KMOD_NONE, {"keydown 13", "char 13", "keydown 13", "char 13", "keyup 13"}},
        KeyCase{"KeypadEnter", SDLK_KP_ENTER, KMOD_NONE,
                {"keydown 13", "char 13", "keydown 13", "char 13", "keyup 13"}},
        KeyCase{"Escape", SDLK_ESCAPE, KMOD_NONE, {"keydown 27", "char 27", "keydown 27", "char 27", "keyup 27"}},
        KeyCase{"Backspace", SDLK_BACKSPACE, KMOD_NONE, {"keydown 8", "char 8", "keydown 8", "char 8", "keyup 8"}},
        KeyCase{"Letter", SDLK_a, KMOD_NONE, {"keydown 65", "keydown 65", "keyup 65"}},
        KeyCase{"AltAlone", SDLK_LALT, KMOD_LALT, {"syskeydown 18", "syskeydown 18", "syskeyup 18"}},
        KeyCase{"F10", SDLK_F10, KMOD_NONE, {"syskeydown 121", "syskeydown 121", "syskeyup 121"}},
        KeyCase{"AltGrEnter", SDLK_RETURN, KMOD_RALT | KMOD_MODE,
                {"keydown 13", "char 13", "keydown 13", "char 13", "keyup 13"}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// One key press runs the whole chain: the system key becomes a close command, that a close
// message, that the destruction, and the recording procedure then posts the quit.
TEST_F(SysMessages, AltF4ClosesDestroysAndQuits)
{
    Create(false);
    g_Seen.clear();
    PushKey(SDL_KEYDOWN, SDLK_F4, KMOD_LALT);
    PushKey(SDL_KEYUP, SDLK_F4, KMOD_LALT); // arrives for a destroyed window: dropped
    Pump();
    EXPECT_EQ(Seen(), (Lines{"syskeydown 115", "sc_close", "close", "destroy", "quit"}));
    EXPECT_FALSE(sys::IsWindow(m_window));
}

// Both requests wait before the pump starts, yet the list holds a single chain: the second must
// not reach the window procedure again.
TEST_F(SysMessages, CloseBoxAndQuitEventBothEndInOneDestroy)
{
    Create(false);
    g_Seen.clear();
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit = {};
    quit.type = SDL_QUIT; // SIGTERM, or the window manager closing the last window
    SDL_PushEvent(&quit);
    Pump();
    EXPECT_EQ(Seen(), (Lines{"sc_close", "close", "destroy", "quit"}));
}

// One event can give several messages: " a" becomes 32 and 97, while the two bytes of é become the
// single character 233. No key is pushed, so the characters come from text events alone.
TEST_F(SysMessages, TypedTextArrivesAsWindows1252Characters)
{
    Create(false);
    g_Seen.clear();
    PushText(" a");
    PushText("\xC3\xA9");     // é
    PushText("\xE2\x82\xAC"); // the euro sign, 0x80 in Windows-1252
    PushText("\xE4\xB8\xAD"); // not in the code page: dropped
    Pump();
    EXPECT_EQ(Seen(), (Lines{"char 32", "char 97", "char 233", "char 128"}));
}

TEST_F(SysMessages, PaintComesWhenNothingElseWaitsAndUntilValidated)
{
    Create(false);
    g_Seen.clear();
    // Pushed before the move but expected after it, since paint yields to everything else.
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    PushWindowEvent(SDL_WINDOWEVENT_MOVED);
    Pump(); // the recording procedure passes paint on, and the default validates
    EXPECT_EQ(Seen(), (Lines{"moving", "paint"}));

    g_Seen.clear();
    // Invalidated before the key is posted, so order of arrival alone would put paint first.
    sys::InvalidateRect(m_window, nullptr, false);
    sys::PostMessage(m_window, sys::WM_KEYUP, 65, 0);
    sys::MSG message;
    ASSERT_TRUE(sys::PeekMessage(&message));
    EXPECT_EQ(message.message, sys::WM_KEYUP) << "posted messages come before paint";
    ASSERT_TRUE(sys::PeekMessage(&message));
    EXPECT_EQ(message.message, sys::WM_PAINT);
    // The messages are taken but not dispatched, so the default procedure gets no chance to
    // validate and paint comes again.
    ASSERT_TRUE(sys::PeekMessage(&message));
    EXPECT_EQ(message.message, sys::WM_PAINT) << "not validated yet";
    sys::ValidateRect(m_window, nullptr);
    EXPECT_FALSE(sys::PeekMessage(&message));
}

TEST_F(SysMessages, GetMessageWaitsAndReturnsTheQuitMessageItself)
{
    Create(false);
    // Without a limit the wait on an empty queue below would not end.
    sys::SetMessageWaitLimit(20);
    // Drops what creation left waiting, such as a first paint, so that the wait is really empty.
    sys::FlushMessages();
    sys::MSG message;
    EXPECT_FALSE(sys::GetMessage(&message)) << "the test limit ends an empty wait";
    sys::PostQuitMessage(3);
    // The result is true even for quit, unlike the Win32 call of this name, so a loop has to look
    // at the message itself.
    ASSERT_TRUE(sys::GetMessage(&message));
    EXPECT_EQ(message.message, sys::WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(SysMessages, MouseEventsGiveLogicalPositionsWithoutTheBars)
{
    // The scale is 800 / 768, about 1.0417, so 1024 becomes 1067 and the remaining 213 pixels make
    // a bar of about 106 on each side.
    Create(false, 1280, 800); // the 1024x768 picture is 1067x800 at x 106
    g_Seen.clear();
    PushMouse(SDL_MOUSEMOTION, 106 + 533, 400);
    PushMouse(SDL_MOUSEBUTTONDOWN, 106, 0, SDL_BUTTON_LEFT);
    PushMouse(SDL_MOUSEBUTTONUP, 106, 0, SDL_BUTTON_LEFT);
    // A press in the left bar still gives its message; only the position tells that it missed the
    // picture.
    PushMouse(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_RIGHT);
    PushMouse(SDL_MOUSEBUTTONUP, 0, 0, SDL_BUTTON_MIDDLE);
    Pump();
    EXPECT_EQ(Seen(), (Lines{"mousemove", "lbuttondown", "lbuttonup", "rbuttondown", "mbuttonup"}));

    sys::POINT point;
    PushMouse(SDL_MOUSEMOTION, 106, 0);
    Pump();
    ASSERT_TRUE(sys::GetCursorPos(&point));
    ASSERT_TRUE(sys::ScreenToClient(m_window, &point));
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);

    PushMouse(SDL_MOUSEMOTION, 106 + 533, 400);
    Pump();
    sys::GetCursorPos(&point);
    sys::ScreenToClient(m_window, &point);
    // Window pixel 533 of the picture is 533 / 1.0417, about 511.7, so rounding may give either
    // neighbour.
    EXPECT_NEAR(point.x, 511, 1);
    EXPECT_NEAR(point.y, 384, 1);

    // In the left bar the position lies outside the client area, as in a window.
    PushMouse(SDL_MOUSEMOTION, 10, 400);
    Pump();
    sys::GetCursorPos(&point);
    sys::ScreenToClient(m_window, &point);
    // Pixel 10 lies 96 to the left of the picture, about -92 in logical pixels; it is not pulled
    // to the edge.
    EXPECT_LT(point.x, 0);

    // Leaving the window: outside, whatever the last position was.
    PushMouse(SDL_MOUSEMOTION, 600, 400);
    // The motion just before lies inside the picture, near 474, 384, so only the leave event can
    // put the position outside.
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    Pump();
    sys::GetCursorPos(&point);
    sys::ScreenToClient(m_window, &point);
    sys::RECT client;
    sys::GetClientRect(m_window, &client);
    EXPECT_FALSE(point.x >= client.left && point.x < client.right && point.y >= client.top &&
                 point.y < client.bottom);
}

// The confinement is kept in logical pixels and put into window pixels again
// whenever the window's size changes (full screen came or went).
TEST_F(SysMessages, TheConfinementFollowsTheWindowsSize)
{
    Create(false);
    // The sides are left, top, right and bottom, so the area is 1020 wide and 764 high; SDL's
    // rectangles below hold width and height instead.
    const sys::RECT screen = {2, 2, 1022, 766};
    sys::ClipCursor(&screen);
    struct Size {
        int width, height;
        SDL_Rect area;
    };
    // At 2048x1536 everything doubles. At 1280x768 the scale is 1 but the bars are 128 wide, so
    // the left side moves from 2 to 130. The last size returns to the plain values, which shows
    // that no rounding or offset builds up.
    for (const Size& size : {Size{2048, 1536, {4, 4, 2040, 1528}}, Size{1280, 768, {130, 2, 1020, 764}},
                             Size{1024, 768, {2, 2, 1020, 764}}}) {
        sys::SetWindowPos(m_window, nullptr, 0, 0, size.width, size.height, sys::SWP_NOMOVE);
        Pump();
        const SDL_Rect* area = SDL_GetWindowMouseRect(sys::GetSdlWindow(m_window));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->x, size.area.x) << size.width << "x" << size.height;
        EXPECT_EQ(area->y, size.area.y) << size.width << "x" << size.height;
        EXPECT_EQ(area->w, size.area.w) << size.width << "x" << size.height;
        EXPECT_EQ(area->h, size.area.h) << size.width << "x" << size.height;
    }
    // Null lifts the confinement, and SDL then reports no rectangle at all.
    sys::ClipCursor(nullptr);
    EXPECT_EQ(SDL_GetWindowMouseRect(sys::GetSdlWindow(m_window)), nullptr);
}

// The last position is one less than the size: 2000 becomes 1023 on a screen 1024 wide, and -50
// becomes 0.
TEST_F(SysMessages, FullScreenPositionsAreClampedToTheScreen)
{
    Create(true);
    PushMouse(SDL_MOUSEMOTION, 2000, -50);
    Pump();
    sys::POINT point;
    ASSERT_TRUE(sys::GetCursorPos(&point));
    EXPECT_EQ(point.x, 1023);
    EXPECT_EQ(point.y, 0);
}

TEST_F(SysMessages, DefaultProcedureRefusesNothingButOnlyActsOnItsCommands)
{
    Create(false);
    g_Seen.clear();
    // Commands the default procedure does nothing with leave the window alone.
    for (sys::WPARAM command : {sys::SC_SIZE, sys::SC_MOVE, sys::SC_MAXIMIZE, sys::SC_MOUSEMENU,
                                sys::SC_MONITORPOWER, sys::SC_KEYMENU})
        EXPECT_EQ(sys::DefWindowProc(m_window, sys::WM_SYSCOMMAND, command, 0), 0);
    EXPECT_TRUE(sys::IsWindow(m_window));
    // The commands went straight to the default procedure, so an entry here could only be a
    // message it had sent on to the window.
    EXPECT_TRUE(g_Seen.empty());
    sys::SendMessage(m_window, sys::WM_SYSCOMMAND, sys::SC_CLOSE | 2, 0); // low bits are free
    EXPECT_FALSE(sys::IsWindow(m_window));
}

} // namespace

// Injected input comes out of the queue as the platform's would: a point of the
// logical screen, through a letterbox that scales it up, reads back as that same point
// at every pixel; keys and typed text give their messages and characters.
TEST_F(SysMessages, InjectedInputReadsBackAsTheSamePointsKeysAndCharacters)
{
    Create(false, 1440, 1080); // the screen scaled by 1.40625, no bars
    g_Seen.clear();
    // The way back must undo the rounding of the way out. 511 scales to 718.6; cut to 718 it would
    // read back as 510.6 and lose a pixel, while 719 gives 511.3.
    for (const sys::POINT logical : {sys::POINT{0, 0}, sys::POINT{1, 1}, sys::POINT{511, 383}, sys::POINT{1023, 767},
                                     sys::POINT{333, 555}}) {
        ASSERT_TRUE(sys::InjectMouseMove(logical.x, logical.y));
        Pump();
        sys::POINT point;
        ASSERT_TRUE(sys::GetCursorPos(&point));
        ASSERT_TRUE(sys::ScreenToClient(m_window, &point));
        EXPECT_EQ(point.x, logical.x);
        EXPECT_EQ(point.y, logical.y);
    }
    // Drops the moves, so that only buttons, keys and text are compared.
    g_Seen.clear();
    ASSERT_TRUE(sys::InjectMouseButton(sys::MouseButton::kLeft, true, 10, 20));
    ASSERT_TRUE(sys::InjectMouseButton(sys::MouseButton::kLeft, false, 10, 20));
    ASSERT_TRUE(sys::InjectMouseButton(sys::MouseButton::kRight, true, 10, 20));
    ASSERT_TRUE(sys::InjectKey(sys::VK_RETURN, true));
    ASSERT_TRUE(sys::InjectKey(sys::VK_RETURN, false));
    // A letter key gives only its key message; the characters expected after it come from the
    // injected text.
    ASSERT_TRUE(sys::InjectKey('Q', true));
    ASSERT_TRUE(sys::InjectText("a\xE9")); // Windows-1252 in, as the game's text is
    EXPECT_FALSE(sys::InjectKey(0x07, true)) << "no SDL key for it";
    Pump();
    EXPECT_EQ(Seen(), (Lines{"lbuttondown", "lbuttonup", "rbuttondown", "keydown 13", "char 13", "keyup 13",
                             "keydown 81", "char 97", "char 233"}));
}
