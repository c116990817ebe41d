// Rules of the twin-ring mill: two rings of 18 places share a square of four places
// that lies on one ring's side or the other; only the ring holding the square turns.
// Twenty-eight plain and four special balls fill the rings; solved when the square
// holds the four special balls. A turn moves every ball of the ring five places, one
// step at a time; the square slides to the other ring with its four balls.
// Balls are numbered as the screen finds them: 0-27 the plain balls ("ball1" with that
// index), 28-31 the special ones ("ball2" with index ball - 28). The rules take each
// step at once; the screen moves the balls, calls ContinueTurn when a ring has come to
// rest, refuses actions while the square slides or after the solve, and stores SaveBlock.
#pragma once

#include <array>

#include "files/random.h"
#include "screens/puzzles/blockfields.h"

constexpr int kMillPlaces = 18;
constexpr int kMillSquarePlaces = 4;   // places 0-3 of the ring holding the square
constexpr int kMillPlainBalls = 28;
constexpr int kMillSpecialBalls = 4;
constexpr int kMillFirstSpecial = kMillPlainBalls;
constexpr int kMillTurnSteps = 5;
enum MillRing { kMillLeftRing = 0, kMillRightRing = 1 };
// The side codes of the block: where the square lies.
constexpr int kMillSideLeft = 4;
constexpr int kMillSideRight = 5;
// Turn directions: the balls move to the next lower place (0) or the next higher (1).
constexpr int kMillDown = 0;
constexpr int kMillUp = 1;

class CMillRules {
public:
    explicit CMillRules(PuzzleRandom random = GameRandom);

    // The balls where the scene lists them: the special ones in the square on the
    // right ring, plain 0-13 on the right ring's places 4-17, 14-27 on the left ring's.
    void SetStart();
    // The start with the special balls scattered over the plain places, never into the
    // square and never two in neighbouring places of a ring. The screen stores it at once.
    void NewGame();
    // Takes a saved game: Loaded, or Empty / Refused with the state unchanged. The balls are
    // numbered anew in place order, left ring first.
    BlockRead Load(const PuzzleBlock& block);
    // Byte 0 the side (4 left, 5 right); 1-18 the left ring's places, 19-36 the right
    // ring's: 0 empty, 1 plain ball, 2 special ball; 37-63 zero. During a turn, the
    // board the turn ends on.
    PuzzleBlock SaveBlock() const;

    // Starts a turn of the ring holding the square (not while it turns) with its first step.
    bool StartTurn(int ring, int direction);
    // The ring has come to rest: takes the turn's next step (true), or ends the turn.
    bool ContinueTurn(int ring);
    bool IsRotating(int ring) const;
    // Slides the square to the left or right ring, while neither ring turns.
    bool ShiftLeft();
    bool ShiftRight();
    // The ring holding the square, at rest, has the four special balls in it.
    bool IsSolved() const;

    int Side() const { return m_board.side; }
    int SquareRing() const { return m_board.side == kMillSideLeft ? kMillLeftRing : kMillRightRing; }
    // The ball in a place, -1 for an empty place (or one outside the rings).
    int Ball(int ring, int place) const;
    static bool IsSpecial(int ball) { return ball >= kMillFirstSpecial && ball < kMillFirstSpecial + kMillSpecialBalls; }

private:
    struct Board {
        Board();
        int side = kMillSideRight;
        std::array<std::array<int, kMillPlaces>, 2> ball;
    };
    struct Codes {
        int side = kMillSideRight;
        std::array<std::array<int, kMillPlaces>, 2> code{};
    };
    static void Fields(CBlockFields& io, Codes& codes);
    bool Shift(int from, int side);
    static void StepPlaces(std::array<int, kMillPlaces>& places, int direction);
    void Step(int ring, int direction);
    // The board with the steps left of a running turn taken.
    Board RestingBoard() const;
    void ScatterOnce();
    bool ScatterDone() const;

    PuzzleRandom m_random;
    Board m_board;
    std::array<int, 2> m_stepsLeft{};
    std::array<int, 2> m_direction{};
    std::array<bool, 2> m_rotating{};
};
