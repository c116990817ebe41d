// The script interpreter: a command list ("fade out, scene change town_hall, fade in",
// gated by conditions in parentheses) becomes a queue of event records, run one at a
// time; each command calls the part that owns the work, and a command that takes time
// ends when that part reports back through CompleteEvent.
#pragma once

#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/eventlistener.h"

class CEventLoop;
class CGameObject;

// One queued command; argument 4 holds the fourth word and every later word run together.
struct EventRecord {
    std::string command;
    std::string argument1;
    std::string argument2;
    std::string argument3;
    std::string argument4;
};

// One piece of a command list as AddEvents reads it: a condition (the text between "("
// and the first ")", joined again with commas when it spans items) or a command item.
struct ScriptPiece {
    bool isCondition = false;
    bool isClosed = true; // false for a condition still open at the end of the text
    std::string text;
};
// Cuts a command list at commas (a run of commas separates like one) into its pieces,
// in order; text before a "(" and after a ")" is dropped.
void SplitCommandList(const char* text, std::vector<ScriptPiece>& pieces);
// Whether a command of the list, gated or not, is the word with that argument 1 (both
// without regard to case), as "scene close" in a close-up's button.
bool CommandListHas(const std::string& text, const char* word, const char* argument1);

// What a command's arguments name, so that data-lint can check scripts before the game
// runs them.
enum class CommandArguments : uint8_t {
    Free,         // nothing the tables define
    Event,        // A an event, or "scene"
    Conversation, // A a conversation, B an optional line from 1
    Tag,          // A a tag, B a value, "+n" or "-n"
    Item,         // A an item
    ItemOrThis,   // A an item, "this" or nothing
    Tip,          // A a tutorial tip
    Scene,        // A "close", "open" or "change", B a scene name
    Sound,        // A a sound, B "loop", "music" or "ambient"
    Wait,         // A seconds, B "click"
    WaitFor,      // A "movie", "bink" or "take"
    Node,         // A a node number, or "set" and B
    Movie,        // A a movie name
};

// A waiting "sound" whose argument 2 makes the sound loop ("loop", "music" or
// "ambient") could never end: the game completes it at once, and data-lint flags it,
// both with this text.
bool IsLoopingSoundWord(std::string_view word);
inline constexpr const char kLoopingSoundNeverEnds[] = "a looping sound never ends; use sounda";

// One row of the command table. The handler returns true when the command completes
// at once; a row that does not wait completes at once whatever its handler started.
struct ScriptCommand {
    const char* word;
    bool (CEventLoop::*run)(const EventRecord& record, bool waits);
    bool waits; // false: the command never holds the queue (the "a" forms among them)
    CommandArguments arguments;
};

class CEventLoop : public CEventListener {
public:
    CEventLoop();
    virtual ~CEventLoop();
    CEventLoop(const CEventLoop&) = delete;
    CEventLoop& operator=(const CEventLoop&) = delete;

    // Queues a command list; "this" becomes the given object (none included).
    void AddEvents(const char* commands, CGameObject* object);
    void AddEvent(const char* item);
    void AddNamedEvent(const char* name);
    void QueueEvent(const char* command, const char* argument1 = nullptr,
                    const char* argument2 = nullptr, const char* argument3 = nullptr,
                    const char* argument4 = nullptr);
    // Drops every record, the running one too; its part's later report is ignored.
    void ClearEvents();

    bool IsBusy() const;
    bool IsCurrentEvent(const char* command, const char* argument1 = nullptr) const;
    // The command list is a lone "hint" that finds no object, so that it would only
    // answer "conv gen_nothing" (the hint button then keeps its charge).
    bool HintGivesNothing(const char* commands) const;
    // All that runs is that answer: it holds nothing back, so clicks reach the game
    // while its line shows.
    bool RunsOnlyNothingAnswer() const;
    // The completion report: ends the running command when its word (and argument 1,
    // when given) match. A command that waits for one object (its fade, zoom or
    // animation), one sound or the screen fade ends only by that one's report,
    // CompleteEventFrom.
    void CompleteEvent(const char* command, const char* argument1 = nullptr) override;
    void CompleteEventFrom(const void* source, const char* command) override;
    // Clears "this" when it is that object; a command waiting for that object ends at
    // the next update, since its report can no longer come.
    void ForgetObject(const void* object) override;

