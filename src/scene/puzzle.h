// The screen base: the behaviour a scene's screen adds (menus, journal, dialogs,
// find-the-objects, mini-puzzles). (Not built yet: the calls the script engine and
// the scene make.)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CGameObject;
class CScene;

class CPuzzle {
public:
    CPuzzle();
    virtual ~CPuzzle();
    CPuzzle(const CPuzzle&) = delete;
    CPuzzle& operator=(const CPuzzle&) = delete;

    // Every frame while the screen's scene is current, after its objects.
    virtual void Update(float dt);
    // The scene's drawing calls these: over everything (then DrawCompletion), just
    // before the first visible object of depth 4000 or more (then EndClip), and under
    // every object.
    virtual void DrawOver();
    virtual void DrawAtOverlayDepth();
    virtual void DrawCompletion();
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    virtual void OnAction(const char* word, const char* argument);
    virtual bool TestAction(const char* word, const char* argument);
    // Once, right after construction: the owning scene and the screen's name.
    virtual void Open(const char* name, CScene* scene);
    virtual CGameObject* GetHintObject();
    virtual void DrawUnder();
    virtual void EndClip();

    // Starts the half-second "win" hold that reports "win".
    void StartWinHold();

    std::string name;
    CScene* scene = nullptr;     // not owned
    uint8_t keepVisibility = 0;  // the scene does not refresh visibilities when current again
};

// The screen table (screens/screentable.cpp): a new screen of the class that a
// screen word names (ASCII case ignored), or null for a word the table lacks.
std::unique_ptr<CPuzzle> CreateScreenForWord(const std::string& word);
