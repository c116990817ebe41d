// The interface: the layer over every scene. It routes the mouse buttons and keys
// (a left click to the script's click hook, the inventory bar, the object under the
// mouse, the current screen and a close-up's border; a release only to the scene its
// press was made on; Esc to a conversation line, a tip or the top popup's close),
// draws the game's own cursor and the hotspot markers, runs the screen fade to and
// from black, draws the pause notice, keeps the blink and pulse timers other parts
// read, and owns the interface texts and the thirteen fonts with their text routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/rect.h"
#include "ui/gamefont.h"
#include "ui/textmanager.h"

class CEventListener;
class CGameObject;
class CObjSprite;
class CScene;

// The cursor shapes every scene object names, in the order of their images.
enum CursorType : int16_t {
    kCursorDefault = 0,
    kCursorLook = 1,
    kCursorTake = 2,
    kCursorForward = 3,
    kCursorBack = 4,
    kCursorLeft = 5,
    kCursorRight = 6,
    kCursorUpLeft = 7,
    kCursorUpRight = 8,
    kCursorUse = 9,
    kCursorPuzzle = 10,
    kCursorUp = 11,
    kCursorDown = 12,
    kCursorTalk = 13,
};
constexpr int kCursorCount = 14;

constexpr float kMarkersHeld = 2.0f;      // the marker timer while the right button or a key holds them
constexpr float kMarkersReleased = 1.99f; // a release: full strength a little longer, then a second of fading
constexpr float kBlinkInterval = 0.33f;
constexpr float kPulseLow = 1.0f;
constexpr float kPulseHigh = 1.25f;

// The full-screen fade: idle, to black (held black once there), from black.
enum class ScreenFade : int16_t { Idle = 0, ToBlack = 1, FromBlack = 2 };
enum class PulseDirection : int16_t { Growing = 0, Shrinking = 1 };

// The text every lookup of a key without a row yields.
inline constexpr const char* kTextNotFound = "Interface Text Not Found";

// One row of "text\interface.txt".
struct InterfaceText {
    std::string key; // at most 31 characters
    std::string text;
};

class CInterface {
public:
    // Loads the interface texts, the fonts and the fourteen cursor pictures.
    CInterface();
    virtual ~CInterface();
    CInterface(const CInterface&) = delete;
    CInterface& operator=(const CInterface&) = delete;

    // Markers, blink, pulse, the cursor's place, the screen fade, the bar and the
    // object under the mouse.
    void Update(float dt);
    // Markers, cursor, the screen-fade quad, the pause notice and the interface's texts.
    void Render();
    void OnLostDevice();
    void OnResetDevice();

    // From the window procedure: the stored mouse position, clamped to 16 bits
    // unsigned, and key and character codes of 8 bits.
    void OnLeftButtonDown(int x, int y);
    void OnLeftButtonUp(int x, int y);
    void OnRightButtonDown(int x, int y);
    void OnRightButtonUp(int x, int y);
    void OnKeyUp(int key);
    void OnChar(int character);

    // A scene is current, neither the screen fade nor the scene's own fade runs, and
    // no command runs or waits (unless the running "tutorial" lets clicks through).
    // It gates clicks, markers, the hover and the cursor's shape.
    bool IsInputAllowed() const;
    // A scene is current and the mouse is inside the window's client area.
    bool CanDrawCursor() const;

    // The interface texts: a lookup writes kTextNotFound first, then the text of the
    // first row whose key matches (ASCII case ignored). The buffer form cuts the text
    // to size - 1 bytes, so no text from data can write past the caller's buffer.
    void LoadInterfaceTexts();
    bool GetInterfaceText(const char* key, std::string* out) const;
    bool GetInterfaceText(const char* key, char* out, size_t size) const;
    const std::vector<InterfaceText>& InterfaceTexts() const { return m_texts; }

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

    // The cursor picture of a shape; null outside 0 to 13.
    CObjSprite* GetCursorSprite(int type) const;

    // A full-screen fade to black (it stays black) or from black; the end is
    // reported as "fade" to the listener (the global event loop when none is given).
    // A fade whose alpha already stands at its target ends on the next step.
    void StartScreenFade(ScreenFade mode, CEventListener* listener, float speed);
    // No full-screen fade runs and the screen is not held black.
    bool IsScreenFadeIdle() const { return screenFadeMode == ScreenFade::Idle; }
    // A black quad of that alpha (0 draws nothing) blended over the whole screen (one
    // pixel beyond every edge) or over a rectangle's columns and the rows one lower.
    void DrawShade(int alpha, const Rect* rect);

    ScreenFade screenFadeMode = ScreenFade::Idle;
    float screenFadeAlpha = 0.0f;  // 0 to 255, the black quad's opacity
    float screenFadeSpeed = 0.0f;  // alpha units per second
    CEventListener* fadeListener = nullptr;
    bool blinkFlag = false;        // toggles every 0.33 s (the journal button, the rope puzzle)
    float blinkTimer = kBlinkInterval;
    CGameObject* hoveredObject = nullptr; // under the mouse as found this frame (not owned)
    float pulse = kPulseLow;       // 1.0 to 1.25 and back at one unit a second
    PulseDirection pulseDirection = PulseDirection::Growing;
    float markerTimer = 0.0f;      // 0 off, 2.0 held, between them fading

private:
    void StepScreenFade(float dt);
    void LoadCursors();
    void DrawMarkers();
    // The shape drawn at the mouse: the held item instead while one is held.
    void DrawCursor(int type);
    // The shape for this frame: the hovered object's, while input is allowed and it
    // has an action; else the default.
    int CursorForFrame() const;
    // Step 7 of a click with an item held: use it on the object or drop it.
    void UseHeldItem(CGameObject* object);
    // Step 10: in a close-up, a click beside its "_back" picture and off its border
    // picture runs the border's action.
    void RunBorderAction(CScene* scene, int x, int y);
    // A clicked object's action: a hot spot's click sound first, then the action alone
    // on the queue with the object as "this".
    void RunObjectAction(CGameObject* object, const std::string& action);
    // Esc: a shown conversation line, or else a shown tip, moves on as a click moves
    // it; else, while the player may act, a scene opened over another runs its first
    // close ("scene close") or cancel ("action cancel") action as a click on that
    // object would.
    void OnEscape();

    std::unique_ptr<CGameFont> m_fonts[kFontCount];
    std::unique_ptr<CObjSprite> m_cursors[kCursorCount];
    std::vector<InterfaceText> m_texts;
    CTextManager m_notice;         // the pause notice
    bool m_fadeReported = true;    // the running fade has told its end
    // The left button's press until its release: the scene that was current when it
    // went down. A release belongs to that scene; once another scene is current (one
    // the press opened, say) the release goes nowhere.
    bool m_pressHeld = false;
    CScene* m_pressScene = nullptr; // null once the press's scene is no longer current
};

extern CInterface* g_Interface;
