// The sample game's tile board, played headless from the back lane with clicks: all
// sixteen tiles laid in order to "event puz_shed" with the block one drop behind, a
// drop off the squares that sends a tile home and is stored, a drop on a taken square
// that leaves the other tile in the hand following the mouse, clicks ignored while a
// script runs, a saved board laid out again, and blocks that are not valid.
#include <string>

#include "app/shell.h"
#include "puzzle_game.h"
#include "rulesblock.h"
#include "screens/puzzles/puzzleglue.h"
#include "screens/puzzles/shed.h"

using namespace puzzle_game;

namespace {

class TileBoard : public PuzzleTest {
protected:
    CPuzzleShed* Open() { return m_shed = OpenFromLane<CPuzzleShed>("village_lane_shed"); }

    CGameObject* Tile(int tile) const { return Found(kTileNames[tile - 1]); }
    CGameObject* Square(int square) const { return Named(("square" + std::to_string(square)).c_str()); }
    void ClickTile(int tile)
    {
        const CGameObject* picture = Tile(tile);
        Click(static_cast<int>(picture->m_position.x) + picture->m_width / 2,
              static_cast<int>(picture->m_position.y) + picture->m_height / 2);
    }
    void ClickSquare(int square) { Click(Square(square)->m_hitRect.left + 50, Square(square)->m_hitRect.top + 50); }
    bool OnSquare(int tile, int square) const
    {
        return Tile(tile)->m_position.x == Square(square)->m_hitRect.left + kTileInsetX &&
               Tile(tile)->m_position.y == Square(square)->m_hitRect.top + kTileInsetY;
    }

    CPuzzleShed* m_shed = nullptr;
};

TEST_F(TileBoard, SixteenTilesLaidInOrderQueueTheEvent)
{
    ASSERT_TRUE(Open());
    for (int tile = 1; tile <= kTileCount; ++tile) {
        ClickTile(tile);
        EXPECT_EQ(m_shed->Rules().HeldTile(), tile);
        EXPECT_EQ(Tile(tile)->m_position.z, kHeldDepth);
        if (tile == 1) {
            EXPECT_TRUE(Playing("sounds\\shed_take.ogg"));
        }
        if (tile == kTileCount)
            break;
        ClickSquare(tile - 1);
        EXPECT_TRUE(OnSquare(tile, tile - 1));
        EXPECT_EQ(Tile(tile)->m_position.z, 0.0f);
        EXPECT_EQ(Block()[tile - 1], tile);
    }
    const PuzzleBlock before = Block();
    ClickSquare(kTileCount - 1);
    EXPECT_TRUE(Loop().IsBusy()) << "event puz_shed is queued";
    Settle();
    EXPECT_EQ(Tag("solved_shed"), 1);
    EXPECT_EQ(SavedBlock("puz_shed"), before) << "the solving drop is not stored";
    EXPECT_EQ(before[15], 0);
    EXPECT_TRUE(InLane());
}

TEST_F(TileBoard, DropsOffTheSquaresOnTakenSquaresAndWhileAScriptRuns)
{
    ASSERT_TRUE(Open());
    const Vec3 home = Tile(5)->m_position;

    // Off the squares: home again, place and depth, and the block is stored.
    ClickTile(5);
    Click(530, 530);
    EXPECT_EQ(m_shed->Rules().HeldTile(), 0);
    EXPECT_EQ(Tile(5)->m_position.x, home.x);
    EXPECT_EQ(Tile(5)->m_position.y, home.y);
    EXPECT_EQ(Tile(5)->m_position.z, home.z);
    EXPECT_TRUE(Playing("sounds\\shed_place.ogg"));

    // On a taken square: the tile that lay there is in the hand and follows the mouse.
    ClickTile(2);
    ClickSquare(7);
    ClickTile(9);
    ClickSquare(7);
    EXPECT_TRUE(OnSquare(9, 7));
    EXPECT_EQ(m_shed->Rules().HeldTile(), 2);
    EXPECT_EQ(Tile(2)->m_position.z, kHeldDepth);
    EXPECT_EQ(Block()[7], 9);
    MouseX = 300.0f;
    MouseY = 640.0f;
    Frame();
    EXPECT_EQ(Tile(2)->m_position.x, 300.0f - Tile(2)->m_width / 2);
    EXPECT_EQ(Tile(2)->m_position.y, 640.0f - Tile(2)->m_height / 2);

    // While a script runs the board takes no click, also with a tile in the hand.
    Loop().AddEvents("wait 1", nullptr);
    Frame();
    m_shed->OnMouseDown(static_cast<int16_t>(Square(3)->m_hitRect.left + 50),
                        static_cast<int16_t>(Square(3)->m_hitRect.top + 50));
    EXPECT_EQ(m_shed->Rules().HeldTile(), 2);
    EXPECT_EQ(Block()[3], 0);
    Settle();
    ClickSquare(3);
    EXPECT_TRUE(OnSquare(2, 3));
    EXPECT_EQ(Block()[3], 2);
}

TEST_F(TileBoard, ASavedBoardIsLaidOutAgainAndOneDropSolvesIt)
{
    PuzzleBlock saved{};
    for (int square = 0; square < 15; ++square)
        saved[square] = static_cast<uint8_t>(square + 1);
    SetSlotOf("puz_shed", saved);
    ASSERT_TRUE(Open());
    for (int tile = 1; tile <= 15; ++tile)
        EXPECT_TRUE(OnSquare(tile, tile - 1)) << tile;
    EXPECT_EQ(Tile(3)->m_position.z, 10.0f) << "a laid tile keeps its depth";
    ClickTile(16);
    Look("tile_board");
    ClickSquare(15);
    Settle();
    EXPECT_EQ(Tag("solved_shed"), 1);
}

TEST_F(TileBoard, ABlockNamingNoTileOrATileTwiceOpensANewGame)
{
    const BadByte cases[] = {
        {"a tile above 16", 4, 17}, {"tile 3 on two squares", 9, 3}, {"a byte past the squares", 16, 1}};
    for (const BadByte& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleBlock bad = rules_block::Leading({0, 0, 3});
        bad[c.offset] = static_cast<uint8_t>(c.value);
        SetSlotOf("puz_shed", bad);
        ASSERT_TRUE(Open());
        for (int tile = 1; tile <= kTileCount; ++tile)
            EXPECT_GT(Tile(tile)->m_position.x, 500.0f) << "tile " << tile << " lies at home";
        EXPECT_EQ(Block(), bad) << "nothing is written when the board opens";
        ClickTile(1);
        ClickSquare(0);
        EXPECT_EQ(Block(), rules_block::Leading({1})) << "the first drop stores the new board";
    }
}

} // namespace
