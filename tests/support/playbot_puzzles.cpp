// The bot's puzzle solvers: for each screen whose rules it knows, the clicks a player
// who knows the answer makes, read from the live screen's state. Screens not in the
// table are skipped by the bar's button.
#include <string>
#include <vector>

#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/hog/puzzlehog.h"
#include "screens/puzzles/apothlock.h"
#include "screens/puzzles/bedroom.h"
#include "screens/puzzles/mill.h"
#include "screens/puzzles/mine.h"
#include "screens/puzzles/shelves.h"
#include "screens/puzzles/statue.h"
#include "screens/puzzles/cave.h"
#include "screens/puzzles/potion.h"
#include "screens/puzzles/pumpkin.h"
#include "screens/puzzles/school.h"
#include "screens/puzzles/shed.h"
#include "screens/puzzles/witch1.h"
#include "screens/puzzles/witch2.h"
#include "state/gamestate.h"
#include "support/playbot.h"
#include "support/puzzle_answers.h"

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

// The current scene's first visible object named so, else the index-th whose file
// name holds the text.
CGameObject* Named(const std::string& name)
{
    CScene* scene = g_CurrentScene;
    if (!scene)
        return nullptr;
    if (CGameObject* object = scene->FindObjectByName(name.c_str(), 0))
        return object;
    return scene->FindObject(name.c_str(), 0, 0);
}

// Where a player aims at an object: the middle of its hit shape (of its picture
// without one).
bool Middle(CGameObject* object, int* x, int* y)
{
    if (!object)
        return false;
    Rect area = object->m_hitRect;
    if (!object->m_polygon.empty())
        object->GetPolygonBounds(&area);
    if (area.IsEmpty()) {
        area.left = static_cast<int>(object->m_position.x);
        area.top = static_cast<int>(object->m_position.y);
        area.right = area.left + object->m_width;
        area.bottom = area.top + object->m_height;
    }
    *x = (area.left + area.right) / 2;
    *y = (area.top + area.bottom) / 2;
    return true;
}

// A click on the middle of the named object once the player may act; false when the
// scene has no such object.
bool Press(CPlayBot& bot, const std::string& name)
{
    int x = 0, y = 0;
    if (!bot.Settle() || !Middle(Named(name), &x, &y)) {
        bot.Failure() = "no object " + name + " to press";
        return false;
    }
    bot.Click(x, y);
    return true;
}

// The screen has stored nothing yet: a new game, as the bot's sequences start from.
bool IsNewGame(CPuzzle& screen)
{
    uint8_t block[kPuzzleBlockSize] = {};
    return g_GameState && !g_GameState->GetPuzzleState(screen.saveSlot, block);
}

// The pumpkin: every carving spot once.
bool SolvePumpkin(CPlayBot& bot, CPuzzle&)
{
    for (const char* cut : {"cut_eyeleft", "cut_mouth", "cut_eyeright"}) {
        CGameObject* spot = Named(cut);
        if (spot && spot->IsVisible() && !Press(bot, cut))
            return false;
    }
    return true;
}

// The dot rings: each ring turned the shorter way round to the steps that solve a board.
bool SolveDotRings(CPlayBot& bot, CPuzzle& screen)
{
    auto& rings = static_cast<CPuzzleWitch1&>(screen);
    static const char* const kColours[kDotRings] = {"yellow", "red", "purple", "pink", "green", "blue"};
    static const int kSolved[kDotRings] = {2, 0, 1, 9, 10, 0};
    for (int ring = 0; ring < kDotRings; ++ring) {
        const int ahead = ((kSolved[ring] - rings.Rules().Step(ring)) % kDotPositions + kDotPositions) % kDotPositions;
        const bool clockwise = ahead <= kDotPositions / 2;
        const std::string button = "turn_" + std::string(kColours[ring]) + (clockwise ? "_cw" : "_ccw");
        for (int turn = 0; turn < (clockwise ? ahead : kDotPositions - ahead); ++turn) {
            if (!Press(bot, button) || !bot.RunUntil([&] { return rings.State() != kRingsTurning; }, 2.0f))
                return false;
        }
    }
    return true;
}

