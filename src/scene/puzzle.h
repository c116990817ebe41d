// The screen base: the behaviour a scene's screen adds (menus, journal, dialogs,
// find-the-objects, mini-puzzles). (Not built yet: the calls the script engine makes.)
#pragma once

class CGameObject;

class CPuzzle {
public:
    CPuzzle();
    virtual ~CPuzzle();
    CPuzzle(const CPuzzle&) = delete;
    CPuzzle& operator=(const CPuzzle&) = delete;

    virtual void OnAction(const char* word, const char* argument);
    virtual bool TestAction(const char* word, const char* argument);
    virtual CGameObject* GetHintObject();

    // Starts the half-second "win" hold that reports "win".
    void StartWinHold();
};
