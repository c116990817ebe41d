#include "ui/tutorial.h"

CTutorial* g_Tutorial = nullptr;

CTutorial::CTutorial()
{
}

CTutorial::~CTutorial()
{
    if (g_Tutorial == this)
        g_Tutorial = nullptr;
}

void CTutorial::Update(float dt)
{
}

void CTutorial::Render()
{
}

void CTutorial::OnLostDevice()
{
}

void CTutorial::OnResetDevice()
{
}

bool CTutorial::Start(const char* tag)
{
    return false;
}

void CTutorial::OnMouseDown(int16_t x, int16_t y)
{
}

bool CTutorial::AllowsInput()
{
    return false;
}
