// The dot rings' glue (see witch1.h).
#include "screens/puzzles/witch1.h"

#include <numbers>
#include <string>

#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "screens/puzzles/puzzleglue.h"

namespace {

constexpr const char* kTurnSound = "sounds\\witch1_rotate.ogg";
// Indexed by ring number; the colour begins the file names of that ring's slot overlay and dot, so
// the order must match the rules' rings.
constexpr const char* kColours[kDotRings] = {"yellow", "red", "purple", "pink", "green", "blue"};
constexpr float kStepRadians = std::numbers::pi_v<float> / 6.0f;
// Each ring's dots sit a little further round, so that the rings' dots of one place
// lie side by side.
constexpr float kDotAngleOffset = 0.02f;
// Ring 5 ends up 0.02 + 5 * 0.0673 = 0.356 radians round, about 20 degrees, which is still less
// than one 30-degree step.
constexpr float kDotAnglePerRing = 0.067266464f;
constexpr float kRadiansToDegrees = 57.2957763671875f;
constexpr float kDotDepth = 110.0f;
constexpr int kDotInnerRadius = 232; // the first track's radius; each further track a dot higher

float StepAngle(int step)
{
    return static_cast<float>(step) * kStepRadians;
}

} // namespace

// Finds the pictures, restores or starts the game, then sets each ring straight to its step's
// angle without a turn. The rules must be filled before the second loop, which reads their steps.
void CPuzzleWitch1::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    CPieceFinder find(*this);
    for (int i = 0; i < kDotRings; ++i) {
        DotRing& ring = m_rings[i];
        ring.slots = find.ByFile((std::string(kColours[i]) + "slots").c_str());
        ring.dot = find.ByFile((std::string(kColours[i]) + "dot").c_str());
        ring.ring = find.ByFile("ring", i);
    }
    m_state = kRingsIdle;
    if (!TakeSavedGame(m_rules, *this))
        m_rules.NewGame();
    for (int i = 0; i < kDotRings; ++i) {
        DotRing& ring = m_rings[i];
        // A timer of 0 means the ring stands still, which also keeps Update from interpolating
        // over a zero duration.
        ring.turnTimer = ring.turnDuration = 0.0f;
        // Later rings lie above earlier ones.
        for (CGameObject* object : {ring.slots, ring.ring}) {
            if (!object)
                continue;
            object->m_position.z += static_cast<float>(i + 1);
            object->m_rotationCentre.x = kRingCentreX;
            object->m_rotationCentre.y = kRingCentreY;
        }
        ring.turnStart = ring.turnTarget = StepAngle(m_rules.Step(i));
        SetAngle(ring, ring.turnStart);
    }
    SaveState();
}

void CPuzzleWitch1::SetAngle(DotRing& ring, float angle)
{
    // Kept even when the pictures are missing, since Turn and DrawOver work from this angle.
    ring.angle = angle;
    for (CGameObject* object : {ring.slots, ring.ring}) {
        if (object)
            object->m_rotation.z = angle;
    }
}

// Moves the turning rings, and returns to idle only when all have stopped. The win test waits for
// a later idle update, so the finished turn is stored before the solved event is posted.
void CPuzzleWitch1::Update(float dt)
{
    CPuzzle::Update(dt);
    for (DotRing& ring : m_rings) {
        if (ring.slots) {
            ring.slots->m_rotationCentre.x = kRingCentreX;
            ring.slots->m_rotationCentre.y = kRingCentreY;
        }
    }
    if (m_state == kRingsTurning) {
        bool turning = false;
        for (int i = 0; i < kDotRings; ++i) {
            DotRing& ring = m_rings[i];
            if (ring.turnTimer > 0.0f) {
                // The timer counts down: a full one stands for turnStart, an empty one for
                // turnTarget.
                SetAngle(ring, Remap(0.0f, ring.turnTimer, ring.turnDuration, ring.turnTarget, ring.turnStart));
                ring.turnTimer -= dt;
                // Set even when the timer has just run out, so the ring is put on its exact step
                // in the next update and the state stays turning until then.
                turning = true;
            } else {
                // Exactly on its step, so that turns never add up rounding.
                ring.turnTimer = 0.0f;
                ring.turnStart = ring.turnTarget;
                // The rules took the turn when it began, so Step already gives the final place.
                // Rings that did not turn come through here too and keep their angle.
                SetAngle(ring, StepAngle(m_rules.Step(i)));
                if (ring.dot)
                    ring.dot->m_alpha = 255;
            }
        }
        if (!turning) {
            m_state = kRingsIdle;
            SaveState();
        }
    } else if (m_state == kRingsIdle && m_rules.IsSolved()) {
        PostNameEvent();
        // Leaving idle makes the event go out once and shuts out further turns.
        m_state = kRingsSolved;
    }
}

