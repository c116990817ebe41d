// The inventory bar: buttons, charges and meters, the journal notice and the sliding
// panel; and the view of its items: the grid, the take presentation, pieces and their
// fanned-out overlay, taking an item up onto the cursor and putting it back. The items
// and their rules are the model's.
#include "ui/inventorybar.h"

#include <string>

#include "backend/gfx/screen.h"
#include "base/eventlistener.h"
#include "base/shellstate.h"
#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/condition.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/interface.h"

// Draws the bar and steps it once per frame, turning pointer input into button presses, hover
// effects and item pick-ups. Update, OnMouseDown and Render each store their scene in m_barScene
// first, because the visibility and journal tests read it. A presented item goes from TakeItem
// through the phases of UpdateTake to FinishTake, which reports "take" to the waiting listener.
// The panel sprite's y position is the one record of how far the panel is open, so hit tests, cell
// corners and landing points follow from it. The model calls back when items vanish, so that no
// stale item pointer is kept here.
CInventoryBar* g_InventoryBar = nullptr;

namespace {

constexpr uint32_t kTextColour = 0xCEFFFFFF;
constexpr int kEffectsGroup = 0;

// The scripts the bar queues: its buttons' and the tips it starts.
constexpr const char* kCloseJournalScript = "scene close";
constexpr const char* kOpenJournalScript = "scene open journal_base";
constexpr const char* kMenuScript = "scene open ui_ingame";
constexpr const char* kTasksScript = "scene open journal_base tasks";
constexpr const char* kMapScript = "scene open journal_base map";
// The tag named first in each tip script is the one tested with "!tag ..." before the script is
// queued, so the two spellings must stay the same.
constexpr const char* kSkipTipScript = "tag tut_skip, tutorial skip";
constexpr const char* kHintTipScript = "tag tut_hint, tutorial hint";
constexpr const char* kPieceTipScript = "tag tut_part, tutorial partial";
constexpr const char* kWholeTipScript = "tag tut_com, tutorial complete";

// Indexed by button number, in the same order as kButtonPlaces; reordering one means reordering
// the other.
const char* const kHoverImages[kBarButtons] = {
    "interface\\uibar_journal_over.png", "interface\\uibar_menu_over.png", "interface\\uibar_hint_over.png",
    "interface\\uibar_skip_over.png",    "interface\\uibar_tasks_over.png", "interface\\uibar_map_over.png",
};

// Where each button's pictures are drawn, measured from the bar's top for y.
struct ButtonPlace {
    int left, top, right, bottom; // the rectangle, top and bottom from the bar's top
    int drawX, drawY;
};
// Hint and skip share one rectangle, and tasks and map lie inside it. That works because
// IsButtonVisible shows hint in find screens, skip in other screens and tasks and map where there
// is no screen, so these groups are never hit together.
const ButtonPlace kButtonPlaces[kBarButtons] = {
    {0, 73, 92, 168, 0, 0},        {93, 41, 179, 168, 0, 0},     {875, 21, 1024, 168, 869, 0},
    {875, 21, 1024, 168, 869, 0},  {878, 76, 952, 168, 878, 76}, {954, 76, 1018, 168, 954, 76},
};

// The offsets of the pieces fanned out around their whole, by piece count (2 to 4).
const Point16 kPieceOffsets[3][4] = {
    {{-35, -60}, {35, -60}, {0, 0}, {0, 0}},
    {{-60, -15}, {0, -60}, {60, -15}, {0, 0}},
    {{-60, 5}, {-35, -60}, {35, -60}, {60, 5}},
};

// The result is never null, but the sprite may hold no image; DrawTake asks HasImage for that
// reason.
std::unique_ptr<CObjSprite> LoadSprite(const char* path)
{
    auto sprite = std::make_unique<CObjSprite>();
    sprite->Load(path);
    return sprite;
}

// Drawn with its top-left corner at (x, y), scaled about its centre, with an alpha
// (-1: its own).
void DrawScaled(CObjSprite* sprite, float x, float y, float scale, int alpha)
{
    // Lets callers pass an item's icon without checking that it has been loaded.
    if (!sprite)
        return;
    // One sprite is drawn several times at different sizes, such as the piece circle, so the scale
    // must be put back after each draw.
    const Vec3 saved = sprite->m_scale;
    sprite->m_scale.x = scale;
    sprite->m_scale.y = scale;
    sprite->DrawAt(x, y, sprite->m_position.z, alpha, 0.0f);
    sprite->m_scale = saved;
}

void PlaySound(const char* path)
{
    if (g_SoundManager)
        g_SoundManager->Play(path, kEffectsGroup, false, false, false);
}

void AddScript(const char* script)
{
    if (g_EventLoop)
        g_EventLoop->AddEvents(script, nullptr);
}

// The charges are the current player's, kept in the game state: without one there are none.
float HintCharge()
{
    return g_GameState ? g_GameState->hintCharge : 0.0f;
}

float SkipCharge()
{
    return g_GameState ? g_GameState->skipCharge : 0.0f;
}

bool TipsOn()
{
    // Without a game state tips count as switched on.
    return !g_GameState || g_GameState->GetTutorialsOff() == 0;
}

bool InputAllowed()
{
    return g_Interface && g_Interface->IsInputAllowed();
}

bool InLocation()
{
    // Depth 0 is what counts as a location here. The journal notice runs down and blinks only in
    // such a scene, so its time stands still elsewhere.
    return g_CurrentScene && g_CurrentScene->depth == 0;
}

// Gives from at t = 0 and to at t = 1, cutting off the fraction: 109 to 384 at t = 0.5 is 246.5,
// so 246.
int16_t Lerp16(int16_t from, int16_t to, float t)
{
    return static_cast<int16_t>(TruncateToInt(from * (1.0f - t) + to * t));
}

int AlphaOf(float t)
{
    // Expects t from 0 to 1; 0.25 gives 63.75, so 63.
    return TruncateToInt(t * 255.0f);
}

} // namespace

