// The tile board's glue (see shed.h).
#include "screens/puzzles/shed.h"

#include <string>

#include "screens/puzzles/puzzleglue.h"
#include "script/eventloop.h"

// Connects the scene's tile and square objects to the tile rules and moves the pictures to match
// the rules' answers. Open collects the objects by these names, a click then goes through
// OnBoardClick to PickUp or Drop, and Update keeps the held tile at the mouse. Tiles count from 1
// with 0 for none, while the rules count squares from 0 with a negative number for none.
const char* const kTileNames[kTileCount] = {
    "crack", "egg", "eagle", "punch", "hole", "coconut", "pour", "milk",
    "bowl", "sunflower", "dice", "chop", "head", "fish", "boil", "serve",
};

namespace {

constexpr const char* kTakeSound = "sounds\\shed_take.ogg";
constexpr const char* kPlaceSound = "sounds\\shed_place.ogg";

} // namespace

void CPuzzleShed::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    CPieceFinder find(*this);
    for (int k = 0; k < kTileCount; ++k) {
        m_tiles[k].object = find.ByFile(kTileNames[k]);
        // Must be read before the saved game is laid out below, because a tile dropped off the
        // squares returns here.
        if (m_tiles[k].object)
            m_tiles[k].home = m_tiles[k].object->m_position;
    }
    for (int i = 0; i < kTileSquares; ++i)
        m_squares[i] = find.ByName(("square" + std::to_string(i)).c_str());
    // Nothing is written here; a new game leaves the tiles where the scene put them.
    if (!TakeSavedGame(m_rules, *this)) {
        m_rules.NewGame();
        return;
    }
    for (int square = 0; square < kTileSquares; ++square) {
        if (const int tile = m_rules.TileOn(square))
            LayOnSquare(tile, square);
    }
}

CGameObject* CPuzzleShed::TileObject(int tile) const
{
    return tile >= 1 && tile <= kTileCount ? m_tiles[tile - 1].object : nullptr;
}

void CPuzzleShed::LayOnSquare(int tile, int square)
{
    CGameObject* object = TileObject(tile);
    const CGameObject* target = m_squares[square];
    if (!object || !target)
        return;
    // Only x and y change, so the caller has to reset the depth of a tile that was held. A square
    // starting at (100, 200) puts its tile at (102, 203).
    object->m_position.x = static_cast<float>(Rect::Offset(target->m_hitRect.left, kTileInsetX));
    object->m_position.y = static_cast<float>(Rect::Offset(target->m_hitRect.top, kTileInsetY));
}

void CPuzzleShed::Update(float dt)
{
    CPuzzle::Update(dt);
    if (CGameObject* held = TileObject(m_rules.HeldTile())) {
        FollowMouse(*held);
    }
}

void CPuzzleShed::OnMouseDown(int16_t x, int16_t y)
{
    CPuzzle::OnMouseDown(x, y);
    OnBoardClick(x, y);
}

int CPuzzleShed::TileAt(int x, int y) const
{
    // Where pictures overlap, the lowest tile number wins.
    for (int tile = 1; tile <= kTileCount; ++tile) {
        const CGameObject* object = TileObject(tile);
        if (object && BoxContains(*object, static_cast<float>(x), static_cast<float>(y)))
            return tile;
    }
    return 0;
}

int CPuzzleShed::SquareAt(int x, int y) const
{
    for (int square = 0; square < kTileSquares; ++square) {
        if (m_squares[square] &&
            m_squares[square]->HitTest(static_cast<int16_t>(x), static_cast<int16_t>(y), false))
            return square + 1;
    }
    return 0;
}

void CPuzzleShed::OnBoardClick(int x, int y)
{
    if (g_EventLoop && g_EventLoop->IsBusy())
        return;
    if (m_rules.HeldTile() == 0) {
        const int tile = TileAt(x, y);
        if (!m_rules.PickUp(tile))
            return;
        // PickUp must turn down the 0 that TileAt gives for a miss, since this pointer is used
        // untested; any other number from TileAt has an object.
        TileObject(tile)->m_position.z = kHeldDepth;
        PlayPuzzleSound(kTakeSound);
        return; // a pick-up is not stored
    }
    // Square 16 becomes index 15, and a miss, 0, becomes -1.
    const TileDrop drop = m_rules.Drop(SquareAt(x, y) - 1);
    CGameObject* placed = TileObject(drop.tile);
    if (drop.square < 0) {
        // Copies the whole position, so the depth goes back too.
        if (placed)
            placed->m_position = m_tiles[drop.tile - 1].home;
    } else {
        LayOnSquare(drop.tile, drop.square);
        if (placed)
            placed->m_position.z = 0.0f;
        // The tile that lay there is in the hand and follows the mouse from the next frame.
        if (CGameObject* lifted = TileObject(drop.lifted))
            lifted->m_position.z = kHeldDepth;
    }
    PlayPuzzleSound(kPlaceSound);
    if (m_rules.IsSolved())
        QueuePuzzleScript(kSolvedScript); // the block keeps the board before this drop
    else
        StoreSavedBlock(*this, m_rules.SaveBlock());
}
