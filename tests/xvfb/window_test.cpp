// The real program on an X server (Xvfb): with options asking for a window it opens
// a 1024x768 window centred on the screen, titled by its "title" interface text (the
// sample's, made this run's own so that no other copy on the machine holds the
// single-instance guard); three seconds later the splash scene has faded in from black;
// Alt+F4 ends the game with status 0. (Xvfb has no window
// manager, which is what makes a window full screen on a desktop, so the full-screen
// toggle is tested on the headless drivers instead.)
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "app/private_game.h"
#include "support/support.h"

namespace {

// SDL may replace its X window while it sets up the renderer; a window that has
// just gone away is not an error here.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Ends the game if the test ends first.
class CChild {
public:
    explicit CChild(pid_t pid) : m_pid(pid) {}
    ~CChild()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // True once the child has ended, with its status.
    bool Ended(int* status)
    {
        if (m_pid > 0 && waitpid(m_pid, status, WNOHANG) == m_pid) {
            m_pid = 0;
            return true;
        }
        return m_pid == 0;
    }

private:
    pid_t m_pid;
};

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 15000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

Window FindWindowByName(Display* display, Window parent, const char* name)
{
    char* title = nullptr;
    if (XFetchName(display, parent, &title) && title) {
        const bool match = std::strcmp(title, name) == 0;
        XFree(title);
        if (match)
            return parent;
    }
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = FindWindowByName(display, children[i], name);
        XFree(children);
    }
    return found;
}

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};

Placement PlacementOf(Display* display, Window window)
{
    Placement placement;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return placement;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &placement.x, &placement.y, &child);
    placement.width = attributes.width;
    placement.height = attributes.height;
    placement.viewable = attributes.map_state == IsViewable;
    return placement;
}

// A key as the keyboard would send it, with Alt held (there is no window manager
// to take Alt+F4 for itself, so the game sees the keys).
void SendAltKey(Display* display, Window window, KeySym key)
{
    auto send = [&](KeySym sym, int type, unsigned int state) {
        XKeyEvent event = {};
        event.type = type;
        event.display = display;
        event.window = window;
        event.root = DefaultRootWindow(display);
        event.subwindow = None;
        event.time = CurrentTime;
        event.same_screen = True;
        event.state = state;
        event.keycode = XKeysymToKeycode(display, sym);
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&event));
    };
    send(XK_Alt_L, KeyPress, 0);
    send(key, KeyPress, Mod1Mask);
    send(key, KeyRelease, Mod1Mask);
    send(XK_Alt_L, KeyRelease, Mod1Mask);
    XFlush(display);
}

// Every pixel of a coarse grid over the window is black.
bool IsBlack(Display* display, Window window, const Placement& placement)
{
    XImage* image = XGetImage(display, window, 0, 0, placement.width, placement.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool black = true;
    for (int y = 0; y < placement.height && black; y += 16) {
        for (int x = 0; x < placement.width && black; x += 16)
            black = (XGetPixel(image, x, y) & 0xFFFFFF) == 0;
    }
    XDestroyImage(image);
    return black;
}

TEST(Xvfb, TheGameOpensItsCentredWindowAndEndsOnAltF4)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server: run under xvfb-run";
    XSetErrorHandler(&IgnoreXErrors);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    ASSERT_GT(screenWidth, 1024) << "the screen must leave room for a window";
    ASSERT_GT(screenHeight, 768);

    private_game::CPrivateGame folder;
    ASSERT_TRUE(folder.IsReady());
    const char* title = folder.Title().c_str();

    // The options file of the save folder asks for a window (the defaults ask for
    // full screen): profile 0, music 5, sound 7, windowed, gamma 5, own cursor.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    testing_support::WriteFile(std::string(dataHome) + "/Quenbury/" + folder.Title() + "/options.slm",
                               std::string("\x00\x05\x07\x00\x05\x01", 6) + std::string(10, '\0'));

    const std::string binary = testing_support::BinPath("marrowick");
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        unsetenv("SDL_VIDEODRIVER");
        testing_support::ExecInFolder(folder.Path(), binary);
        _exit(127);
    }
    CChild child(game);

    // The window as it is now: found again by its title every time.
    Window window = 0;
    auto shown = [&](int width, int height, int x, int y) {
        window = FindWindowByName(display, DefaultRootWindow(display), title);
        if (!window)
            return false;
        const Placement p = PlacementOf(display, window);
        return p.viewable && p.width == width && p.height == height && p.x == x && p.y == y;
    };
    auto black = [&] {
        window = FindWindowByName(display, DefaultRootWindow(display), title);
        return window && IsBlack(display, window, PlacementOf(display, window));
    };

    ASSERT_TRUE(WaitFor([&] { return shown(1024, 768, (screenWidth - 1024) / 2, (screenHeight - 768) / 2); }))
        << "no centred 1024x768 window titled \"" << title << "\"";
    // The splash scene opens on a black screen and fades in within half a second.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_FALSE(black()) << "three seconds on, the splash scene shows";

    // The keys go to the window as it is then; they are sent again until the game
    // has ended, in case it was still setting up its window.
    int status = 0;
    const bool ended = WaitFor(
        [&] {
            if (child.Ended(&status))
                return true;
            if (Window current = FindWindowByName(display, DefaultRootWindow(display), title))
                SendAltKey(display, current, XK_F4);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return child.Ended(&status);
        },
        10000);
    ASSERT_TRUE(ended) << "Alt+F4 did not end the game";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    XCloseDisplay(display);
}

} // namespace