CInventoryBar::CInventoryBar()
{
    // The bar and panel pictures must be loaded before the positions below are worked out, since
    // barTop and panelClosedY come from their heights.
    m_barImage = LoadSprite("interface\\uibar.png");
    m_barImageNoScreen = LoadSprite("interface\\uibar2.png");
    m_panelImage = LoadSprite("interface\\uibar_inv.png");
    m_listBarImage = LoadSprite("interface\\uibar_list.png");
    m_takeBox = LoadSprite("interface\\inv_box.png");
    m_pieceCircle = LoadSprite("interface\\inv_circle.png");
    m_chargeImages[kButtonHint] = LoadSprite("interface\\uibar_hint_charge.png");
    m_chargeImages[kButtonSkip] = LoadSprite("interface\\uibar_skip_charge.png");
    for (int i = 0; i < kBarButtons; ++i)
        m_hoverImages[i] = LoadSprite(kHoverImages[i]);
    m_buttonImages[kButtonHint] = LoadSprite("interface\\uibar_hint.png");
    m_buttonImages[kButtonSkip] = LoadSprite("interface\\uibar_skip.png");

    // Puts the bar's lower edge on the bottom of a 768 pixel high screen.
    barTop = static_cast<int16_t>(768 - m_barImage->m_height);
    for (int i = 0; i < kBarButtons; ++i) {
        const ButtonPlace& p = kButtonPlaces[i];
        // From here on the rectangles are in screen coordinates, so hit tests need no further
        // shift.
        m_buttonRects[i] = {p.left, barTop + p.top, p.right, barTop + p.bottom};
    }
    // The closed panel lies 370 pixels below its resting place: only the handle shows.
    panelClosedY = static_cast<int16_t>(1138 - m_panelImage->m_height);
    // Stands in until the first OpenPanel works out a real open position from the panel height.
    panelOpenY = panelClosedY;
    m_panelImage->m_position = {0.0f, static_cast<float>(panelClosedY), 0.0f};
    m_panelImage->m_visible = 1;
    m_model.SetWatcher(this);
}

CInventoryBar::~CInventoryBar()
{
    // The items are freed while the bar is still the watcher, so a callback made during this step
    // can still clear the bar's item pointers.
    m_model.FreeItems();
    m_model.SetWatcher(nullptr);
    // Leaves the global alone if it already points to another bar.
    if (g_InventoryBar == this)
        g_InventoryBar = nullptr;
}

// ---- buttons and panel -------------------------------------------------------------

bool CInventoryBar::IsFindScreen() const
{
    return m_barScene && m_barScene->screen && m_barScene->screen->findTheObjects;
}

bool CInventoryBar::IsJournalScene() const
{
    // A part match without regard to case, so a longer identifier that contains this name also
    // counts as the journal.
    return m_barScene && ContainsNoCase(m_barScene->identifier.c_str(), "journal_base");
}

bool CInventoryBar::IsButtonVisible(int index) const
{
    switch (index) {
    case kButtonJournal:
    case kButtonMenu: return true;
    case kButtonHint: return IsFindScreen();
    // The journal is a screen too, but there is nothing in it to skip.
    case kButtonSkip: return m_barScene && m_barScene->screen && !IsFindScreen() && !IsJournalScene();
    case kButtonTasks:
    case kButtonMap: return m_barScene && !m_barScene->screen;
    default: return false;
    }
}

// The current scene has a skip command that holds and its screen, if any, lets it run.
bool CInventoryBar::SkipUsable() const
{
    // Looks at the current scene, not m_barScene, because that is the scene PressButton will skip.
    if (!g_CurrentScene || !g_CurrentScene->GetSkipCommand(nullptr))
        return false;
    return !(g_CurrentScene->screen && g_CurrentScene->screen->SkipBlocked());
}

// Says nothing about whether the button shows; ButtonAt tests both. A charge is stopped at exactly
// its full value, so >= holds as soon as it is full.
bool CInventoryBar::IsButtonEnabled(int index) const
{
    switch (index) {
    case kButtonJournal:
    case kButtonMenu: return true;
    case kButtonHint: return !IsJournalScene() && HintCharge() >= kHintRecharge;
    case kButtonSkip: return !IsJournalScene() && SkipCharge() >= kSkipRecharge && SkipUsable();
    case kButtonTasks:
    case kButtonMap: return !IsJournalScene();
    default: return false;
    }
}

int CInventoryBar::ButtonAt(int x, int y, bool enabledOnly) const
{
    // While an item is held, no button is hit or highlighted, and the click is left to the item
    // handling in OnMouseDown.
    if (m_model.HeldItem())
        return -1;
    for (int i = 0; i < kBarButtons; ++i) {
        // With enabledOnly false, a visible button that cannot be used yet is found too; Update
        // and OnMouseDown use this to claim the pointer over it.
        if (IsButtonVisible(i) && (!enabledOnly || IsButtonEnabled(i)) && m_buttonRects[i].Contains(x, y))
            return i;
    }
    return -1;
}

