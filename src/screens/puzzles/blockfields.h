// A save block walked through one field list that serves both directions, for the
// puzzles whose layout depends on the state (a strip's length) or whose bytes need
// more than a largest value: the rules list their fields once against a CBlockFields,
// which either writes them into the block or reads them back, range-checking every
// byte and never touching one outside the 64, so the layout cannot differ between
// saving and loading. Reading also takes the checks the bytes alone cannot show
// (counts, pieces that must stand once); a refused block leaves the rules as they were.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

#include "screens/puzzles/blocklayout.h"

// The draws of a puzzle that deals at random: the game-wide generator in the game,
// a scripted sequence in tests. Values are 0 to 32767.
using PuzzleRandom = std::function<int()>;
// value modulo count, kept in 0 to count - 1 whatever the sign of value.
int WrapBelow(int value, int count);
// random() modulo count, kept in 0 to count - 1 whatever the source returns.
int DrawBelow(const PuzzleRandom& random, int count);

class CBlockFields {
public:
    static CBlockFields Reading(const PuzzleBlock& block);
    // Bytes the field list does not name keep what the block held.
    static CBlockFields Writing(PuzzleBlock& block);

    bool IsReading() const { return m_in != nullptr; }

    // A byte from low to high.
    void Number(int offset, int& value, int low, int high);
    // A byte 0 to count - 1, or 255 for none (-1 in memory).
    void Index(int offset, int& value, int count);
    // A byte 0 or 1.
    void Flag(int offset, bool& value);
    // Bytes first to last that are always zero.
    void Zero(int first, int last);
    // Refuses the block being read for a reason the bytes alone do not show.
    void Refuse();
    // Refuses it unless every piece 0 to count - 1 stands exactly once in the places
    // (-1 marks an empty place).
    void RequireEachOnce(std::initializer_list<std::span<const int>> places, int count);

    bool IsOk() const { return m_ok; }

private:
    CBlockFields(const PuzzleBlock* in, PuzzleBlock* out) : m_in(in), m_out(out) {}
    // The byte read at offset, or -1 (and the block refused) outside the block.
    int ReadByte(int offset);
    void WriteByte(int offset, int value);

    const PuzzleBlock* m_in;
    PuzzleBlock* m_out;
    bool m_ok = true;
};

// Reads a block through a field list fields(CBlockFields&, Board&) into board, which
// is changed only when the block is Loaded.
template <class Board, class FieldList>
BlockRead ReadPuzzleBlock(const PuzzleBlock& block, Board& board, FieldList fields)
{
    if (IsEmptyBlock(block))
        return BlockRead::Empty;
    Board read{};
    CBlockFields io = CBlockFields::Reading(block);
    fields(io, read);
    if (!io.IsOk())
        return BlockRead::Refused;
    board = read;
    return BlockRead::Loaded;
}

// Writes board through the same field list over image (the bytes it does not name stay).
template <class Board, class FieldList>
PuzzleBlock WritePuzzleBlock(PuzzleBlock image, Board board, FieldList fields)
{
    CBlockFields io = CBlockFields::Writing(image);
    fields(io, board);
    return image;
}
