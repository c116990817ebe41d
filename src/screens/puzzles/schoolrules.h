// Rules of the school's letter slots: ten slots each step through a shortened
// alphabet (blank, a, b, f, g, h, i, j, k, m, o, p, q, s, t, v, x, z, blank again);
// the ten letters x f t m a h s i k g solve them. A slot holds a code: 0 blank, 1-26
// the letters 'a' to 'z'. The screen draws the letters, plays the write sounds and
// stores the block.
#pragma once

#include <array>

#include "screens/puzzles/blocklayout.h"

constexpr int kSchoolSlots = 10;
constexpr int kSchoolCodeMax = 26;

class CSchoolRules {
public:
    // The new game: every slot blank.
    void NewGame() { m_code.fill(0); }

    // The code after a click on a slot showing code.
    static int NextCode(int code);
    // Steps the slot on; its new code, or -1 (nothing changes) for a slot number
    // outside 0-9.
    int Advance(int slot);

    int Code(int slot) const { return IsSlot(slot) ? m_code[slot] : 0; }
    // The letter the slot shows ('a'-'z'), or 0 when it is blank or outside the slots.
    char Letter(int slot) const;
    bool IsSolved() const;

    // Bytes 0-9: each slot's code.
    PuzzleBlock SaveBlock() const;
    // Refuses a block with a code the letter cycle never shows (above 26, or one of
    // c d e l n r u w y) or a byte set past the slots.
    BlockRead Load(const PuzzleBlock& block);

private:
    static bool IsSlot(int slot) { return slot >= 0 && slot < kSchoolSlots; }

    std::array<int, kSchoolSlots> m_code{};
};
