// Rules of the sliding statue: nine blocks in a frame of 4 columns by 3 rows, three
// cells empty. A whole row turns one cell left or right, the block at the end
// wrapping to the other end; a single block slides up or down into an empty cell
// next to it. Solved when the three left columns hold the statue in order.
// The rules move the blocks at once and report each block's one-cell move; the screen
// slides them (drawing the wrapping block's copy entering at the other end), refuses
// moves while they slide, and stores SaveBlock when they rest again.
#pragma once

#include <array>
#include <vector>

#include "files/random.h"
#include "screens/puzzles/blockfields.h"

constexpr int kStatueColumns = 4;
constexpr int kStatueRows = 3;
constexpr int kStatueCells = kStatueColumns * kStatueRows;
constexpr int kStatueBlocks = 9;

// One block's move by one cell; a turn past either end of a row arrives at the other end.
struct StatueMove {
    int block = -1;
    int fromColumn = 0;
    int fromRow = 0;
    int byColumns = 0; // -1 or +1 for a turn
    int byRows = 0;    // -1 or +1 for a slide
};

class CStatueRules {
public:
    explicit CStatueRules(PuzzleRandom random = GameRandom);

    // A random arrangement that is not solved and has an empty cell at an end of some
    // row. The screen stores it at once.
    void NewGame();
    // Takes a saved arrangement: Loaded, or Empty / Refused with the state unchanged.
    BlockRead Load(const PuzzleBlock& block);
    // Byte 4 * column + row: the block in that cell, 255 empty; every other byte zero.
    PuzzleBlock SaveBlock() const;

    // Turns row 0-2 one cell to the left (-1) or right (+1): every block in it moves.
    std::vector<StatueMove> TurnRow(int row, int direction);
    // Slides a block one cell up (-1) or down (+1) into an empty cell; false when the
    // cell is taken or lies past the frame.
    bool SlideBlock(int block, int direction, StatueMove* move);
    // Column 0 holds blocks 6, 7, 8 from the top, column 1 blocks 3, 4, 5, column 2 blocks 0, 1, 2.
    bool IsSolved() const;
    // Some row has an empty cell at column 0 or 3.
    bool HasOpenEnd() const;

    // The block in a cell, -1 for an empty cell or one outside the frame.
    int BlockAt(int column, int row) const;
    // The cell of a block; false for a number that is no block.
    bool FindBlock(int block, int* column, int* row) const;

private:
    struct Board {
        Board() { cell.fill(-1); }
        std::array<int, kStatueCells> cell; // column * 3 + row
    };
    static void Fields(CBlockFields& io, Board& board);
    static int CellIndex(int column, int row) { return column * kStatueRows + row; }
    void DealBlocks();

    PuzzleRandom m_random;
    Board m_board;
};
