// The inventory bar along the bottom of every scene that shows it: the six buttons
// (journal, menu, and hint, skip or tasks and map on the right), the meters of the
// hint and skip charges (the game state keeps them), the journal notice, and the panel
// that slides up with the item grid. It owns the inventory model and is its view: the
// grid, the take presentation, the fanned-out pieces of a hovered whole, and the clicks
// that take an item up onto the cursor and put it back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/fixedscript.h"
#include "base/rect.h"
#include "objects/objsprite.h"
#include "ui/inventorymodel.h"

class CEventListener;
class CScene;

// A top-left corner in screen pixels.
struct Point16 {
    int16_t x = 0;
    int16_t y = 0;
};

constexpr int kBarButtons = 6;
enum BarButton : int16_t {
    kButtonJournal = 0,
    kButtonMenu = 1,
    kButtonHint = 2,
    kButtonSkip = 3,
    kButtonTasks = 4,
    kButtonMap = 5,
};
enum PanelState : int16_t { kPanelClosed = 0, kPanelOpening = 1, kPanelOpen = 2, kPanelClosing = 3 };
// The take presentation's steps: the picture grows in, its texts fade in, it holds,
// the texts fade out, it flies to its cell and settles there.
enum class TakeState : int16_t {
    Idle = 0,
    GrowIn = 1,
    TextIn = 2,
    Hold = 3,
    TextOut = 4,
    FlyToCell = 8,
    Settle = 9,
};

constexpr float kHintRecharge = 45.0f;  // seconds
constexpr float kSkipRecharge = 120.0f; // seconds
constexpr float kJournalNoticeSeconds = 5.0f;
constexpr int kGridColumns = 8;
constexpr int kMeterHeight = 136;       // pixels of a full meter
constexpr int kMeterBottom = 765;

class CInventoryBar : private CInventoryWatcher {
public:
    CInventoryBar();
    ~CInventoryBar() override;
    CInventoryBar(const CInventoryBar&) = delete;
    CInventoryBar& operator=(const CInventoryBar&) = delete;

    // Per frame while a scene is current: true when the mouse is over the bar (a
    // button or the panel), so that the interface hovers no scene object.
    bool Update(float dt, CScene* scene);
    // Drawn by the topmost open scene that shows the bar.
    void Render(CScene* scene);
    // A left click in a scene that shows the bar; true when the bar took it.
    bool OnMouseDown(int x, int y, CScene* scene);
    // The find-the-objects screen's list bar, at the bar's top, and over it a take
    // presentation that runs (it lands on the panel's handle, under the list bar).
    void DrawListBar(int16_t alpha);
    void OnLostDevice();
    void OnResetDevice();

    // --- Buttons and panel ---
    bool IsButtonVisible(int index) const;
    bool IsButtonEnabled(int index) const;
    // The lowest visible (and, when asked, enabled) button under the point; -1 when
    // there is none or an item is held.
    int ButtonAt(int x, int y, bool enabledOnly) const;
    bool IsOverPanel(int x, int y) const;
    bool IsFindScreen() const;
    bool IsJournalScene() const;
    void PressButton(int index);
    // The scripts the buttons and the tips of the bar queue.
    static std::vector<FixedScript> FixedScripts();
    void UpdatePanel(float dt);
    void OpenPanel();
    void ClosePanel();
    float PanelY() const;
    // The panel's handle where the panel stands now, in screen pixels.
    Rect HandleRect() const;

    // --- Items ---
    CInventoryModel& Model() { return m_model; }
    const CInventoryModel& Model() const { return m_model; }
    // The item (not a piece) whose cell holds the point, while the panel is open.
    InventoryItem* ItemAt(int x, int y);
    // The cell's top-left corner of a slot, for the panel at its current place.
    Point16 CellCorner(int16_t slot) const;

    // The script command "take": true when a presentation started that will report
    // "take" to the listener. Without one (show false, or no scene that can present it)
    // the item is taken at once; a used item is not taken again.
    bool TakeItem(const char* name, CEventListener* listener, bool show, int x, int y, int slot,
                  bool playSound);
    // A take presentation can run: a scene is current and shows the bar, so that the
    // bar steps and draws it.
    bool CanPresent() const;
    // A click during a running "take" ends the five-second hold.
    void SkipTakeHold();
    // The held item's icon centred on the point (the interface's cursor).
    void DrawHeldItem(int x, int y, float scale);

    // Fields other parts read and write.
    float journalNotice = 0.0f; // seconds the journal button still blinks
    InventoryItem* hoveredItem = nullptr;
    int16_t hoveredButton = -1;
    int16_t panelState = kPanelClosed;
    int16_t panelHeight = 90;
    int16_t panelClosedY = 0;
    int16_t panelOpenY = 0;
    int16_t barTop = 768;
    // The take presentation (no item: none runs).
    InventoryItem* takeItem = nullptr;
    float takeTimer = 0.0f;
    TakeState takeState = TakeState::Idle;
    Point16 takeStart, takeCentre, takeTarget;

    const Rect& ButtonRect(int index) const { return m_buttonRects[index]; }

private:
    void UpdateCharges(float dt);
    void UpdateHover(bool inputAllowed);
    void UpdateTake(float dt);
    void UpdatePieceOverlays(float dt);
    void FinishTake();
    void OnItemUsedUp(InventoryItem* item) override;
    void OnItemsFreed() override;
    void CloseOverlays();
    // A held item whose scene closed goes back to the panel.
    void DropItemOfClosedScene();
    bool SkipUsable() const;
    void DrawButtons();
    void DrawMeter(CObjSprite* image, float charge, float full, const Rect& button);
    void DrawGrid();
    void DrawPieces(InventoryItem* whole);
    void DrawTake();
    // Every image, the items' first, then the button slots, then the bar's own.
    void ForEachImage(void (CObjSprite::*operation)());

    std::unique_ptr<CObjSprite> m_barImage;         // with a screen
    std::unique_ptr<CObjSprite> m_barImageNoScreen; // without one
    std::unique_ptr<CObjSprite> m_panelImage;
    std::unique_ptr<CObjSprite> m_listBarImage;
    std::unique_ptr<CObjSprite> m_takeBox;
    std::unique_ptr<CObjSprite> m_pieceCircle;
    CEventListener* m_takeListener = nullptr;
    int16_t m_cellWidth = 75;
    int16_t m_cellHeight = 75;
    int16_t m_rowGap = 15;
    float m_iconScale = 0.75f;
    float m_heldIconScale = 0.95f;
    float m_pieceIconScale = 0.65f;
    Rect m_buttonRects[kBarButtons];
    std::unique_ptr<CObjSprite> m_chargeImages[kBarButtons];
    std::unique_ptr<CObjSprite> m_hoverImages[kBarButtons];
    std::unique_ptr<CObjSprite> m_buttonImages[kBarButtons];
    CScene* m_barScene = nullptr;  // not owned: the scene last updated, drawn or clicked
    Rect m_handleRect{447, 7, 612, 67};
    Rect m_panelRect{193, 42, 867, 438};
    Rect m_gridRect{233, 75, 833, 435};
    CInventoryModel m_model;
};

extern CInventoryBar* g_InventoryBar;
