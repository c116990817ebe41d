// The interface: input routing, cursors, hotspot markers, the screen fade and the
// interface texts. (Not built yet beyond the screen fade's steps and its black quad
// and the blink flag: the calls the shell and the script engine make.)
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/rect.h"
#include "ui/gamefont.h"
#include "ui/textmanager.h"

class CEventListener;

constexpr float kBlinkSeconds = 0.33f; // the blink flag's half period

class CInterface {
public:
    CInterface();
    virtual ~CInterface();
    CInterface(const CInterface&) = delete;
    CInterface& operator=(const CInterface&) = delete;

    void Update(float dt);
    void Render();
    void OnKeyUp(int key);
    void OnChar(int character);
    void OnLeftButtonDown(int x, int y);
    void OnLeftButtonUp(int x, int y);
    void OnRightButtonDown(int x, int y);
    void OnRightButtonUp(int x, int y);
    void OnLostDevice();
    void OnResetDevice();

    // Fonts and text (the fonts belong to the interface; every text queue draws
    // through these).
    void LoadFonts();
    void MeasureText(int font, std::string_view text, int* width, int* height);
    // The line count and the height (and the width) that DrawTextBox will need.
    int16_t MeasureTextBox(int font, const Rect& box, std::string_view text, int* width,
                           int* height, uint32_t flags);
    int16_t DrawTextBox(int font, const Rect& box, uint32_t colour, std::string_view text,
                        int alpha, uint32_t flags);
    // One line with the font's shadow or stroke.
    void DrawTextEffects(int font, int x, int y, uint32_t colour, std::string_view text, int alpha);
    void BeginText(int font);
    void EndText(int font);
    // Null for an index outside 0 to 12 or a slot the font table left empty.
    CGameFont* GetFont(int font) const;

    // A full-screen fade: mode 1 to black (stays black), 2 from black; the end is
    // reported as "fade" to the listener (the global event loop when none is given).
    void StartScreenFade(int16_t mode, CEventListener* listener, float speed);
    // No full-screen fade runs and the screen is not held black.
    bool IsScreenFadeIdle() const { return screenFadeMode == 0; }
    // A black quad of that alpha (0 draws nothing) blended over the whole screen (one
    // pixel beyond every edge) or over a rectangle's columns and the rows one lower.
    void DrawShade(int alpha, const Rect* rect);

    int16_t screenFadeMode = 0;    // 0 no fade
    float screenFadeAlpha = 0.0f;  // 0 to 255, the black quad's opacity
    float screenFadeSpeed = 0.0f;  // alpha units per second
    CEventListener* fadeListener = nullptr;
    // Toggles every kBlinkSeconds; what blinks reads it (the bar's journal button, the
    // rope board's peg marker).
    uint8_t blinkFlag = 0;
    float blinkTimer = kBlinkSeconds;

private:
    void StepScreenFade(float dt);

    std::unique_ptr<CGameFont> m_fonts[kFontCount];
};

extern CInterface* g_Interface;
