#include "objects/gameobject.h"

CGameObject::CGameObject()
{
}

CGameObject::~CGameObject()
{
}

void CGameObject::Hide()
{
}

void CGameObject::Show()
{
}

void CGameObject::FadeIn(CEventLoop* waiter)
{
}

void CGameObject::FadeOut(CEventLoop* waiter)
{
}

void CGameObject::GetCenter(int16_t* x, int16_t* y) const
{
    *x = 0;
    *y = 0;
}

void CGameObject::StartZoom(bool grow, CEventLoop* waiter)
{
}
