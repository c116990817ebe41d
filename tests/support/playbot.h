// The bot that plays a walkthrough (sample/playthrough/walkthrough.txt) on a session
// and writes down what it gave the game: each step becomes mouse and key events found
// by looking at the live game (objects by name on the top scene, the bar's item cells
// and buttons, the open puzzle's state), given at the frames the bot reached them. The
// events, with the walkthrough's stages and checks, are the recording; a replay of it
// on a new session gives the game the same input at the same frames.
//
// Walkthrough steps (one a line, words apart by tabs or blanks, "#" comments):
//   stage NAME                 waits until the player may act (or a movie has started
//                              since the last stage), then a checkpoint
//   expect scene NAME | tag NAME VALUE | has ITEM | hasnot ITEM | shown OBJECT |
//          hidden OBJECT      an object of the top scene (as click finds it) drawn or not
//   expect profile             the profile saved on disk holds the game's tags, items
//                              and location as they are now
//   expect profile NAME | profile location LOC | profile tag NAME VALUE |
//          profile has ITEM | profile hasnot ITEM      one thing of the saved profile
//   click OBJECT               a left click on a visible object of the top scene, by
//                              its name or (failing that) by a part of its file name
//   click XY X Y               a left click at a point of the screen
//   use ITEM OBJECT            the item taken from the bar's panel, clicked on the object
//   key NAME | type TEXT       a key; letters typed
//   wait SECONDS | idle        frames with no input; frames until the player may act
//   solve PUZZLE               the open puzzle or find-the-objects list solved
//                              (from its rules where the bot knows them, else skipped)
//   skip | hint                the bar's button, once it has charged
//   quit | restart             the game quits by its menu; it starts again
// Every step but wait, key and type first waits until the player may act, clicking on
// through conversations, tips and takes as a player waiting does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/playthrough.h"

class CGameObject;
class CMovie;

namespace playthrough {

class CPlayBot {
public:
    explicit CPlayBot(CSession& session) : m_session(session) {}

    // Plays the walkthrough from the session's first start. False, with the line and
    // what went wrong in *error, when a step could not be played or a check failed.
    bool Play(const std::vector<Line>& steps, std::string* error);
    const std::vector<Event>& Events() const { return m_events; }
    // The recording's text: a head naming how it was made, then the events.
    std::string RecordingText() const;

    // --- For the puzzle solvers (playbot_puzzles.cpp) ---
    void Step(int frames = 1);
    void MoveTo(int x, int y);
    void Press(int x, int y);
    void Release(int x, int y);
    // Move, press and release, a frame apart.
    void Click(int x, int y);
    // A point where the scene's pick answers with the object (by its shape, or by its
    // pixels for an item); false when there is none.
    static bool PointOn(CGameObject* object, int* x, int* y);
    bool ClickObject(CGameObject* object);
    // Frames until the player may act (at most the seconds), clicking on through what
    // waits for a click; false when that did not come.
    bool Settle(float seconds = 60.0f);
    // The same until the test holds.
    bool WaitFor(const std::function<bool()>& test, float seconds);
    static bool IsIdle();
    // Frames until the test holds, at most the seconds.
    template <class Test>
    bool RunUntil(Test test, float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * kFramesPerSecond) && !test(); ++i)
            Step();
        return test();
    }
    // The bar's button once it is enabled; false when it did not charge in time.
    bool PressBarButton(int button, float seconds);
    std::string& Failure() { return m_failure; }

private:
    bool PlayStep(const Line& step);
    void Record(const std::string& kind, const std::vector<std::string>& args);
    CGameObject* FindVisible(const std::string& name) const;
    bool Use(const std::string& item, const std::string& object);
    bool Solve(const std::string& puzzle);
    bool Quit();

    CSession& m_session;
    std::vector<Event> m_events;
    std::string m_failure;
    int m_lastClick = -1000; // the frame of the last click made while waiting
    const CMovie* m_stagedMovie = nullptr; // the movie a stage was last taken in
};

// Solves the open screen from its rules when the bot knows them (*known set). False
// when it has not solved it: with the bot's failure set when a step went wrong, else
// (nothing done) the caller skips it.
bool SolveFromRules(CPlayBot& bot, bool* known);
// The screens the bot solves from their rules, by screen word (for the reports).
std::vector<std::string> SolvedScreens();

} // namespace playthrough