// The rope board from a new board: a trail over all 49 ropes, one arrow a cool-down apart.
bool SolveRopes(CPlayBot& bot, CPuzzle& screen)
{
    static const int kTrail[] = {3, 3, 2, 0, 4, 3, 1, 5, 4, 2, 6, 0, 0, 1, 6, 0, 5, 3, 4, 3, 6, 6, 3, 5, 3,
                                 7, 0, 0, 1, 0, 3, 5, 6, 3, 5, 2, 2, 5, 6, 4, 0, 7, 5, 1, 0, 0, 2, 1, 7};
    if (!IsNewGame(screen))
        return false;
    for (const int arrow : kTrail) {
        if (g_CurrentScene != screen.scene)
            break;
        if (!Press(bot, "arrow" + std::to_string(arrow)))
            return false;
        bot.Step(static_cast<int>(kRopeCoolDown * kFramesPerSecond) + 2);
    }
    return true;
}

// The sliding lock from a new game: the shortest solution, each move after the pieces rest.
bool SolveLock(CPlayBot& bot, CPuzzle& screen)
{
    auto& lock = static_cast<CPuzzleApothLock&>(screen);
    if (!IsNewGame(screen))
        return false;
    std::vector<std::string> moves = {"shiftleft"};
    for (int pair = 0; pair < 9; ++pair) {
        moves.push_back("turn");
        moves.push_back(pair % 2 == 0 ? "shiftright" : "shiftleft");
    }
    moves.push_back("turn");
    moves.push_back("shiftleft");
    for (const std::string& move : moves) {
        if (!Press(bot, "lock_btn_" + move) || !bot.RunUntil([&] { return lock.Motion() == kLockStill; }, 3.0f))
            return false;
    }
    return true;
}

// The slot button ("slotN") pressed that many times, while the puzzle is open (the
// solving press closes it).
bool PressSlot(CPlayBot& bot, CPuzzle& screen, int slot, int times)
{
    for (int press = 0; press < times && g_CurrentScene == screen.scene; ++press) {
        if (!Press(bot, "slot" + std::to_string(slot)))
            return false;
    }
    return true;
}

// The cave's wheels: each on to its first letter.
bool SolveCave(CPlayBot& bot, CPuzzle& screen)
{
    auto& cave = static_cast<CPuzzleCave&>(screen);
    for (int wheel = 0; wheel < kCaveWheels && g_CurrentScene == screen.scene; ++wheel) {
        if (!PressSlot(bot, screen, wheel, (kCaveWheelLetters - cave.Rules().Index(wheel)) % kCaveWheelLetters))
            return false;
    }
    return true;
}

// The school's slots: each stepped on to its letter of the note's line.
bool SolveSchool(CPlayBot& bot, CPuzzle& screen)
{
    auto& school = static_cast<CPuzzleSchool&>(screen);
    static const char kLine[kSchoolSlots + 1] = "xftmahsikg";
    for (int slot = 0; slot < kSchoolSlots && g_CurrentScene == screen.scene; ++slot) {
        int code = school.Rules().Code(slot), clicks = 0;
        while (code != kLine[slot] - 'a' + 1 && clicks < 20) {
            code = CSchoolRules::NextCode(code);
            ++clicks;
        }
        if (!PressSlot(bot, screen, slot, clicks))
            return false;
    }
    return true;
}

// The tile board: tile k taken up and laid on square k - 1, in order.
bool SolveTiles(CPlayBot& bot, CPuzzle& screen)
{
    auto& shed = static_cast<CPuzzleShed&>(screen);
    for (int tile = 1; tile <= kTileCount && g_CurrentScene == screen.scene; ++tile) {
        if (shed.Rules().SquareOf(tile) == tile - 1)
            continue;
        CGameObject* picture = Named(kTileNames[tile - 1]);
        CGameObject* square = Named("square" + std::to_string(tile - 1));
        if (!picture || !square || !bot.Settle())
            return false;
        bot.Click(static_cast<int>(picture->m_position.x) + picture->m_width / 2,
                  static_cast<int>(picture->m_position.y) + picture->m_height / 2);
        if (shed.Rules().HeldTile() != tile) {
            bot.Failure() = "the tile " + std::to_string(tile) + " was not taken up";
            return false;
        }
        bot.Click(square->m_hitRect.left + square->m_hitRect.Width() / 2,
                  square->m_hitRect.top + square->m_hitRect.Height() / 2);
    }
    return true;
}

