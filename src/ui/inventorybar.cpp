#include "ui/inventorybar.h"

CInventoryBar* g_InventoryBar = nullptr;

CInventoryBar::CInventoryBar()
{
    g_InventoryBar = this;
}

CInventoryBar::~CInventoryBar()
{
    if (g_InventoryBar == this)
        g_InventoryBar = nullptr;
}

void CInventoryBar::Update(float dt)
{
}

void CInventoryBar::Render()
{
}

void CInventoryBar::OnLostDevice()
{
}

void CInventoryBar::OnResetDevice()
{
}
