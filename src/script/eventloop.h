// The script interpreter: command lists become a queue of events run one at a time.
// (Not built yet: the calls other parts make only.)
#pragma once

class CGameObject;

class CEventLoop {
public:
    CEventLoop();
    virtual ~CEventLoop();
    CEventLoop(const CEventLoop&) = delete;
    CEventLoop& operator=(const CEventLoop&) = delete;

    void AddEvents(const char* commands, CGameObject* object);
    void Update(float dt);
    void CompleteEvent(const char* word, const char* argument);
};

extern CEventLoop* g_EventLoop;
