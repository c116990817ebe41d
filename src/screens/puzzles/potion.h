// The "puz_potion" screen: the potion bench. Scripts hand the player a tool ("action
// drag pestle", "drill" or "cleaver"): its "_01" animation follows the mouse in place
// of the cursor. "action drop" from an ingredient's hot spot, or a click elsewhere
// (which counts only for the drill over the coconut), applies it: at the right step
// of the recipe (the tag "potion_status") the tool's animation plays and its fixed
// script advances the tag; any other use sends it back with the wrong-use remark. The
// screen answers the condition "action dragging", keeps the skip button blocked
// until the four ingredients are held, and stores and reports nothing itself.
#pragma once

#include <string>
#include <vector>

#include "base/fixedscript.h"
#include "scene/puzzle.h"

// The tool's name is kept to this many characters.
constexpr size_t kPotionToolNameMax = 31;
// The bench's reference point lies this far left of the "puz_potion_back" picture.
constexpr float kPotionReferenceLeft = 37.0f;
// The drill's point lies this far below where the player clicks.
constexpr int kDrillReach = 100;

class CPuzzlePotion : public CPuzzle {
public:
    ~CPuzzlePotion() override;

    void Update(float dt) override;
    void OnMouseDown(int16_t x, int16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    bool TestAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* owner) override;
    bool SkipBlocked() override;
    bool HidesCursor() override;
    // Sends the held tool back to its rack picture (nothing calls it).
    void Reload() override;

    CGameObject* HeldTool() const { return m_held; }
    const std::string& ToolName() const { return m_toolName; }

    // The script that sends a tool back with the wrong-use remark.
    static std::string WrongUseScript(const std::string& tool);
    // Each tool's step and its wrong use: the scripts the bench queues in its scene.
    static std::vector<FixedScript> FixedScripts();

private:
    void ApplyTool(bool confirmed);
    bool IsDrillOnTarget(int x, int y) const;

    CGameObject* m_held = nullptr; // the scene's, not owned; null: no tool
    std::string m_toolName;
    float m_referenceX = 0.0f;
    float m_referenceY = 0.0f;
};
