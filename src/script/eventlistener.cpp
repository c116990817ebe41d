// The game's event loop as the listener that the parts doing timed work report to.
#include "base/eventlistener.h"

#include "script/eventloop.h"

CEventListener* GameEventListener()
{
    return g_EventLoop;
}
