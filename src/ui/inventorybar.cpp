#include "ui/inventorybar.h"

#include <cstdio>

#include "files/helpers.h"

CInventoryBar* g_InventoryBar = nullptr;

CInventoryBar::CInventoryBar()
{
}

CInventoryBar::~CInventoryBar()
{
    FreeItems();
    if (g_InventoryBar == this)
        g_InventoryBar = nullptr;
}

void CInventoryBar::Update(float dt)
{
}

bool CInventoryBar::Update(float dt, CScene* scene)
{
    return false;
}

void CInventoryBar::Render()
{
}

void CInventoryBar::Render(CScene* scene)
{
}

bool CInventoryBar::OnMouseDown(int x, int y, CScene* scene)
{
    return false;
}

void CInventoryBar::DrawHeldItem(int x, int y, float scale)
{
}

void CInventoryBar::OnLostDevice()
{
}

void CInventoryBar::OnResetDevice()
{
}

void CInventoryBar::AddItem(InventoryItem* item)
{
    m_items.emplace_back(item);
}

void CInventoryBar::RelinkPieces()
{
}

void CInventoryBar::FreeItems()
{
    heldItem = nullptr;
    m_items.clear();
}

InventoryItem* CInventoryBar::FindItem(const char* name)
{
    for (const auto& item : m_items) {
        if (EqualsNoCase(item->name, name ? name : ""))
            return item.get();
    }
    return nullptr;
}

bool CInventoryBar::HasItem(const char* name)
{
    const InventoryItem* item = FindItem(name);
    return item && item->state != 0 && item->pieceCount == 1;
}

bool CInventoryBar::IsItemUsed(const char* name)
{
    const InventoryItem* item = FindItem(name);
    return item && item->state == 99;
}

bool CInventoryBar::TakeItem(const char* name, CEventListener* listener, bool show, int x, int y,
                             int slot, bool playSound)
{
    return false;
}

void CInventoryBar::SkipTakeHold()
{
}

void CInventoryBar::UseItem(const char* name)
{
}

void CInventoryBar::DropHeldItem()
{
    heldItem = nullptr;
}
