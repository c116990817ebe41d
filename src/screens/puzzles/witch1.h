// The "puz_witch1" screen: the dot rings. The scene holds six ring pictures (the
// objects found for "ring", in ring order), their slot overlays ("yellowslots" ...)
// and one dot picture per colour ("yellowdot" ..., kept invisible: the screen draws
// each six times, over everything). Hot spots send "action rotateringclockwise N" or
// "action rotateringcounterclockwise N", N naming rings by its digits; every named
// ring turns 30 degrees in 0.3 seconds. The steps are stored when the screen opens and
// when a turn ends; a solved board reports itself by its name and takes no more turns.
#pragma once

#include <array>

#include "scene/puzzle.h"
#include "screens/puzzles/dotringsrules.h"

constexpr float kRingTurnSeconds = 0.3f;
constexpr float kRingCentreX = 230.0f; // every ring picture turns about this point
constexpr float kRingCentreY = 232.0f;
constexpr int kRingDotTurningAlpha = 64; // a turning ring's dots are faint

// 0 idle (the win test runs), 1 turning, 2 solved.
enum RingsState : int32_t { kRingsIdle = 0, kRingsTurning = 1, kRingsSolved = 2 };

struct DotRing {
    CGameObject* slots = nullptr; // the scene's, not owned
    CGameObject* ring = nullptr;
    CGameObject* dot = nullptr;
    float angle = 0.0f; // radians
    float turnStart = 0.0f;
    float turnTarget = 0.0f;
    float turnTimer = 0.0f;
    float turnDuration = 0.0f;
};

class CPuzzleWitch1 : public CPuzzle {
public:
    void Update(float dt) override;
    void DrawOver() override;
    void OnAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* owner) override;

    int32_t State() const { return m_state; }
    const CDotRingsRules& Rules() const { return m_rules; }

private:
    void Turn(const char* argument, bool clockwise);
    void SetAngle(DotRing& ring, float angle);
    void SaveState();

    CDotRingsRules m_rules;
    std::array<DotRing, kDotRings> m_rings{};
    int32_t m_state = kRingsIdle;
};
