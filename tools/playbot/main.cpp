// playbot: plays the sample's walkthrough on the real game, headless, and writes the
// recording of what it gave the game (the play-through test replays it).
//   playbot [WALKTHROUGH [RECORDING]]
// By default it reads sample/playthrough/walkthrough.txt and writes
// sample/playthrough/recording.txt of the source tree; RECORDING "-" is the standard
// output. The save folder is a fresh temporary one.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/backends.h"
#include "support/playbot.h"
#include "support/support.h"

int main(int argc, char** argv)
{
    if (argc > 3 || (argc > 1 && argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::fprintf(stderr, "usage: playbot [WALKTHROUGH [RECORDING]]\n");
        return 2;
    }
    const std::string source = testing_support::SourceDir();
    const std::string walkthrough = argc > 1 ? argv[1] : source + "/sample/playthrough/walkthrough.txt";
    const std::string recording = argc > 2 ? argv[2] : source + "/sample/playthrough/recording.txt";
    if (!testing_support::PathExists(walkthrough)) {
        std::fprintf(stderr, "playbot: no walkthrough %s\n", walkthrough.c_str());
        return 1;
    }

    // The game as the tests run it: headless drivers, a save folder of its own.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    testing_support::TempDir home;
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    testing_support::UseTestBackends();

    std::string error;
    std::string text;
    {
        playthrough::CSession session;
        playthrough::CPlayBot bot(session);
        if (!bot.Play(playthrough::SplitLines(testing_support::ReadFile(walkthrough)), &error)) {
            std::fprintf(stderr, "playbot: %s: %s\n", walkthrough.c_str(), error.c_str());
            return 1;
        }
        text = bot.RecordingText();
    }
    if (recording == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
        testing_support::WriteFile(recording, text);
        std::fprintf(stderr, "playbot: wrote %s\n", recording.c_str());
    }
    return 0;
}
