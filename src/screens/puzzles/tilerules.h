// Rules of the shed's tile board: sixteen tiles (1-16) go on sixteen squares (0-15),
// tile i + 1 on square i. A picked-up tile is held; dropping it on a square lays it
// there and lifts the tile that lay there into the hand, dropping it off the squares
// sends it home. The screen finds the tile and square under the mouse, moves the
// pictures and stores the block.
#pragma once

#include <array>

#include "screens/puzzles/blocklayout.h"

constexpr int kTileCount = 16;
constexpr int kTileSquares = 16;

// What a drop did. square is -1 for a drop off the squares (the tile went home);
// lifted is the tile that lay on the square and is now held (0 for none).
struct TileDrop {
    bool accepted = false;
    int tile = 0;
    int square = -1;
    int lifted = 0;
};

class CTileRules {
public:
    // The new game: no tile on any square, none held.
    void NewGame();

    // Takes a tile (1-16) into the hand, off its square if it lay on one; refused
    // while a tile is held or for a tile number out of range.
    bool PickUp(int tile);
    // Drops the held tile on a square (0-15), or home for -1; refused with no tile
    // held or for another square number.
    TileDrop Drop(int square);

    int HeldTile() const { return m_held; }
    // The tile on a square, 0 for an empty one or a square out of range.
    int TileOn(int square) const { return square >= 0 && square < kTileSquares ? m_square[square] : 0; }
    // The square a tile lies on, or -1.
    int SquareOf(int tile) const;
    bool IsSolved() const;

    // Bytes 0-15: the tile on each square, 0 = empty.
    PuzzleBlock SaveBlock() const;
    // Refuses a block naming a tile above 16, a tile on two squares, or a byte set
    // past the squares. A loaded board holds no tile in the hand.
    BlockRead Load(const PuzzleBlock& block);

private:
    std::array<int, kTileSquares> m_square{};
    int m_held = 0;
};
