// The "ui_yesno" screen: the question box. It shows the interface text whose key is
// the scene's open parameter ("scene open ui_yesno confirmquit") and, when the
// player answers yes, queues the script fixed for that key; no closes the scene.
// The scene's buttons send "action yes" and "action no"; Enter and Esc do the same.
#pragma once

#include <string>
#include <vector>

#include "base/fixedscript.h"
#include "base/rect.h"
#include "scene/puzzle.h"

class CUiYesNo : public CPuzzle {
public:
    ~CUiYesNo() override;
    // The box, and the text of the key (looked up even for an empty parameter) with
    // the current player's name in place of its "%s".
    void Open(const char* name, CScene* scene) override;
    // The question centred in its box, fading with the scene.
    void DrawOver() override;
    // Esc answers no, Enter yes, while the script queue is idle.
    void OnChar(int character) override;
    // "yes" queues the key's script (nothing for a key without one); "no" queues
    // "scene close".
    void OnAction(const char* word, const char* argument) override;

    // The script a yes answers for the key (ASCII case ignored), or null.
    static const char* YesScript(const std::string& key);
    // Every key's yes-script.
    static std::vector<FixedScript> YesScripts();

    std::string message; // empty until the screen opens
    Rect messageBox;
};
