// The inventory items: the rows, their slots, pieces and their wholes, the held item,
// using items up, and the item's side of a take. What the player sees of them (the
// grid, the presentation, the fanned-out pieces) is the bar's.
#include "ui/inventorymodel.h"

#include <string>

#include "base/warning.h"
#include "files/helpers.h"
#include "state/gamestate.h"

namespace {

constexpr float kConsumeRate = 3.0f; // a used item stays a third of a second

} // namespace

// ---- rows --------------------------------------------------------------------------

void CInventoryModel::AddItem(InventoryItem* item)
{
    if (!item)
        return;
    // The pieces' places around their whole exist for two to four pieces; a count below
    // one would never be had, so every "take" would move it again.
    if (item->pieceCount < 1 || item->pieceCount > 4) {
        Warn(WarnArea::kInventory, "inventory: item \"%s\" has %d pieces (1 to 4); read as a single item",
             item->name.c_str(), item->pieceCount);
        item->pieceCount = 1;
    }
    m_items.emplace_back(item);
    item->largePicture.reset();
    if (IsInSlot(item))
        LoadIcon(item);
}

void CInventoryModel::FreeItems()
{
    if (m_watcher)
        m_watcher->OnItemsFreed();
    m_heldItem = nullptr;
    m_heldScene = nullptr;
    m_consumedItem = nullptr;
    m_consumeTimer = 0.0f;
    m_items.clear();
}

void CInventoryModel::DetachStrayPieces()
{
    // Only a whole's own pieces lie in its cell (the table's piece counts, before any
    // join). Any other name that reads as a piece ("note_1a", "amulet_4" beside an
    // amulet of three, "key_1" beside a single key, a name cut to its field) would take
    // a slot that no cell shows and that the next item takes again.
    for (const auto& owned : m_items) {
        InventoryItem* item = owned.get();
        if (item->pieceNumber == 0)
            continue;
        const InventoryItem* whole = FindWholeItem(item->name.c_str());
        if (whole && whole->pieceNumber == 0 && whole->pieceCount > 1 && item->pieceNumber <= whole->pieceCount &&
            PieceOf(whole, item->pieceNumber) == item)
            continue;
        Warn(WarnArea::kInventory, "inventory: item \"%s\" reads as a piece of no whole in the table; an item of its own",
             item->name.c_str());
        item->pieceNumber = 0;
    }
}

void CInventoryModel::RelinkPieces()
{
    DetachStrayPieces();
    for (const auto& owned : m_items) {
        InventoryItem* item = owned.get();
        if (!IsInSlot(item) || item->pieceCount <= 1)
            continue;
        if (AllPiecesOwned(item)) {
            CombinePieces(item);
            continue;
        }
        for (int i = 1; i <= item->pieceCount; ++i) {
            if (InventoryItem* piece = PieceOf(item, i)) {
                piece->wholeItem = item;
                LoadIcon(piece);
            }
        }
    }
}

// ---- lookups -----------------------------------------------------------------------

InventoryItem* CInventoryModel::FindItem(const char* name)
{
    for (const auto& item : m_items) {
        if (EqualsNoCase(item->name, name ? name : ""))
            return item.get();
    }
    return nullptr;
}

InventoryItem* CInventoryModel::FindWholeItem(const char* pieceName)
{
    const std::string name = pieceName ? pieceName : "";
    if (name.size() < 3)
        return nullptr;
    return FindItem(name.substr(0, name.size() - 2).c_str());
}

InventoryItem* CInventoryModel::PieceOf(const InventoryItem* whole, int number)
{
    const std::string name = whole->name + "_" + std::to_string(number);
    return FindItem(name.c_str());
}

bool CInventoryModel::HasItem(const char* name)
{
    const InventoryItem* item = FindItem(name);
    return item && item->state != 0 && item->pieceCount == 1;
}

bool CInventoryModel::IsItemUsed(const char* name)
{
    const InventoryItem* item = FindItem(name);
    return item && item->state == kItemUsed;
}

bool CInventoryModel::AllPiecesOwned(InventoryItem* whole)
{
    if (!whole)
        return false;
    for (int i = 1; i <= whole->pieceCount; ++i) {
        const InventoryItem* piece = PieceOf(whole, i);
        if (!piece || piece->state == 0)
            return false;
    }
    return true;
}

// ---- slots and pieces --------------------------------------------------------------

bool CInventoryModel::IsInSlot(const InventoryItem* item)
{
    return item && item->state >= 1 && item->state <= kLastSlot;
}

int CInventoryModel::CountSlotItems() const
{
    int count = 0;
    for (const auto& item : m_items)
        count += IsInSlot(item.get()) && item->pieceNumber == 0 && item.get() != m_consumedItem;
    return count;
}

InventoryItem* CInventoryModel::SlotItem(int16_t slot) const
{
    for (const auto& item : m_items) {
        if (item->state == slot && item->pieceNumber == 0)
            return item.get();
    }
    return nullptr;
}

void CInventoryModel::CompactSlots(int16_t slot)
{
    for (const auto& item : m_items) {
        if (IsInSlot(item.get()) && item->state > slot)
            SetState(item.get(), item->state - 1);
    }
}

void CInventoryModel::SetState(InventoryItem* item, int state)
{
    item->state = static_cast<int16_t>(state);
    if (g_GameState)
        g_GameState->SetItemState(item->index, state);
}

