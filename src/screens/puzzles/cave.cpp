// The cave's letter wheels' glue (see cave.h).
#include "screens/puzzles/cave.h"

#include "files/helpers.h"
#include "scene/scene.h"
#include "screens/puzzles/puzzleglue.h"
#include "script/numbers.h"

// Joins the wheel rules to the screen: a slot action advances one wheel, and DrawOver asks the
// rules for the letters on each draw, so no second copy can fall behind. Open must run before
// drawing, because it builds the slot rectangles.
void CPuzzleCave::Open(const char* screenName, CScene* owner)
{
    CLetterScreen::Open(screenName, owner);
    BuildLetters();
    if (!TakeSavedGame(m_rules, *this))
        m_rules.NewGame();
    SaveState();
}

void CPuzzleCave::OnAction(const char* word, const char* argument)
{
    CLetterScreen::OnAction(word, argument);
    if (!word || !EqualsNoCase(word, "slot"))
        return;
    // A wheel number outside 0 to 18 is ignored.
    if (!m_rules.Advance(ReadInteger(argument ? argument : "")))
        return;
    PlayWriteSound();
    // The solving turn is not stored, so the last block saved here is the board one click earlier.
    if (m_rules.IsSolved())
        QueuePuzzleScript(kSolvedScript);
    else
        SaveState();
}

void CPuzzleCave::DrawOver()
{
    CLetterScreen::DrawOver();
    const int alpha = scene ? scene->GetAlpha() : 255;
    for (int wheel = 0; wheel < kCaveWheels; ++wheel)
        DrawLetterInSlot(m_rules.Letter(wheel), wheel, alpha);
}

void CPuzzleCave::SaveState()
{
    StoreSavedBlock(*this, m_rules.SaveBlock());
}
