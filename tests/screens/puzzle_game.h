// A headless game over the packed sample for the puzzle screens: the managers that
// start-up makes (archive cache, game state with a named profile, interface, offline
// sound, event loop, scene manager) on a headless device, the sample's tables, and
// the frame's update in the shell's order. A puzzle is opened as the player opens it:
// the annex location first, then the action of the annex picture that leads to it.
//
// Clicks go through the real interface: a press on an object with an action (a hot
// spot, a button) runs that action with the object as "this"; one on a piece without
// an action reaches the current screen, as the input gate allows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/puzzles/blocklayout.h"
#include "script/eventloop.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"

class CFileCache;
class CGameState;
class CInterface;
class CSoundManager;

namespace puzzle_game {

constexpr float kFrame = 1.0f / 60.0f;

// One byte that makes a saved block invalid.
struct BadByte {
    const char* what;
    int offset;
    int value;
};

class PuzzleGame {
public:
    // The game's random generator is seeded with the seed before anything deals.
    explicit PuzzleGame(unsigned seed = 1);
    ~PuzzleGame();
    PuzzleGame(const PuzzleGame&) = delete;
    PuzzleGame& operator=(const PuzzleGame&) = delete;

    void Frame(float dt = kFrame);
    void Frames(int count);
    // Nothing runs, fades or waits to be deleted.
    bool Settled() const;
    // Frames until settled; false when that took more than limit frames.
    bool RunUntilSettled(int limit = 1200);
    // Queues a script (no "this") and runs until settled.
    bool Run(const char* script);

    // Goes to the annex and opens the close-up behind the picture whose file name
    // holds the text, through that picture's own action.
    void OpenFromAnnex(const char* picture);

    CScene* Current() const { return g_CurrentScene; }
    template <class Screen>
    Screen* CurrentScreen() const
    {
        return g_CurrentScene ? dynamic_cast<Screen*>(g_CurrentScene->screen.get()) : nullptr;
    }
    // The current scene's index-th object whose file name holds the text.
    CGameObject* Object(const char* fileText, int index = 0) const;
    // Hides every object of the current scene whose file name holds the text (the
    // walls around a clipped board, to see the clip itself).
    void HideObjects(const char* fileText);
    // Clicks the middle of the object's hit rectangle, which must pick it, and waits
    // until the action it ran has settled.
    bool Use(CGameObject* object);
    // A press and release at the point through the interface; false when its input
    // gate would not let the press through.
    bool Click(float x, float y);
    void MoveMouse(float x, float y);
    bool InputAllowed() const;

    PuzzleBlock Block(int16_t slot) const;
    void SetBlock(int16_t slot, const PuzzleBlock& block);
    int16_t Tag(const char* name) const;
    // The solve's report ran the sample's event for the puzzle: its tag set, the "win"
    // hold over, the close-up closed and the annex current again, showing the puzzle's
    // plaque (the plaque-th "done" picture).
    void ExpectSolvedReport(const char* tag, int plaque);
    // The save slot of a puzzle's row.
    static int16_t SaveSlotOf(const char* puzzle);

    CEventLoop& Loop() { return *m_loop; }
    CSoundManager& Sound() { return *m_sound; }
    // Draws the scene stack into the back buffer (cleared to black first).
    void Render();
    // With MARROWICK_SCREENSHOTS set to a folder, the last frame drawn is saved there for a look.
    void Screenshot(const char* name);
    gfx::CDevice* Device() { return m_headless->Get(); }

private:
    std::unique_ptr<testing_support::ScopedGameFolder> m_folder;
    std::unique_ptr<testing_support::CHeadlessDevice> m_headless;
    std::unique_ptr<CFileCache> m_cache;
    std::unique_ptr<CGameState> m_state;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CSoundManager> m_sound;
    std::unique_ptr<CEventLoop> m_loop;
    std::unique_ptr<CSceneManager> m_manager;
};

} // namespace puzzle_game