void CPuzzleWitch1::OnAction(const char* word, const char* argument)
{
    CPuzzle::OnAction(word, argument);
    // Turns asked for while rings move, or after the solution, are dropped, not kept for later.
    if (m_state != kRingsIdle || !word)
        return;
    if (EqualsNoCase(word, "rotateringclockwise"))
        Turn(argument, true);
    else if (EqualsNoCase(word, "rotateringcounterclockwise"))
        Turn(argument, false);
}

void CPuzzleWitch1::Turn(const char* argument, bool clockwise)
{
    // The rules change at once and return a bit for each ring that turned: rings 0 and 2 give 1 +
    // 4 = 5. The pictures then follow over time; with no bit set the state stays idle.
    const unsigned turned = m_rules.Turn(CDotRingsRules::RingsNamed(argument ? argument : ""), clockwise);
    for (int i = 0; i < kDotRings; ++i) {
        if (!(turned & (1u << i)))
            continue;
        DotRing& ring = m_rings[i];
        ring.turnStart = ring.angle;
        ring.turnTarget = ring.angle + (clockwise ? kStepRadians : -kStepRadians);
        ring.turnTimer = ring.turnDuration = kRingTurnSeconds;
        if (ring.dot)
            ring.dot->m_alpha = kRingDotTurningAlpha;
        m_state = kRingsTurning;
        PlayPuzzleSound(kTurnSound);
    }
}

// Draws each ring's single dot picture once for every dot the rules give it, moving its rotation
// centre for each track.
void CPuzzleWitch1::DrawOver()
{
    CPuzzle::DrawOver();
    const int sceneAlpha = scene ? scene->GetAlpha() : 255;
    for (int i = 0; i < kDotRings; ++i) {
        const DotRing& ring = m_rings[i];
        if (!ring.dot || !ring.ring)
            continue;
        CGameObject* dot = ring.dot;
        const int w = dot->m_width, h = dot->m_height;
        const int halfW = w / 2, halfH = h / 2;
        const int left = TruncateToInt(ring.ring->m_position.x + kRingCentreX - static_cast<float>(halfW));
        const int top = TruncateToInt(ring.ring->m_position.y + kRingCentreY - static_cast<float>(halfH));
        // While the scene itself is faded its alpha replaces the dot's own, so the faintness of a
        // turning ring shows only at full scene alpha.
        const int alpha = sceneAlpha != 255 ? sceneAlpha : dot->m_alpha;
        for (int p = 0; p < kDotPositions; ++p) {
            for (int t = 0; t < kDotTracks; ++t) {
                if (!CDotRingsRules::HasDot(i, p, t))
                    continue;
                // Turned about the ring's centre, on the track's circle.
                const int radius = t * h + kDotInnerRadius;
                dot->m_rotationCentre.x = static_cast<float>(halfW);
                // The dot is drawn radius above the ring's centre and its rotation centre lies
                // radius below its middle, so the two centres meet. For a dot 20 high on track 1,
                // both distances are 20 + 232 = 252.
                dot->m_rotationCentre.y = static_cast<float>(halfH + radius);
                // The ring's current angle is included, so the dots travel with the turning
                // picture; the sum is in radians and DrawAt is given degrees.
                const float angle = ring.angle + static_cast<float>(p) * kStepRadians + kDotAngleOffset +
                                    static_cast<float>(i) * kDotAnglePerRing;
                dot->DrawAt(static_cast<float>(left), static_cast<float>(top - radius), kDotDepth, alpha,
                            angle * kRadiansToDegrees);
            }
        }
    }
}

void CPuzzleWitch1::SaveState()
{
    StoreSavedBlock(*this, m_rules.SaveBlock());
}