// The potion's recipe: the fire, then each tool or ingredient on its step.
bool SolvePotion(CPlayBot& bot, CPuzzle& screen)
{
    auto& potion = static_cast<CPuzzlePotion&>(screen);
    const auto tool = [&](const char* name) {
        if (!Press(bot, std::string(name) + "_cutout") || !bot.Settle())
            return false;
        if (!potion.HeldTool())
            bot.Failure() = std::string("the ") + name + " was not taken up";
        return potion.HeldTool() != nullptr;
    };
    const auto on = [&](const char* spot) { return Press(bot, spot); };
    if (!on("cauldron") || !tool("pestle"))
        return false;
    CGameObject* egg = Named("spot_egg");
    if (!egg)
        return false;
    bot.Click(egg->m_hitRect.left + 20, egg->m_hitRect.top + 20);
    if (!on("spot_egg") || !on("spot_flower") || !tool("drill"))
        return false;
    int x = 0, y = 0;
    if (!Middle(Named("use_hs"), &x, &y) || !bot.Settle())
        return false;
    bot.Click(x, y - kDrillReach);
    return on("spot_coco") && tool("cleaver") && on("spot_fish") && on("spot_fish");
}

// The zodiac board: each empty cell gets a pin of its sign from that sign's tray (the
// sample's answer: cell c shows sign (row + column) mod 5).
bool SolveZodiac(CPlayBot& bot, CPuzzle& screen)
{
    auto& zodiac = static_cast<CPuzzleBedroom&>(screen);
    for (int cell = 0; cell < kBedroomCells && g_CurrentScene == screen.scene; ++cell) {
        if (zodiac.Rules().CellPin(cell) >= 0)
            continue;
        const int sign = (cell / kBedroomSide + cell % kBedroomSide) % kZodiacSigns;
        CGameObject* tray = g_CurrentScene->FindObjectByName(("Storage" + std::to_string(sign + 1)).c_str(), 0);
        CGameObject* square = g_CurrentScene->FindObject("zodiac_cell", cell, 0);
        if (!tray || !square || !bot.Settle())
            return false;
        bot.Click(static_cast<int>(tray->m_position.x) + 29, static_cast<int>(tray->m_position.y) + 29);
        if (zodiac.Rules().HeldPin() < 0) {
            bot.Failure() = "no pin was taken from the tray of sign " + std::to_string(sign);
            return false;
        }
        bot.Click(static_cast<int>(square->m_position.x) + 29, static_cast<int>(square->m_position.y) + 29);
        bot.RunUntil([&] { return g_CurrentScene != screen.scene || zodiac.State() != CPuzzleBedroom::kSliding; },
                     2.0f);
    }
    return true;
}

// The shelves: every picture left in the strip scrolled into view, taken and put on
// its own cell.
bool SolveShelves(CPlayBot& bot, CPuzzle& screen)
{
    auto& shelves = static_cast<CPuzzleShelves&>(screen);
    const CShelvesRules& rules = shelves.Rules();
    // The strip slides for a moment after a scroll or a placement.
    const auto rest = [&] {
        bot.RunUntil([&] { return g_CurrentScene != screen.scene || shelves.State() == CPuzzleShelves::kIdle; }, 1.0f);
        return true;
    };
    for (int picture = 0; picture < kShelfPictures && g_CurrentScene == screen.scene; ++picture) {
        int slot = -1;
        for (int i = 0; i < kStripSlots; ++i) {
            if (rules.SlotPicture(i) == picture)
                slot = i;
        }
        if (slot < 0)
            continue;
        for (int scrolls = 0; scrolls < kStripSlots && (slot < rules.Scroll() || slot >= rules.Scroll() + kStripShown);
             ++scrolls) {
            if (!Press(bot, slot < rules.Scroll() ? "shelves_arrow_left" : "shelves_arrow_right") || !rest())
                return false;
        }
        if (!bot.Settle())
            return false;
        bot.Click(static_cast<int>(rules.SlotX(slot)) + 50, static_cast<int>(rules.StripY()) + 50);
        if (rules.HeldPicture() != picture) {
            bot.Failure() = "the shelves' picture " + std::to_string(picture) + " was not taken";
            return false;
        }
        bot.Click(static_cast<int>(rules.CellX(picture)) + 50, static_cast<int>(rules.CellY(picture)) + 50);
        if (!rest())
            return false;
    }
    return true;
}

// The mill: the fewest button presses to a solved state, each after the balls rest.
bool SolveMill(CPlayBot& bot, CPuzzle& screen)
{
    auto& mill = static_cast<CPuzzleMill&>(screen);
    const std::vector<int> path = puzzle_answers::mill::Solve(mill.Rules().SaveBlock());
    if (path.empty())
        return false;
    const auto atRest = [&] {
        return g_CurrentScene != screen.scene ||
               (mill.State() != CPuzzleMill::kSliding && !mill.Rules().IsRotating(kMillLeftRing) &&
                !mill.Rules().IsRotating(kMillRightRing));
    };
    for (const int button : path) {
        if (!Press(bot, puzzle_answers::mill::kButtons[button]) || !bot.RunUntil(atRest, 3.0f))
            return false;
        bot.Step(2);
    }
    return true;
}

