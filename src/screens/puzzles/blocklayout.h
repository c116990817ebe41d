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
// True when every field byte is at most its field's largest value and every byte
// outside the fields is zero.
bool FitsLayout(const PuzzleBlock& block, std::span<const BlockField> layout);
