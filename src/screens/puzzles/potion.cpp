// The potion bench's glue (see potion.h).
#include "screens/puzzles/potion.h"

#include "base/rect.h"
#include "base/shellstate.h"
#include "files/helpers.h"
#include "objects/objanim.h"
#include "scene/scene.h"
#include "screens/puzzles/puzzleglue.h"
#include "script/condition.h"

namespace {

// What each tool does at its step of the recipe.
struct PotionTool {
    const char* name;
    // ApplyTool tests this before it plays anything, so even a confirmed tool takes the wrong-use
    // path when the recipe is at another step.
    const char* condition;
    float offsetX, offsetY; // from the reference point, where its animation plays
    // Each script adds one to potion_status, so once it has run the row's own condition no longer
    // holds and the same tool can't repeat the step.
    const char* script;
};

// The names must match the argument of "action drag", ignoring case. They also build the object
// names in the scripts, as pestle gives pestle_01.
constexpr PotionTool kTools[] = {
    {"pestle", "tag potion_status 1", 416.0f, 222.0f,
     "wait .5, sounda potion_crack, fadea out egg_whole, fadea in egg_cracked, wait .5, fade out pestle_01, "
     "tag potion_status +1, update"},
    {"drill", "tag potion_status 4", 460.0f, 70.0f,
     "wait .5, fadea out coco_whole, fadea in coco_drilled, sounda potion_punch, wait .5, fade out drill_01, "
     "tag potion_status +1, update"},
    {"cleaver", "tag potion_status 10", 376.0f, 177.0f,
     "wait .5, sounda potion_chop, fadea out fish_whole, fadea in fish_chopped, wait .5, fade out cleaver_01, "
     "tag potion_status +1, update"},
};

// The same text as the drill's row in kTools; change both together, because a click must pass this
// test and then the row's.
constexpr const char* kDrillCondition = "tag potion_status 4";
// The parts are joined by "or", so lacking a single ingredient is enough to keep the skip blocked.
constexpr const char* kSkipBlockedCondition = "!has egg | !has sunflower | !has coco | !has fish";

const PotionTool* FindTool(const std::string& name)
{
    for (const PotionTool& tool : kTools) {
        if (EqualsNoCase(name, tool.name))
            return &tool;
    }
    return nullptr;
}

} // namespace

CPuzzlePotion::~CPuzzlePotion()
{
    IsCursorOutside = false;
}

void CPuzzlePotion::Open(const char* screenName, CScene* owner)
{
    // The base call comes first because the finder below searches the scene that it sets.
    CPuzzle::Open(screenName, owner);
    if (CGameObject* back = CPieceFinder(*this).ByFile("puz_potion_back")) {
        // With the picture at x 37 the reference x is 0, and the pestle then plays at x 416.
        m_referenceX = back->m_position.x - kPotionReferenceLeft;
        m_referenceY = back->m_position.y;
    }
}

void CPuzzlePotion::OnAction(const char* word, const char* argument)
{
    if (word && EqualsNoCase(word, "drag")) {
        m_toolName = argument ? argument : "";
        if (m_toolName.size() > kPotionToolNameMax)
            m_toolName.resize(kPotionToolNameMax);
        // A tool already held stays where it is.
        m_held = CPieceFinder(*this).ByFile((m_toolName + "_01").c_str());
        // When the lookup fails m_held is null, so nothing follows the mouse and a later drop does
        // nothing.
        if (m_held)
            m_held->m_position.z = kHeldDepth;
    } else if (word && EqualsNoCase(word, "drop")) {
        // A drop counts as on target, but the tool's condition in kTools still decides whether the
        // step happens.
        ApplyTool(true);
    }
    CPuzzle::OnAction(word, argument);
}

bool CPuzzlePotion::TestAction(const char* word, const char* argument)
{
    return m_held && word && EqualsNoCase(word, "dragging");
}

void CPuzzlePotion::Update(float dt)
{
    CPuzzle::Update(dt);
    // Done after the base update, so the mouse has the last word on the tool's place in this
    // frame.
    if (m_held)
        FollowMouse(*m_held);
}

void CPuzzlePotion::OnMouseDown(int16_t x, int16_t y)
{
    CPuzzle::OnMouseDown(x, y);
    // Any click with a tool applies it; only the drill over its target counts.
    if (m_held)
        ApplyTool(IsDrillOnTarget(x, y));
}

bool CPuzzlePotion::IsDrillOnTarget(int x, int y) const
{
    if (!EqualsNoCase(m_toolName, "drill") || !EvaluateCondition(kDrillCondition))
        return false;
    const CGameObject* target = scene ? scene->FindObjectByName("use_hs", 0) : nullptr;
    if (!target)
        return false;
    // The target's box raised by the reach, taken as the click lowered by it: the
    // polygon's corners are any 32-bit numbers, the click's are not.
    Rect bounds;
    target->GetPolygonBounds(&bounds);
    // A click at y 200 is tested at y 300, where the drill's point is.
    return bounds.Contains(x, y + kDrillReach);
}

void CPuzzlePotion::ApplyTool(bool confirmed)
{
    if (!m_held)
        return;
    CGameObject* tool = m_held;
    // Cleared before a script is queued, so a second click or drop finds no tool and can't apply
    // it twice. The local pointer still serves to place it.
    m_held = nullptr; // either script fades the tool out
    // An unconfirmed use and a name outside kTools both give null here and end in the wrong-use
    // script.
    const PotionTool* row = confirmed ? FindTool(m_toolName) : nullptr;
    if (row && EvaluateCondition(row->condition)) {
        tool->m_position.x = m_referenceX + row->offsetX;
        tool->m_position.y = m_referenceY + row->offsetY;
        if (CObjAnim* animation = dynamic_cast<CObjAnim*>(tool))
            animation->Start();
        QueuePuzzleScript(row->script);
        return;
    }
    QueuePuzzleScript(WrongUseScript(m_toolName).c_str());
}

std::string CPuzzlePotion::WrongUseScript(const std::string& tool)
{
    // For "drill" this gives "fadea out drill_01, fadea in drill_cutout, conv gen_usewrong".
    return "fadea out " + tool + "_01, fadea in " + tool + "_cutout, conv gen_usewrong";
}

std::vector<FixedScript> CPuzzlePotion::FixedScripts()
{
    std::vector<FixedScript> scripts;
    for (const PotionTool& tool : kTools) {
        // Two entries for each tool, taken from the same table and the same function that
        // ApplyTool uses, so a new row in kTools is listed here without further work.
        scripts.push_back({std::string("the potion's step with the ") + tool.name, tool.script});
        scripts.push_back({std::string("the potion's wrong use of the ") + tool.name, WrongUseScript(tool.name)});
    }
    return scripts;
}

bool CPuzzlePotion::SkipBlocked()
{
    return EvaluateCondition(kSkipBlockedCondition);
}

bool CPuzzlePotion::HidesCursor()
{
    return m_held != nullptr;
}

void CPuzzlePotion::Reload()
{
    if (!m_held)
        return;
    // A name outside kTools queues nothing, but the tool is let go all the same.
    if (FindTool(m_toolName))
        QueuePuzzleScript(("fadea in " + m_toolName + "_cutout").c_str());
    m_held = nullptr;
}
