// The school's letter slots' glue (see school.h).
#include "screens/puzzles/school.h"

#include <string>

#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "screens/puzzles/puzzleglue.h"
#include "script/numbers.h"

namespace {

// The half-size copy lies this far up and left of its object's position.
constexpr float kCopyLeft = -20.0f;
constexpr float kCopyTop = -16.0f;
constexpr float kCopyScale = 0.5f;

} // namespace

void CPuzzleSchool::Open(const char* screenName, CScene* owner)
{
    CLetterScreen::Open(screenName, owner);
    BuildLetters();
    // Nothing is written until the first click.
    if (!TakeSavedGame(m_rules, *this))
        m_rules.NewGame();
}

void CPuzzleSchool::OnAction(const char* word, const char* argument)
{
    CLetterScreen::OnAction(word, argument);
    if (!word || !EqualsNoCase(word, "letter"))
        return;
    // A slot number outside 0 to 9 is ignored.
    const int code = m_rules.Advance(ReadInteger(argument ? argument : ""));
    if (code < 0)
        return;
    if (code != 0)
        PlayWriteSound(); // none when the slot goes back to blank
    if (m_rules.IsSolved())
        QueuePuzzleScript(kSolvedScript);
    else
        SaveState();
}

void CPuzzleSchool::DrawOver()
{
    CLetterScreen::DrawOver();
    const int alpha = scene ? scene->GetAlpha() : 255;
    for (int slot = 0; slot < kSchoolSlots; ++slot) {
        const char letter = m_rules.Letter(slot);
        if (!letter)
            continue;
        DrawLetterInSlot(letter, slot, alpha);
        if (!scene)
            continue;
        const std::string copyName = "letter" + std::to_string(slot);
        for (int match = 0;; ++match) {
            CGameObject* copy = scene->FindObjectByName(copyName.c_str(), match);
            if (!copy)
                break;
            DrawLetter(letter, copy->m_position.x + kCopyLeft, copy->m_position.y + kCopyTop, kCopyScale, alpha);
        }
    }
}

void CPuzzleSchool::SaveState()
{
    StoreSavedBlock(*this, m_rules.SaveBlock());
}
