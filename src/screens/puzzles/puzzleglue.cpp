// The mini-puzzle screens' shared glue (see puzzleglue.h).
#include "screens/puzzles/puzzleglue.h"

#include "app/shell.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"

PuzzleBlock ReadPuzzleBlock(const CPuzzle& screen)
{
    PuzzleBlock block{};
    if (g_GameState)
        g_GameState->GetPuzzleState(screen.saveSlot, block.data());
    return block;
}

void WritePuzzleBlock(const CPuzzle& screen, const PuzzleBlock& block)
{
    if (g_GameState)
        g_GameState->SetPuzzleState(screen.saveSlot, block.data());
}

void PlayPuzzleSound(const char* path)
{
    if (g_SoundManager)
        g_SoundManager->Play(path, 0, false, false, false);
}

void QueuePuzzleScript(const char* script)
{
    if (g_EventLoop)
        g_EventLoop->AddEvents(script, nullptr);
}

namespace {

CGameObject* Reported(CGameObject* object, const CPuzzle& screen, const char* what, const char* text, int index)
{
    if (!object)
        std::fprintf(stderr, "warning: %s: the scene has no %s \"%s\" (match %d); the screen goes without it\n",
                     screen.name.c_str(), what, text, index);
    return object;
}

} // namespace

CGameObject* FindPuzzlePiece(const CPuzzle& screen, const char* text, int index)
{
    CGameObject* object = screen.scene ? screen.scene->FindObject(text, index, 0) : nullptr;
    return Reported(object, screen, "object for", text, index);
}

CGameObject* FindPuzzlePieceByName(const CPuzzle& screen, const char* objectName, int index)
{
    CGameObject* object = screen.scene ? screen.scene->FindObjectByName(objectName, index) : nullptr;
    return Reported(object, screen, "object named", objectName, index);
}

void FollowMouse(CGameObject& piece)
{
    piece.m_position.x = MouseX - static_cast<float>(piece.m_width / 2);
    piece.m_position.y = MouseY - static_cast<float>(piece.m_height / 2);
}
