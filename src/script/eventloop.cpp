#include "script/eventloop.h"

CEventLoop* g_EventLoop = nullptr;

CEventLoop::CEventLoop()
{
    if (!g_EventLoop)
        g_EventLoop = this;
}

CEventLoop::~CEventLoop()
{
    if (g_EventLoop == this)
        g_EventLoop = nullptr;
}

void CEventLoop::AddEvents(const char* commands, CGameObject* object)
{
}

void CEventLoop::Update(float dt)
{
}

void CEventLoop::CompleteEvent(const char* word, const char* argument)
{
}
