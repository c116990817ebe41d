// The sliding lock's glue (see apothlock.h).
#include "screens/puzzles/apothlock.h"

#include <numbers>

#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "screens/puzzles/puzzleglue.h"

namespace {

// Runs a sliding bar of pieces whose moves are decided by m_rules and only then shown. An action
// word asks the rules for the move; once accepted, the rules already hold its result, which is
// saved at once, while the sprites catch up over the following updates. Open must run first,
// because it finds the sprites and the origin from which Place computes their resting places.
// m_motion guards the input: a move is taken only while it is kLockStill, and Update releases it
// after the pieces have stopped.
constexpr const char* kSlideSound = "sounds\\apolock_slide.ogg";
constexpr const char* kTurnSound = "sounds\\apolock_rotate.ogg";
constexpr float kQuarterTurnDegrees = 90.0f;
// The tests on m_solved ask only whether it is zero, so any other non-zero value would act the
// same here.
constexpr int32_t kSolvedValue = 4;

} // namespace

void CPuzzleApothLock::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    CPieceFinder find(*this);
    // Without the frame the origin keeps its earlier value, 0 on a fresh screen.
    if (CGameObject* frame = find.ByFile("border800")) {
        m_originX = frame->m_position.x;
        m_originY = frame->m_position.y;
    }
    for (int j = 0; j < kLockPieces; ++j)
        m_pieces[j].sprite = find.ByFile("lock_piece", j);
    // A new game (or a refused block) starts at the right end; nothing is written.
    if (!TakeSavedGame(m_rules, *this))
        m_rules.NewGame();
    // Must follow the load or the new game, since Place reads each piece's slot and turn from the
    // rules.
    for (int j = 0; j < kLockPieces; ++j)
        Place(j);
    m_motion = kLockStill;
    // Cleared even after a load, so a restored bar that the rules already call open posts its
    // event on the first update.
    m_solved = 0;
}

void CPuzzleApothLock::Place(int index)
{
    LockPiece& piece = m_pieces[index];
    piece.motion = kLockStill;
    CGameObject* sprite = piece.sprite;
    if (!sprite)
        return;
    // The centre of rotation is the middle of the picture, so a turned piece stays in its slot.
    sprite->m_rotationCentre.x = static_cast<float>(sprite->m_width / 2);
    sprite->m_rotationCentre.y = static_cast<float>(sprite->m_height / 2);
    sprite->m_position.x = m_originX + static_cast<float>(kLockSlotStep * m_rules.SlotOf(index) + kLockSlotLeft);
    sprite->m_position.y = m_originY + static_cast<float>(kLockSlotDown);
    sprite->m_rotation.z = m_rules.IsTurned(index) ? std::numbers::pi_v<float> / 2.0f : 0.0f;
}

void CPuzzleApothLock::Update(float dt)
{
    CPuzzle::Update(dt);
    if (!m_solved && m_rules.IsOpen()) {
        // Found by the first update after the opening shift, while its slide runs on.
        PostNameEvent();
        m_solved = kSolvedValue;
    }
    // Runs before the pieces move, so the bar is released one update after its last piece has come
    // to rest.
    RefreshMotion();
    for (int j = 0; j < kLockPieces; ++j)
        UpdatePiece(m_pieces[j], j, dt);
}

void CPuzzleApothLock::OnAction(const char* word, const char* argument)
{
    CPuzzle::OnAction(word, argument);
    if (m_solved || !word)
        return;
    if (EqualsNoCase(word, "shiftleft"))
        ShiftLeft();
    else if (EqualsNoCase(word, "shiftright"))
        ShiftRight();
    else if (EqualsNoCase(word, "turn"))
        Turn();
}

void CPuzzleApothLock::DrawUnder()
{
    CGameObject* board = scene ? scene->FindObject("apothlock_back", 0, 0) : nullptr;
    if (board)
        ClipTo(PixelX(*board), PixelY(*board), board->m_width, board->m_height);
}

void CPuzzleApothLock::ShiftLeft()
{
    if (m_motion != kLockStill)
        return;
    const LockShift shift = m_rules.ShiftLeft();
    if (!shift.accepted)
        return;
    // Slots are negative to the left, hence the minus: -2 slots take 0.5 seconds. If that shift
    // opens the lock, the bar travels 3 slots, but the time is still worked out from 2 and then
    // divided by 1.7, about 0.29 seconds.
    float seconds = kLockSlideSeconds * static_cast<float>(-shift.slots);
    int slots = shift.slots;
    if (shift.opens) {
        // The bar leaves the lock one slot further, faster.
        slots -= 1;
        seconds /= kLockOpeningSpeedUp;
    }
    StartSlide(slots, seconds, kLockSlidingLeft);
    SaveState();
    PlayPuzzleSound(kSlideSound);
}

