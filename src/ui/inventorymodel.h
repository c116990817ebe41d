// The inventory items and their rules, apart from how the bar shows them: the rows the
// tables give, the slots they lie in, pieces that join into their whole, the item held
// on the cursor, the item being used up, and the item's side of a take. Every change
// of an item's state goes to the current profile at once; the profile file is saved
// elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/objsprite.h"

class CScene;

// How far the pieces of a whole are fanned out over its cell.
enum class OverlayState : int16_t { Closed = 0, Opening = 1, Open = 2, Closing = 3 };

// One inventory item: the game-data tables fill the first fields from its row; the
// model owns it and drives the rest.
struct InventoryItem {
    std::string name;
    std::string displayText;
    int16_t index = 0;       // row position, also the item's byte in the profile
    int16_t state = 0;       // 0 not owned, 1-98 bar slot, 99 used
    int16_t pieceCount = 1;  // 2-4 for a whole whose pieces are not joined yet
    int16_t pieceNumber = 0; // 1-4 for a piece, else 0
    std::unique_ptr<CObjSprite> largePicture; // only during a take presentation
    std::unique_ptr<CObjSprite> icon;         // while the item lies in a slot
    InventoryItem* wholeItem = nullptr;       // a piece's whole, once linked
    float overlayFade = 0.0f;  // 0 to 1: how far the pieces of a whole are fanned out
    OverlayState overlayState = OverlayState::Closed;
};

constexpr int16_t kLastSlot = 98;
constexpr size_t kItemNameSize = 16; // an item's name field, its terminating zero included

// What a view keeps pointers into the items for: told before they change under it.
class CInventoryWatcher {
public:
    virtual ~CInventoryWatcher() = default;
    // The item was used up and has left its cell for good.
    virtual void OnItemUsedUp(InventoryItem* item) = 0;
    // Every item is about to be freed.
    virtual void OnItemsFreed() = 0;
};

class CInventoryModel {
public:
    CInventoryModel() = default;
    ~CInventoryModel() = default;
    CInventoryModel(const CInventoryModel&) = delete;
    CInventoryModel& operator=(const CInventoryModel&) = delete;

    // The one view told of changes (none: nullptr).
    void SetWatcher(CInventoryWatcher* watcher) { m_watcher = watcher; }

    // --- Rows ---
    // The item rows, in table order: the model takes ownership.
    void AddItem(InventoryItem* item);
    // After the last row: a name that reads as a piece of no whole in the table becomes
    // an item of its own (with a warning; DetachStrayPieces alone does only that, so the
    // profile's slots can be closed up against what the table really holds); wholes whose
    // pieces are all owned are joined, the pieces of the others are linked to their whole.
    void DetachStrayPieces();
    void RelinkPieces();
    void FreeItems();
    const std::vector<std::unique_ptr<InventoryItem>>& Items() const { return m_items; }

    // --- Lookups ---
    InventoryItem* FindItem(const char* name);
    InventoryItem* FindWholeItem(const char* pieceName);
    // The whole's piece of that number ("amulet_2"), if the table has it.
    InventoryItem* PieceOf(const InventoryItem* whole, int number);
    // The condition "has": owned (used up counts) and not a whole with pieces missing.
    bool HasItem(const char* name);
    bool IsItemUsed(const char* name);
    bool AllPiecesOwned(InventoryItem* whole);

    // --- Slots and pieces ---
    static bool IsInSlot(const InventoryItem* item);
    // Items in slots that are not pieces and not being consumed.
    int CountSlotItems() const;
    // The item (not a piece) in the slot.
    InventoryItem* SlotItem(int16_t slot) const;
    // Items above the slot move down one.
    void CompactSlots(int16_t slot);
    // The item's state, in the profile too.
    void SetState(InventoryItem* item, int state);
    // The pieces are used up into their whole, which becomes a single item.
    void CombinePieces(InventoryItem* whole);
    void LoadIcon(InventoryItem* item);
    void LoadPieceIcons(InventoryItem* whole);

    // --- Taking, the item's side (the bar presents it) ---
    // The item "take" names, or none: a name the table lacks (told) or an item used up.
    // A consumption still running ends first.
    InventoryItem* ItemToTake(const char* name);
    // How many cells the grid shows once the item is taken into the slot asked for (0:
    // the next free one).
    int CellsWithTaken(const InventoryItem* item, int slot) const;
    // Puts the item in its slot and returns it: an item already in a slot keeps its own,
    // a piece is linked to its whole and lies in the whole's slot.
    int PlaceTaken(InventoryItem* item, int slot);
    // A take without a presentation lands at once: the icon, and for a piece its whole
    // takes the slot and, with the last piece, the pieces join.
    void LandUnpresented(InventoryItem* item);
    // A presented item reached its cell: a piece's whole takes the slot, a whole's
    // pieces join.
    void LandPresented(InventoryItem* item);

    // --- Holding ---
    InventoryItem* HeldItem() const { return m_heldItem; }
    // Where it was taken up (not owned, never read here).
    CScene* HeldScene() const { return m_heldScene; }
    void Hold(InventoryItem* item, CScene* scene);
    void DropHeldItem();

    // --- Using ---
    // The script command "use" with an item name, or "this" or nothing for the held one.
    void UseItem(const char* name);
    // The item being used up, still shown in its cell until its timer runs out.
    InventoryItem* ConsumedItem() const { return m_consumedItem; }
    // A used item stays in its cell a third of a second, then the consumption ends.
    void UpdateConsumption(float dt);

private:
    void EndConsumption();

    CInventoryWatcher* m_watcher = nullptr;
    InventoryItem* m_heldItem = nullptr;
    CScene* m_heldScene = nullptr;
    InventoryItem* m_consumedItem = nullptr;
    float m_consumeTimer = 0.0f;
    std::vector<std::unique_ptr<InventoryItem>> m_items;
};
