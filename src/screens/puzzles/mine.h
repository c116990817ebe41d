// The "puz_mine" screen: the match-three mine. The rules (minerules.h) keep the board
// and its swap-and-resolve flow; this screen draws the board itself from the scene's
// template pictures (one chain and five jewels, each drawn at all 48 cells), clipped
// to the board picture, animates what each step of the rules did (the swaps on their
// V-shaped paths, jewels and chains breaking, falls and the new jewels dropping in),
// takes the clicks on the cells, stores the board once a swap that made runs has come
// to rest, and reports the solve (all chains broken) by its name.
#pragma once

#include <array>

#include "scene/puzzle.h"
#include "screens/puzzles/minerules.h"
#include "screens/puzzles/puzzleglue.h"

class CPuzzleMine : public CPuzzle {
public:
    CPuzzleMine();

    void Update(float dt) override;
    void DrawAtOverlayDepth() override;
    void OnMouseDown(int16_t x, int16_t y) override;
    void Open(const char* name, CScene* scene) override;
    void DrawUnder() override;

    const CMineRules& Rules() const { return m_rules; }
    // No chain and no jewel moves.
    bool IsIdle() const;
    // Where a cell's jewel rests (the top-left of its template); the cells are hit there.
    float HomeX(int cell) const { return m_homeX[cell]; }
    float HomeY(int cell) const { return m_homeY[cell]; }
    // Where the jewel now in a cell is drawn (before the one-pixel step per column).
    float JewelX(int cell) const { return m_jewels[cell].x; }
    float JewelY(int cell) const { return m_jewels[cell].y; }

private:
    enum Motion { kAtRest = 0, kSwapping = 1, kFalling = 2, kBreaking = 3 };
    struct Chain {
        int16_t alpha = 255;
        bool broken = false;   // drawn no more once its break has faded
        bool breaking = false;
        float timer = 0.0f;
        float duration = 0.0f;
    };
    // A jewel's picture: it moves with the jewel when jewels change cells.
    struct Jewel {
        float x = 0.0f;
        float y = 0.0f;
        int16_t alpha = 255;
        int colour = 0;     // the template drawn
        int next = 0;       // the colour that drops in when a broken jewel has faded
        int motion = kAtRest;
        int direction = 0;  // of a swap: MineDirection
        PuzzleSlide slide;  // from and to of every motion, with its timer
    };

    void SetJewel(Jewel& jewel, int colour, float x, float y);
    void StepChain(Chain& chain, float dt);
    void StepJewel(Jewel& jewel, float dt);
    void StartSwap(int a, int b);
    void StartResolve(const MineResolve& resolve);
    void StartFall(Jewel& jewel, float x, float y);
    void Apply(const MineStep& step);
    void SnapJewelsHome();
    int CellAt(float x, float y) const;

    CMineRules m_rules;
    bool m_ready = false;
    CGameObject* m_chainTemplate = nullptr;
    std::array<CGameObject*, kMineColours> m_jewelTemplates{};
    CGameObject* m_board = nullptr;
    std::array<float, kMineCells> m_homeX{};
    std::array<float, kMineCells> m_homeY{};
    std::array<float, kMineCells> m_chainX{};
    std::array<float, kMineCells> m_chainY{};
    std::array<Chain, kMineCells> m_chains;
    std::array<Jewel, kMineCells> m_jewels; // by the cell each lies in
};
