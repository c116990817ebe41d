// One of the game's thirteen fonts: a device font and the sprite batch it draws
// through, with the style flags of its row in the font table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "backend/gfx/font.h"
#include "backend/gfx/sprite.h"

constexpr uint32_t kFontBold = 1;
constexpr uint32_t kFontItalic = 2;
constexpr uint32_t kFontShadow = 8;
constexpr uint32_t kFontStroke = 16;

// Points at the fixed 96 pixels per inch the fonts are made for, rounded as MulDiv
// rounds (halves away from zero): 12 points give 16 pixels.
int PointsToPixels(int points);

class CGameFont {
public:
    CGameFont(const std::string& face, int points, uint32_t styleFlags);
    ~CGameFont();
    CGameFont(const CGameFont&) = delete;
    CGameFont& operator=(const CGameFont&) = delete;

    void OnLostDevice();
    void OnResetDevice();
    void Begin();
    void End();
    // The size of the text as one line; without a font the outputs stay as they were.
    void Measure(std::string_view text, int* width, int* height);
    // One line with its top-left corner at (x, y), truncated to whole pixels.
    void Draw(float x, float y, uint32_t colour, std::string_view text);

    uint32_t StyleFlags() const { return m_style; }
    bool HasFont() const { return m_font != nullptr; }
    gfx::CFont* DeviceFont() const { return m_font.get(); }

private:
    std::unique_ptr<gfx::CFont> m_font;
    std::unique_ptr<gfx::CSprite> m_sprite;
    uint32_t m_style;
};
