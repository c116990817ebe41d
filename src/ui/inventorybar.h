// The inventory bar: its buttons, the sliding item panel, the hint and skip charges
// and the items the player holds. (Not built yet: the shell's calls only.)
#pragma once

class CInventoryBar {
public:
    CInventoryBar();
    ~CInventoryBar();
    CInventoryBar(const CInventoryBar&) = delete;
    CInventoryBar& operator=(const CInventoryBar&) = delete;

    void Update(float dt);
    void Render();
    void OnLostDevice();
    void OnResetDevice();
};

extern CInventoryBar* g_InventoryBar;
