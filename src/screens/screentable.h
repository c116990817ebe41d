// The screen table: the screen word of a scene's PUZZ text to the class of its screen.
// Start-up gives it to the scene manager, which every scene asks for its screen.
#pragma once

#include <memory>
#include <string>

#include "scene/puzzle.h"

// A new screen of the class that a screen word names (ASCII case ignored), or null
// for a word the table lacks.
std::unique_ptr<CPuzzle> CreateScreenForWord(const std::string& word);
