// Rules of the match-three mine: 8 columns by 6 rows of jewels in five colours, each
// cell on a chain. A swap of two neighbours stays only when it makes a run of three or
// more in a row or column; a run breaks its jewels and their chains, the jewels above
// fall, new ones drop in from above, and runs made by the fall break in turn. The
// puzzle is solved when all 48 chains are broken.
// The rules keep the board, the selection and the swap-and-resolve flow, settling each
// step at once; the screen animates what a step reports, calls Advance whenever
// nothing moves, and stores SaveBlock when a step says so.
#pragma once

#include <array>
#include <vector>

#include "files/random.h"
#include "screens/puzzles/blockfields.h"

constexpr int kMineColumns = 8;
constexpr int kMineRows = 6;
constexpr int kMineCells = kMineColumns * kMineRows; // cell = column + 8 * row
constexpr int kMineColours = 5;
constexpr int kMineBrokenCode = 48;                    // added to a cell's colour in the block

// Swap directions of a jewel: where it travels.
enum MineDirection { kMineNotNeighbours = 0, kMineLeft = 1, kMineRight = 2, kMineUp = 3, kMineDown = 4 };

// What one resolve did. The jewel now in cell c came from cell source[c]; a fresh
// jewel is one that broke in cell source[c] and drops in with the cell's new colour.
struct MineResolve {
    std::vector<int> matched;      // cells whose jewels broke, in the order found
    std::vector<int> chainsBroken; // cells whose chains broke with them
    std::array<int, kMineCells> source{};
    std::array<bool, kMineCells> fresh{};
    bool dealtAgain = false;       // no refill gave a move: every cell was dealt anew (all fresh)
};

enum class MineState { Idle, SwapStarted, SwappingBack, Resolving, Solved };

// What one Advance did; several parts can happen in one call (a report and a save).
struct MineStep {
    bool report = false;  // all chains broken: report the solve (the state becomes Solved)
    bool save = false;    // store SaveBlock now; every jewel rests on its home
    int swapA = -1;       // two neighbours exchanged their jewels (a swap, or its way back)
    int swapB = -1;
    bool swapBack = false;
    bool resolved = false;
    MineResolve resolve;
};

class CMineRules {
public:
    explicit CMineRules(PuzzleRandom random = GameRandom);

    // A new board: whole chains, no run, at least one move. It is not stored until the
    // first swap that made runs has been resolved.
    void NewGame();
    // Takes a saved board: Loaded, or Empty / Refused with the board unchanged. A board
    // with chains left on which no swap makes a run is refused: it could never be solved.
    BlockRead Load(const PuzzleBlock& block);
    // Bytes 0-47: the colour of cell c, plus 48 when its chain is broken; 48-63 zero.
    PuzzleBlock SaveBlock() const;

    // A click on a cell (-1: beside the cells) while nothing moves. The first click
    // selects; a later one selects the second cell and asks for the swap (true).
    bool Select(int cell);
    // One step of the flow; call it whenever no jewel and no chain moves.
    MineStep Advance();

    MineState State() const { return m_state; }
    int FirstCell() const { return m_first; }
    int SecondCell() const { return m_second; }

    // The jewel's colour 0-4 (0 outside the board).
    int Colour(int cell) const { return IsCell(cell) ? m_colour[cell] : 0; }
    bool IsChainBroken(int cell) const { return IsCell(cell) && m_broken[cell]; }
    bool AllChainsBroken() const;
    // A run of three: some jewel with its next two cells, in one direction, of its colour.
    bool HasRun() const;
    // A pair with a third jewel one gap further on in line, or a run already made.
    bool HasMove() const;

    // Exchanges the jewels of two neighbouring cells; false (nothing changes) otherwise.
    bool Swap(int a, int b);
    // Breaks every run, lets the jewels above fall and refills from the top until the
    // board has a move; matched is empty when there was no run.
    MineResolve Resolve();

    // Where the jewel of cell from travels to reach the neighbour cell to.
    static MineDirection SwapDirection(int from, int to);
    static bool IsCell(int cell) { return cell >= 0 && cell < kMineCells; }
    // The board dealt when no random deal gives one with a move.
    static const std::array<int, kMineCells>& FallbackColours();

private:
    struct Board {
        std::array<int, kMineCells> colour{};
        std::array<bool, kMineCells> broken{};
    };
    static void Fields(CBlockFields& io, Board& board);

    static bool HasRunIn(const std::array<int, kMineCells>& colour);
    // Some swap of two neighbours leaves a run on the board.
    static bool HasSwapRunIn(std::array<int, kMineCells> colour);
    void ResetFlow();
    void DealJewels();
    int Draw() { return DrawBelow(m_random, kMineColours); }

    PuzzleRandom m_random;
    std::array<int, kMineCells> m_colour{};
    std::array<bool, kMineCells> m_broken{};
    int m_first = -1;
    int m_second = -1;
    MineState m_state = MineState::Idle;
    bool m_savePending = false;
};
