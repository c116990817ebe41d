// The script interpreter: a command list ("fade out, scene change town_hall, fade in",
// gated by conditions in parentheses) becomes a queue of event records, run one at a
// time; each command calls the part that owns the work, and a command that takes time
// ends when that part reports back through CompleteEvent.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "base/eventlistener.h"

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
    // The completion report: ends the running command when its word (and argument 1,
    // when given) match.
    void CompleteEvent(const char* command, const char* argument1 = nullptr) override;

    void Update(float dt);
    void SpawnNextEvent();

    // The click and key hooks, while a command runs.
    void OnMouseDown(int x, int y);
    void OnChar(int character);

    // The object "this" means to the queued commands; the object factory clears it
    // when it deletes that object.
    CGameObject* GetThisObject() const { return m_this; }
    void SetThisObject(CGameObject* object) { m_this = object; }

    // The running record (null when none runs), the queue and the wait timer.
    const EventRecord* GetCurrentEvent() const { return m_current; }
    const std::list<EventRecord>& GetQueue() const { return m_queue; }
    float GetWaitTimer() const { return m_waitTimer; }

private:
    void FinishCurrent();
    void OnQueueEmptied();
    // Completes the command started as serial when it still runs.
    void CompleteAtOnce(uint32_t serial, const std::string& command);
    void StartMovieSkip();

    // The command table: each returns true when the command completes at once.
    bool RunCommand(const EventRecord& record);
    bool RunFade(const EventRecord& record, bool waits);
    bool RunScene(const EventRecord& record);
    bool RunSound(const EventRecord& record, bool waits);
    bool RunTake(const EventRecord& record);
    bool RunTag(const EventRecord& record);
    bool RunNode(const EventRecord& record);
    bool RunWait(const EventRecord& record);
    bool RunWaitFor(const EventRecord& record);
    bool RunPlay(const EventRecord& record, bool waits);
    bool RunZoom(const EventRecord& record, bool waits);
    bool RunHint(const EventRecord& record);
    bool RunMovie(const EventRecord& record);

    EventRecord* m_current = nullptr; // the front of the queue while it runs, else null
    std::list<EventRecord> m_queue;   // records stay put while others are appended
    float m_waitTimer = 0.0f;
    CGameObject* m_this = nullptr;    // not owned
    uint32_t m_serial = 0;            // counts started commands
    std::vector<std::string> m_expanding; // the "event NAME" expansions in progress
    int m_expansions = 0;                 // expansions under the outermost one
    bool m_completing = false;        // inside CompleteEvent's chaining loop
};

extern CEventLoop* g_EventLoop;
