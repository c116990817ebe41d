#include "ui/tutorial.h"

CTutorial* g_Tutorial = nullptr;

CTutorial::CTutorial()
{
    g_Tutorial = this;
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
