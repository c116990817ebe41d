// The "menu_credits" screen: the credits of "text\credits.txt" scroll up the right
// half of the screen at 50 pixels a second and start again from the bottom once the
// last line has left the top. Paragraphs are runs of lines between lines of at most
// one character; a one-line paragraph is a heading (font 3), a longer one a title
// (font 2) over its names (font 1). A line naming a ".png" picture shows the picture,
// and "<br>" is an empty line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/puzzle.h"

class CObjSprite;

constexpr float kCreditsStart = 768.0f;       // the top of the credits: just below the screen
constexpr float kCreditsSpeed = 50.0f;        // pixels per second, upward
constexpr int32_t kCreditsLeft = 587;         // the column the credits stand in
constexpr int32_t kCreditsRight = 1004;
constexpr int32_t kCreditsPictureWidth = 360; // pictures are centred in this width from the left

// Styles of a credits line; each selects its font.
constexpr int16_t kCreditOther = 0;     // a later line of a paragraph: font 1
constexpr int16_t kCreditFirst = 1;     // the first line of a longer paragraph: font 2
constexpr int16_t kCreditAlone = 2;     // a paragraph of one line: font 3

struct CreditLine {
    std::string text;                     // unquoted
    int16_t style = kCreditAlone;
    std::unique_ptr<CObjSprite> picture;  // for a ".png" line, else null
};

class CMenuCredits : public CPuzzle {
public:
    // Reads the credits; without the file they are empty.
    CMenuCredits();
    ~CMenuCredits() override;
    void Update(float dt) override;
    void DrawOver() override;
    void OnLostDevice() override;
    void OnResetDevice() override;

    static int FontOfStyle(int16_t style);

    float scrollPosition = kCreditsStart; // screen y of the top of the credits
    std::vector<CreditLine> lines;        // in file order

private:
    void ReadCredits();
};
