// The "puz_witch2" screen: the rope tracing board. The scene holds the board, the 49
// rope pictures (invisible until used), the eight arrow buttons and the blinking peg
// marker; the screen shows, fades and moves them as the rules (roperules.h) report.
// Arrow hot spots send "action arrow D" (D: 0 up, clockwise to 7 up-left); a dead end
// resets the board by the script's "action reset". The trail is stored after every
// good move and every reset; the last rope queues "event puz_witch2".
#pragma once

#include <array>

#include "scene/puzzle.h"
#include "screens/puzzles/roperules.h"

constexpr float kRopeCoolDown = 0.5f; // seconds between accepted arrows
// A peg lies at the board's position plus its place plus this offset.
constexpr int kRopeBoardLeft = -23;
constexpr int kRopeBoardTop = -14;

class CPuzzleWitch2 : public CPuzzle {
public:
    // Queued at once by the solving move.
    static constexpr const char* kSolvedScript = "event puz_witch2";

    CPuzzleWitch2();

    void Update(float dt) override;
    void OnAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* owner) override;

    float CoolDown() const { return m_coolDown; }

private:
    void LoadState();
    // Fades in the arrows of the current peg's free ropes and fades out the others;
    // true when one is free.
    bool UpdateArrows();
    void PlaceHighlight();
    void SaveState();
    void TakeRope(int direction);
    void ResetBoard();

    CRopeRules m_rules;
    float m_coolDown = 0.0f;
    float m_boardX = 0.0f;
    float m_boardY = 0.0f;
    CGameObject* m_marker = nullptr; // the scene's, not owned (nor the pieces below)
    std::array<CGameObject*, kRopeDirections> m_arrows{};
    std::array<CGameObject*, kRopeCount> m_ropes{};
};
