// The "puz_mill" screen: the twin-ring mill. The rules (millrules.h) keep which ball
// lies in which place; this screen knows where the places are (the scene's balls mark
// them: the special balls the square's four places on the right, the plain balls the
// rings' other places in order), answers the turn and slide words of the scene's hot
// spots, moves every ball of a turning ring one place every 0.2 seconds for the turn's
// five steps, slides the square with its four balls, stores the state at once after a
// slide and one second after a turn started (the board the turn ends on, however long
// its frames made its steps), and reports the solve by its name. It takes no clicks of
// its own.
#pragma once

#include <array>

#include "scene/puzzle.h"
#include "screens/puzzles/millrules.h"
#include "screens/puzzles/puzzleglue.h"

class CPuzzleMill : public CPuzzle {
public:
    CPuzzleMill();

    void Update(float dt) override;
    void OnAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* scene) override;

    enum State { kIdle = 0, kSliding = 2, kSolved = 3 };
    const CMillRules& Rules() const { return m_rules; }
    int State() const { return m_state; }
    // Where a ball in that place of that ring rests.
    float PlaceX(int ring, int place) const { return m_placeX[ring][place]; }
    float PlaceY(int ring, int place) const { return m_placeY[ring][place]; }

private:
    void SaveState();
    // The balls of the ring's first places (all of them, or the square's) start towards their places.
    void MoveRing(int ring, int places = kMillPlaces);
    void Turn(int ring, int direction);
    void Slide(bool toLeft);
    void StepRing(int ring, float dt);

    CMillRules m_rules;
    bool m_ready = false;
    CGameObject* m_square = nullptr;
    std::array<CGameObject*, kMillPlainBalls + kMillSpecialBalls> m_balls{}; // by the rules' ball number
    std::array<PuzzleSlide, kMillPlainBalls + kMillSpecialBalls> m_motion;
    std::array<std::array<float, kMillPlaces>, 2> m_placeX{};
    std::array<std::array<float, kMillPlaces>, 2> m_placeY{};
    int m_state = kIdle;
    float m_saveTimer = 0.0f;
    bool m_savePending = false;
    float m_squareStartX = 0.0f;
    float m_squareTargetX = 0.0f;
    float m_slideTimer = 0.0f;
    float m_slideDuration = 0.0f;
};
