// The statue's cells, its row turns and block slides, the solved test and the deal.
// The deal's random loops are bounded: a block that keeps drawing taken cells takes
// the first empty one, and deals that never give a playable start end on a fixed one.
#include "screens/puzzles/statuerules.h"

namespace {

constexpr int kDrawTries = 1000;   // draws of one block's cell before the first empty cell is taken
constexpr int kDealPasses = 1000;  // deals before the fixed start

// Cells column by column (three rows each): the top row solved but turned one cell left.
constexpr std::array<int, kStatueCells> kFallbackCells = {3, 7, 8, 0, 4, 5, -1, 1, 2, 6, -1, -1};

} // namespace

CStatueRules::CStatueRules(PuzzleRandom random) : m_random(std::move(random)) {}

void CStatueRules::Fields(CBlockFields& io, Board& board)
{
    for (int column = 0; column < kStatueColumns; ++column) {
        for (int row = 0; row < kStatueRows; ++row)
            io.Index(4 * column + row, board.cell[CellIndex(column, row)], kStatueBlocks);
        io.Zero(4 * column + 3, 4 * column + 3);
    }
    io.Zero(16, kPuzzleBlockSize - 1);
    if (io.IsReading())
        io.RequireEachOnce({board.cell}, kStatueBlocks);
}

BlockRead CStatueRules::Load(const PuzzleBlock& block)
{
    return ReadPuzzleBlock(block, m_board, Fields);
}

PuzzleBlock CStatueRules::SaveBlock() const
{
    return WritePuzzleBlock(PuzzleBlock{}, m_board, Fields);
}

void CStatueRules::DealBlocks()
{
    m_board = Board();
    for (int block = 0; block < kStatueBlocks; ++block) {
        int cell = -1;
        for (int tries = 0; tries < kDrawTries && cell < 0; ++tries) {
            const int row = DrawBelow(m_random, kStatueRows);
            const int column = DrawBelow(m_random, kStatueColumns);
            if (m_board.cell[CellIndex(column, row)] < 0)
                cell = CellIndex(column, row);
        }
        for (int i = 0; i < kStatueCells && cell < 0; ++i) {
            if (m_board.cell[i] < 0)
                cell = i;
        }
        m_board.cell[cell] = block;
    }
}

void CStatueRules::NewGame()
{
    for (int pass = 0; pass < kDealPasses; ++pass) {
        DealBlocks();
        if (!IsSolved() && HasOpenEnd())
            return;
    }
    m_board.cell = kFallbackCells;
}

std::vector<StatueMove> CStatueRules::TurnRow(int row, int direction)
{
    std::vector<StatueMove> moves;
    if (row < 0 || row >= kStatueRows || (direction != -1 && direction != 1))
        return moves;
    std::array<int, kStatueColumns> turned;
    for (int column = 0; column < kStatueColumns; ++column) {
        const int block = BlockAt(column, row);
        turned[WrapBelow(column + direction, kStatueColumns)] = block;
        if (block >= 0)
            moves.push_back({block, column, row, direction, 0});
    }
    for (int column = 0; column < kStatueColumns; ++column)
        m_board.cell[CellIndex(column, row)] = turned[column];
    return moves;
}

bool CStatueRules::SlideBlock(int block, int direction, StatueMove* move)
{
    int column = 0;
    int row = 0;
    if ((direction != -1 && direction != 1) || !FindBlock(block, &column, &row))
        return false;
    const int target = row + direction;
    if (target < 0 || target >= kStatueRows || BlockAt(column, target) >= 0)
        return false;
    m_board.cell[CellIndex(column, target)] = block;
    m_board.cell[CellIndex(column, row)] = -1;
    if (move)
        *move = {block, column, row, 0, direction};
    return true;
}

bool CStatueRules::IsSolved() const
{
    for (int row = 0; row < kStatueRows; ++row) {
        if (BlockAt(0, row) != 6 + row || BlockAt(1, row) != 3 + row || BlockAt(2, row) != row)
            return false;
    }
    return true;
}

bool CStatueRules::HasOpenEnd() const
{
    for (int row = 0; row < kStatueRows; ++row) {
        if (BlockAt(0, row) < 0 || BlockAt(kStatueColumns - 1, row) < 0)
            return true;
    }
    return false;
}

int CStatueRules::BlockAt(int column, int row) const
{
    if (column < 0 || column >= kStatueColumns || row < 0 || row >= kStatueRows)
        return -1;
    return m_board.cell[CellIndex(column, row)];
}

bool CStatueRules::FindBlock(int block, int* column, int* row) const
{
    for (int i = 0; i < kStatueCells; ++i) {
        if (block >= 0 && m_board.cell[i] == block) {
            *column = i / kStatueRows;
            *row = i % kStatueRows;
            return true;
        }
    }
    return false;
}
