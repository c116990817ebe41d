// The screen table: every screen word makes its own class, letter case aside, and a
// word the table lacks makes nothing.
#include <gtest/gtest.h>

#include <typeinfo>

#include "screens/dialogs/uihelp.h"
#include "screens/dialogs/uiname.h"
#include "screens/dialogs/uiok.h"
#include "screens/dialogs/uioptions.h"
#include "screens/dialogs/uiprofiles.h"
#include "screens/dialogs/uiyesno.h"
#include "screens/hog/puzzlehog.h"
#include "screens/journal/journal.h"
#include "screens/menus/menucredits.h"
#include "screens/menus/menumain.h"
#include "screens/menus/menusplash.h"
#include "screens/puzzles/apothlock.h"
#include "screens/puzzles/bedroom.h"
#include "screens/puzzles/cave.h"
#include "screens/puzzles/mill.h"
#include "screens/puzzles/mine.h"
#include "screens/puzzles/potion.h"
#include "screens/puzzles/pumpkin.h"
#include "screens/puzzles/school.h"
#include "screens/puzzles/shed.h"
#include "screens/puzzles/shelves.h"
#include "screens/puzzles/statue.h"
#include "screens/puzzles/witch1.h"
#include "screens/puzzles/witch2.h"
#include "screens/screentable.h"

namespace {

// Checks the factory that turns a screen word into a screen object, by comparing the dynamic type
// of what it makes with the class expected for that word. The first test walks the rows below,
// trying each word as written and in capitals; the second passes words that have no row and
// expects a null pointer. Nothing is opened or drawn, and each screen is destroyed as soon as its
// type has been compared.
struct Row {
    const char* word;
    // A reference, because type_info cannot be copied; the object a typeid expression refers to
    // lives until the program ends.
    const std::type_info& type;
};

// Only words listed here are tried, so a screen added to the table is not covered until it has a
// row here too.
const Row kRows[] = {
    {"journal", typeid(CJournal)},
    {"menu_splash", typeid(CMenuSplash)},
    {"menu_main", typeid(CMenuMain)},
    {"menu_credits", typeid(CMenuCredits)},
    {"ui_yesno", typeid(CUiYesNo)},
    {"ui_name", typeid(CUiName)},
    {"ui_profiles", typeid(CUiProfiles)},
    {"ui_ok", typeid(CUiOk)},
    {"ui_options", typeid(CUiOptions)},
    {"ui_help", typeid(CUiHelp)},
    {"puzzle_hog", typeid(CPuzzleHog)},
    {"puz_apothlock", typeid(CPuzzleApothLock)},
    {"puz_bedroom", typeid(CPuzzleBedroom)},
    {"puz_cave", typeid(CPuzzleCave)},
    {"puz_mill", typeid(CPuzzleMill)},
    {"puz_mine", typeid(CPuzzleMine)},
    {"puz_potion", typeid(CPuzzlePotion)},
    {"puz_pumpkin", typeid(CPuzzlePumpkin)},
    {"puz_school", typeid(CPuzzleSchool)},
    {"puz_shed", typeid(CPuzzleShed)},
    {"puz_shelves", typeid(CPuzzleShelves)},
    {"puz_statue", typeid(CPuzzleStatue)},
    {"puz_witch1", typeid(CPuzzleWitch1)},
    {"puz_witch2", typeid(CPuzzleWitch2)},
};

std::string Upper(std::string text)
{
    // Changes ASCII letters only, so underscores and digits stay: "puz_witch1" becomes
    // "PUZ_WITCH1".
    for (char& c : text)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return text;
}

} // namespace

TEST(ScreenTable, EveryWordMakesItsClassWhateverItsCase)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.word);
        for (const std::string& word : {std::string(row.word), Upper(row.word)}) {
            std::unique_ptr<CPuzzle> screen = CreateScreenForWord(word);
            ASSERT_NE(screen, nullptr) << word;
            // On a reference to a polymorphic class typeid gives the class of the object itself;
            // on the pointer it would give the pointer's type for every row.
            const CPuzzle& made = *screen;
            EXPECT_EQ(typeid(made), row.type) << word;
        }
    }
}

TEST(ScreenTable, AWordTheTableLacksMakesNothing)
{
    // Near misses that rule out matching by prefix or trimming: "puz_mine2" extends a real word,
    // "puz" only begins several, and "journal " has a trailing space.
    for (const char* word : {"", "puz", "puz_mine2", "journal ", "menu", "ui_", "puzzle_hogs"})
        EXPECT_EQ(CreateScreenForWord(word), nullptr) << '"' << word << '"';
}
