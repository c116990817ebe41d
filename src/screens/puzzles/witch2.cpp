// The rope tracing board's glue (see witch2.h).
#include "screens/puzzles/witch2.h"

#include <string>

#include "files/helpers.h"
#include "objects/gameobject.h"
#include "screens/puzzles/puzzleglue.h"
#include "script/numbers.h"
#include "ui/interface.h"

namespace {

constexpr const char* kRopeSound = "sounds\\rope_swing2.ogg";
// The dead end: a moment, the generic remark, then the board starts again.
constexpr const char* kDeadEndScript = "wait .5, conv gen_wrong, action reset";

} // namespace

CPuzzleWitch2::CPuzzleWitch2()
{
    // The ropes and arrows keep what the screen made of them when a scene above closes.
    keepVisibility = true;
}

void CPuzzleWitch2::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    CPieceFinder find(*this);
    if (CGameObject* board = find.ByFile("puz_witch2_back")) {
        m_boardX = board->m_position.x;
        m_boardY = board->m_position.y;
    }
    m_marker = find.ByFile("peg_highlight");
    for (int d = 0; d < kRopeDirections; ++d)
        m_arrows[d] = find.ByFile(("arrow" + std::to_string(d)).c_str());
    // The dot ends the number, so that rope 1 does not find rope 10.
    for (int n = 0; n < kRopeCount; ++n)
        m_ropes[n] = find.ByFile(("rope" + std::to_string(n) + ".").c_str());
    LoadState();
    UpdateArrows();
    PlaceHighlight();
}

void CPuzzleWitch2::Update(float dt)
{
    m_coolDown -= dt;
    if (m_coolDown < 0.0f)
        m_coolDown = 0.0f;
    if (m_marker && g_Interface) {
        const bool on = g_Interface->blinkFlag;
        if (on && !m_marker->IsVisible())
            m_marker->Show();
        else if (!on && m_marker->IsVisible())
            m_marker->Hide();
    }
    CPuzzle::Update(dt);
}

void CPuzzleWitch2::OnAction(const char* word, const char* argument)
{
    CPuzzle::OnAction(word, argument);
    if (!word)
        return;
    if (EqualsNoCase(word, "arrow")) {
        if (m_coolDown == 0.0f)
            TakeRope(ReadInteger(argument ? argument : ""));
    } else if (EqualsNoCase(word, "reset")) {
        ResetBoard();
    }
}

void CPuzzleWitch2::LoadState()
{
    if (!TakeSavedGame(m_rules, *this)) {
        m_rules.Reset(); // nothing is written until the first move
        return;
    }
    // A saved trail shows at once, without fading.
    for (int n = 0; n < kRopeCount; ++n) {
        if (m_rules.IsRopeUsed(n) && m_ropes[n])
            m_ropes[n]->Show();
    }
}

bool CPuzzleWitch2::UpdateArrows()
{
    for (int d = 0; d < kRopeDirections; ++d) {
        CGameObject* arrow = m_arrows[d];
        if (!arrow)
            continue;
        if (m_rules.IsFree(d)) {
            // One still fading out would end hidden while its rope is free.
            if (!arrow->IsVisible() || arrow->m_fadeMode == kFadeOut)
                arrow->FadeIn(nullptr);
        } else if (arrow->IsVisible()) {
            arrow->FadeOut(nullptr);
        }
    }
    return m_rules.HasFreeRope();
}

void CPuzzleWitch2::PlaceHighlight()
{
    if (!m_marker)
        return;
    const RopePegPlace place = CRopeRules::PegPlace(m_rules.CurrentPeg());
    m_marker->m_position.x = m_boardX + kRopeBoardLeft + place.x;
    m_marker->m_position.y = m_boardY + kRopeBoardTop + place.y;
}

void CPuzzleWitch2::SaveState()
{
    StoreSavedBlock(*this, m_rules.SaveBlock());
}

void CPuzzleWitch2::TakeRope(int direction)
{
    // Only an arrow of a free rope moves the trail: one still fading out (or a number
    // from elsewhere) is ignored and starts no cool-down.
    const RopeMove move = m_rules.TakeRope(direction);
    if (move.outcome == RopeOutcome::Ignored)
        return;
    if (CGameObject* rope = m_ropes[move.rope])
        rope->FadeIn(nullptr);
    PlayPuzzleSound(kRopeSound);
    UpdateArrows();
    switch (move.outcome) {
    case RopeOutcome::Solved:
        // The board stays as it is; the last move is not stored.
        QueuePuzzleScript(kSolvedScript);
        break;
    case RopeOutcome::Moved:
        SaveState();
        break;
    default:
        // Not stored either: the script's "reset" stores the fresh board.
        QueuePuzzleScript(kDeadEndScript);
        break;
    }
    m_coolDown = kRopeCoolDown;
    PlaceHighlight();
}

void CPuzzleWitch2::ResetBoard()
{
    m_rules.Reset();
    for (CGameObject* rope : m_ropes) {
        if (rope && rope->IsVisible())
            rope->FadeOut(nullptr);
    }
    UpdateArrows();
    PlaceHighlight();
    SaveState();
}
