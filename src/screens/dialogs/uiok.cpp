// The message box (see uiok.h).
#include "screens/dialogs/uiok.h"

#include "scene/scene.h"
#include "screens/dialogs/dialogsupport.h"
#include "ui/interface.h"

namespace {

constexpr int kMessageFont = 4;
constexpr uint32_t kMessageColour = 0xFFFFFFFF;
constexpr int kKeyEscape = 27;
constexpr int kKeyEnter = 13;

} // namespace

CUiOk::~CUiOk() = default;

void CUiOk::Open(const char* name, CScene* owner)
{
    CPuzzle::Open(name, owner);
    messageBox = FindDialogBox(scene, "message_back");
    // An empty parameter or no interface leaves message as it was, empty on a new screen, and
    // DrawOver then adds no text.
    if (scene && !scene->openParam.empty() && g_Interface)
        g_Interface->GetInterfaceText(scene->openParam.c_str(), &message);
}

void CUiOk::DrawOver()
{
    if (scene && !message.empty())
        scene->texts.AddText(kMessageFont, messageBox, kMessageColour, message, scene->GetAlpha(),
                             kDialogMessageFlags);
}

void CUiOk::OnChar(int character)
{
    // Both keys do the same, as the box offers no choice. While the queue is busy a key is
    // dropped, so repeated presses do not pile up further closes.
    if ((character == kKeyEscape || character == kKeyEnter) && DialogQueueIdle())
        QueueDialogScript("scene close");
}
