// The message queue over SDL's event queue. Each SDL event becomes the messages a
// Windows window would receive for it; posted messages, a pending repaint and the
// quit request come out in the same order as there.
#include "backend/sys/messages.h"

#include <cstring>
#include <deque>
#include <string>

#include "backend/sys/cursor.h"
#include "backend/sys/encoding.h"
#include "backend/sys/sdlwindow.h"

namespace sys {

namespace {

// Translates SDL events into window messages and hands them out one at a time. PeekMessage and
// GetMessage both go through TakeMessage, which empties g_Queue before it translates one more SDL
// event into it; DispatchMessage then calls the window's procedure, and DefWindowProc sends
// follow-up commands back to that same procedure. Injected input enters at SDL's own queue and so
// takes the same path as real input. The state is plain globals without a lock, so taking, posting
// and injecting belong on one thread.
std::deque<MSG> g_Queue;
// The quit request is a flag and not a queued message: WM_QUIT has no window, and TakeMessage
// drops queued messages whose window is not live.
bool g_QuitPosted = false;
int g_QuitCode = 0;
// The activation last reported to a window procedure, so that only a change of focus makes a
// WM_ACTIVATEAPP.
bool g_AppActive = false;
int g_WaitLimit = -1;
MouseState g_Mouse;

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_Queue.push_back({window, message, wParam, lParam});
}

// Left and right variants of a modifier fold into one code, and so do the two Enter keys. Keys not
// covered here become VK_UNKNOWN, so their presses still reach the window procedure.
WPARAM VirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<WPARAM>('A' + (key - SDLK_a));
    // SDL's digit key codes are the ASCII digits, which are the virtual keys too.
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<WPARAM>(key);
    // F1 to F12 are consecutive in SDL as in the virtual keys: F10 gives 0x70 + 9 = 0x79, which is
    // VK_F10.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<WPARAM>(key - SDLK_F1);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    default: return VK_UNKNOWN;
    }
}

// Alt as Windows sees it: either Alt key, but not AltGr (the mode switch).
bool AltHeld(Uint16 modifiers)
{
    return (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0;
}

// Packs the cursor's client position with x in the low word and y in the high one: (100, 50) gives
// 50 * 65536 + 100 = 3276900. Callers run NoteMouse first, so g_Mouse already holds the event's
// point.
LPARAM ClientPositionParam()
{
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(GetMainWindow(), &point);
    return MakeLParam(point.x, point.y);
}

void NoteMouse(int x, int y)
{
    g_Mouse.x = x;
    g_Mouse.y = y;
    g_Mouse.overWindow = true;
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    // SDL events can still arrive for a window that was destroyed; the lookup finds live windows
    // only, so they end here.
    CWindow* window = FindWindowBySdlId(event.windowID);
    if (!window)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        const bool active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        // SendFirstActivation has already set the flag for a new window, so the focus event that
        // follows its creation does not activate it a second time.
        if (active != g_AppActive) {
            g_AppActive = active;
            Post(window, WM_ACTIVATEAPP, active ? 1 : 0, 0);
        }
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        // Exposure sets a flag and not a message, so several exposures before the next WM_PAINT
        // cost one repaint.
        window->paintPending = true;
        break;
    case SDL_WINDOWEVENT_MOVED:
        Post(window, WM_MOVING, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The letterbox moved (full screen came or went, a window manager resized
        // the window): the confinement's window pixels with it.
        RefreshClientSize(window);
        // Must follow the size refresh, because the clip is worked out for the window's present
        // size.
        ApplyCursorClip(window);
        break;
    case SDL_WINDOWEVENT_ENTER:
        g_Mouse.overWindow = true;
        Post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MakeLParam(HTCLIENT, WM_MOUSEMOVE));
        break;
    case SDL_WINDOWEVENT_LEAVE:
        g_Mouse.overWindow = false;
        // The hit code is 0 and not HTCLIENT, so DefWindowProc leaves the cursor alone once the
        // mouse is outside.
        Post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MakeLParam(0, WM_MOUSEMOVE));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default:
        break;
    }
}

// Keys for an SDL window that is not found go to the main window, unlike mouse events, which are
// dropped.
void TranslateKey(const SDL_KeyboardEvent& event)
{
    CWindow* window = FindWindowBySdlId(event.windowID);
    if (!window)
        window = GetMainWindow();
    if (!window)
        return;
    const WPARAM key = VirtualKey(event.keysym.sym);
    const bool alt = AltHeld(event.keysym.mod);
    const bool down = event.type == SDL_KEYDOWN;
    // The low word is the repeat count, here 1 for each event. With Alt held it becomes
    // 0x20000001, and with a repeat as well 0x60000001.
    LPARAM lParam = 1;
    if (alt)
        lParam |= kKeyAltFlag;
    if (event.repeat)
        lParam |= kKeyRepeatFlag;
    // Alt combinations, Alt itself and F10 are system keys, as on Windows.
    const bool system = alt || key == VK_MENU || key == VK_F10;
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Post(window, message, key, lParam);
}

