// The "puz_shed" screen: sixteen picture tiles laid on sixteen squares. The scene
// holds the tiles (found by the words of kTileNames, no action, so clicks on them
// reach the screen) and the squares (objects named "square0" to "square15", whose
// hit rectangles take the drops). A click picks a tile up, it follows the mouse, and
// the next click lays it on a square (taking up the tile that lay there) or sends it
// home. Every drop but the solving one is stored; the solving drop queues "event
// puz_shed". Clicks while a script runs are ignored.
#pragma once

#include <array>

#include "objects/gameobject.h"
#include "scene/puzzle.h"
#include "screens/puzzles/tilerules.h"

// A tile on a square lies this far into the square's rectangle.
constexpr int kTileInsetX = 2;
constexpr int kTileInsetY = 3;

// Tile k (1 to 16) is the object found for name k - 1.
extern const char* const kTileNames[kTileCount];

class CPuzzleShed : public CPuzzle {
public:
    // Queued at once by the solving move.
    static constexpr const char* kSolvedScript = "event puz_shed";

    void Update(float dt) override;
    void OnMouseDown(int16_t x, int16_t y) override;
    void Open(const char* name, CScene* owner) override;

    const CTileRules& Rules() const { return m_rules; }
    // The tile (1 to 16) whose picture holds the point, or 0.
    int TileAt(int x, int y) const;
    // The square (1 to 16, one above its number) whose hit shape holds the point, or 0.
    int SquareAt(int x, int y) const;

private:
    struct Tile {
        CGameObject* object = nullptr; // the scene's, not owned
        Vec3 home;                     // where the scene put it
    };

    void OnBoardClick(int x, int y);
    CGameObject* TileObject(int tile) const;
    void LayOnSquare(int tile, int square);

    CTileRules m_rules;
    std::array<Tile, kTileCount> m_tiles{};
    std::array<CGameObject*, kTileSquares> m_squares{};
};
