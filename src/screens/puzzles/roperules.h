// Rules of the rope tracing board: 25 pegs joined by 49 ropes, a trail that starts
// at peg 0 and must use every rope once. The trail leaves the current peg in one of
// eight directions (0 up, clockwise to 7 up-left) along a free rope; a peg with no
// free rope left while ropes remain is a dead end. The screen draws and animates
// what these rules report and stores their block.
#pragma once

#include <array>

#include "screens/puzzles/blocklayout.h"

constexpr int kRopePegs = 25;
constexpr int kRopeDirections = 8;
constexpr int kRopeCount = 49;

// The state of one rope end at a peg.
enum class RopeEnd { None, Free, Used };

enum class RopeOutcome {
    Ignored, // no free rope leaves the current peg in that direction: nothing changed
    Moved,   // the trail went on and the new peg has a free rope
    DeadEnd, // the new peg has no free rope while ropes remain
    Solved,  // that was the last rope
};

// What one arrow did; rope and the pegs are meaningful unless it was ignored.
struct RopeMove {
    RopeOutcome outcome = RopeOutcome::Ignored;
    int rope = -1;
    int fromPeg = 0;
    int toPeg = 0;
};

// A peg's place relative to the board picture's position (before the board's own
// offset of (-23, -14), which the screen adds).
struct RopePegPlace {
    int x;
    int y;
};

class CRopeRules {
public:
    CRopeRules() { Reset(); }

    // Every rope free, the trail at peg 0 (the new game and the "reset" word).
    void Reset();
    RopeMove TakeRope(int direction);

    int CurrentPeg() const { return m_peg; }
    RopeEnd EndState(int peg, int direction) const;
    bool IsFree(int direction) const { return EndState(m_peg, direction) == RopeEnd::Free; }
    bool HasFreeRope() const;
    bool IsRopeUsed(int rope) const { return rope >= 0 && rope < kRopeCount && m_used[rope]; }
    bool AllRopesUsed() const;

    // The rope leaving peg in that direction, or -1.
    static int RopeAt(int peg, int direction);
    static RopePegPlace PegPlace(int peg);

    // Bytes 0-48: 1 for a used rope; byte 50: the current peg.
    PuzzleBlock SaveBlock() const;
    // Refuses a block out of range, or whose used ropes do not form one trail from
    // peg 0 to the current peg, or whose current peg has no free rope (the game saves
    // only boards with a move left).
    BlockRead Load(const PuzzleBlock& block);

private:
    struct Ends {
        int peg[2];
    };
    static const std::array<Ends, kRopeCount>& RopeEnds();
    static bool IsTrail(const std::array<bool, kRopeCount>& used, int peg);

    std::array<bool, kRopeCount> m_used{};
    int m_peg = 0;
};