// Makes one character message per character of the text. Esc, Enter and Backspace do not come this
// way; TranslateMessage makes their characters from the key messages.
void TranslateText(const SDL_TextInputEvent& event)
{
    CWindow* window = FindWindowBySdlId(event.windowID);
    if (!window)
        window = GetMainWindow();
    if (!window)
        return;
    // A text event carries no modifiers, so SDL's current modifier state decides between
    // WM_SYSCHAR and WM_CHAR.
    const bool alt = AltHeld(static_cast<Uint16>(SDL_GetModState()));
    const unsigned char* text = reinterpret_cast<const unsigned char*>(event.text);
    for (size_t i = 0; text[i];) {
        // Decode one UTF-8 sequence; malformed bytes are skipped one at a time.
        uint32_t code = text[i];
        int length = 1;
        // The lead byte gives the length and the top bits. For é, bytes C3 A9, 0xC3 & 0x1F leaves
        // 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9.
        if (code >= 0xF0) { code &= 0x07; length = 4; }
        else if (code >= 0xE0) { code &= 0x0F; length = 3; }
        else if (code >= 0xC0) { code &= 0x1F; length = 2; }
        else if (code >= 0x80) { ++i; continue; }
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            // The closing zero byte fails this test too, so a sequence cut short at the end of the
            // text is never read past it.
            if ((text[i + k] & 0xC0) != 0x80) { valid = false; break; }
            code = (code << 6) | (text[i + k] & 0x3F);
        }
        i += valid ? length : 1;
        const int character = valid ? UnicodeToCp1252(code) : -1;
        // Drops malformed sequences (-1), control characters and DEL, so only printable characters
        // are posted from here.
        if (character >= 0x20 && character != 0x7F)
            Post(window, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(character), 1);
    }
}

void TranslateMouseButton(const SDL_MouseButtonEvent& event)
{
    CWindow* window = FindWindowBySdlId(event.windowID);
    if (!window)
        return;
    // Needed before the position is read below: a click may come without a motion event before it.
    NoteMouse(event.x, event.y);
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    UINT message = 0;
    switch (event.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    // Further buttons make no message, though the position was noted.
    default: return;
    }
    Post(window, message, 0, ClientPositionParam());
}

void TranslateEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    // SDL raises this after the close event of its last window as well, so one click on the close
    // box can post SC_CLOSE twice. If the first one destroys the window, TakeMessage drops the
    // second.
    case SDL_QUIT:
        // The close box, the window manager's Alt+F4, SIGINT and SIGTERM.
        if (CWindow* window = GetMainWindow())
            Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_MOUSEMOTION:
        if (CWindow* window = FindWindowBySdlId(event.motion.windowID)) {
            NoteMouse(event.motion.x, event.motion.y);
            // Posted ahead of WM_MOUSEMOVE, as Windows does, so the cursor is chosen before the
            // move is handled.
            Post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MakeLParam(HTCLIENT, WM_MOUSEMOVE));
            Post(window, WM_MOUSEMOVE, 0, ClientPositionParam());
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateMouseButton(event.button);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text);
        break;
    default:
        break; // wheel, touch, device and render events mean nothing to a window procedure
    }
}

CWindow* WindowNeedingPaint()
{
    CWindow* window = GetMainWindow();
    return window && window->paintPending ? window : nullptr;
}

// Blocks until SDL has an event. False means that the limit ran out or SDL failed, and TakeMessage
// passes that on as no message.
bool WaitForEvent(SDL_Event* event)
{
    if (g_WaitLimit >= 0)
        return SDL_WaitEventTimeout(event, g_WaitLimit) != 0;
    return SDL_WaitEvent(event) != 0;
}

// Each pass tries the sources in order of rank and starts over after every translated SDL event,
// since one event may yield no message, one or several. With wait unset it returns false where it
// would otherwise block.
bool TakeMessage(MSG* message, bool wait)
{
    if (!Init())
        return false;
    for (;;) {
        while (!g_Queue.empty()) {
            *message = g_Queue.front();
            g_Queue.pop_front();
            // Checked when the message is taken and not only when posted, because the window may
            // have been destroyed while the message was queued.
            if (IsWindow(message->window))
                return true;
        }
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            TranslateEvent(event);
            continue;
        }
        // The flag stays set here; ValidateRect clears it. A procedure that handles WM_PAINT
        // without validating gets it again whenever the queues run empty, and WM_QUIT waits behind
        // it.
        if (CWindow* window = WindowNeedingPaint()) {
            *message = {window, WM_PAINT, 0, 0};
            return true;
        }
        if (g_QuitPosted) {
            // Cleared as it is delivered, so one request gives one WM_QUIT.
            g_QuitPosted = false;
            *message = {nullptr, WM_QUIT, static_cast<WPARAM>(g_QuitCode), 0};
            return true;
        }
        if (!wait || !WaitForEvent(&event))
            return false;
        TranslateEvent(event);
    }
}

} // namespace

