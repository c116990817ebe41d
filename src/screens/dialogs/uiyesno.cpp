// The question box (see uiyesno.h). "action confirmdel" in a yes-script reaches the
// screen below once the question's scene has closed (the profile screen deletes the
// current player then, the main menu starts a new game over that player). The
// questions are about the current player, so a "%s" in one names that player.
#include "screens/dialogs/uiyesno.h"

#include "files/helpers.h"
#include "scene/scene.h"
#include "screens/dialogs/dialogsupport.h"
#include "state/gamestate.h"
#include "ui/interface.h"

namespace {

constexpr int kQuestionFont = 4;
constexpr size_t kQuestionLimit = 255; // characters of the finished question
constexpr uint32_t kQuestionColour = 0xCEFFFFFF;
constexpr int kKeyEscape = 27;
constexpr int kKeyEnter = 13;

struct YesRow {
    const char* key;
    const char* script;
};

constexpr YesRow kYesScripts[] = {
    {"confirmquit", "scene close, fade out, quit"},
    {"confirmdel", "scene close, action confirmdel"},
    {"confirmreset", "scene close, action confirmdel"},
    {"nohintskip", "scene close, wait .5, skip"},
};

} // namespace

CUiYesNo::~CUiYesNo() = default;

const char* CUiYesNo::YesScript(const std::string& key)
{
    for (const YesRow& row : kYesScripts) {
        if (EqualsNoCase(key, row.key))
            return row.script;
    }
    return nullptr;
}

std::vector<FixedScript> CUiYesNo::YesScripts()
{
    std::vector<FixedScript> scripts;
    for (const YesRow& row : kYesScripts)
        scripts.push_back({std::string("the question box's yes to \"") + row.key + "\"", row.script});
    return scripts;
}

void CUiYesNo::Open(const char* name, CScene* owner)
{
    CPuzzle::Open(name, owner);
    messageBox = FindDialogBox(scene, "message_back");
    if (scene && g_Interface)
        g_Interface->GetInterfaceText(scene->openParam.c_str(), &message);
    message = FormatDataText(message, g_GameState ? g_GameState->GetProfileName() : std::string(), kQuestionLimit);
}

void CUiYesNo::DrawOver()
{
    if (scene)
        scene->texts.AddText(kQuestionFont, messageBox, kQuestionColour, message, scene->GetAlpha(),
                             kDialogMessageFlags);
}

void CUiYesNo::OnChar(int character)
{
    if (!DialogQueueIdle())
        return;
    if (character == kKeyEscape)
        OnAction("no", "");
    else if (character == kKeyEnter)
        OnAction("yes", "");
}

void CUiYesNo::OnAction(const char* word, const char*)
{
    if (!word)
        return;
    if (EqualsNoCase(word, "yes")) {
        if (const char* script = scene ? YesScript(scene->openParam) : nullptr)
            QueueDialogScript(script);
    } else if (EqualsNoCase(word, "no")) {
        QueueDialogScript("scene close");
    }
}