float CInventoryBar::PanelY() const
{
    return m_panelImage->m_position.y;
}

bool CInventoryBar::IsOverPanel(int x, int y) const
{
    if (IsFindScreen())
        return false;
    // m_panelRect is measured from the panel's top, so the mouse is shifted instead of the
    // rectangle: with the panel at 500, a mouse y of 520 is tested as 20.
    return HandleRect().Contains(x, y) || m_panelRect.Contains(x, y - TruncateToInt(PanelY()));
}

Rect CInventoryBar::HandleRect() const
{
    const int top = TruncateToInt(PanelY());
    return {m_handleRect.left, m_handleRect.top + top, m_handleRect.right, m_handleRect.bottom + top};
}

void CInventoryBar::OpenPanel()
{
    // The caller must have set panelHeight. Smaller y is higher on the screen, so going from 90 to
    // 180 moves the open position up by 90 pixels.
    const int16_t openY = static_cast<int16_t>(panelClosedY - panelHeight);
    // An open panel slides up further when it must show another row (an item taken into
    // the row after the shown ones); it never shrinks while open.
    if (panelState == kPanelOpen && PanelY() <= openY)
        return;
    // Position and state are kept apart: a panel that was closing turns round from where it is,
    // without a jump.
    panelOpenY = openY;
    panelState = kPanelOpening;
}

void CInventoryBar::ClosePanel()
{
    // A closed panel must stay closed, otherwise it would go through the closing state for
    // nothing.
    if (panelState != kPanelClosed)
        panelState = kPanelClosing;
}

void CInventoryBar::UpdatePanel(float dt)
{
    // A find-the-objects screen does not use the panel: one left open closes on entry.
    if (IsFindScreen() && (panelState == kPanelOpen || panelState == kPanelOpening))
        ClosePanel();
    // A closing panel is let through even in a find screen or a scene without the bar, so that it
    // reaches its resting place. In the other states the panel stands still there.
    if (panelState != kPanelClosing && (IsFindScreen() || !m_barScene || !m_barScene->showsBar))
        return;
    float& y = m_panelImage->m_position.y;
    const int mouseX = TruncateToInt(MouseX), mouseY = TruncateToInt(MouseY);
    switch (panelState) {
    case kPanelClosed:
        if (InputAllowed() && IsOverPanel(mouseX, mouseY)) {
            // One 90 pixel step per row started. Taking 1 off first keeps a full row from counting
            // as two: kGridColumns items give 90, one more gives 180.
            panelHeight = static_cast<int16_t>(90 * ((m_model.CountSlotItems() - 1) / kGridColumns + 1));
            OpenPanel();
        }
        break;
    case kPanelOpening:
        // A panel of one row moves at 250 pixels per unit of dt, a taller one at 400, as when
        // closing below.
        y -= 250.0f * dt;
        if (panelHeight > 90)
            y -= 150.0f * dt;
        if (y <= panelOpenY) {
            // Sets the exact position, as a long frame may have carried the panel past it.
            y = panelOpenY;
            panelState = kPanelOpen;
        }
        break;
    case kPanelOpen:
        // The panel stays open while an item is being presented, wherever the mouse is, because
        // the item flies to a cell in it.
        if (!takeItem && !IsOverPanel(mouseX, mouseY))
            ClosePanel();
        break;
    case kPanelClosing:
        y += (panelHeight > 90 ? 400.0f : 250.0f) * dt;
        if (y >= panelClosedY) {
            y = panelClosedY;
            panelState = kPanelClosed;
        }
        break;
    default: break;
    }
}

// Pairs each script the bar can queue with the place that queues it. A new script constant appears
// in this list only if it gets a row here.
std::vector<FixedScript> CInventoryBar::FixedScripts()
{
    return {{"the bar's journal button in the journal", kCloseJournalScript},
            {"the bar's journal button", kOpenJournalScript},
            {"the bar's menu button", kMenuScript},
            {"the bar's task button", kTasksScript},
            {"the bar's map button", kMapScript},
            {"the bar's full skip charge", kSkipTipScript},
            {"the bar's full hint charge", kHintTipScript},
            {"the bar's first piece", kPieceTipScript},
            {"the bar's first whole of pieces", kWholeTipScript}};
}

// Does not check whether the button can be used; OnMouseDown does so by asking ButtonAt for
// enabled buttons only.
void CInventoryBar::PressButton(int index)
{
    switch (index) {
    case kButtonJournal:
        if (IsJournalScene()) {
            PlaySound("sounds\\journal_close.ogg");
            AddScript(kCloseJournalScript);
        } else {
            PlaySound("sounds\\journal_open.ogg");
            AddScript(kOpenJournalScript);
        }
        break;
    case kButtonMenu: AddScript(kMenuScript); break;
    // The hint charge is not changed here, unlike the skip charge in the next case.
    case kButtonHint:
        if (g_CurrentScene)
            g_CurrentScene->OnHintButton();
        break;
    case kButtonSkip:
        if (g_CurrentScene)
            g_CurrentScene->Skip();
        // Emptying the charge disables the button until UpdateCharges has filled it again.
        if (g_GameState)
            g_GameState->skipCharge = 0.0f;
        break;
    case kButtonTasks:
        PlaySound("sounds\\journal_open.ogg");
        AddScript(kTasksScript);
        break;
    case kButtonMap:
        PlaySound("sounds\\journal_open.ogg");
        AddScript(kMapScript);
        break;
    default: break;
    }
}

// ---- per frame ---------------------------------------------------------------------