// The statue: the fewest row turns and block slides to the solved arrangement, turns
// by the arrows, slides by dragging.

bool SolveStatue(CPlayBot& bot, CPuzzle& screen)
{
    auto& figure = static_cast<CPuzzleStatue&>(screen);
    puzzle_answers::statue::Cells cells;
    for (int cell = 0; cell < kStatueCells; ++cell)
        cells[cell] = static_cast<int8_t>(figure.Rules().BlockAt(cell / 3, cell % 3));
    const std::vector<puzzle_answers::statue::Move> moves = puzzle_answers::statue::Solve(cells);
    if (moves.empty())
        return false;
    for (const puzzle_answers::statue::Move& move : moves) {
        if (g_CurrentScene != screen.scene || !bot.Settle())
            break;
        if (move.turn) {
            int x = 0, y = 0;
            if (!Middle(g_CurrentScene->FindObject(move.by < 0 ? "statue_left" : "statue_right", move.index, 0), &x,
                        &y)) {
                bot.Failure() = "no arrow for the statue's row " + std::to_string(move.index);
                return false;
            }
            bot.Click(x, y);
        } else {
            // A press holds the block; the mouse 30 pixels up or down with the button down slides it.
            int column = 0, row = 0;
            if (!figure.Rules().FindBlock(move.index, &column, &row))
                return false;
            const int x = static_cast<int>(figure.PlaceX(column)) + 91, y = static_cast<int>(figure.PlaceY(row)) + 56;
            bot.MoveTo(x, y);
            bot.Press(x, y);
            bot.MoveTo(x, y + 30 * move.by);
            bot.Release(x, y + 30 * move.by);
        }
        bot.RunUntil([&] { return g_CurrentScene != screen.scene || figure.State() != CPuzzleStatue::kMoving; }, 3.0f);
    }
    return true;
}

// The mine: again and again the best swap, until every chain is broken.
bool SolveMine(CPlayBot& bot, CPuzzle& screen)
{
    auto& board = static_cast<CPuzzleMine&>(screen);
    CGameObject* jewel = g_CurrentScene->FindObject("jeweldarkblue", 0, 0);
    if (!jewel)
        return false;
    const int half = jewel->m_width / 2;
    const auto click = [&](int cell) {
        bot.Click(static_cast<int>(board.HomeX(cell)) + half, static_cast<int>(board.HomeY(cell)) + half);
    };
    for (int move = 0; move < 500 && g_CurrentScene == screen.scene && !board.Rules().AllChainsBroken(); ++move) {
        const auto [a, b] = puzzle_answers::mine::BestSwap(board.Rules());
        if (a < 0 || !bot.Settle())
            return false;
        click(a);
        click(b);
        bot.RunUntil(
            [&] {
                return g_CurrentScene != screen.scene ||
                       (board.IsIdle() &&
                        (board.Rules().State() == MineState::Idle || board.Rules().State() == MineState::Solved));
            },
            30.0f);
        bot.Step();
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
    {"puz_pumpkin", &Is<CPuzzlePumpkin>, &SolvePumpkin},
    {"puz_witch1", &Is<CPuzzleWitch1>, &SolveDotRings},
    {"puz_witch2", &Is<CPuzzleWitch2>, &SolveRopes},
    {"puz_apothlock", &Is<CPuzzleApothLock>, &SolveLock},
    {"puz_cave", &Is<CPuzzleCave>, &SolveCave},
    {"puz_school", &Is<CPuzzleSchool>, &SolveSchool},
    {"puz_shed", &Is<CPuzzleShed>, &SolveTiles},
    {"puz_potion", &Is<CPuzzlePotion>, &SolvePotion},
    {"puz_bedroom", &Is<CPuzzleBedroom>, &SolveZodiac},
    {"puz_shelves", &Is<CPuzzleShelves>, &SolveShelves},
    {"puz_mill", &Is<CPuzzleMill>, &SolveMill},
    {"puz_statue", &Is<CPuzzleStatue>, &SolveStatue},
    {"puz_mine", &Is<CPuzzleMine>, &SolveMine},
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
