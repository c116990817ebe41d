// The dialog screens' shared box lookup and queue access (see dialogsupport.h).
#include "screens/dialogs/dialogsupport.h"

#include "base/warning.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "script/eventloop.h"

// Gives the dialog screens a text box and a guarded way to the script queue: a null scene or a
// missing object yields the default box, and without an event loop a script is dropped and the
// queue counts as not idle, so no screen need check for either.
Rect FindDialogBox(CScene* scene, const char* objectText)
{
    CGameObject* object = scene ? scene->FindObject(objectText, 0, 0) : nullptr;
    if (object && !object->m_hitRect.IsEmpty())
        return object->m_hitRect;
    Warn(WarnArea::kScreen, "scene \"%s\" has no \"%s\" object with a rectangle; its text goes in the middle",
         scene ? scene->identifier.c_str() : "", objectText);
    return kDefaultDialogBox;
}

bool DialogQueueIdle()
{
    return g_EventLoop && !g_EventLoop->IsBusy();
}

void QueueDialogScript(const char* script)
{
    if (g_EventLoop)
        g_EventLoop->AddEvents(script, nullptr);
}

void TellProfileStart(ProfileStart start)
{
    // Any other result, such as kStartSaved, queues nothing.
    if (start == kStartRefused)
        QueueDialogScript("scene open ui_ok corrupt3");
    else if (start == kStartUnsaved)
        QueueDialogScript(kSaveFailScript);
}
