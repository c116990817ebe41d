// What the mini-puzzle screens share between their rules and the game: the saved
// block read once when the screen opens (a refused block is reported and the screen
// starts a new game) and written back on each change, their sounds, their scripts,
// and the lookup of the pieces in their scene, which reports a piece the scene lacks.
#pragma once

#include <cstdio>

#include "scene/puzzle.h"
#include "screens/puzzles/blocklayout.h"
#include "state/gamestate.h"

class CGameObject;

constexpr float kHeldDepth = 5005.0f; // a carried piece is drawn above every scene object

// The screen's block from the current profile (all zero without a game state).
PuzzleBlock ReadPuzzleBlock(const CPuzzle& screen);
void WritePuzzleBlock(const CPuzzle& screen, const PuzzleBlock& block);

// Reads the screen's block into the rules. A refused block is reported on stderr and
// reads as Empty: the caller sets up a new game as for a profile with nothing saved.
template <class Rules>
BlockRead LoadPuzzleRules(const CPuzzle& screen, Rules& rules)
{
    const BlockRead read = rules.Load(ReadPuzzleBlock(screen));
    if (read != BlockRead::Refused)
        return read;
    std::fprintf(stderr, "warning: %s: the saved board in slot %d is not valid; a new game starts\n",
                 screen.name.c_str(), screen.saveSlot);
    return BlockRead::Empty;
}

// A puzzle sound: group 0, whole, not looped, not forced.
void PlayPuzzleSound(const char* path);
// A script queued with no "this" object, whether or not the queue is busy.
void QueuePuzzleScript(const char* script);

// The index-th object of the screen's scene found for the text (CScene::FindObject);
// null, with a warning, when the scene lacks it.
CGameObject* FindPuzzlePiece(const CPuzzle& screen, const char* text, int index = 0);
CGameObject* FindPuzzlePieceByName(const CPuzzle& screen, const char* objectName, int index = 0);

// A carried piece centred on the mouse (its top-left at the mouse less its integer
// half size).
void FollowMouse(CGameObject& piece);
