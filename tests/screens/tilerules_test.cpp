// The shed's tile board: pick-ups, drops home and on squares (with the swap into the
// hand), refused moves, solves from an empty board and from a seeded scramble, the
// saved block's layout, and refused blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "files/random.h"
#include "screens/puzzles/tilerules.h"
#include "screens/rulesblock.h"

using namespace rules_block;

// Each case picks up one tile and drops it once. Byte n of a block is the tile on square n, with 0
// for an empty square; square -1 means home. The expected TileDrop lists accepted, tile, square
// and the lifted tile, 0 if none.
TEST(TileRules, DropTable)
{
    struct Case {
        const char* name;
        PuzzleBlock start;
        int pick;
        int square;
        TileDrop drop;
        int held;
        PuzzleBlock after;
    };
    const Case cases[] = {
        {"off the squares: the tile goes home", PuzzleBlock{}, 5, -1, {true, 5, -1, 0}, 0, PuzzleBlock{}},
        {"on an empty square", PuzzleBlock{}, 5, 2, {true, 5, 2, 0}, 0, With(PuzzleBlock{}, 2, 5)},
        {"on an occupied square: the other tile is lifted", Leading({0, 0, 0, 2}), 7, 3, {true, 7, 3, 2}, 2,
         Leading({0, 0, 0, 7})},
        {"taken from a square and sent home", Leading({4, 9}), 4, -1, {true, 4, -1, 0}, 0, Leading({0, 9})},
        {"taken from a square and laid on another", Leading({4, 9}), 4, 1, {true, 4, 1, 9}, 9, Leading({0, 4})},
        {"back on its own square", Leading({4, 9}), 9, 1, {true, 9, 1, 0}, 0, Leading({4, 9})},
        {"square number out of range", Leading({4}), 4, 16, {}, 4, PuzzleBlock{}},
        {"square number below -1", Leading({4}), 4, -2, {}, 4, PuzzleBlock{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTileRules rules;
        // An empty start is not loaded: a new CTileRules already has every tile at home.
        if (!IsEmptyBlock(c.start)) {
            ASSERT_EQ(rules.Load(c.start), BlockRead::Loaded);
        }
        ASSERT_TRUE(rules.PickUp(c.pick));
        EXPECT_EQ(rules.HeldTile(), c.pick);
        const TileDrop drop = rules.Drop(c.square);
        EXPECT_EQ(drop.accepted, c.drop.accepted);
        EXPECT_EQ(drop.tile, c.drop.tile);
        EXPECT_EQ(drop.square, c.drop.square);
        EXPECT_EQ(drop.lifted, c.drop.lifted);
        // After a swap the lifted tile is in the hand. With 4 and 9 on squares 0 and 1, dropping 4
        // on square 1 leaves 9 held. A refused drop keeps the picked tile held.
        EXPECT_EQ(rules.HeldTile(), c.held);
        // A held tile is on no square, so the saved block leaves it out: after the refused drop of
        // 4 on square 16 the block is all zeros.
        EXPECT_EQ(Hex(rules.SaveBlock()), Hex(c.after));
    }
}

// Dropping needs a tile in the hand, even for home. Tiles run from 1 to 16, and a second pick-up
// must not replace the tile already held.
TEST(TileRules, RefusedPickUpsAndDrops)
{
    CTileRules rules;
    EXPECT_FALSE(rules.Drop(0).accepted) << "nothing held";
    EXPECT_FALSE(rules.Drop(-1).accepted);
    EXPECT_FALSE(rules.PickUp(0));
    EXPECT_FALSE(rules.PickUp(17));
    EXPECT_FALSE(rules.PickUp(-3));
    ASSERT_TRUE(rules.PickUp(1));
    EXPECT_FALSE(rules.PickUp(2)) << "a tile is already held";
    EXPECT_EQ(rules.HeldTile(), 1);
}

// Square n wants tile n + 1. The board may not count as solved before the sixteenth drop.
TEST(TileRules, SixteenDropsSolveAndTheLastIsTheSolvingOne)
{
    CTileRules rules;
    PuzzleBlock beforeLast{};
    for (int square = 0; square < kTileSquares; ++square) {
        EXPECT_FALSE(rules.IsSolved());
        // Overwritten on each pass, so after the loop it holds the board with fifteen tiles laid
        // and square 15 empty.
        beforeLast = rules.SaveBlock();
        ASSERT_TRUE(rules.PickUp(square + 1));
        ASSERT_TRUE(rules.Drop(square).accepted);
    }
    EXPECT_TRUE(rules.IsSolved());
    EXPECT_EQ(Hex(beforeLast), Hex(Leading({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0})));

    // A reloaded board must be able to go on: tile 16, absent from the block, is at home, where
    // SquareOf gives -1 and PickUp still finds it.
    CTileRules oneShort;
    ASSERT_EQ(oneShort.Load(ThroughProfile(beforeLast, 2)), BlockRead::Loaded);
    EXPECT_EQ(oneShort.SquareOf(16), -1);
    EXPECT_EQ(oneShort.SquareOf(15), 14);
    ASSERT_TRUE(oneShort.PickUp(16));
    ASSERT_TRUE(oneShort.Drop(15).accepted);
    EXPECT_TRUE(oneShort.IsSolved());
}

// Shows that swaps alone can sort the board. With 2, 3, 1 on the first squares, tile 1 is picked
// from square 2 and laid on square 0, lifting 2; that goes to square 1, lifting 3; that goes to
// square 2, vacated at the start, and the hand is empty after three drops.
TEST(TileRules, SolvesASeededScrambleBySwapping)
{
    // A fixed seed makes the shuffle, and so any failure, repeatable.
    SeedGameRandom(16);
    std::vector<int> tiles(kTileCount);
    std::iota(tiles.begin(), tiles.end(), 1);
    for (int i = kTileCount - 1; i > 0; --i)
        std::swap(tiles[i], tiles[GameRandom() % (i + 1)]);
    PuzzleBlock scramble{};
    for (int square = 0; square < kTileSquares; ++square)
        scramble[square] = static_cast<uint8_t>(square == 5 ? 0 : tiles[square]); // one tile left at home

    CTileRules rules;
    ASSERT_EQ(rules.Load(ThroughProfile(scramble, 11)), BlockRead::Loaded);
    int drops = 0;
    for (int square = 0; square < kTileSquares; ++square) {
        if (rules.TileOn(square) == square + 1)
            continue;
        ASSERT_TRUE(rules.PickUp(square + 1));
        // Each lifted tile is carried on to its own square until the hand is empty.
        for (int square2 = square; rules.HeldTile() != 0; square2 = rules.HeldTile() - 1) {
            // Checked while a tile is still in the hand, so at least one square lacks its tile.
            EXPECT_FALSE(rules.IsSolved());
            ASSERT_TRUE(rules.Drop(square2).accepted);
            ++drops;
            // Stops the test if the chain of lifted tiles never empties the hand.
            ASSERT_LE(drops, 32);
        }
    }
    EXPECT_TRUE(rules.IsSolved());
}

// Covers tile numbers above 16, a duplicate, and nonzero bytes at both ends of the unused tail, 16
// and 63. Missing tiles are no error here, unlike the statue's blocks, since they are simply at
// home.
TEST(TileRules, CorruptBlocksAreRefused)
{
    const PuzzleBlock blocks[] = {
        Leading({17}),            // no such tile
        Leading({255}),
        Leading({3, 0, 3}),       // one tile on two squares
        With(Leading({1}), 16, 1), // a byte past the squares
        With(Leading({1}), 63, 1),
    };
    CTileRules rules;
    // The rules hold a valid board before the first bad block, so the refusals are tried on a game
    // in progress.
    ASSERT_EQ(rules.Load(Leading({2, 1})), BlockRead::Loaded);
    for (const PuzzleBlock& block : blocks)
        ExpectRefused(rules, block);
}
