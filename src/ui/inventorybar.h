// The inventory bar: its buttons, the sliding item panel, the hint and skip charges
// and the items the player holds. (Not built yet: the calls other parts make, and the
// item list it owns once the game-data tables hand their rows over.)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEventListener;
class CScene;

// One inventory item: the game-data tables fill it from its row; the bar owns it.
struct InventoryItem {
    std::string name;
    std::string displayText;
    int16_t index = 0;       // row position, also the item's byte in the profile
    int16_t state = 0;       // 0 not owned, 1-98 bar slot, 99 used
    int16_t pieceCount = 1;
    int16_t pieceNumber = 0; // 1-4 for a piece, else 0
    InventoryItem* wholeItem = nullptr;
};

class CInventoryBar {
public:
    CInventoryBar();
    ~CInventoryBar();
    CInventoryBar(const CInventoryBar&) = delete;
    CInventoryBar& operator=(const CInventoryBar&) = delete;

    void Update(float dt);
    // Per frame while a scene is current (from the interface); true when the mouse is
    // over the bar (a button or the panel), which keeps the scene's objects unhovered.
    bool Update(float dt, CScene* scene);
    void Render();
    // Drawn by the topmost open scene that shows the bar.
    void Render(CScene* scene);
    // The left click in a scene that shows the bar (from the interface, before the
    // scene's objects see it); true when the bar took it.
    bool OnMouseDown(int x, int y, CScene* scene);
    // The held item's icon centred on the point at that scale, in place of the cursor;
    // nothing when no item is held.
    void DrawHeldItem(int x, int y, float scale);
    void OnLostDevice();
    void OnResetDevice();

    // The item rows, in table order.
    void AddItem(InventoryItem* item);
    void RelinkPieces();
    void FreeItems();
    InventoryItem* FindItem(const char* name);
    bool HasItem(const char* name);
    bool IsItemUsed(const char* name);

    // Script services. TakeItem is true when a presentation started that will report "take".
    bool TakeItem(const char* name, CEventListener* listener, bool show, int x, int y, int slot,
                  bool playSound);
    void SkipTakeHold();
    void UseItem(const char* name);
    void DropHeldItem();

    // Fields other parts read and write.
    float hintCharge = 0.0f;    // seconds, 0 to 45
    float skipCharge = 0.0f;    // seconds, 0 to 120
    float journalNotice = 0.0f; // seconds the journal button still blinks
    InventoryItem* heldItem = nullptr;

private:
    std::vector<std::unique_ptr<InventoryItem>> m_items;
};

extern CInventoryBar* g_InventoryBar;
