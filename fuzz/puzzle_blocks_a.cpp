// Fuzzes the save-block readers of the mine, shelves, statue, mill and zodiac rules.
// The first 64 bytes are the block, given to every reader; the bytes after it are
// moves played on each board that was read (or dealt when the block was refused).
// An accepted block must be written back byte for byte, and every board the moves
// leave must be written as a block its own reader accepts.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../tests/screens/puzzle_layouts.h"
#include "screens/puzzles/bedroomrules.h"
#include "screens/puzzles/millrules.h"
#include "screens/puzzles/minerules.h"
#include "screens/puzzles/shelvesrules.h"
#include "screens/puzzles/statuerules.h"

namespace {

struct Moves {
    const uint8_t* data;
    size_t size;
};

template <class Rules>
void CheckStart(Rules& rules, const PuzzleBlock& block)
{
    const BlockRead read = rules.Load(block);
    if ((read == BlockRead::Empty) != IsEmptyBlock(block))
        std::abort();
    if (read == BlockRead::Loaded) {
        if (rules.SaveBlock() != block)
            std::abort();
    } else {
        rules.NewGame();
    }
}

template <class Rules>
void CheckStored(const Rules& rules, Rules& reader)
{
    if (reader.Load(rules.SaveBlock()) != BlockRead::Loaded)
        std::abort();
}

void Mine(const PuzzleBlock& block, Moves moves)
{
    CMineRules rules;
    CheckStart(rules, block);
    for (size_t i = 0; i < moves.size; ++i) {
        rules.Select(static_cast<int>(moves.data[i] % 50) - 1);
        for (int step = 0; step < 8; ++step)
            rules.Advance();
    }
    for (int cell = 0; cell < kMineCells; ++cell) {
        if (rules.Colour(cell) < 0 || rules.Colour(cell) >= kMineColours)
            std::abort();
    }
    CMineRules reader;
    CheckStored(rules, reader);
}

void Shelves(const PuzzleBlock& block, Moves moves)
{
    CShelvesRules rules;
    rules.SetLayout(puzzle_fixture::ShelvesSampleLayout());
    CheckStart(rules, block);
    for (size_t i = 0; i + 1 < moves.size; i += 2) {
        const uint8_t a = moves.data[i];
        const uint8_t b = moves.data[i + 1];
        if (a == 0)
            rules.ShiftLeft();
        else if (a == 1)
            rules.ShiftRight();
        else
            rules.Click(200.0f + 2.5f * a, 60.0f + 2.5f * b);
    }
    CShelvesRules reader;
    CheckStored(rules, reader);
}

void Statue(const PuzzleBlock& block, Moves moves)
{
    CStatueRules rules;
    CheckStart(rules, block);
    for (size_t i = 0; i < moves.size; ++i) {
        const int move = moves.data[i];
        const int direction = (move & 1) ? 1 : -1;
        if (move & 2)
            rules.TurnRow((move >> 2) % 4, direction);
        else
            rules.SlideBlock((move >> 2) % 10, direction, nullptr);
    }
    CStatueRules reader;
    CheckStored(rules, reader);
}

void Mill(const PuzzleBlock& block, Moves moves)
{
    CMillRules rules;
    CheckStart(rules, block);
    for (size_t i = 0; i < moves.size; ++i) {
        const int move = moves.data[i];
        switch (move % 5) {
        case 0: rules.StartTurn((move >> 3) & 1, (move >> 4) & 1); break;
        case 1: rules.ContinueTurn((move >> 3) & 1); break;
        case 2: rules.ShiftLeft(); break;
        case 3: rules.ShiftRight(); break;
        default: rules.IsSolved(); break;
        }
    }
    CMillRules reader;
    CheckStored(rules, reader);
    // Taken during a turn, the block is the board the turn ends on.
    CMillRules ended = rules;
    for (int ring : {kMillLeftRing, kMillRightRing}) {
        while (ended.ContinueTurn(ring)) {
        }
    }
    if (ended.SaveBlock() != rules.SaveBlock())
        std::abort();
}

void Bedroom(const PuzzleBlock& block, Moves moves)
{
    CBedroomRules rules;
    rules.SetLayout(puzzle_fixture::BedroomSampleLayout());
    CheckStart(rules, block);
    for (size_t i = 0; i + 1 < moves.size; i += 2) {
        if (moves.data[i] == 0)
            rules.Clear();
        else
            rules.Click(150 + 3 * moves.data[i], 80 + 2 * moves.data[i + 1]);
    }
    rules.Clear(); // a pin taken from a tray is in no slot until it is set down
    CBedroomRules reader;
    reader.SetLayout(puzzle_fixture::BedroomSampleLayout());
    CheckStored(rules, reader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PuzzleBlock block{};
    std::memcpy(block.data(), data, size < block.size() ? size : block.size());
    const Moves moves = size > block.size() ? Moves{data + block.size(), size - block.size()} : Moves{data, 0};
    Mine(block, moves);
    Shelves(block, moves);
    Statue(block, moves);
    Mill(block, moves);
    Bedroom(block, moves);
    return 0;
}
