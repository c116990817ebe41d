// Rules of the cave's letter wheels: nineteen wheels of five letters each spell four
// words (wheels 0-5, 6-9, 10-13 and 14-18); a word is complete when each of its
// wheels shows its first letter, and the wheels are solved when all four are. A new
// game shuffles the wheels so that no word starts complete. The screen draws the
// letters, plays the write sounds and stores the block.
#pragma once

#include <array>

#include "screens/puzzles/blocklayout.h"

constexpr int kCaveWheels = 19;
constexpr int kCaveWords = 4;
constexpr int kCaveWheelLetters = 5;

class CCaveRules {
public:
    // A fresh object shows every wheel's first letter (the solved board) until
    // NewGame or Load sets it up.
    // Draws every wheel from the game-wide generator until no word is complete.
    void NewGame();

    // Shows the wheel's next letter; false (nothing changes) for a wheel number
    // outside 0-18.
    bool Advance(int wheel);

    int Index(int wheel) const { return IsWheel(wheel) ? m_index[wheel] : 0; }
    // The letter the wheel shows ('a'-'z'), or 0 outside the wheels.
    char Letter(int wheel) const;
    bool IsWordComplete(int word) const;
    bool IsSolved() const;

    // Bytes 0-18: each wheel's letter index (0-4).
    PuzzleBlock SaveBlock() const;
    // Refuses a block with an index above 4 or a byte set past the wheels.
    BlockRead Load(const PuzzleBlock& block);

private:
    static bool IsWheel(int wheel) { return wheel >= 0 && wheel < kCaveWheels; }
    bool AnyWordComplete() const;

    std::array<int, kCaveWheels> m_index{};
};
