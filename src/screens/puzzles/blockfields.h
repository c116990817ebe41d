// The 64-byte save block of a mini-puzzle, walked through one field list that serves
// both directions: the rules list their fields once against a CBlockFields, which
// either writes them into the block or reads them back, range-checking every byte,
// so the layout cannot differ between saving and loading. A block of 64 zero bytes
// means that nothing is saved; a refused block is reported on stderr and the
// screen starts a new game instead.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "state/gamestate.h"

using PuzzleBlock = std::array<uint8_t, kPuzzleBlockSize>;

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
    static bool IsBlank(const PuzzleBlock& block);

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
    void Refuse(const std::string& why);
    // Refuses it unless every piece 0 to count - 1 stands exactly once in the places
    // (-1 marks an empty place).
    void RequireEachOnce(std::initializer_list<std::span<const int>> places, int count, const char* piece);

    bool IsOk() const { return m_fault.empty(); }
    const std::string& Fault() const { return m_fault; }

private:
    CBlockFields(const PuzzleBlock* in, PuzzleBlock* out) : m_in(in), m_out(out) {}
    // The byte read at offset, or -1 (and the block refused) outside the block.
    int ReadByte(int offset);
    void WriteByte(int offset, int value);

    const PuzzleBlock* m_in;
    PuzzleBlock* m_out;
    std::string m_fault;
};

// One stderr line: the puzzle's saved block was refused, and why.
void WarnRefusedBlock(const char* puzzle, const std::string& why);

// Reads a block through a field list fields(CBlockFields&, Board&) into board. False
// for a blank block, and for a refused one after a warning naming the puzzle; the
// board is changed only when true.
template <class Board, class FieldList>
bool ReadPuzzleBlock(const PuzzleBlock& block, const char* puzzle, Board& board, FieldList fields)
{
    if (CBlockFields::IsBlank(block))
        return false;
    Board read{};
    CBlockFields io = CBlockFields::Reading(block);
    fields(io, read);
    if (!io.IsOk()) {
        WarnRefusedBlock(puzzle, io.Fault());
        return false;
    }
    board = read;
    return true;
}

// Writes board through the same field list over image (the bytes it does not name stay).
template <class Board, class FieldList>
PuzzleBlock WritePuzzleBlock(PuzzleBlock image, Board board, FieldList fields)
{
    CBlockFields io = CBlockFields::Writing(image);
    fields(io, board);
    return image;
}
