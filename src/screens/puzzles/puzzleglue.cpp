// The mini-puzzle screens' shared glue (see puzzleglue.h).
#include "screens/puzzles/puzzleglue.h"

#include "base/shellstate.h"
#include "base/warning.h"
#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"

PuzzleBlock ReadSavedBlock(const CPuzzle& screen)
{
    // Zeroed first, so the caller gets a defined block even without a game state.
    PuzzleBlock block{};
    if (g_GameState)
        g_GameState->GetPuzzleState(screen.saveSlot, block.data());
    return block;
}

void StoreSavedBlock(const CPuzzle& screen, const PuzzleBlock& block)
{
    // Without a game state the block is dropped silently. The slot is the one ReadSavedBlock
    // reads.
    if (g_GameState)
        g_GameState->SetPuzzleState(screen.saveSlot, block.data());
}

void WarnRefusedBlock(const CPuzzle& screen)
{
    Warn(WarnArea::kScreen, "puzzle \"%s\": the saved block in slot %d is invalid; a new game starts",
         screen.name.c_str(), screen.saveSlot);
}

CGameObject* CPieceFinder::Check(CGameObject* object, const char* what, int index)
{
    if (!object) {
        Warn(WarnArea::kScreen, "puzzle \"%s\": the scene lacks \"%s\" (match %d); the screen goes without it",
             m_screen.name.c_str(), what, index);
        // Nothing sets this back to true, so one failed lookup marks the finder for the rest of
        // its life.
        m_allFound = false;
    }
    return object;
}

CGameObject* CPieceFinder::ByFile(const char* text, int index)
{
    CScene* scene = m_screen.scene;
    // A screen without a scene takes the same path as a missing object: a warning and null.
    return Check(scene ? scene->FindObject(text, index, 0) : nullptr, text, index);
}

CGameObject* CPieceFinder::ByName(const char* name, int index)
{
    CScene* scene = m_screen.scene;
    return Check(scene ? scene->FindObjectByName(name, index) : nullptr, name, index);
}

void PlayPuzzleSound(const char* path)
{
    if (g_SoundManager)
        g_SoundManager->Play(path, 0, false, false, false);
}

bool IsPuzzleSoundPlaying(const char* path)
{
    // False without a sound manager, so a caller waiting for a sound to end doesn't wait forever.
    return g_SoundManager && g_SoundManager->IsPlaying(path);
}

void StopPuzzleSound(const char* text)
{
    if (g_SoundManager)
        g_SoundManager->StopByName(text);
}

void QueuePuzzleScript(const char* script)
{
    if (g_EventLoop)
        g_EventLoop->AddEvents(script, nullptr);
}

void FollowMouse(CGameObject& piece)
{
    // A width of 51 is halved to 25, so with the mouse at x 100 the left edge is at 75.
    piece.m_position.x = MouseX - static_cast<float>(piece.m_width / 2);
    piece.m_position.y = MouseY - static_cast<float>(piece.m_height / 2);
}

void PuzzleSlide::Start(float x, float y, float targetX, float targetY, float seconds)
{
    fromX = x;
    fromY = y;
    toX = targetX;
    toY = targetY;
    // With zero seconds the slide counts as at rest: Step returns false and never writes the
    // target.
    timer = seconds;
    duration = seconds;
}

bool PuzzleSlide::Step(float dt, float* x, float* y)
{
    if (!IsMoving())
        return false;
    // A slide from 0 to 100 over 1 second, stepped by 0.25, gives 0, 25 and 50; the fourth call
    // computes 75, uses up the timer and goes on to write 100.
    if (timer > 0.0f) {
        *x = Remap(0.0f, timer, duration, toX, fromX);
        *y = Remap(0.0f, timer, duration, toY, fromY);
        timer -= dt;
    }
    if (timer > 0.0f)
        return false;
    *x = toX;
    *y = toY;
    // Clearing the duration is what ends IsMoving, so the arrival is reported only once.
    timer = 0.0f;
    duration = 0.0f;
    return true;
}

int32_t PixelX(const CGameObject& object)
{
    return TruncateToInt(object.m_position.x);
}

int32_t PixelY(const CGameObject& object)
{
    return TruncateToInt(object.m_position.y);
}

bool BoxAtContains(float left, float top, int width, int height, float x, float y)
{
    // Only the corner is truncated, not the point: a left of 10.7 with width 5 holds x from 10 up
    // to but not including 15. A zero width or height holds nothing.
    const float x0 = static_cast<float>(TruncateToInt(left));
    const float y0 = static_cast<float>(TruncateToInt(top));
    return x >= x0 && x < x0 + width && y >= y0 && y < y0 + height;
}

bool BoxContains(const CGameObject& object, float x, float y)
{
    return BoxAtContains(object.m_position.x, object.m_position.y, object.m_width, object.m_height, x, y);
}
