// The screen table: the screen word of a scene's PUZZ text to the class of its screen,
// and how a solved screen of the class tells the script. This is the only file that
// names the screen classes; adding a screen is one row here. The rows keep their fixed
// order, and the first word that matches wins.
#include "screens/screentable.h"

#include "files/helpers.h"
#include "screens/journal/journal.h"
#include "screens/menus/menusplash.h"
#include "screens/menus/menumain.h"
#include "screens/menus/menucredits.h"
#include "screens/dialogs/uiyesno.h"
#include "screens/dialogs/uiname.h"
#include "screens/dialogs/uiprofiles.h"
#include "screens/dialogs/uiok.h"
#include "screens/dialogs/uioptions.h"
#include "screens/dialogs/uihelp.h"
#include "screens/hog/puzzlehog.h"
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

namespace {

template <class Screen>
std::unique_ptr<CPuzzle> Make()
{
    return std::make_unique<Screen>();
}

// What a screen queues when it is solved.
enum class SolvedReport : uint8_t {
    None,   // nothing of its own (the scripts carry the progress)
    Name,   // "event" with the screen's name, once the queue is idle
    Script, // a fixed script of the class
};

struct ScreenRow {
    const char* word;
    std::unique_ptr<CPuzzle> (*create)();
    SolvedReport report = SolvedReport::None;
    const char* script = nullptr; // the fixed script of SolvedReport::Script
};

constexpr SolvedReport kByName = SolvedReport::Name;

constexpr ScreenRow kScreenTable[] = {
    {"journal", &Make<CJournal>},
    {"menu_splash", &Make<CMenuSplash>},
    {"menu_main", &Make<CMenuMain>},
    {"menu_credits", &Make<CMenuCredits>},
    {"ui_yesno", &Make<CUiYesNo>},
    {"ui_name", &Make<CUiName>},
    {"ui_profiles", &Make<CUiProfiles>},
    {"ui_ok", &Make<CUiOk>},
    {"ui_options", &Make<CUiOptions>},
    {"ui_help", &Make<CUiHelp>},
    {"puzzle_hog", &Make<CPuzzleHog>},
    {"puz_apothlock", &Make<CPuzzleApothLock>, kByName},
    {"puz_bedroom", &Make<CPuzzleBedroom>, kByName},
    {"puz_cave", &Make<CPuzzleCave>, SolvedReport::Script, CPuzzleCave::kSolvedScript},
    {"puz_mill", &Make<CPuzzleMill>, kByName},
    {"puz_mine", &Make<CPuzzleMine>, kByName},
    {"puz_potion", &Make<CPuzzlePotion>},
    {"puz_pumpkin", &Make<CPuzzlePumpkin>},
    {"puz_school", &Make<CPuzzleSchool>, SolvedReport::Script, CPuzzleSchool::kSolvedScript},
    {"puz_shed", &Make<CPuzzleShed>, SolvedReport::Script, CPuzzleShed::kSolvedScript},
    {"puz_shelves", &Make<CPuzzleShelves>, kByName},
    {"puz_statue", &Make<CPuzzleStatue>, kByName},
    {"puz_witch1", &Make<CPuzzleWitch1>, kByName},
    {"puz_witch2", &Make<CPuzzleWitch2>, SolvedReport::Script, CPuzzleWitch2::kSolvedScript},
};

const ScreenRow* FindRow(const std::string& word)
{
    for (const ScreenRow& row : kScreenTable) {
        if (EqualsNoCase(word, row.word))
            return &row;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<CPuzzle> CreateScreenForWord(const std::string& word)
{
    const ScreenRow* row = FindRow(word);
    return row ? row->create() : nullptr;
}

bool IsScreenWord(const std::string& word)
{
    return FindRow(word) != nullptr;
}

std::string SolvedScript(const std::string& word)
{
    const ScreenRow* row = FindRow(word);
    if (!row)
        return {};
    switch (row->report) {
    case SolvedReport::Name:
        return "event " + word;
    case SolvedReport::Script:
        return row->script;
    case SolvedReport::None:
        break;
    }
    return {};
}
