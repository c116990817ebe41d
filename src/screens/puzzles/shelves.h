// The "puz_shelves" screen: the shelf sorting puzzle. The rules (shelvesrules.h) keep
// the shelf, the strip and the held picture; this screen moves the scene's twenty
// pictures where the rules put them, slides the strip, carries the held picture over
// everything, clips the strip to the board picture, answers the scroll words, and
// stores the state after every change. A sorted shelf reports itself by its name and
// takes no more input.
#pragma once

#include <array>

#include "scene/puzzle.h"
#include "screens/puzzles/puzzleglue.h"
#include "screens/puzzles/shelvesrules.h"

class CPuzzleShelves : public CPuzzle {
public:
    CPuzzleShelves();

    void Update(float dt) override;
    void DrawOver() override;
    void DrawAtOverlayDepth() override;
    void OnMouseDown(int16_t x, int16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* scene) override;
    void DrawUnder() override;
    void Reload() override;

    enum State { kIdle = 0, kSlidingLeft = 1, kSlidingRight = 2, kSolved = 4 };
    const CShelvesRules& Rules() const { return m_rules; }
    int State() const { return m_state; }

private:
    void SaveState();
    void StartStrip(const StripMotion& motion);
    // Every picture at its cell's or strip slot's place.
    void PlaceStrip();
    void PlaceInCell(int picture);

    CShelvesRules m_rules;
    bool m_ready = false;
    std::array<CGameObject*, kShelfPictures> m_pictures{};
    CGameObject* m_board = nullptr;
    StripMotion m_motion;
    float m_timer = 0.0f;
    float m_duration = 0.0f;
    int m_state = kIdle;
};
