// Rules of the sliding lock: four pieces side by side on a bar of nine slots move
// together as one group from the right end (slots 5-8) to the left end (slots 0-3).
// Slot 4 is a gate that only a piece turned a quarter turn passes; a piece turns, or
// turns back, only while it stands in slot 5. The screen slides and rotates the
// pieces as these rules report, refuses moves while anything moves, and stores the
// block.
#pragma once

#include <array>

#include "screens/puzzles/blocklayout.h"

constexpr int kLockPieces = 4;
constexpr int kLockSlots = 9;
constexpr int kLockGateSlot = 4;
constexpr int kLockTurnSlot = 5;
// Slot i lies at (origin x + kLockSlotStep * i + kLockSlotLeft, origin y + kLockSlotDown),
// the origin being the frame's position.
constexpr int kLockSlotStep = 152;
constexpr int kLockSlotLeft = -558;
constexpr int kLockSlotDown = 110;

// What a shift did: the group moved by slots (negative to the left); opens is set on
// the shift that brought it to slots 0-3.
struct LockShift {
    bool accepted = false;
    int slots = 0;
    bool opens = false;
};

class CLockRules {
public:
    // The new game: the group in slots 5-8, no piece turned.
    void NewGame();

    LockShift ShiftLeft();
    LockShift ShiftRight();
    // Turns the piece in slot 5 (or turns it back); the piece, or -1 when refused.
    int Turn();

    bool IsOpen() const { return m_first == 0; }
    int FirstSlot() const { return m_first; }
    // The piece (0-3) in a slot, or -1 for an empty slot or one outside the bar.
    int PieceInSlot(int slot) const;
    int SlotOf(int piece) const { return m_first + piece; }
    bool IsTurned(int piece) const { return piece >= 0 && piece < kLockPieces && m_turned[piece]; }

    // Byte 0: the first occupied slot; bytes 1-4: the turned flags in slot order.
    PuzzleBlock SaveBlock() const;
    // Refuses a block out of range, or with an unturned piece left of the gate (no
    // move puts one there, and a shift from it would go backwards).
    BlockRead Load(const PuzzleBlock& block);

private:
    int m_first = kLockSlots - kLockPieces;
    std::array<bool, kLockPieces> m_turned{};
};