bool CInventoryBar::Update(float dt, CScene* scene)
{
    // Must come first, as the visibility tests used by the steps below read m_barScene.
    m_barScene = scene;
    // Done before the early returns, so an item whose scene has closed is dropped even while the
    // bar is not shown.
    DropItemOfClosedScene();
    if (journalNotice > 0.0f && InLocation()) {
        journalNotice -= dt;
        if (journalNotice < 0.0f)
            journalNotice = 0.0f;
    }
    // While a dialogue with a portrait shows, the panel, the take presentation and the charges all
    // stand still, and the bar does not claim the pointer.
    if (g_Dialogue && g_Dialogue->IsShownWithPortrait())
        return false;
    // Comes before the test for showsBar, because a panel that is closing has to finish in a scene
    // without the bar too.
    UpdatePanel(dt);
    if (!scene || !scene->showsBar)
        return false;

    UpdateTake(dt);
    UpdatePieceOverlays(dt);
    m_model.UpdateConsumption(dt);
    UpdateCharges(dt);

    const bool inputAllowed = InputAllowed();
    // Called without input as well, since that is when it clears the hover and closes the
    // overlays.
    UpdateHover(inputAllowed);
    if (!inputAllowed)
        return false;
    const int mouseX = TruncateToInt(MouseX), mouseY = TruncateToInt(MouseY);
    // The highlight goes to usable buttons only, while the return value also claims the pointer
    // for visible buttons that cannot be used.
    hoveredButton = static_cast<int16_t>(ButtonAt(mouseX, mouseY, true));
    return IsOverPanel(mouseX, mouseY) || ButtonAt(mouseX, mouseY, false) >= 0;
}

void CInventoryBar::UpdateCharges(float dt)
{
    // Each charge grows only while its button shows and could be used, and saves the
    // profile once when it becomes full.
    if (!g_GameState)
        return;
    float& skipCharge = g_GameState->skipCharge;
    float& hintCharge = g_GameState->hintCharge;
    if (skipCharge < kSkipRecharge && IsButtonVisible(kButtonSkip) && SkipUsable()) {
        skipCharge += dt;
        if (skipCharge >= kSkipRecharge) {
            // Stopping at exactly the full value makes the outer test fail from the next frame on,
            // so the save and the tip are not repeated until the charge is used.
            skipCharge = kSkipRecharge;
            g_GameState->SaveProfile();
            if (EvaluateCondition("!tag tut_skip"))
                AddScript(kSkipTipScript);
        }
    }
    if (hintCharge < kHintRecharge && IsButtonVisible(kButtonHint)) {
        hintCharge += dt;
        if (hintCharge >= kHintRecharge) {
            hintCharge = kHintRecharge;
            g_GameState->SaveProfile();
            if (EvaluateCondition("!tag tut_hint"))
                AddScript(kHintTipScript);
        }
    }
}

void CInventoryBar::CloseOverlays()
{
    for (const auto& item : m_model.Items()) {
        // The fade value is kept, so an overlay that was half open shrinks from there. Closed ones
        // are left out, since they have nothing to fade.
        if (item->overlayState != OverlayState::Closed)
            item->overlayState = OverlayState::Closing;
    }
}

void CInventoryBar::UpdateHover(bool inputAllowed)
{
    if (!inputAllowed) {
        // Clearing the item as well makes the overlay open again when input returns with the mouse
        // still over it.
        hoveredItem = nullptr;
        CloseOverlays();
        hoveredButton = -1;
        return;
    }
    InventoryItem* item = ItemAt(TruncateToInt(MouseX), TruncateToInt(MouseY));
    // Without this return the overlay of an item under a resting mouse would be closed and opened
    // again on each frame.
    if (item == hoveredItem)
        return;
    // All overlays are closed first and the new one is then set to Opening; the other way round it
    // would be closed at once.
    CloseOverlays();
    hoveredItem = item;
    if (item && item->pieceCount > 1)
        item->overlayState = OverlayState::Opening;
}

void CInventoryBar::UpdatePieceOverlays(float dt)
{
    for (const auto& item : m_model.Items()) {
        if (item->overlayState == OverlayState::Opening) {
            // A full fade takes 0.2 units of dt: a step of 0.05 adds 0.25, so about four steps
            // open the overlay.
            item->overlayFade += 5.0f * dt;
            if (item->overlayFade >= 1.0f) {
                item->overlayFade = 1.0f;
                item->overlayState = OverlayState::Open;
            }
        } else if (item->overlayState == OverlayState::Closing) {
            item->overlayFade -= 5.0f * dt;
            if (item->overlayFade <= 0.0f) {
                item->overlayFade = 0.0f;
                item->overlayState = OverlayState::Closed;
            }
        }
    }
}

void CInventoryBar::DropItemOfClosedScene()
{
    if (!m_model.HeldItem())
        return;
    // Used only for comparing addresses and not followed, as the scene may already be gone from
    // the scene manager's list.
    const CScene* heldScene = m_model.HeldScene();
    bool open = false;
    if (g_SceneManager) {
        for (const auto& scene : g_SceneManager->Scenes())
            open = open || (scene.get() == heldScene && !scene->closed);
    } else {
        // Without a scene manager, only the current scene counts as open.
        open = heldScene == g_CurrentScene;
    }
    // Holding never changes the item's slot, so dropping puts it back in the panel.
    if (!open)
        m_model.DropHeldItem();
}

