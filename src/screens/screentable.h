// The screen table: the screen word of a scene's PUZZ text to the class of its screen.
// Start-up gives it to the scene manager, which every scene asks for its screen.
#pragma once

#include <memory>
#include <string>

#include "scene/puzzle.h"

// A new screen of the class that a screen word names (ASCII case ignored), or null
// for a word the table lacks.
std::unique_ptr<CPuzzle> CreateScreenForWord(const std::string& word);

// The table has a row for the word (ASCII case ignored).
bool IsScreenWord(const std::string& word);

// The script a screen of the word queues when it is solved: "event" with its name for
// the screens that report themselves by it (the name being the word as the scene
// writes it), the fixed solve script for the others; empty for a screen that reports
// nothing itself, or a word the table lacks. The data linter checks that its event exists.
std::string SolvedScript(const std::string& word);
