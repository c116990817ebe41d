// Checks of a saved puzzle block against its layout.
#include "screens/puzzles/blocklayout.h"

// Sorts a saved block into empty, loaded or refused without copying anything out of it. A block of
// zeros is reported as Empty before the layout is looked at, even where zeros would fit every
// field.
bool IsEmptyBlock(const PuzzleBlock& block)
{
    for (uint8_t byte : block) {
        if (byte != 0)
            return false;
    }
    return true;
}

namespace {

bool FitsLayout(const PuzzleBlock& block, std::span<const BlockField> layout)
{
    std::array<bool, kPuzzleBlockSize> covered{};
    for (const BlockField& field : layout) {
        for (int i = 0; i < field.count; ++i) {
            const int at = field.At(i);
            if (at < 0 || at >= kPuzzleBlockSize)
                return false;
            covered[at] = true;
            if (block[at] > field.maxValue)
                return false;
        }
    }
    // Runs after all fields are marked, so the layout may list them in any order.
    for (int i = 0; i < kPuzzleBlockSize; ++i) {
        if (!covered[i] && block[i] != 0)
            return false;
    }
    return true;
}

} // namespace

BlockRead ReadLayout(const PuzzleBlock& block, std::span<const BlockField> layout)
{
    if (IsEmptyBlock(block))
        return BlockRead::Empty;
    return FitsLayout(block, layout) ? BlockRead::Loaded : BlockRead::Refused;
}
