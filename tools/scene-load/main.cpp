// scene-load: the processor share of the game while it shows one scene. The game
// starts as it would in the working folder (the game folder), goes to the scene,
// waits until it has settled (its fade done, its script idle), then runs its frames
// on the real clock for a number of seconds and prints the processor time they used
// (every thread of the process) as a share of one core. Not a test; a figure to read
// (scripts/cpu-load.sh runs it under Xvfb).
//   scene-load SCENE [SECONDS]     SCENE as "scene change" names it: town_hall, ...
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "backend/sys/window.h"
#include "files/helpers.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "ui/interface.h"

namespace {

constexpr uint32_t kMostSettling = 20000; // ms

double ProcessorSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Frames on the real clock until the time is up or the game ends.
void RunFor(uint32_t milliseconds, bool untilSettled)
{
    const uint32_t start = sys::TimeGetTime();
    while (IsAppRunning && sys::TimeGetTime() - start < milliseconds) {
        RunFrameLoop(1);
        if (untilSettled && g_Interface && g_Interface->IsInputAllowed() && g_EventLoop && !g_EventLoop->IsBusy())
            return;
    }
}

// The scene shown is the one a scene change opens for the name: its file is NAME.slm,
// the name taken without regard to case, as scene changes take it.
bool Shows(const std::string& identifier, const std::string& scene)
{
    const std::string file = "\\" + scene + ".slm";
    return !scene.empty() && identifier.size() >= file.size() &&
           EqualsNoCase(std::string_view(identifier).substr(identifier.size() - file.size()), file);
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 8;
    if (argc < 2 || argc > 3 || argv[1][0] == '-' || seconds <= 0) {
        std::fprintf(stderr, "usage: scene-load SCENE [SECONDS]\n");
        return 2;
    }
    const std::string scene = argv[1];
    sys::Init();
    // A game without the focus waits for messages; this one is to draw, so a wait
    // gives up at once.
    sys::SetMessageWaitLimit(0);
    int status = 1;
    if (!ShellStartUp(&status)) {
        sys::Shutdown();
        return status;
    }
    g_EventLoop->AddEvents(("scene change " + scene + ", fade in").c_str(), nullptr);
    RunFor(kMostSettling, true);
    RunFor(1000, false); // the last fade's frames are shown
    const bool settled = g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy();
    const std::string shown = g_CurrentScene ? g_CurrentScene->identifier : std::string("no scene");
    const bool active = IsAppActive;

    const double before = ProcessorSeconds();
    const uint32_t start = sys::TimeGetTime();
    RunFor(static_cast<uint32_t>(seconds) * 1000, false);
    const double used = ProcessorSeconds() - before;
    const double elapsed = static_cast<double>(sys::TimeGetTime() - start) * 0.001;
    const bool running = IsAppRunning;
    ShellShutDown();
    sys::Shutdown();

    if (!running || !active || elapsed <= 0.0 || !Shows(shown, scene)) {
        std::fprintf(stderr, "scene-load: %s did not run (%s shown%s%s)\n", scene.c_str(), shown.c_str(),
                     active ? "" : ", the game inactive", running ? "" : ", the game ended");
        return 1;
    }
    std::printf("%s: %.2f s of processor in %.1f s = %.1f%% of a core%s\n", scene.c_str(), used, elapsed,
                used * 100.0 / elapsed, settled ? "" : " (not settled: its script was still busy)");
    return 0;
}