void CInventoryBar::OnItemUsedUp(InventoryItem* item)
{
    // The item must not be used after this call; the next UpdateHover looks up what lies under the
    // mouse.
    if (hoveredItem == item)
        hoveredItem = nullptr;
}

void CInventoryBar::OnItemsFreed()
{
    // Every pointer to an item has to go here. A presentation that is cut off ends without
    // reporting "take" to its listener.
    hoveredItem = nullptr;
    takeItem = nullptr;
    takeState = TakeState::Idle;
    takeTimer = 0.0f;
    m_takeListener = nullptr;
}

// ---- clicks ------------------------------------------------------------------------

bool CInventoryBar::OnMouseDown(int x, int y, CScene* scene)
{
    m_barScene = scene;
    // A held item comes before everything else: a click on the panel puts it back, any other click
    // returns false and goes on to the scene.
    if (m_model.HeldItem()) {
        if (!IsOverPanel(x, y))
            return false; // the interface uses the held item on the scene
        m_model.DropHeldItem();
        return true;
    }
    // Cells are tested before buttons, so an item in the open panel wins where the two overlap.
    if (InventoryItem* item = ItemAt(x, y)) {
        // A whole whose pieces are not all joined cannot be taken up.
        if (item->pieceCount <= 1)
            m_model.Hold(item, scene);
        // The click is used up even when the item could not be taken up, so it does not reach the
        // scene behind.
        return true;
    }
    const int button = ButtonAt(x, y, true);
    if (button >= 0) {
        PressButton(button);
        return true;
    }
    // Clicks on the bare panel or on a button that cannot be used yet do nothing, but are still
    // kept from the scene.
    return IsOverPanel(x, y) || ButtonAt(x, y, false) >= 0;
}

// ---- items -------------------------------------------------------------------------

bool CInventoryBar::CanPresent() const
{
    return g_CurrentScene && g_CurrentScene->showsBar;
}

Point16 CInventoryBar::CellCorner(int16_t slot) const
{
    // Slots count from 1: slot 1 is column 0 of row 0, and slot kGridColumns + 1 is column 0 of
    // row 1. The corner moves with the panel.
    const int column = (slot - 1) % kGridColumns, row = (slot - 1) / kGridColumns;
    return {static_cast<int16_t>(m_gridRect.left + column * m_cellWidth),
            static_cast<int16_t>(m_gridRect.top + TruncateToInt(PanelY()) + row * (m_cellHeight + m_rowGap))};
}

InventoryItem* CInventoryBar::ItemAt(int x, int y)
{
    // Cells can be hit only when the panel is fully open, not while it slides.
    if (IsFindScreen() || m_model.HeldItem() || panelState != kPanelOpen)
        return nullptr;
    for (int16_t slot = 1; slot <= kLastSlot; ++slot) {
        const Point16 corner = CellCorner(slot);
        const Rect cell{corner.x, corner.y, corner.x + m_cellWidth, corner.y + m_cellHeight};
        // The result is null for an empty cell, and also for a point in the gap between two rows,
        // which no cell contains.
        if (cell.Contains(x, y))
            return m_model.SlotItem(slot);
    }
    return nullptr;
}

// ---- taking ------------------------------------------------------------------------

bool CInventoryBar::TakeItem(const char* name, CEventListener* listener, bool show, int x, int y, int slot,
                             bool playSound)
{
    // TakeItem returns true only when a presentation has started, which means "take" will be
    // reported later. After false there is nothing to wait for.
    InventoryItem* item = m_model.ItemToTake(name);
    if (!item)
        return false;
    const bool piece = item->pieceNumber > 0;
    // A presentation is stepped only in a current scene that shows the bar; elsewhere it
    // would never end, so the item is taken as without it.
    if (show && !CanPresent())
        show = false;
    const int n = m_model.CellsWithTaken(item, slot);
    // Must be set before OpenPanel, which works out the open position from it.
    panelHeight = static_cast<int16_t>(90 * (n / kGridColumns + 1));
    // A find-the-objects screen uses no panel (its list bar covers the bar's middle):
    // the item flies to the closed panel's handle, where the player opens the panel
    // to find it, and is drawn over the list bar (DrawListBar).
    const bool toHandle = IsFindScreen();

    // Where the grid stands once the panel is open (the open y, also while it still
    // slides, so that the item flies to where its cell will be).
    if (show && !toHandle)
        OpenPanel();
    // Matters only for a presented item that flies to a cell. With panelOpenY at 600 and the
    // grid's top at 20 it is 620, even if the panel is still sliding at 680.
    int originY;
    if (panelState == kPanelOpen)
        originY = m_gridRect.top + TruncateToInt(PanelY());
    else
        originY = (show ? panelOpenY : TruncateToInt(PanelY()) - panelHeight) + m_gridRect.top;

    if (show && playSound)
        PlaySound(piece ? "sounds\\inv_takepiece.ogg" : "sounds\\inv_takeitem.ogg");

    // The model decides the final slot, which replaces the one asked for, so the cell must be
    // worked out after this line.
    slot = m_model.PlaceTaken(item, slot);
    if (piece && TipsOn() && EvaluateCondition("!tag tut_part"))
        AddScript(kPieceTipScript);

    const int column = (slot - 1) % kGridColumns, row = (slot - 1) / kGridColumns;
    const int cellX = m_gridRect.left + column * m_cellWidth;
    const int cellY = originY + row * (m_cellHeight + m_rowGap);

    if (!show) {
        takeItem = nullptr;
        m_model.LandUnpresented(item);
        return false;
    }

    const std::string picture = "inventory\\" + item->name + "_inv.png";
    // Needed only for the presentation; FinishTake frees it again.
    item->largePicture = LoadSprite(picture.c_str());
    m_model.LoadIcon(item);
    takeItem = item;
    // Growing starts at a quarter of the size and an alpha of 63, not from nothing. At 1.5 per
    // unit of dt the remaining 0.75 takes 0.5 units.
    takeTimer = 0.25f;
    takeState = TakeState::GrowIn;
    m_takeListener = listener;
    // Makes (x, y) the centre of a 256 pixel square. The same shift gives takeCentre: the screen's
    // middle, 512 and 384, less 128 is 384 and 256.
    takeStart = {static_cast<int16_t>(x - 128), static_cast<int16_t>(y - 128)};
    takeCentre = {384, 256};
    const Rect handle = HandleRect();
    const int landX = toHandle ? (handle.left + handle.right) / 2 : cellX + 37;
    const int landY = toHandle ? (handle.top + handle.bottom) / 2 : cellY + 37;
    // Sprites scale about their centre, so the shrinking picture closes in on the landing point: a
    // cell at x 200 gives landX 237 and a target of 109, whose centre is 237 again.
    takeTarget = {static_cast<int16_t>(landX - 128), static_cast<int16_t>(landY - 128)};
    if (item->pieceCount > 1)
        takeStart = takeTarget; // a whole rises out of its own cell
    return true;
}

