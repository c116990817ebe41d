// What the mini-puzzle screens share between their rules and the running game: the
// screen's saved block in the current profile (read once when the screen opens, a
// refused block reported and replaced by a new game), the scene objects a screen needs,
// the puzzle sounds and scripts, a piece carried under the mouse, the timed slide of a
// piece from one place to another, and hit tests on whole pixels.
#pragma once

#include <cstdint>
#include <string>

#include "screens/puzzles/blocklayout.h"

class CGameObject;
class CPuzzle;

constexpr float kHeldDepth = 5005.0f; // a carried piece is drawn above every scene object

// The screen's block of the current profile (zeros when there is no game state).
PuzzleBlock ReadSavedBlock(const CPuzzle& screen);
// Stores the block; the profile file is written by the next profile save.
void StoreSavedBlock(const CPuzzle& screen, const PuzzleBlock& block);
// One line on stderr: the screen's saved block was invalid and a new game starts.
void WarnRefusedBlock(const CPuzzle& screen);

// Takes the saved state into the rules; true when one was taken over. A block the rules
// refuse is reported (one line) and, like an empty one, leaves the caller to deal a new game.
template <class Rules>
bool TakeSavedGame(Rules& rules, const CPuzzle& screen)
{
    const BlockRead read = rules.Load(ReadSavedBlock(screen));
    if (read == BlockRead::Refused)
        WarnRefusedBlock(screen);
    return read == BlockRead::Loaded;
}

// The scene objects a screen needs, looked up in its scene (set by CPuzzle::Open). A
// missing one is reported on stderr and comes back null; AllFound tells a screen that
// cannot work without every piece to stay inert rather than reach through a null one.
class CPieceFinder {
public:
    explicit CPieceFinder(const CPuzzle& screen) : m_screen(screen) {}
    // The index-th object whose file name contains the text (CScene::FindObject).
    CGameObject* ByFile(const char* text, int index = 0);
    // The index-th object of that name (CScene::FindObjectByName).
    CGameObject* ByName(const char* name, int index = 0);
    bool AllFound() const { return m_allFound; }

private:
    CGameObject* Check(CGameObject* object, const char* what, int index);

    const CPuzzle& m_screen;
    bool m_allFound = true;
};

// Puzzle sounds: group 0, played whole, not looped, not forced.
void PlayPuzzleSound(const char* path);
bool IsPuzzleSoundPlaying(const char* path);
void StopPuzzleSound(const char* text);
// A script queued with no "this" object, whether or not the queue is busy.
void QueuePuzzleScript(const char* script);

// A carried piece centred on the mouse: its top-left at the mouse less its integer half size.
void FollowMouse(CGameObject& piece);

// A piece moving from one place to another while its timer counts down from the
// duration: each frame the place is Remap(0, timer, duration, to, from), taken before
// the timer is lowered, and once the timer is no longer above 0 it is exactly the target.
struct PuzzleSlide {
    float fromX = 0.0f;
    float fromY = 0.0f;
    float toX = 0.0f;
    float toY = 0.0f;
    float timer = 0.0f;
    float duration = 0.0f; // 0: at rest

    void Start(float x, float y, float targetX, float targetY, float seconds);
    bool IsMoving() const { return duration > 0.0f; }
    // One frame: the place in *x, *y (left alone at rest); true in the frame it arrives.
    bool Step(float dt, float* x, float* y);
};

// The object's position truncated to whole pixels, as boards and hit tests take it.
int32_t PixelX(const CGameObject& object);
int32_t PixelY(const CGameObject& object);
// The box from (left, top), truncated to whole pixels, to that plus the size holds the
// point (left and top edges inside, right and bottom outside).
bool BoxAtContains(float left, float top, int width, int height, float x, float y);
// The same for the object's position and size.
bool BoxContains(const CGameObject& object, float x, float y);
