// A headless game over the packed sample for the puzzle screens: the managers that
// start-up makes (archive cache, game state with a named profile, inventory bar,
// interface, offline sound, event loop, scene manager, and the conversation box when a
// test plays conversations) on a headless device, the sample's tables, and the shell's
// frame with its sound mixed first, so that sounds end in time. A puzzle is opened as
// the player opens it: a location first, then the action of the picture that leads to it.
//
// Clicks go through the real interface: a press on an object with an action (a hot
// spot, a button) runs that action with the object as "this"; one on a piece without
// an action reaches the current screen, as the input gate allows.
//
// PuzzleGame is the game as an object (a test may start several); PuzzleTest is a
// fixture over one that plays conversations and waits for input as a player does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/puzzles/blocklayout.h"
#include "script/eventloop.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"

class CDialogue;
class CFileCache;
class CGameState;
class CInterface;
class CInventoryBar;
class CSoundManager;

namespace puzzle_game {

constexpr float kFrame = 1.0f / 60.0f;

// One byte that makes a saved block invalid.
struct BadByte {
    const char* what;
    int offset;
    int value;
};

// Without the conversation box a "conv" command completes at once; with it the
// conversation plays and waits for clicks.
enum class Conversations { Skipped, Played };

class PuzzleGame {
public:
    // The game's random generator is seeded with the seed before anything deals.
    explicit PuzzleGame(unsigned seed = 1, Conversations conversations = Conversations::Skipped);
    ~PuzzleGame();
    PuzzleGame(const PuzzleGame&) = delete;
    PuzzleGame& operator=(const PuzzleGame&) = delete;

    // One frame of the shell (AppUpdate), its sound mixed first.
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
    // The press alone, and the release where the mouse is.
    bool Press(float x, float y);
    void Release();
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
    CInventoryBar& Bar() { return *m_bar; }
    CInterface& Interface() { return *m_interface; }
    testing_support::CHeadlessDevice& Headless() { return *m_headless; }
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
    std::unique_ptr<CInventoryBar> m_bar;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CSoundManager> m_sound;
    std::unique_ptr<CEventLoop> m_loop;
    std::unique_ptr<CDialogue> m_dialogue;
    std::unique_ptr<CSceneManager> m_manager;
    std::vector<int16_t> m_mix;
};

// A test on one game that plays conversations (seed 19), driven as a player drives it:
// each click waits until the interface takes input again.
class PuzzleTest : public ::testing::Test {
protected:
    void SetUp() override { m_game = std::make_unique<PuzzleGame>(19, Conversations::Played); }
    void TearDown() override { m_game.reset(); }

    // Goes to the back lane (a location), then opens the close-up behind the lane's door
    // whose picture file holds the text, as the player does; its screen must be of the
    // class. Called again, it goes back to the lane and opens the close-up afresh.
    template <class Screen>
    Screen* OpenFromLane(const char* door)
    {
        Loop().AddEvents("scene change town_lane", nullptr);
        Settle();
        ClickOn(Found(door));
        Screen* screen = m_game->CurrentScreen<Screen>();
        EXPECT_TRUE(screen) << "the door " << door << " opens no " << typeid(Screen).name();
        return screen;
    }
    bool InLane() const;

    void Frame(float dt = kFrame) { m_game->Frame(dt); }
    void RunFor(float seconds);
    // Frames until the interface takes input again (at most ten seconds); the player
    // clicks on every half second through a conversation or a take presentation, as
    // they wait for it.
    void Settle();

    // The current scene's first object of the name, and index-th one whose file name
    // holds the text; a missing one fails the test.
    CGameObject* Named(const char* name) const;
    CGameObject* Found(const char* text, int index = 0) const;

    // A left press and release at the point, once input is allowed, after a frame with
    // the mouse there (so that what follows the mouse has caught up).
    void Click(int x, int y);
    // A click in the middle of the object, and the frames that carry out what it queued.
    void ClickOn(CGameObject* object);

    // The open screen's block, and a screen's block by its puzzles row, also while it is not open.
    PuzzleBlock Block() const;
    PuzzleBlock SavedBlock(const char* screenName) const { return m_game->Block(PuzzleGame::SaveSlotOf(screenName)); }
    void SetSlotOf(const char* screenName, const PuzzleBlock& block)
    {
        m_game->SetBlock(PuzzleGame::SaveSlotOf(screenName), block);
    }
    int Tag(const char* name) const { return m_game->Tag(name); }

    // The next frame drawn by the shell (AppRender) and read back; with
    // MARROWICK_SCREENSHOTS set to a folder, a named shot is saved there for a look.
    testing_support::BackBuffer Look(const char* shot = nullptr);

    PuzzleGame& Game() { return *m_game; }
    CEventLoop& Loop() { return m_game->Loop(); }
    CSoundManager& Sound() { return m_game->Sound(); }
    CInventoryBar& Bar() { return m_game->Bar(); }

private:
    std::unique_ptr<PuzzleGame> m_game;
};

// Whether the sound was started and still plays.
bool Playing(const char* path);
// How often the text holds the word (a screen named in captured warnings).
int Occurrences(const std::string& text, const std::string& word);

} // namespace puzzle_game
