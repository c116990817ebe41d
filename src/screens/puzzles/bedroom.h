// The "puz_bedroom" screen: the zodiac square. The rules (bedroomrules.h) keep the
// pins in the board's cells and the five trays; this screen reads the board from the
// scene (pin p's place is cell p, each pin's and tray's sign from its picture's name),
// reddens the four fixed pins, carries the held pin under the mouse, slides the pins
// that a set-down or "clear" moved, ignores clicks while a script runs, stores the
// state after every set-down and "clear", and reports a Latin square by its name.
#pragma once

#include <array>

#include "scene/puzzle.h"
#include "screens/puzzles/bedroomrules.h"
#include "screens/puzzles/puzzleglue.h"

class CPuzzleBedroom : public CPuzzle {
public:
    void Update(float dt) override;
    void OnMouseDown(int16_t x, int16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* scene) override;

    enum State { kIdle = 0, kSliding = 1, kSolved = 2 };
    const CBedroomRules& Rules() const { return m_rules; }
    int State() const { return m_state; }

    // The sign a picture's file name shows (the first of "Aquarius", "Taurus",
    // "Pisces", "Cancer" and "Aries" it holds, ASCII case ignored), or -1.
    static int SignOf(const char* fileName);

private:
    void OnBoardClick(int16_t x, int16_t y);
    void StartSlides(const std::vector<PinSlide>& slides);
    void SaveState();

    CBedroomRules m_rules;
    bool m_ready = false;
    std::array<CGameObject*, kBedroomPins> m_pins{};
    std::array<PuzzleSlide, kBedroomPins> m_slides;
    int m_state = kIdle;
};