void CInventoryBar::SkipTakeHold()
{
    // Only ends the waiting time; the next UpdateTake sees the timer at 0 and starts fading the
    // texts out. The other phases cannot be cut short.
    if (takeItem && takeState == TakeState::Hold)
        takeTimer = 0.0f;
}

void CInventoryBar::UpdateTake(float dt)
{
    if (!takeItem)
        return;
    // The timer's meaning changes with the phase: it is the progress from 0 to 1 in the moving and
    // fading phases, which DrawTake reads as scale, position and alpha, and a plain countdown in
    // Hold and Settle. In units of dt the phases last 0.5, 0.2, 5, 0.2, about 0.67 and 0.5.
    switch (takeState) {
    case TakeState::GrowIn:
        takeTimer += 1.5f * dt;
        if (takeTimer >= 1.0f) {
            takeTimer = 0.0f;
            takeState = TakeState::TextIn;
        }
        break;
    case TakeState::TextIn:
        takeTimer += 5.0f * dt;
        if (takeTimer >= 1.0f) {
            takeTimer = 5.0f;
            takeState = TakeState::Hold;
        }
        break;
    case TakeState::Hold:
        takeTimer -= dt;
        if (takeTimer <= 0.0f) {
            // Fading out runs from 1 down to 0, so the texts start fully visible.
            takeTimer = 1.0f;
            takeState = TakeState::TextOut;
        }
        break;
    case TakeState::TextOut:
        takeTimer -= 5.0f * dt;
        if (takeTimer <= 0.0f) {
            // Starts at 1 again, so the flight begins at full size in the centre, where the
            // picture already stands.
            takeTimer = 1.0f;
            takeState = TakeState::FlyToCell;
        }
        break;
    case TakeState::FlyToCell:
        takeTimer -= 1.5f * dt;
        if (takeTimer <= 0.0f) {
            takeTimer = 0.5f;
            takeState = TakeState::Settle;
            // The item lands as the flight ends; from then on DrawTake draws nothing and DrawGrid
            // shows the icon in the cell.
            m_model.LandPresented(takeItem);
        }
        break;
    case TakeState::Settle:
        takeTimer -= dt;
        if (takeTimer <= 0.0f)
            FinishTake();
        break;
    default: break;
    }
}

void CInventoryBar::FinishTake()
{
    InventoryItem* item = takeItem;
    item->largePicture.reset();
    takeTimer = 0.0f;
    takeState = TakeState::Idle;
    InventoryItem* whole = item->pieceNumber > 0 ? item->wholeItem : nullptr;
    // Only a piece has a whole to look at here. The whole itself has no piece number, so
    // presenting it does not lead to another round.
    if (whole && m_model.AllPiecesOwned(whole)) {
        // The last piece: the whole is presented in turn, and "take" waits for it.
        PlaySound("sounds\\inv_takewhole.ogg");
        // The same listener is handed on, and the whole's state serves as its slot. The sound is
        // switched off because the one for a whole has just been played.
        const bool presented = TakeItem(whole->name.c_str(), m_takeListener, true, 512, 384, whole->state, false);
        if (TipsOn() && EvaluateCondition("!tag tut_com"))
            AddScript(kWholeTipScript);
        // If the whole could not be presented, for example in a scene without the bar, the take
        // ends here and the listener is told at once.
        if (presented)
            return;
    }
    takeItem = nullptr;
    // Both fields are cleared before the call, so a take started from within CompleteEvent is not
    // wiped out afterwards.
    CEventListener* listener = m_takeListener;
    m_takeListener = nullptr;
    if (listener)
        listener->CompleteEvent("take");
}

// ---- drawing -----------------------------------------------------------------------

void CInventoryBar::Render(CScene* scene)
{
    m_barScene = scene;
    // The map button shows just where the scene has no screen, so it also tells which of the two
    // bar pictures fits.
    CObjSprite* bar = IsButtonVisible(kButtonMap) ? m_barImageNoScreen.get() : m_barImage.get();
    bar->DrawAt(0.0f, barTop, bar->m_position.z, -1, 0.0f);
    m_panelImage->Draw();
    DrawButtons();
    if (!IsFindScreen())
        DrawGrid();
    // In a find screen DrawListBar draws the presentation instead, so it is not drawn twice.
    if (takeItem && !IsFindScreen())
        DrawTake();
}