bool PeekMessage(MSG* message)
{
    return TakeMessage(message, false);
}

bool GetMessage(MSG* message)
{
    return TakeMessage(message, true);
}

// Call it after taking a message and before taking the next: the character goes to the front of
// the queue, so it directly follows its key press and comes ahead of anything already posted.
void TranslateMessage(const MSG* message)
{
    if (message->message == WM_KEYDOWN) {
        WPARAM character = 0;
        if (message->wParam == VK_ESCAPE)
            character = 27;
        else if (message->wParam == VK_RETURN)
            character = 13;
        else if (message->wParam == VK_BACK)
            character = 8;
        if (character)
            g_Queue.push_front({message->window, WM_CHAR, character, message->lParam});
    } else if (message->message == WM_SYSKEYDOWN && message->wParam == VK_RETURN &&
               !(message->lParam & kKeyRepeatFlag)) {
        g_Queue.push_front({message->window, WM_SYSCHAR, 13, message->lParam});
    }
}

LRESULT DispatchMessage(const MSG* message)
{
    return SendMessage(message->window, message->message, message->wParam, message->lParam);
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(window))
        return false;
    Post(window, message, wParam, lParam);
    return true;
}

// Calls the procedure at once, ahead of all queued messages. The procedure may destroy the window,
// so a caller must check the handle again before using it.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(window) || !window->windowProc)
        return 0;
    return window->windowProc(window, message, wParam, lParam);
}

// WM_QUIT comes out only after queued messages, SDL events and a pending paint. A second call
// before then just replaces the exit code.
void PostQuitMessage(int exitCode)
{
    g_QuitPosted = true;
    g_QuitCode = exitCode;
}

// Follow-ups go through SendMessage, so the window procedure can step in at each stage. Alt+F4,
// for example, runs WM_SYSKEYDOWN, WM_SYSCOMMAND with SC_CLOSE, WM_CLOSE, DestroyWindow and then
// WM_DESTROY.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSCHAR:
        SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        break;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4)
            SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case WM_SYSCOMMAND:
        // Masks out the four low bits, so 0xF062 still counts as SC_CLOSE (0xF060).
        switch (wParam & ~WPARAM(0xF)) {
        case SC_CLOSE:
            SendMessage(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            if (SDL_Window* sdl = GetSdlWindow(window))
                SDL_MinimizeWindow(sdl);
            break;
        case SC_RESTORE:
            if (SDL_Window* sdl = GetSdlWindow(window))
                SDL_RestoreWindow(sdl);
            break;
        default:
            break;
        }
        break;
    case WM_CLOSE:
        DestroyWindow(window);
        break;
    case WM_PAINT:
        ValidateRect(window, nullptr);
        break;
    case WM_SETCURSOR:
        // The window is checked before its class cursor is read; the arrow serves only when the
        // class has no cursor.
        if (LowWord(static_cast<uintptr_t>(lParam)) == HTCLIENT && IsWindow(window))
            SetCursor(window->classCursor ? window->classCursor : LoadCursor(IDC_ARROW));
        break;
    default:
        break;
    }
    return 0;
}

// The flag is set before the send, so code run by the procedure already finds the application
// active. The message is sent and not posted, so it is handled before CreateWindowEx returns.
void SendFirstActivation(HWND window)
{
    g_AppActive = true;
    SendMessage(window, WM_ACTIVATEAPP, 1, 0);
}

// Does nothing for a window other than the main one, so DestroyWindow must call it before it picks
// a new main window.
void ForgetActivation(HWND window)
{
    if (window == GetMainWindow()) {
        g_AppActive = false;
        g_Mouse = MouseState();
    }
}

MouseState& GetMouseState()
{
    return g_Mouse;
}

void SetMessageWaitLimit(int milliseconds)
{
    g_WaitLimit = milliseconds;
}

