// Rules of the dot rings: six rings of six dots each turn in steps of 30 degrees
// (twelve positions); every dot lies on one of three tracks. The board is solved
// when the 36 dots cover all 36 places (12 positions by 3 tracks). The screen turns
// the ring pictures, draws the dots and stores the block.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screens/puzzles/blocklayout.h"

constexpr int kDotRings = 6;
constexpr int kDotPositions = 12;
constexpr int kDotTracks = 3;

class CDotRingsRules {
public:
    // The new game: every ring at step 0.
    void NewGame() { m_step.fill(0); }

    // The rings named by the decimal digits 0-5 in a turn word's argument, as a bit
    // mask (bit i for ring i); other characters name none.
    static unsigned RingsNamed(std::string_view argument);
    // Turns every ring of the mask one step (clockwise: +1); the mask of the rings
    // turned, 0 when it named none.
    unsigned Turn(unsigned rings, bool clockwise);

    int Step(int ring) const { return ring >= 0 && ring < kDotRings ? m_step[ring] : 0; }
    // Whether the ring's pattern (unturned) has a dot at position and track.
    static bool HasDot(int ring, int position, int track);
    bool IsSolved() const;

    // Bytes 0-5: the steps of rings 0 to 5.
    PuzzleBlock SaveBlock() const;
    // Refuses a block with a step above 11 or a byte set past the steps.
    BlockRead Load(const PuzzleBlock& block);

private:
    std::array<int, kDotRings> m_step{};
};