    void Update(float dt);
    void SpawnNextEvent();

    // The click and key hooks, while a command runs.
    void OnMouseDown(int x, int y);
    void OnChar(int character);

    // The command table, in the order its words are tested (letter case ignored; the
    // first match wins), and the row of a word (null when no row has it: such a
    // command completes at once).
    static std::span<const ScriptCommand> Commands();
    static const ScriptCommand* FindCommand(std::string_view word);

    // The object "this" means to the queued commands; the object factory clears it
    // (ForgetObject) when it deletes that object.
    CGameObject* GetThisObject() const { return m_this; }
    void SetThisObject(CGameObject* object) { m_this = object; }

    // The running record (null when none runs), the queue and the wait timer.
    const EventRecord* GetCurrentEvent() const { return m_current; }
    const std::list<EventRecord>& GetQueue() const { return m_queue; }
    float GetWaitTimer() const { return m_waitTimer; }

private:
    void Complete(const char* command, const char* argument1);
    // The running command waits for the report of one object (its CGameObject address,
    // as its reports give it), one sound (its CSound) or the screen fade (the interface).
    void Await(const void* source) { m_awaited = source; }
    void FinishCurrent();
    void OnQueueEmptied();
    // Completes the command started as serial when it still runs.
    void CompleteAtOnce(uint32_t serial, const std::string& command);
    void StartMovieSkip();

    // Runs a record through the command table; true when it completes at once.
    bool RunCommand(const EventRecord& record);
    // The handlers of the command table.
    bool RunAction(const EventRecord& record, bool waits);
    bool RunClear(const EventRecord& record, bool waits);
    bool RunConv(const EventRecord& record, bool waits);
    bool RunEvent(const EventRecord& record, bool waits);
    bool RunFade(const EventRecord& record, bool waits);
    bool RunGamma(const EventRecord& record, bool waits);
    bool RunHide(const EventRecord& record, bool waits);
    bool RunHint(const EventRecord& record, bool waits);
    bool RunMovie(const EventRecord& record, bool waits);
    bool RunNode(const EventRecord& record, bool waits);
    bool RunPause(const EventRecord& record, bool waits);
    bool RunResume(const EventRecord& record, bool waits);
    bool RunPlay(const EventRecord& record, bool waits);
    bool RunQuit(const EventRecord& record, bool waits);
    bool RunReset(const EventRecord& record, bool waits);
    bool RunScene(const EventRecord& record, bool waits);
    bool RunShow(const EventRecord& record, bool waits);
    bool RunSkip(const EventRecord& record, bool waits);
    bool RunSound(const EventRecord& record, bool waits);
    bool RunStop(const EventRecord& record, bool waits);
    bool RunTag(const EventRecord& record, bool waits);
    bool RunTake(const EventRecord& record, bool waits);
    bool RunTutorial(const EventRecord& record, bool waits);
    bool RunUpdate(const EventRecord& record, bool waits);
    bool RunUse(const EventRecord& record, bool waits);
    bool RunWait(const EventRecord& record, bool waits);
    bool RunWaitFor(const EventRecord& record, bool waits);
    bool RunWin(const EventRecord& record, bool waits);
    bool RunZoom(const EventRecord& record, bool waits);

    EventRecord* m_current = nullptr; // the front of the queue while it runs, else null
    std::list<EventRecord> m_queue;   // records stay put while others are appended
    float m_waitTimer = 0.0f;
    CGameObject* m_this = nullptr;    // not owned
    const void* m_awaited = nullptr;  // the object, sound or screen fade the running command waits for
    bool m_awaitedGone = false;       // that object was deleted while awaited
    uint32_t m_serial = 0;            // counts started commands
    std::vector<std::string> m_expanding; // the "event NAME" expansions in progress
    int m_expansions = 0;                 // expansions under the outermost one
    int m_sceneEvents = 0;                // "event scene" runs since the queue was last empty
    int m_sceneStarts = 0;                // scenes opened or changed to since then
    bool m_completing = false;        // inside CompleteEvent's chaining loop
};

extern CEventLoop* g_EventLoop;
