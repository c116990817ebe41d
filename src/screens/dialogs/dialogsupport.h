// What the message, question and help screens share: the box their text goes in,
// taken from a named object of their scene, and the rule that they answer keys only
// while the script queue is idle (a key pressed while a script runs, for instance
// during the scene's own closing, must not queue a second answer).
#pragma once

#include <cstdint>

#include "base/rect.h"
#include "state/gamestate.h"

class CScene;

// Layout flags of the dialogs' texts: 0x100000 has no effect on the layout; the
// message and question add centring both ways.
constexpr uint32_t kDialogTextMark = 0x100000;
constexpr uint32_t kDialogMessageFlags = kDialogTextMark | 0x4 | 0x1;

// Used when the scene lacks the box object: a 600 by 200 box in the middle of the screen.
constexpr Rect kDefaultDialogBox = {212, 284, 812, 484};

// The hit rectangle of the scene's first object found by the text (its file name, or
// a hot spot's name); the default box, with a warning, when there is none or its
// rectangle is empty.
Rect FindDialogBox(CScene* scene, const char* objectText);

// True when the process-wide event loop exists and no command runs or waits.
bool DialogQueueIdle();
// Adds the script to the process-wide event loop with no "this" object.
void QueueDialogScript(const char* script);

// The message a player is given when its file could not be written: it plays on in
// memory only.
constexpr const char* kSaveFailScript = "scene open ui_ok savefail";
// Queues what a new player's start must tell: "corrupt3" when it was refused (the
// slot still holds a file that could not be set aside), "savefail" when the player
// plays on unsaved; nothing when its file was written.
void TellProfileStart(ProfileStart start);
