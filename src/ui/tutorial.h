// Tutorial tips: a bar picture with a text, an optional arrow pointing in one of eight
// directions and a skip button. A tip is the group of tutorial rows sharing one tag,
// one row a step, shown in file order, each click going to the next step; after the
// last step (or the skip button, which switches tips off for the profile) the tip
// fades out and reports "tutorial" to the script. While the last step shows, clicks
// outside the tip reach the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/rect.h"
#include "ui/textmanager.h"

class CObjSprite;
struct TutorialRow;

constexpr int kTipArrows = 8;
constexpr float kTipFadeRate = 750.0f; // alpha units per second
constexpr int kTipTextFont = 2;
constexpr uint32_t kTipTextColour = 0xCEFFFFFF;
constexpr int kTipTextAlpha = 192;     // the text is never more opaque than this
constexpr int kTipDefaultY = 384;

class CTutorial {
public:
    // Nothing shown; becomes the process-wide tutorial.
    CTutorial();
    virtual ~CTutorial();
    CTutorial(const CTutorial&) = delete;
    CTutorial& operator=(const CTutorial&) = delete;

    void Update(float dt);
    // Drawn over all scenes by the scene manager.
    void Render();
    void OnLostDevice();
    void OnResetDevice();

    // True when a tip of that tag was started; it reports "tutorial" when it ends.
    // A tip still showing gives way to the new one without reporting.
    bool Start(const char* tag);
    // A click while a step shows (the event loop's click hook): the next step, or the
    // fade-out after the last one or on the skip button. Ignored while fading out.
    void OnMouseDown(int16_t x, int16_t y);
    // Esc: the next step, or the fade-out after the last, as a click beside the skip
    // button gives them; false (nothing done) when no step shows or the tip closes.
    bool MoveOn();
    // Whether a click may pass to the game while the "tutorial" command runs (the
    // last step lets clicks outside the tip through).
    bool AllowsInput();
    // Ends the tip: reports "tutorial" and releases the pictures.
    void Finish();

    // The tip's own area, never passed to the game: the text box grown by 25 pixels
    // left and right and 20 up and down, and the skip button.
    bool IsOverTip(int x, int y) const;
    // Where the arrow of a direction goes for the bar at (x, y); false for a direction
    // outside 0 to 7.
    bool ArrowPlace(int direction, int x, int y, int* arrowX, int* arrowY) const;

    CObjSprite* Bar() const { return m_bar.get(); }
    CObjSprite* SkipSprite() const { return m_skip.get(); }
    CObjSprite* Arrow(int direction) const;
    const CTextManager& Texts() const { return m_texts; }

    TutorialRow* step = nullptr;  // the row shown (rows belong to the game-data tables)
    Rect textBox;                 // (x + 32, y + 36, x + 472, y + 112)
    Rect skipBox;                 // (x + 189, y + 129, x + 324, y + 160)
    uint8_t showing = 0;          // from the start of a tip until it has faded out
    int16_t stepNumber = 0;       // 0 for the first step; -1 while fading out
    std::string tag;              // the tip's tag
    float alpha = 0.0f;           // 0 to 255
    int32_t lastClickX = -1;      // the last click on the tip, (-1, -1) for none
    int32_t lastClickY = -1;

private:
    // A step shows and the tip is not closing.
    bool ShowsStep() const;
    // Skip: tips off and the fade-out; otherwise the next row of the tip, or the
    // fade-out after the last.
    void NextStep(bool onSkip);
    // The row with that ordinal among the tip's rows, or null.
    TutorialRow* FindStep(int ordinal) const;
    // The default place and the boxes of the row now shown.
    void PlaceStep();
    void ReleasePictures();
    // The bar, skip and arrow pictures that exist.
    void ForEachPicture(void (CObjSprite::*operation)());

    std::unique_ptr<CObjSprite> m_bar;
    std::unique_ptr<CObjSprite> m_skip;
    std::unique_ptr<CObjSprite> m_arrows[kTipArrows];
    CTextManager m_texts;
};

extern CTutorial* g_Tutorial;