void CInventoryModel::CombinePieces(InventoryItem* whole)
{
    for (int i = 1; i <= whole->pieceCount; ++i) {
        if (InventoryItem* piece = PieceOf(whole, i)) {
            SetState(piece, kItemUsed);
            piece->icon.reset();
        }
    }
    whole->pieceCount = 1;
}

void CInventoryModel::LoadIcon(InventoryItem* item)
{
    if (!item || item->icon)
        return;
    const std::string path = "inventory\\" + item->name + "_ico.png";
    item->icon = std::make_unique<CObjSprite>();
    item->icon->Load(path.c_str());
}

void CInventoryModel::LoadPieceIcons(InventoryItem* whole)
{
    for (int i = 1; i <= whole->pieceCount; ++i)
        LoadIcon(PieceOf(whole, i));
}

// ---- taking ------------------------------------------------------------------------

InventoryItem* CInventoryModel::ItemToTake(const char* name)
{
    if (m_consumedItem)
        EndConsumption();
    InventoryItem* item = FindItem(name);
    if (!item) {
        // The script command completes at once for a name the table lacks.
        Warn(WarnArea::kInventory, "inventory: no item \"%s\" to take", name ? name : "");
        return nullptr;
    }
    // A used item stays used, also one that the consumption just ended used up with its
    // whole: taken again it would lie in a cell after its whole has gone.
    if (item->state == kItemUsed)
        return nullptr;
    return item;
}

int CInventoryModel::CellsWithTaken(const InventoryItem* item, int slot) const
{
    const bool piece = item->pieceNumber > 0;
    // An item that already lies in a slot, or a piece whose whole has one, adds no cell.
    const bool keepsSlot = slot != 0 || (!piece && IsInSlot(item)) || (piece && item->wholeItem);
    return CountSlotItems() - (keepsSlot ? 1 : 0);
}

int CInventoryModel::PlaceTaken(InventoryItem* item, int slot)
{
    const bool piece = item->pieceNumber > 0;
    // An item that already lies in a slot keeps it (a whole some of whose pieces are found).
    if (slot == 0 && !piece && IsInSlot(item))
        slot = item->state;
    if (piece) {
        if (!item->wholeItem) {
            item->wholeItem = FindWholeItem(item->name.c_str());
            if (item->wholeItem)
                LoadPieceIcons(item->wholeItem);
            else
                Warn(WarnArea::kInventory, "inventory: piece \"%s\" has no whole item", item->name.c_str());
        }
        if (InventoryItem* whole = item->wholeItem) {
            LoadIcon(whole);
            slot = whole->state;
        }
    }
    if (slot <= 0 || slot > kLastSlot)
        slot = 1 + CountSlotItems();
    if (slot > kLastSlot)
        slot = kLastSlot;
    SetState(item, slot);
    return slot;
}

void CInventoryModel::LandUnpresented(InventoryItem* item)
{
    LoadIcon(item);
    // Without a flight to land, a piece's landing happens now: its whole takes the
    // slot and, with the last piece, the pieces join.
    if (InventoryItem* whole = item->pieceNumber > 0 ? item->wholeItem : nullptr) {
        if (whole->state == 0)
            SetState(whole, item->state);
        if (whole->pieceCount > 1 && AllPiecesOwned(whole))
            CombinePieces(whole);
    }
}

void CInventoryModel::LandPresented(InventoryItem* item)
{
    InventoryItem* whole = item->pieceNumber > 0 ? item->wholeItem : nullptr;
    if (whole && whole->state == 0)
        SetState(whole, item->state);
    if (item->pieceCount > 1)
        CombinePieces(item);
}

// ---- holding -----------------------------------------------------------------------

void CInventoryModel::Hold(InventoryItem* item, CScene* scene)
{
    m_heldItem = item;
    m_heldScene = scene;
}

void CInventoryModel::DropHeldItem()
{
    m_heldItem = nullptr;
    m_heldScene = nullptr;
}

// ---- using -------------------------------------------------------------------------

void CInventoryModel::UseItem(const char* name)
{
    const bool held = !name || !*name || EqualsNoCase(name, "this");
    InventoryItem* item = held ? m_heldItem : FindItem(name);
    // An item the player does not own cannot be used up: nothing changes, so no slot
    // closes up under the owned ones.
    if (!item || item->state == 0)
        return;
    if (m_consumedItem)
        EndConsumption();
    if (item == m_heldItem)
        DropHeldItem();
    m_consumedItem = item;
    m_consumeTimer = 1.0f;
}

void CInventoryModel::UpdateConsumption(float dt)
{
    if (!m_consumedItem)
        return;
    m_consumeTimer -= kConsumeRate * dt;
    if (m_consumeTimer <= 0.0f)
        EndConsumption();
}

void CInventoryModel::EndConsumption()
{
    InventoryItem* item = m_consumedItem;
    m_consumedItem = nullptr;
    item->icon.reset();
    // Only an item with a cell of its own leaves a gap to close (a piece carries its
    // whole's slot).
    if (IsInSlot(item) && item->pieceNumber == 0)
        CompactSlots(item->state);
    // A whole whose pieces are not all joined goes with its pieces: none stays in the
    // cell that is gone, and none found later brings the whole back.
    if (item->pieceCount > 1)
        CombinePieces(item);
    SetState(item, kItemUsed);
    if (m_watcher)
        m_watcher->OnItemUsedUp(item);
}
