// The condition language: terms such as "has key" or "!tag door_open" joined by ","
// (and) or "|" (or, for the whole text), with one level of parenthesised groups.
// Evaluation reads the game state and has no side effects apart from "rand".
#pragma once

// True for no text, an empty text and "1".
bool EvaluateCondition(const char* text);
// One term, its negation included.
bool EvaluateConditionTerm(const char* term);