void CInventoryBar::DrawListBar(int16_t alpha)
{
    m_listBarImage->DrawAt(0.0f, barTop, m_listBarImage->m_position.z, alpha, 0.0f);
    // The take lands on the handle, which the list bar covers: it is drawn over it.
    if (takeItem && IsFindScreen())
        DrawTake();
}

void CInventoryBar::DrawMeter(CObjSprite* image, float charge, float full, const Rect& button)
{
    if (!image)
        return;
    // Hint and skip have the same drawX in kButtonPlaces, so the hint's value serves both meters.
    const float drawX = static_cast<float>(kButtonPlaces[kButtonHint].drawX);
    if (charge >= full) {
        image->DrawAt(drawX, barTop, image->m_position.z, -1, 0.0f);
        return;
    }
    // An empty meter draws nothing: a clip of no rows would not clip at all.
    const int height = TruncateToInt(charge / full * kMeterHeight);
    if (height <= 0)
        return;
    gfx::Viewport previous{};
    // Without a device there is no viewport to read, and previous stays all zero, so it must not
    // be set again afterwards.
    const bool read = Device != nullptr;
    GetScreenViewport(&previous);
    const gfx::Viewport meter{static_cast<uint32_t>(button.left), static_cast<uint32_t>(kMeterBottom - height),
                              static_cast<uint32_t>(button.Width()), static_cast<uint32_t>(height), 0.0f, 1.0f};
    SetScreenViewport(&meter);
    image->DrawAt(drawX, barTop, image->m_position.z, -1, 0.0f);
    if (read)
        SetScreenViewport(&previous);
}

void CInventoryBar::DrawButtons()
{
    const bool blinkOn = g_Interface && g_Interface->blinkFlag;
    for (int i = 0; i < kBarButtons; ++i) {
        if (!IsButtonVisible(i))
            continue;
        const float x = static_cast<float>(kButtonPlaces[i].drawX);
        const float y = static_cast<float>(barTop + kButtonPlaces[i].drawY);
        if (CObjSprite* image = m_buttonImages[i].get())
            image->DrawAt(x, y, image->m_position.z, -1, 0.0f);
        if (i == kButtonHint)
            DrawMeter(m_chargeImages[i].get(), HintCharge(), kHintRecharge, m_buttonRects[i]);
        // A screen that blocks skipping hides the skip meter, even when some charge is left.
        if (i == kButtonSkip && !(g_CurrentScene && g_CurrentScene->screen && g_CurrentScene->screen->SkipBlocked()))
            DrawMeter(m_chargeImages[i].get(), SkipCharge(), kSkipRecharge, m_buttonRects[i]);
        // The journal notice borrows the hover picture, switched on and off by the interface's
        // blink flag.
        const bool notice = i == kButtonJournal && journalNotice > 0.0f && blinkOn && InLocation();
        if (hoveredButton == i || notice) {
            CObjSprite* hover = m_hoverImages[i].get();
            hover->DrawAt(x, y, hover->m_position.z, -1, 0.0f);
        }
    }
}

void CInventoryBar::DrawGrid()
{
    CTextManager* texts = m_barScene ? &m_barScene->texts : nullptr;
    const InventoryItem* heldItem = m_model.HeldItem();
    for (int16_t slot = 1; slot <= kLastSlot; ++slot) {
        InventoryItem* item = m_model.SlotItem(slot);
        // Stops at the first empty slot, so it relies on the model filling the slots without gaps.
        if (!item)
            break;
        const Point16 cell = CellCorner(slot);
        const bool whole = item->pieceCount > 1;
        // Half transparent for the held item, which is also drawn at the cursor, and for a whole
        // whose pieces are not yet joined.
        const int alpha = item == heldItem || whole ? 128 : 255;
        const float scale =
            item == heldItem || (item == hoveredItem && item->pieceCount == 1) ? m_heldIconScale : m_iconScale;
        // The item being presented stays out of the grid until Settle, so it is not seen twice. A
        // whole is drawn throughout, since it already had its cell.
        if (item != takeItem || takeState == TakeState::Settle || whole)
            DrawScaled(item->icon.get(), cell.x, cell.y, scale, alpha);
        if ((item == hoveredItem || item == heldItem) && texts)
            texts->AddText(1, {cell.x - 5, cell.y + 70, cell.x + 80, cell.y + 95}, kTextColour, item->displayText,
                           alpha, kTextCentre);
        if (whole && item->overlayState != OverlayState::Closed)
            DrawPieces(item);
    }
    // Once more over every icon, so that no neighbour covers the fanned-out pieces.
    for (const auto& item : m_model.Items()) {
        if (CInventoryModel::IsInSlot(item.get()) && item->pieceCount > 1 && item->overlayState != OverlayState::Closed)
            DrawPieces(item.get());
    }
}

