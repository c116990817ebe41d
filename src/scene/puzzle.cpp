// The screen base (see puzzle.h).
#include "scene/puzzle.h"

CPuzzle::CPuzzle()
{
}

CPuzzle::~CPuzzle()
{
}

void CPuzzle::Update(float dt)
{
}

void CPuzzle::DrawOver()
{
}

void CPuzzle::DrawAtOverlayDepth()
{
}

void CPuzzle::DrawCompletion()
{
}

void CPuzzle::OnLostDevice()
{
}

void CPuzzle::OnResetDevice()
{
}

void CPuzzle::OnAction(const char* word, const char* argument)
{
}

bool CPuzzle::TestAction(const char* word, const char* argument)
{
    return false;
}

void CPuzzle::Open(const char* screenName, CScene* owner)
{
    name = screenName ? screenName : "";
    scene = owner;
}

CGameObject* CPuzzle::GetHintObject()
{
    return nullptr;
}

void CPuzzle::DrawUnder()
{
}

void CPuzzle::EndClip()
{
}

void CPuzzle::StartWinHold()
{
}
