// The condition language: decides whether a condition text holds in the current
// game state. (Not built yet: only the constant conditions answer.)
#pragma once

// No text, an empty text or "1" holds; "0" never does.
bool EvaluateCondition(const char* text);
