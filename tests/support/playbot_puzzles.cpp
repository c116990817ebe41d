// The bot's puzzle solvers: for each screen whose rules it knows, the clicks a player
// who knows the answer makes, read from the live screen's state. Screens not in the
// table are skipped by the bar's button.
#include <string>
#include <vector>

#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/hog/puzzlehog.h"
#include "support/playbot.h"

namespace playthrough {

namespace {

// Every listed thing clicked where the pixel pick finds it.
bool SolveHog(CPlayBot& bot, CPuzzle& screen)
{
    auto& hog = static_cast<CPuzzleHog&>(screen);
    std::vector<CGameObject*> things;
    for (int i = 0; i < static_cast<int>(hog.List().Entries().size()); ++i) {
        if (!hog.List().Entries()[i].found)
            things.push_back(hog.EntryObject(i));
    }
    for (CGameObject* thing : things) {
        if (!bot.Settle())
            return false;
        if (!bot.ClickObject(thing))
            return false;
    }
    return true;
}

struct Solver {
    const char* word; // the screen word, as the scene names it
    bool (*isScreen)(CPuzzle& screen);
    bool (*solve)(CPlayBot& bot, CPuzzle& screen);
};

template <class Screen>
bool Is(CPuzzle& screen)
{
    return dynamic_cast<Screen*>(&screen) != nullptr;
}

const Solver kSolvers[] = {
    {"puzzle_hog", &Is<CPuzzleHog>, &SolveHog},
};

} // namespace

bool SolveFromRules(CPlayBot& bot, bool* known)
{
    *known = false;
    CPuzzle* screen = g_CurrentScene ? g_CurrentScene->screen.get() : nullptr;
    if (!screen)
        return false;
    for (const Solver& solver : kSolvers) {
        if (solver.isScreen(*screen)) {
            *known = true;
            return solver.solve(bot, *screen);
        }
    }
    return false;
}

std::vector<std::string> SolvedScreens()
{
    std::vector<std::string> words;
    for (const Solver& solver : kSolvers)
        words.push_back(solver.word);
    return words;
}

} // namespace playthrough
