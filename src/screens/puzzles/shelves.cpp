// The shelf screen (see shelves.h): the pictures follow the rules' cells and strip
// slots; a strip slide moves the pictures that change place over 0.2 seconds and ends
// with every strip picture on its slot's place.
#include "screens/puzzles/shelves.h"

#include <cstring>
#include <string>

#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "script/eventloop.h"

namespace {

// Shows the shelf rules as moving pictures and works as a small state machine. In kIdle clicks and
// scroll words reach the rules, a slide takes the screen to kSlidingLeft or kSlidingRight until
// its time runs out, and a sorted shelf ends in kSolved. The rules change at once when asked; only
// the pictures lag behind, so the positions on screen catch up in Update.
constexpr float kStripSeconds = 0.2f;
constexpr const char* kTakeSound = "sounds\\shelf_take.ogg";
constexpr const char* kPlaceSound = "sounds\\shelf_place.ogg";

} // namespace

CPuzzleShelves::CPuzzleShelves() : m_rules(GameRandom) {}

void CPuzzleShelves::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    CPieceFinder find(*this);
    // "object1" also matches "object10" and up: the scene lists the pictures in order.
    for (int picture = 0; picture < kShelfPictures; ++picture)
        m_pictures[picture] = find.ByFile(("object" + std::to_string(picture + 1)).c_str());
    m_board = find.ByFile("puz_shelves_back");
    // The other handlers test this flag before they use the picture and board pointers, which are
    // not checked one by one.
    m_ready = find.AllFound();
    m_timer = m_duration = 0.0f;
    m_state = kIdle;
    if (!m_ready)
        return;

    ShelvesLayout layout;
    // Each cell's place is where the scene put the picture of the same number, so this must run
    // before any picture is moved.
    for (int cell = 0; cell < kShelfCells; ++cell) {
        layout.cellX[cell] = m_pictures[cell]->m_position.x;
        layout.cellY[cell] = m_pictures[cell]->m_position.y;
    }
    layout.strip = m_board->m_hitRect;
    m_rules.SetLayout(layout);
    // The layout has to be set by now, as the placing below asks the rules for coordinates. A new
    // deal is random and is stored straight away.
    if (!TakeSavedGame(m_rules, *this)) {
        m_rules.NewGame();
        SaveState();
    }
    for (int cell = 0; cell < kShelfCells; ++cell) {
        if (m_rules.CellPicture(cell) >= 0)
            PlaceInCell(m_rules.CellPicture(cell));
    }
    PlaceStrip();
}

void CPuzzleShelves::SaveState()
{
    StoreSavedBlock(*this, m_rules.SaveBlock());
}

void CPuzzleShelves::PlaceInCell(int picture)
{
    for (int cell = 0; cell < kShelfCells; ++cell) {
        if (m_rules.CellPicture(cell) == picture)
            m_pictures[picture]->m_position = {m_rules.CellX(cell), m_rules.CellY(cell), 0.0f};
    }
}

void CPuzzleShelves::PlaceStrip()
{
    // Slots scrolled out of view are placed as well; they land beside the board, where the clip
    // from DrawUnder hides them. Writing z as 0 also brings a picture that was held back to its
    // normal depth.
    for (int slot = 0; slot < kStripSlots; ++slot) {
        const int picture = m_rules.SlotPicture(slot);
        if (picture >= 0)
            m_pictures[picture]->m_position = {m_rules.SlotX(slot), m_rules.StripY(), 0.0f};
    }
}

void CPuzzleShelves::StartStrip(const StripMotion& motion)
{
    m_motion = motion;
    m_timer = m_duration = kStripSeconds;
    m_state = motion.direction == 1 ? kSlidingLeft : kSlidingRight;
}

void CPuzzleShelves::Update(float dt)
{
    CPuzzle::Update(dt);
    if (!m_ready)
        return;
    switch (m_state) {
    case kIdle:
        // Tested only when no slide is running; moving to kSolved makes the event go out once and
        // shuts out further clicks.
        if (m_rules.IsSolved()) {
            PostNameEvent();
            m_state = kSolved;
        }
        break;
    case kSlidingLeft:
    case kSlidingRight:
        if (m_timer > 0.0f) {
            // The timer runs down, so the start is reached at m_duration and the end at 0: from
            // 300 to 220, a picture stands at 260 with 0.1 seconds left.
            for (const StripSlide& slide : m_motion.slides) {
                CGameObject& picture = *m_pictures[slide.picture];
                if (picture.m_position.x != slide.toX)
                    picture.m_position.x = Remap(0.0f, m_timer, m_duration, slide.toX, slide.fromX);
            }
            m_timer -= dt;
        }
        // The last drawn step can stop short of the end, so PlaceStrip sets the exact places. A
        // scroll is first stored here.
        if (m_timer <= 0.0f) {
            m_timer = m_duration = 0.0f;
            m_motion = StripMotion();
            PlaceStrip();
            SaveState();
            m_state = kIdle;
        }
        break;
    default:
        break;
    }
}

void CPuzzleShelves::OnMouseDown(int16_t x, int16_t y)
{
    CPuzzle::OnMouseDown(x, y);
    if (!m_ready || m_state != kIdle || (g_EventLoop && g_EventLoop->IsBusy()))
        return;
    const ShelvesClick click = m_rules.Click(x, y);
    switch (click.kind) {
    case ShelvesClickKind::Taken:
        PlayPuzzleSound(kTakeSound);
        break;
    case ShelvesClickKind::PutBack:
        // The rules never emptied the slot, so placing the strip again is enough and there is
        // nothing new to store.
        PlaceStrip();
        break;
    case ShelvesClickKind::Placed:
        // A swap settles two pictures, other placements one.
        for (int picture : click.settled)
            PlaceInCell(picture);
        if (click.strip.direction != 0)
            StartStrip(click.strip);
        SaveState();
        PlayPuzzleSound(kPlaceSound);
        break;
    case ShelvesClickKind::Nothing:
        break;
    }
}

void CPuzzleShelves::OnAction(const char* word, const char* argument)
{
    CPuzzle::OnAction(word, argument);
    if (!m_ready || !word || m_state != kIdle || m_rules.HeldPicture() >= 0)
        return;
    // The scroll words are compared exactly, letter case included.
    StripMotion motion;
    if (std::strcmp(word, "invshiftleft") == 0)
        motion = m_rules.ShiftLeft();
    else if (std::strcmp(word, "invshiftright") == 0)
        motion = m_rules.ShiftRight();
    if (motion.direction != 0)
        StartStrip(motion);
}

void CPuzzleShelves::DrawOver()
{
    CPuzzle::DrawOver();
    if (!m_ready)
        return;
    // Runs on each draw, so the picture keeps up with the mouse until PlaceInCell or PlaceStrip
    // gives it a place again.
    const int held = m_rules.HeldPicture();
    if (held < 0)
        return;
    // Centred on the mouse, above every object and so outside the clip; the scene draws it there.
    CGameObject& picture = *m_pictures[held];
    FollowMouse(picture);
    picture.m_position.z = kHeldDepth;
}

void CPuzzleShelves::DrawAtOverlayDepth()
{
}

void CPuzzleShelves::Reload()
{
}

void CPuzzleShelves::DrawUnder()
{
    CPuzzle::DrawUnder();
    if (m_ready)
        ClipTo(PixelX(*m_board), PixelY(*m_board), m_board->m_width, m_board->m_height);
}
