// The "puz_statue" screen: the sliding statue. The rules (statuerules.h) keep the nine
// blocks in their cells; this screen takes a press on a block and judges the drag that
// follows while the button is down (more than 20 pixels sideways turns its row, up or
// down slides the block; a release nearer than that lets the block go),
// answers the row words of the scene's hot spots, slides the blocks over half a second
// while drawing their copies one frame-width away so that a block leaving one end of a
// row is seen entering at the other, clips the board, stores the arrangement when the
// blocks rest again, and reports the solve by its name.
#pragma once

#include <array>

#include "scene/puzzle.h"
#include "screens/puzzles/puzzleglue.h"
#include "screens/puzzles/statuerules.h"

class CPuzzleStatue : public CPuzzle {
public:
    CPuzzleStatue();

    void Update(float dt) override;
    void DrawOver() override;
    void DrawAtOverlayDepth() override;
    void OnMouseDown(int16_t x, int16_t y) override;
    // The release judges the drag at its point once more, then lets the block go.
    void OnMouseUp(int16_t x, int16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* scene) override;
    void DrawUnder() override;

    enum State { kIdle = 0, kMoving = 1, kSolved = 2 };
    const CStatueRules& Rules() const { return m_rules; }
    int State() const { return m_state; }
    int HeldBlock() const { return m_held; }
    // A cell's place: where a block in it rests.
    float PlaceX(int column) const;
    float PlaceY(int row) const;

private:
    struct BlockMotion {
        int column = 0;   // the cell it leaves
        int row = 0;
        int byColumns = 0;
        int byRows = 0;
        float timer = 0.0f;
    };

    void StartMoves(const std::vector<StatueMove>& moves);
    // The held block's drag, with the mouse at (x, y): a row turn, a slide, or nothing yet.
    void JudgeDrag(float x, float y);
    // The held block is let go: shown in its cell again, nothing held.
    void LetGo();
    void StepMoves(float dt);
    void PutInCells();

    CStatueRules m_rules;
    bool m_ready = false;
    std::array<CGameObject*, kStatueBlocks> m_blocks{};
    CGameObject* m_origin = nullptr;
    CGameObject* m_board = nullptr;
    std::array<BlockMotion, kStatueBlocks> m_moves;
    int m_held = -1;
    bool m_armed = false;
    float m_pressX = 0.0f;
    float m_pressY = 0.0f;
    float m_drawX = 0.0f;
    float m_drawY = 0.0f;
    int m_state = kIdle;
};
