// Fuzzes the saved-block readers of the rope, lock, dot rings, cave, school and tile
// rules. The first 64 bytes are the block, the rest drive moves. A block taken over
// must be written back byte for byte, every move must keep the rules in range, and
// every board the game would store after a move must be taken back by the reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "screens/puzzles/caverules.h"
#include "screens/puzzles/dotringsrules.h"
#include "screens/puzzles/lockrules.h"
#include "screens/puzzles/roperules.h"
#include "screens/puzzles/schoolrules.h"
#include "screens/puzzles/tilerules.h"

namespace {

// Calls abort rather than assert, so a broken rule stops the run even in a build with NDEBUG.
void Check(bool holds)
{
    if (!holds)
        std::abort();
}

// Saves the board before the load, so that a block that is refused or empty can be shown to leave
// the rules as they were. Returns true only for BlockRead::Loaded.
template <class Rules>
bool LoadChecked(Rules& rules, const PuzzleBlock& block)
{
    const PuzzleBlock before = rules.SaveBlock();
    const BlockRead read = rules.Load(block);
    // Goes one way only: an Empty answer needs an empty block, but an empty block may get another
    // answer.
    Check(read != BlockRead::Empty || IsEmptyBlock(block));
    if (read == BlockRead::Loaded)
        Check(rules.SaveBlock() == block);
    else
        Check(rules.SaveBlock() == before);
    return read == BlockRead::Loaded;
}

template <class Rules>
void CheckStored(const Rules& rules)
{
    // A fresh reader takes the block, so nothing left in the played rules can help the load. An
    // empty block passes without being loaded.
    Rules reader;
    const PuzzleBlock block = rules.SaveBlock();
    Check(IsEmptyBlock(block) || reader.Load(block) == BlockRead::Loaded);
}

// Move arguments: a signed byte, so that numbers below zero and far above the
// ranges are tried too.
int Argument(uint8_t byte)
{
    // Bytes from 128 up turn negative: 200 becomes -56, while 127 stays 127.
    return static_cast<int8_t>(byte);
}

void Rope(const PuzzleBlock& block, const uint8_t* moves, size_t count)
{
    CRopeRules rules;
    LoadChecked(rules, block);
    for (size_t i = 0; i < count; ++i) {
        // The remainder keeps the sign, so the rope number runs from -9 to 9: byte 200 gives -56,
        // then -6.
        const RopeMove move = rules.TakeRope(Argument(moves[i]) % 10);
        Check(rules.CurrentPeg() >= 0 && rules.CurrentPeg() < kRopePegs);
        // Only a board after Moved has to be storable. Any other outcome except Ignored resets the
        // rules, so the remaining moves still have a board to play on.
        if (move.outcome == RopeOutcome::Moved)
            CheckStored(rules);
        else if (move.outcome != RopeOutcome::Ignored)
            rules.Reset();
    }
}

void Lock(const PuzzleBlock& block, const uint8_t* moves, size_t count)
{
    CLockRules rules;
    // Comes before the load because a refused block leaves this board in place for the moves.
    rules.NewGame();
    LoadChecked(rules, block);
    for (size_t i = 0; i < count; ++i) {
        switch (moves[i] % 3) {
        case 0: {
            const LockShift shift = rules.ShiftLeft();
            // The sign of slots tells the direction: below zero for an accepted left shift, above
            // zero for a right one. A refused shift may report any number.
            Check(!shift.accepted || shift.slots < 0);
            break;
        }
        case 1: {
            const LockShift shift = rules.ShiftRight();
            Check(!shift.accepted || shift.slots > 0);
            break;
        }
        default:
            rules.Turn();
            break;
        }
        // The whole run of kLockPieces slots from FirstSlot has to fit, not just its first slot.
        Check(rules.FirstSlot() >= 0 && rules.FirstSlot() + kLockPieces <= kLockSlots);
        CheckStored(rules);
    }
}

void DotRings(const PuzzleBlock& block, const uint8_t* moves, size_t count)
{
    CDotRingsRules rules;
    LoadChecked(rules, block);
    for (size_t i = 0; i < count; ++i) {
        // One byte gives both arguments: the upper seven bits are the character, the lowest bit
        // the second argument. Byte 131 gives 'A' (65) and 1; bytes 0 and 1 give an empty name.
        const char argument[2] = {static_cast<char>(moves[i] >> 1), '\0'};
        rules.Turn(CDotRingsRules::RingsNamed(argument), moves[i] & 1);
        rules.IsSolved();
        CheckStored(rules);
    }
}

void Cave(const PuzzleBlock& block, const uint8_t* moves, size_t count)
{
    CCaveRules rules;
    LoadChecked(rules, block);
    for (size_t i = 0; i < count; ++i) {
        rules.Advance(Argument(moves[i]));
        // A wheel in range must have a letter; for a number out of range either answer passes.
        Check(rules.Letter(Argument(moves[i])) != '\0' || Argument(moves[i]) < 0 ||
              Argument(moves[i]) >= kCaveWheels);
        rules.IsSolved();
        CheckStored(rules);
    }
}

void School(const PuzzleBlock& block, const uint8_t* moves, size_t count)
{
    CSchoolRules rules;
    LoadChecked(rules, block);
    for (size_t i = 0; i < count; ++i) {
        const int code = rules.Advance(Argument(moves[i]));
        Check(code >= -1 && code <= kSchoolCodeMax);
        rules.IsSolved();
        CheckStored(rules);
    }
}

void Tile(const PuzzleBlock& block, const uint8_t* moves, size_t count)
{
    CTileRules rules;
    LoadChecked(rules, block);
    for (size_t i = 0; i < count; ++i) {
        // The held tile decides what a byte means: a pick-up with an empty hand, otherwise a drop.
        // Refused drops and the drop that solves the board skip the store check.
        if (rules.HeldTile() == 0) {
            rules.PickUp(Argument(moves[i]));
        } else if (rules.Drop(Argument(moves[i])).accepted && !rules.IsSolved()) {
            CheckStored(rules);
        }
        Check(rules.HeldTile() >= 0 && rules.HeldTile() <= kTileCount);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PuzzleBlock block{};
    std::memcpy(block.data(), data, size < block.size() ? size : block.size());
    // Without bytes after the block, count is 0 and the null pointer is never read.
    const uint8_t* moves = size > block.size() ? data + block.size() : nullptr;
    const size_t count = size > block.size() ? size - block.size() : 0;
    Rope(block, moves, count);
    Lock(block, moves, count);
    DotRings(block, moves, count);
    Cave(block, moves, count);
    School(block, moves, count);
    Tile(block, moves, count);
    return 0;
}
