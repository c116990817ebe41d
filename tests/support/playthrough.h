// The sample game played from recorded input: the recording's lines, the shell run
// frame by frame on the fake clock with its input given through the window's message
// queue, the checks a play-through makes at its stages, and the player that replays a
// recording. The bot that makes recordings (playbot.h) drives the same session, so a
// recording replays exactly as it was made.
//
// A recording (sample/playthrough/recording.txt) holds one event a line, "FRAME KIND
// ARGS", FRAME counted from the shell's first start at 16 ms a frame (the count goes
// on across a restart); the events of a frame are given before that frame runs:
//   move X Y | down L|R X Y | up L|R X Y   the mouse, in pixels of the 1024x768 screen
//   key NAME                               a key pressed and released (keys below)
//   char C                                 a typed character ("space" for a blank)
//   stage NAME                             a checkpoint: what follows is checked there
//   expect ...                             a check, as the walkthrough wrote it
//   quit                                   the game has ended its frame loop by now
//   restart                                the shell shuts down and starts again on
//                                          the same save folder
// Keys: the letters and digits, space, return, escape, backspace, tab, left, right,
// up, down, f1 to f12.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/sys/window.h"

namespace testing_support {
class ScopedGameFolder;
}

namespace playthrough {

constexpr uint32_t kFrameMilliseconds = 16;
constexpr int kFramesPerSecond = 1000 / static_cast<int>(kFrameMilliseconds);

// One line of a text file in words (split at tabs and blanks); rest is the text after
// the first word, for verbs whose argument may hold blanks.
struct Line {
    int number = 0;
    std::vector<std::string> words;
    std::string rest;
};
// The lines that hold something: blank lines and "#" comments are left out.
std::vector<Line> SplitLines(const std::string& text);

struct Event {
    int frame = 0;
    std::string kind;
    std::vector<std::string> args;
};
std::string FormatEvent(const Event& event);
// False, with the line and what is wrong in *error, for a line that is no event or
// frames that go backwards.
bool ParseRecording(const std::string& text, std::vector<Event>* events, std::string* error);

// The virtual key of a key name, 0 for none.
sys::WPARAM KeyOfName(const std::string& name);

// The shell variables as a new process starts with them.
void ResetShellVariables();

// The top scene's name: its identifier's last part less the extension ("town_square").
std::string TopSceneName();

// The sample game's shell, headless by default (SDL's dummy drivers, a fake desktop),
// or in the real window of the display (Xvfb). XDG_DATA_HOME names the save folder's
// home, as for the game itself; it stays the same across a restart.
class CSession {
public:
    explicit CSession(bool realWindow = false);
    ~CSession();
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    // The first start sets the fake clock; a restart goes on with it. False when the
    // shell could not start.
    bool Start();
    void Stop();
    bool IsStarted() const { return m_started; }
    // The frame loop still runs (a quit ends it).
    bool IsRunning() const;

    // The next frame: the clock moves on 16 ms, the loop takes the messages waiting
    // and runs one frame, and the sound of the frame is mixed.
    void Frame();
    int FrameNumber() const { return m_frame; }

    // Gives an input event (move, down, up, key, char) to the message queue; false for
    // another kind or a bad argument.
    bool Give(const Event& event);

    // "" when the expect line (its words after "expect") holds, else what differs.
    std::string Check(const std::vector<std::string>& words) const;
    // The last frame drawn, saved as folder/name.png; false when it could not be.
    bool SaveScreenshot(const std::string& folder, const std::string& name) const;

private:
    bool m_realWindow;
    bool m_started = false;
    bool m_clockSet = false;
    int m_frame = 0;
    int64_t m_mixed = 0; // sound frames mixed so far
    std::unique_ptr<testing_support::ScopedGameFolder> m_folder;
};

// Replays a recording into a session from its first start. At each stage the visitor
// hears the stage, then each of its expect lines with the check's result.
class CStageVisitor {
public:
    virtual ~CStageVisitor() = default;
    virtual void OnStage(const std::string& name, CSession& session) {}
    virtual void OnExpect(const std::string& line, const std::string& failure) {}
};
// False, with the reason in *error, when the recording could not be played to its
// end (the shell would not start, a quit that did not end the game, an event the
// session refused). Failed checks are the visitor's to report.
bool Replay(const std::vector<Event>& events, CSession& session, CStageVisitor& visitor, std::string* error);

} // namespace playthrough
