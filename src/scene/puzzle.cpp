#include "scene/puzzle.h"

CPuzzle::CPuzzle()
{
}

CPuzzle::~CPuzzle()
{
}

void CPuzzle::OnAction(const char* word, const char* argument)
{
}

bool CPuzzle::TestAction(const char* word, const char* argument)
{
    return false;
}

CGameObject* CPuzzle::GetHintObject()
{
    return nullptr;
}

void CPuzzle::StartWinHold()
{
}
