// The shed board's pick-up, drop and swap, its solved test and its saved block.
#include "screens/puzzles/tilerules.h"

namespace {

// SaveBlock and Load share this one field, so a change here alters both what is written and what
// is accepted. The tile in the hand has no byte in it.
constexpr BlockField kSquareField{0, kTileSquares, kTileCount};
constexpr BlockField kLayout[] = {kSquareField};

} // namespace

void CTileRules::NewGame()
{
    m_square.fill(0);
    m_held = 0;
}

bool CTileRules::PickUp(int tile)
{
    if (m_held != 0 || tile < 1 || tile > kTileCount)
        return false;
    // A tile that lies on no square matches nothing here and simply goes into the hand.
    for (int& on : m_square) {
        if (on == tile)
            on = 0;
    }
    m_held = tile;
    return true;
}

TileDrop CTileRules::Drop(int square)
{
    TileDrop drop;
    if (m_held == 0 || square < -1 || square >= kTileSquares)
        return drop;
    drop.accepted = true;
    drop.tile = m_held;
    drop.square = square;
    // Emptying the hand first covers a drop off the squares. On a square the hand then takes what
    // lay there: tile 5 dropped on tile 9 leaves 5 on the board and 9 held, while an empty square
    // gives 0, an empty hand.
    m_held = 0;
    if (square >= 0) {
        drop.lifted = m_square[square];
        m_square[square] = drop.tile;
        m_held = drop.lifted;
    }
    return drop;
}

int CTileRules::SquareOf(int tile) const
{
    // 0 marks an empty square, so the search below would report the first empty one.
    if (tile == 0)
        return -1;
    for (int square = 0; square < kTileSquares; ++square) {
        if (m_square[square] == tile)
            return square;
    }
    return -1;
}

bool CTileRules::IsSolved() const
{
    for (int square = 0; square < kTileSquares; ++square) {
        if (m_square[square] != square + 1)
            return false;
    }
    return true;
}

PuzzleBlock CTileRules::SaveBlock() const
{
    PuzzleBlock block{};
    PutField(block, kSquareField, m_square);
    return block;
}

BlockRead CTileRules::Load(const PuzzleBlock& block)
{
    const BlockRead read = ReadLayout(block, kLayout);
    if (read != BlockRead::Loaded)
        return read;
    std::array<bool, kTileCount + 1> seen{};
    for (int square = 0; square < kTileSquares; ++square) {
        const int tile = block[kSquareField.At(square)];
        // Several squares may be empty, so 0 may repeat.
        if (tile != 0 && seen[tile])
            return BlockRead::Refused;
        seen[tile] = true;
    }
    // Copied only after every check, so a refused block leaves the board and hand as they were.
    GetField(block, kSquareField, m_square);
    m_held = 0;
    return read;
}
