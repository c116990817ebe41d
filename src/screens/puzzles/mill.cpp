// The mill screen (see mill.h). The places of the left ring's square side lie 62
// pixels left of the right ring's; every ball rests on the place the rules put it in.
#include "screens/puzzles/mill.h"

#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/scene.h"

namespace {

constexpr float kStepSeconds = 0.2f;   // one place of a turn, and the square's slide
constexpr float kSaveDelay = 1.0f;     // a turn is stored this long after it started
constexpr float kSquareShift = 62.0f;  // from the right ring's side to the left ring's
constexpr int kPlainPerRing = kMillPlaces - kMillSquarePlaces;
constexpr const char* kRotateSound = "sounds\\mill_rotate.ogg";
constexpr const char* kSlideSound = "sounds\\mill_slide.ogg";

} // namespace

CPuzzleMill::CPuzzleMill() : m_rules(GameRandom) {}

void CPuzzleMill::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    CPieceFinder find(*this);
    m_square = find.ByFile("square");
    for (int k = 0; k < kMillSpecialBalls; ++k)
        m_balls[kMillFirstSpecial + k] = find.ByFile("ball2", k);
    for (int n = 0; n < kMillPlainBalls; ++n)
        m_balls[n] = find.ByFile("ball1", n);
    m_ready = find.AllFound();
    m_state = kIdle;
    m_saveTimer = 0.0f;
    m_savePending = false;
    if (!m_ready)
        return;

    // The scene's balls mark the places: the special ones the square's on the right,
    // plain 0-13 the right ring's places 4-17, 14-27 the left ring's.
    for (int place = 0; place < kMillPlaces; ++place) {
        const bool square = place < kMillSquarePlaces;
        const CGameObject& right = *m_balls[square ? kMillFirstSpecial + place : place - kMillSquarePlaces];
        const CGameObject& left = *m_balls[square ? kMillFirstSpecial + place : kPlainPerRing + place - kMillSquarePlaces];
        m_placeX[kMillRightRing][place] = right.m_position.x;
        m_placeY[kMillRightRing][place] = right.m_position.y;
        m_placeX[kMillLeftRing][place] = left.m_position.x - (square ? kSquareShift : 0.0f);
        m_placeY[kMillLeftRing][place] = left.m_position.y;
    }
    if (!TakeSavedGame(m_rules, *this)) {
        m_rules.NewGame();
        SaveState();
    }
    if (m_rules.Side() == kMillSideLeft)
        m_square->m_position.x -= kSquareShift;
    for (int ring : {kMillLeftRing, kMillRightRing}) {
        for (int place = 0; place < kMillPlaces; ++place) {
            const int ball = m_rules.Ball(ring, place);
            if (ball >= 0) {
                m_balls[ball]->m_position.x = m_placeX[ring][place];
                m_balls[ball]->m_position.y = m_placeY[ring][place];
            }
        }
    }
}

void CPuzzleMill::SaveState()
{
    StoreSavedBlock(*this, m_rules.SaveBlock());
}

void CPuzzleMill::MoveRing(int ring, int places)
{
    for (int place = 0; place < places; ++place) {
        const int ball = m_rules.Ball(ring, place);
        if (ball < 0)
            continue;
        const CGameObject& sprite = *m_balls[ball];
        m_motion[ball].Start(sprite.m_position.x, sprite.m_position.y, m_placeX[ring][place], m_placeY[ring][place],
                             kStepSeconds);
    }
}

void CPuzzleMill::StepRing(int ring, float dt)
{
    bool moving = false;
    for (int place = 0; place < kMillPlaces; ++place) {
        const int ball = m_rules.Ball(ring, place);
        if (ball < 0 || !m_motion[ball].IsMoving())
            continue;
        CGameObject& sprite = *m_balls[ball];
        if (!m_motion[ball].Step(dt, &sprite.m_position.x, &sprite.m_position.y))
            moving = true;
    }
    // At rest again: the turn's next step, or its end.
    if (moving || !m_rules.IsRotating(ring))
        return;
    if (m_rules.ContinueTurn(ring))
        MoveRing(ring);
}

void CPuzzleMill::Turn(int ring, int direction)
{
    if (m_state != kIdle || !m_rules.StartTurn(ring, direction))
        return;
    MoveRing(ring);
    m_saveTimer = kSaveDelay;
    m_savePending = true;
    PlayPuzzleSound(kRotateSound);
}

void CPuzzleMill::Slide(bool toLeft)
{
    if (m_state != kIdle || !(toLeft ? m_rules.ShiftLeft() : m_rules.ShiftRight()))
        return;
    // The square's four balls go with it to the other ring's places.
    MoveRing(toLeft ? kMillLeftRing : kMillRightRing, kMillSquarePlaces);
    m_squareStartX = m_square->m_position.x;
    m_squareTargetX = m_squareStartX + (toLeft ? -kSquareShift : kSquareShift);
    m_slideTimer = m_slideDuration = kStepSeconds;
    m_state = kSliding;
    SaveState();
    PlayPuzzleSound(kSlideSound);
}

void CPuzzleMill::Update(float dt)
{
    CPuzzle::Update(dt);
    if (!m_ready)
        return;
    if (m_state == kIdle) {
        m_saveTimer -= dt;
        if (m_saveTimer <= 0.0f && m_savePending) {
            SaveState();
            m_savePending = false;
        }
    } else if (m_state == kSliding) {
        if (m_slideTimer > 0.0f) {
            m_square->m_position.x = Remap(0.0f, m_slideTimer, m_slideDuration, m_squareTargetX, m_squareStartX);
            m_slideTimer -= dt;
        }
        if (m_slideTimer <= 0.0f) {
            m_square->m_position.x = m_squareTargetX;
            m_slideTimer = 0.0f;
            m_state = kIdle;
        }
    }
    StepRing(kMillLeftRing, dt);
    StepRing(kMillRightRing, dt);
    if (m_state != kSolved && m_rules.IsSolved()) {
        m_state = kSolved;
        PostNameEvent();
    }
}

void CPuzzleMill::OnAction(const char* word, const char* argument)
{
    CPuzzle::OnAction(word, argument);
    // Solved: every word does nothing from then on.
    if (!m_ready || !word || m_state == kSolved)
        return;
    const char* way = argument ? argument : "";
    const bool clockwise = EqualsNoCase(way, "clockwise");
    const bool counter = EqualsNoCase(way, "counterclockwise");
    if (EqualsNoCase(word, "rotateright")) {
        if (clockwise || counter)
            Turn(kMillRightRing, clockwise ? kMillDown : kMillUp);
    } else if (EqualsNoCase(word, "rotateleft")) {
        if (clockwise || counter)
            Turn(kMillLeftRing, clockwise ? kMillUp : kMillDown);
    } else if (EqualsNoCase(word, "shiftleft")) {
        Slide(true);
    } else if (EqualsNoCase(word, "shiftright")) {
        Slide(false);
    }
}
