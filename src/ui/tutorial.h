// Tutorial tips shown step by step. (Not built yet: the calls the shell and the
// script engine make.)
#pragma once

#include <cstdint>

struct TutorialRow;

class CTutorial {
public:
    CTutorial();
    virtual ~CTutorial();
    CTutorial(const CTutorial&) = delete;
    CTutorial& operator=(const CTutorial&) = delete;

    void Update(float dt);
    void Render();
    void OnLostDevice();
    void OnResetDevice();

    // True when a tip of that tag was started; it reports "tutorial" when it ends.
    bool Start(const char* tag);
    void OnMouseDown(int16_t x, int16_t y);
    // Whether a click may pass to the game while the "tutorial" command runs (the
    // last step lets clicks outside the tip through).
    bool AllowsInput();

    const TutorialRow* step = nullptr; // the row shown (rows belong to the game-data tables)
    uint8_t showing = 0;               // from the start of a tip until it has faded out
};

extern CTutorial* g_Tutorial;
