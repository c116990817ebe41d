// The saved block of a mini-puzzle as its rules see it: 64 bytes, all zero when
// nothing is saved. A layout lists the block's fields (runs of bytes, each holding a
// value up to a largest one); the rules write their state through the same list that
// checks a block read back, and every byte outside the fields must stay zero.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "state/gamestate.h"

using PuzzleBlock = std::array<uint8_t, kPuzzleBlockSize>;

// What reading a saved block gave: nothing saved, a state taken over, or a block
// refused as invalid (the rules keep the state they had).
enum class BlockRead { Empty, Loaded, Refused };

struct BlockField {
    int offset;
    int count;
    uint8_t maxValue;

    // Byte index of element i; the callers' loops keep i below count.
    int At(int i) const { return offset + i; }
};

bool IsEmptyBlock(const PuzzleBlock& block);
// Empty for a block of zeros; Refused when a field byte is above its field's largest
// value or a byte outside the fields is not zero; else Loaded: the caller checks what
// the layout cannot say and then takes the fields over.
BlockRead ReadLayout(const PuzzleBlock& block, std::span<const BlockField> layout);

// A field's bytes to and from values (the low byte of each), element i at byte
// offset + i; a field shorter than the values takes only its count.
template <class T, size_t N>
void PutField(PuzzleBlock& block, const BlockField& field, const std::array<T, N>& values)
{
    for (int i = 0; i < field.count && i < static_cast<int>(N); ++i)
        block[field.At(i)] = static_cast<uint8_t>(values[i]);
}

template <class T, size_t N>
void GetField(const PuzzleBlock& block, const BlockField& field, std::array<T, N>& values)
{
    for (int i = 0; i < field.count && i < static_cast<int>(N); ++i)
        values[i] = static_cast<T>(block[field.At(i)]);
}