void CInventoryBar::DrawPieces(InventoryItem* whole)
{
    // kPieceOffsets has rows for 2 to 4 pieces only, and CellCorner needs a real slot in state.
    if (whole->pieceCount < 2 || whole->pieceCount > 4 || !CInventoryModel::IsInSlot(whole))
        return;
    const Point16 cell = CellCorner(whole->state);
    const float t = whole->overlayFade;
    CTextManager* texts = m_barScene ? &m_barScene->texts : nullptr;
    for (int i = 1; i <= whole->pieceCount; ++i) {
        // The second of three pieces reads row 1, column 1, which is {0, -60}; with the fade at
        // 0.5 it stands 30 pixels above the cell's corner.
        const Point16 offset = kPieceOffsets[whole->pieceCount - 2][i - 1];
        const int px = TruncateToInt(cell.x + offset.x * t), py = TruncateToInt(cell.y + offset.y * t);
        DrawScaled(m_pieceCircle.get(), px, py, t, 255);
        InventoryItem* piece = m_model.PieceOf(whole, i);
        // The circle is already drawn, so a piece that is not found leaves an empty circle.
        if (!piece)
            continue;
        const bool owned = CInventoryModel::IsInSlot(piece);
        DrawScaled(piece->icon.get(), px, py, m_pieceIconScale * t, owned ? 255 : 64);
        // Only a piece still to be found is named, and only once the overlay is fully open.
        if (!owned && whole->overlayState == OverlayState::Open && texts)
            texts->AddText(1, {px + 12, py + 5, px + 63, py + 75}, kTextColour, piece->displayText, 64,
                           kTextCentre | kTextMiddle);
    }
}

void CInventoryBar::DrawTake()
{
    // The caller must have checked that takeItem is set.
    CObjSprite* picture = takeItem->largePicture.get();
    if (!picture || !picture->HasImage() || takeState == TakeState::Settle)
        return;
    const bool flying = takeState == TakeState::GrowIn || takeState == TakeState::FlyToCell;
    const float t = takeTimer;
    // The picture rests here while the texts fade in, hold and fade out. In the flight to the cell
    // the timer falls from 1 to 0, so the position moves from the centre to the target.
    Point16 at = takeCentre;
    if (takeState == TakeState::GrowIn)
        at = {Lerp16(takeStart.x, takeCentre.x, t), Lerp16(takeStart.y, takeCentre.y, t)};
    else if (takeState == TakeState::FlyToCell)
        at = {Lerp16(takeTarget.x, takeCentre.x, t), Lerp16(takeTarget.y, takeCentre.y, t)};
    const float scale = flying ? t : 1.0f;

    const int boxWidth = m_takeBox->m_width, boxHeight = m_takeBox->m_height;
    const int bx = (1024 - boxWidth) / 2, by = (768 - boxHeight) / 2;
    DrawScaled(m_takeBox.get(), bx, by, scale, flying ? AlphaOf(t) : 255);
    // The picture fades in while growing but stays opaque on its way to the cell, while the box
    // fades both ways.
    DrawScaled(picture, at.x, at.y, scale, takeState == TakeState::GrowIn ? AlphaOf(t) : 255);

    const bool texts =
        takeState == TakeState::TextIn || takeState == TakeState::Hold || takeState == TakeState::TextOut;
    if (!texts || !m_barScene)
        return;
    // In Hold the timer counts down from 5 and is no alpha: 5 times 255 would be 1275.
    const int alpha = takeState == TakeState::Hold ? 255 : AlphaOf(t);
    const Rect nameBox{bx, by + 20, bx + boxWidth, by + 60};
    m_barScene->texts.AddText(4, nameBox, kTextColour, takeItem->displayText, alpha, 0x100005);
    // Chooses the text for a whole, a piece or a single item. The whole is tested first, so
    // pieceCount decides if both numbers are set.
    const char* key = takeItem->pieceCount > 1 ? "find3" : takeItem->pieceNumber > 0 ? "find2" : "find1";
    std::string found;
    if (g_Interface)
        g_Interface->GetInterfaceText(key, &found);
    const Rect foundBox{nameBox.left, nameBox.top + 325, nameBox.right, nameBox.bottom + 325};
    m_barScene->texts.AddText(4, foundBox, kTextColour, found, alpha, 0x100005);
}

void CInventoryBar::DrawHeldItem(int x, int y, float scale)
{
    const InventoryItem* heldItem = m_model.HeldItem();
    if (!heldItem || !heldItem->icon)
        return;
    // The same 37 pixel shift as for a take's landing point in a cell, so the cursor holds the
    // icon where a flying item would land. An alpha of -1 keeps the sprite's own.
    DrawScaled(heldItem->icon.get(), x - 37, y - 37, scale, -1);
}

// ---- device ------------------------------------------------------------------------

void CInventoryBar::ForEachImage(void (CObjSprite::*operation)())
{
    for (const auto& item : m_model.Items()) {
        // Items get their pictures at different times, and the large one lives only as long as a
        // presentation, so both may be missing.
        if (item->largePicture)
            (item->largePicture.get()->*operation)();
        if (item->icon)
            (item->icon.get()->*operation)();
    }
    for (auto* images : {m_chargeImages, m_hoverImages, m_buttonImages}) {
        for (int i = 0; i < kBarButtons; ++i) {
            // Only hint and skip have charge and button pictures; the other places in those two
            // arrays stay null.
            if (images[i])
                (images[i].get()->*operation)();
        }
    }
    // These are loaded in the constructor and kept as long as the bar, so they need no null test.
    for (CObjSprite* image : {m_barImage.get(), m_barImageNoScreen.get(), m_panelImage.get(), m_listBarImage.get(),
                              m_takeBox.get(), m_pieceCircle.get()})
        (image->*operation)();
}

void CInventoryBar::OnLostDevice()
{
    ForEachImage(&CObjSprite::OnLostDevice);
}

void CInventoryBar::OnResetDevice()
{
    ForEachImage(&CObjSprite::OnResetDevice);
}
