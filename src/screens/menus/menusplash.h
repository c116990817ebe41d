// The "menu_splash" screen, the game's first: the start-up logos "logo1.jpg",
// "logo2.jpg", ... (loose files) one after another, five seconds each, then the main
// menu. A click or a key cuts the current logo short, but not while the screen fades.
#pragma once

#include <cstdint>
#include <string>

#include "scene/puzzle.h"

constexpr float kLogoSeconds = 5.0f;

class CMenuSplash : public CPuzzle {
public:
    // Puts the scene's "logo" picture at the top-left corner.
    void Open(const char* name, CScene* owner) override;
    // The logo timer only: at five seconds the next logo, or the main menu when its
    // file is missing.
    void Update(float dt) override;
    void OnMouseDown(int16_t x, int16_t y) override;
    void OnChar(int character) override;
    // "splash" loads the logo of the current number into the "logo" picture.
    void OnAction(const char* word, const char* argument) override;
    // Kept with the class's operations; nothing calls it.
    virtual int ReturnMinusOne();

    // The loose file of a logo number.
    static std::string LogoPath(int number);

    float logoTimer = 0.0f; // seconds since the current logo came up
    int16_t logoNumber = 1; // the logo shown or about to be shown

private:
    void SkipLogo();
};
