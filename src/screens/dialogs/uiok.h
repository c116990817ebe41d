// The "ui_ok" screen: the message box. It shows the interface text whose key is the
// scene's open parameter ("scene open ui_ok taken") in the scene's "message_back"
// box; its button's script, Esc or Enter close the scene.
#pragma once

#include <string>

#include "base/rect.h"
#include "scene/puzzle.h"

class CUiOk : public CPuzzle {
public:
    ~CUiOk() override;
    // The box, and the text of the open parameter's key (none for an empty parameter).
    void Open(const char* name, CScene* scene) override;
    // The message centred in its box, fading with the scene.
    void DrawOver() override;
    // Esc or Enter queue "scene close", while the script queue is idle.
    void OnChar(int character) override;

    std::string message; // empty until the screen opens
    Rect messageBox;
};