namespace {

// The window point of a logical client point, rounded up, so that the window point
// maps back to the same logical point when the letterbox scales up.
SDL_Point WindowPoint(const CWindow* window, int x, int y)
{
    int width = 0, height = 0;
    GetClientSize(window, &width, &height);
    const SDL_Rect box = LetterboxRect(width, height);
    // Suppose a logical width of 640 and a box 960 wide. Then x = 3 gives (2880 + 639) / 640 = 5,
    // and 5 * 640 / 960 is 3 again; rounding down would give 4, which maps back to 2.
    return {box.x + (x * box.w + kScreenWidth - 1) / kScreenWidth,
            box.y + (y * box.h + kScreenHeight - 1) / kScreenHeight};
}

// The reverse of VirtualKey. Where that folds several keys into one code, this picks the left
// modifier or the main Enter key, which translates back to the same code.
SDL_Keycode SdlKey(WPARAM key)
{
    if (key >= 'A' && key <= 'Z')
        return static_cast<SDL_Keycode>(SDLK_a + (key - 'A'));
    if (key >= '0' && key <= '9')
        return static_cast<SDL_Keycode>(key);
    if (key >= VK_F1 && key < VK_F1 + 12)
        return static_cast<SDL_Keycode>(SDLK_F1 + (key - VK_F1));
    static const struct {
        WPARAM key;
        SDL_Keycode sdl;
    } kKeys[] = {
        {VK_BACK, SDLK_BACKSPACE}, {VK_TAB, SDLK_TAB},       {VK_RETURN, SDLK_RETURN},
        {VK_SHIFT, SDLK_LSHIFT},   {VK_CONTROL, SDLK_LCTRL}, {VK_MENU, SDLK_LALT},
        {VK_PAUSE, SDLK_PAUSE},    {VK_ESCAPE, SDLK_ESCAPE}, {VK_SPACE, SDLK_SPACE},
        {VK_PRIOR, SDLK_PAGEUP},   {VK_NEXT, SDLK_PAGEDOWN}, {VK_END, SDLK_END},
        {VK_HOME, SDLK_HOME},      {VK_LEFT, SDLK_LEFT},     {VK_UP, SDLK_UP},
        {VK_RIGHT, SDLK_RIGHT},    {VK_DOWN, SDLK_DOWN},     {VK_INSERT, SDLK_INSERT},
        {VK_DELETE, SDLK_DELETE},
    };
    for (const auto& entry : kKeys) {
        if (entry.key == key)
            return entry.sdl;
    }
    return SDLK_UNKNOWN;
}

} // namespace

// The event carries the main window's SDL id, without which TranslateEvent would ignore it. True
// means that SDL queued the event, not that a message was taken yet.
bool InjectMouseMove(int x, int y)
{
    const CWindow* window = GetMainWindow();
    if (!window || !Init())
        return false;
    const SDL_Point point = WindowPoint(window, x, y);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window->sdlId;
    event.motion.x = point.x;
    event.motion.y = point.y;
    // Relative to the last translated mouse event, so moves injected before the queue is read all
    // measure from the same point.
    event.motion.xrel = point.x - g_Mouse.x;
    event.motion.yrel = point.y - g_Mouse.y;
    return SDL_PushEvent(&event) == 1;
}

// The event carries its own point, so no mouse move has to be injected first.
bool InjectMouseButton(MouseButton button, bool down, int x, int y)
{
    const CWindow* window = GetMainWindow();
    if (!window || !Init())
        return false;
    const SDL_Point point = WindowPoint(window, x, y);
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window->sdlId;
    event.button.button = button == MouseButton::kLeft    ? SDL_BUTTON_LEFT
                          : button == MouseButton::kRight ? SDL_BUTTON_RIGHT
                                                          : SDL_BUTTON_MIDDLE;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = point.x;
    event.button.y = point.y;
    return SDL_PushEvent(&event) == 1;
}

bool InjectKey(WPARAM virtualKey, bool down)
{
    const CWindow* window = GetMainWindow();
    const SDL_Keycode key = SdlKey(virtualKey);
    if (!window || key == SDLK_UNKNOWN || !Init())
        return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window->sdlId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return SDL_PushEvent(&event) == 1;
}

bool InjectText(const char* text)
{
    const CWindow* window = GetMainWindow();
    if (!window || !text || !Init())
        return false;
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window->sdlId;
    const std::string utf8 = Cp1252ToUtf8(text);
    // Text that does not fit the event's fixed buffer with its closing zero is refused whole, not
    // cut. The size counts UTF-8 bytes, so an é takes two.
    if (utf8.size() >= sizeof event.text.text)
        return false;
    std::memcpy(event.text.text, utf8.c_str(), utf8.size() + 1);
    return SDL_PushEvent(&event) == 1;
}

void FlushMessages()
{
    g_Queue.clear();
    g_QuitPosted = false;
    // Pumping first brings events still waiting at the platform into SDL's queue, so that the
    // flush catches them too. Activation and mouse state are kept.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (CWindow* window = GetMainWindow())
        window->paintPending = false;
}

} // namespace sys