void CPuzzleApothLock::ShiftRight()
{
    if (m_motion != kLockStill)
        return;
    const LockShift shift = m_rules.ShiftRight();
    if (!shift.accepted)
        return;
    StartSlide(shift.slots, kLockSlideSeconds * static_cast<float>(shift.slots), kLockSlidingRight);
    PlayPuzzleSound(kSlideSound);
    SaveState();
}

void CPuzzleApothLock::StartSlide(int slots, float seconds, int32_t motion)
{
    for (LockPiece& piece : m_pieces) {
        if (!piece.sprite)
            continue;
        // The slide starts where the sprite stands, which is a resting place because the callers
        // refuse a shift while the bar moves.
        piece.startX = piece.sprite->m_position.x;
        piece.targetX = piece.startX + static_cast<float>(kLockSlotStep * slots);
        piece.slideTimer = piece.slideDuration = seconds;
        piece.motion = motion;
    }
    // Set even if no piece has a sprite; the next RefreshMotion then finds none sliding and frees
    // the bar.
    m_motion = motion;
}

void CPuzzleApothLock::Turn()
{
    if (m_motion != kLockStill)
        return;
    // A negative index means that the rules refuse the turn, and nothing is changed or saved.
    const int index = m_rules.Turn();
    if (index < 0)
        return;
    LockPiece& piece = m_pieces[index];
    piece.turnTimer = kLockTurnSeconds;
    piece.motion = kLockTurning;
    // At once, so that no second word is taken before the next update sees the turn.
    m_motion = kLockTurning;
    SaveState();
    PlayPuzzleSound(kTurnSound);
}

// Derives the bar's motion from its pieces. A still bar takes on the motion of the first moving
// piece; a moving bar becomes still only when no piece shares its motion.
void CPuzzleApothLock::RefreshMotion()
{
    if (m_motion == kLockStill) {
        for (const LockPiece& piece : m_pieces) {
            if (piece.motion != kLockStill) {
                m_motion = piece.motion;
                break;
            }
        }
        return;
    }
    for (const LockPiece& piece : m_pieces) {
        if (piece.motion == m_motion)
            return;
    }
    m_motion = kLockStill;
}

void CPuzzleApothLock::UpdatePiece(LockPiece& piece, int index, float dt)
{
    // A piece the scene lacks still ends its motion, so that the bar goes on without it.
    CGameObject* sprite = piece.sprite;
    if (piece.motion == kLockSlidingLeft || piece.motion == kLockSlidingRight) {
        // The position is set before the time is taken off, so the first step draws the starting
        // place. With 0.25 seconds and a dt of 0.1 the timer reads 0.25, 0.15, 0.05, and the
        // fourth step finds it below zero, sets the exact target and ends the motion.
        if (piece.slideTimer > 0.0f) {
            if (sprite)
                sprite->m_position.x = Remap(0.0f, piece.slideTimer, piece.slideDuration, piece.targetX, piece.startX);
            piece.slideTimer -= dt;
        } else {
            piece.slideTimer = 0.0f;
            if (sprite)
                sprite->m_position.x = piece.targetX;
            piece.motion = kLockStill;
        }
    } else if (piece.motion == kLockTurning) {
        // The rules have already turned the piece, so IsTurned gives the angle to end at, and the
        // start is the other of 0 and 90.
        const float to = m_rules.IsTurned(index) ? kQuarterTurnDegrees : 0.0f;
        const float from = kQuarterTurnDegrees - to;
        float degrees = to;
        if (piece.turnTimer >= 0.0f) {
            // Towards 90 degrees, a timer of 0.25 gives 0, 0.125 gives 45 and 0 gives 90.
            degrees = to + (from - to) * piece.turnTimer / kLockTurnSeconds;
            piece.turnTimer -= dt;
        } else {
            piece.turnTimer = 0.0f;
            piece.motion = kLockStill;
        }
        if (sprite)
            sprite->m_rotation.z = degrees * kDegreesToRadians;
    }
}

void CPuzzleApothLock::SaveState()
{
    // Stores the rules' state only, so a screen reopened in mid-slide shows the finished move.
    StoreSavedBlock(*this, m_rules.SaveBlock());
}
