// What the player did is on disk when the game ends in play, through the real shell,
// frame loop and window procedure on the packed sample and a fake clock: a swap on
// the mine's board, which no save has written yet, is read back from the slot file
// once the window is closed by its close box, by the window manager, by Alt+F4 or
// by the script's "quit", and the mine shows that board when the game starts again;
// closed at the main menu, the game writes nothing. The mill left in the middle of a
// turn that one long frame held back comes back as the turn ends, whether the player
// closed the window, left the close-up by Esc or quit from the game's menu.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "app/shell.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/puzzles/mill.h"
#include "screens/puzzles/mine.h"
#include "script/condition.h"
#include "script/eventloop.h"
#include "shell_fixture.h"
#include "state/gamestate.h"
#include "support/puzzle_answers.h"
#include "support/support.h"
#include "ui/interface.h"

namespace {

// How the game is made to end.
struct Ending {
    const char* name;
    sys::UINT message; // posted to the window; 0: the script's "quit"
    sys::WPARAM wParam;
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class GameEnd : public shell_fixture::PlayingShellTest {
protected:
    void SetUp() override
    {
        PlayingShellTest::SetUp();
        m_slotPath = g_GameState->GetSlotPath(0);
        // A player in the annex, the tips off, saved before the game starts.
        ProfileRecord record{};
        std::strcpy(record.name, "Ada");
        std::strcpy(record.lastLocation, "town_annex");
        record.node = 1;
        record.tipsOff = 1;
        testing_support::WriteFile(m_slotPath, std::string(reinterpret_cast<const char*>(&record), sizeof record));
    }

    static void LongFrame(uint32_t milliseconds)
    {
        sys::AdvanceFakeClock(milliseconds);
        RunFrameLoop(1);
    }

    // From the main menu's "Continue" to the annex, as the player starts.
    bool EnterTheAnnex()
    {
        ToMainMenu();
        return ClickOn("menu_continue") && Current() == "scenes\\town\\town_annex.slm";
    }
    // The close-up behind the annex's picture of that name.
    template <class Screen>
    Screen* OpenFromTheAnnex(const char* picture)
    {
        if (!ClickOn(picture))
            return nullptr;
        return g_CurrentScene ? dynamic_cast<Screen*>(g_CurrentScene->screen.get()) : nullptr;
    }

    // Ends the game as the ending says and lets it shut down.
    void End(const Ending& ending)
    {
        if (ending.message)
            sys::PostMessage(GameWindow, ending.message, ending.wParam, 0);
        else
            g_EventLoop->AddEvents("quit", nullptr);
        for (int i = 0; i < 600 && IsAppRunning; ++i)
            Frame();
        ASSERT_FALSE(IsAppRunning) << ending.name << " did not end the game";
        ShellShutDown();
        m_started = false;
    }
    // The game started again in the same save folder, at the annex.
    bool StartAgain()
    {
        playthrough::ResetShellVariables();
        sys::FlushMessages();
        if (!Start())
            return false;
        g_GameState->options.fullScreen = 0;
        IsAppActive = true;
        ResetFrameClock();
        return EnterTheAnnex();
    }

    std::string SavedBytes() const { return testing_support::ReadFile(m_slotPath); }
    PuzzleBlock SavedBlock(int16_t slot) const
    {
        PuzzleBlock block{};
        const std::string bytes = SavedBytes();
        if (bytes.size() == sizeof(ProfileRecord))
            std::memcpy(block.data(), bytes.data() + offsetof(ProfileRecord, puzzle) + slot * kPuzzleBlockSize,
                        kPuzzleBlockSize);
        return block;
    }
    static PuzzleBlock HeldBlock(int16_t slot)
    {
        PuzzleBlock block{};
        g_GameState->GetPuzzleState(slot, block.data());
        return block;
    }
    // The mine opened from the annex and one swap made on it by clicks, played until
    // the board rests and the screen has stored it; no save has written it yet.
    void OpenTheMineAndSwap(CPuzzleMine** mine, PuzzleBlock* moved)
    {
        ASSERT_TRUE(EnterTheAnnex()) << Current();
        *mine = OpenFromTheAnnex<CPuzzleMine>("village_annex_mine");
        ASSERT_NE(*mine, nullptr) << Current();
        const int16_t slot = (*mine)->saveSlot;
        const CGameObject* jewel = g_CurrentScene->FindObject("jeweldarkblue", 0, 0);
        ASSERT_NE(jewel, nullptr);
        const float half = jewel->m_width / 2.0f;
        const PuzzleBlock dealt = HeldBlock(slot);
        const puzzle_answers::mine::Swap swap = puzzle_answers::mine::BestSwap((*mine)->Rules());
        ASSERT_GE(swap.a, 0);
        for (const int cell : {swap.a, swap.b}) {
            Click(static_cast<int>((*mine)->HomeX(cell) + half), static_cast<int>((*mine)->HomeY(cell) + half));
            Frame();
        }
        for (int i = 0; i < 1200 && !((*mine)->IsIdle() && HeldBlock(slot) != dealt); ++i)
            Frame();
        *moved = HeldBlock(slot);
        ASSERT_NE(*moved, dealt) << "the swap changed the board";
        ASSERT_EQ((*mine)->Rules().SaveBlock(), *moved);
        ASSERT_NE(SavedBlock(slot), *moved) << "no save has written the swap yet";
    }

    std::string m_slotPath;
};

class MineMoveAtTheEnd : public GameEnd, public ::testing::WithParamInterface<Ending> {};

TEST_P(MineMoveAtTheEnd, IsReadBackFromDiskAndTheMineComesBackAsLeft)
{
    const Ending& ending = GetParam();
    CPuzzleMine* mine = nullptr;
    PuzzleBlock moved{};
    ASSERT_NO_FATAL_FAILURE(OpenTheMineAndSwap(&mine, &moved));
    const int16_t slot = mine->saveSlot;

    ASSERT_NO_FATAL_FAILURE(End(ending));
    EXPECT_EQ(SavedBlock(slot), moved) << "the swap is on disk";

    ASSERT_TRUE(StartAgain()) << Current();
    mine = OpenFromTheAnnex<CPuzzleMine>("village_annex_mine");
    ASSERT_NE(mine, nullptr) << Current();
    EXPECT_EQ(mine->Rules().SaveBlock(), moved) << "the board as it was left";
}

INSTANTIATE_TEST_SUITE_P(
    Table, MineMoveAtTheEnd,
    ::testing::Values(Ending{"TheCloseBox", sys::WM_SYSCOMMAND, sys::SC_CLOSE},
                      Ending{"TheWindowManagersClose", sys::WM_CLOSE, 0},
                      Ending{"AltF4", sys::WM_SYSKEYDOWN, sys::VK_F4},
                      Ending{"TheScriptsQuit", 0, 0}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// At the main menu the game holds nothing of its own: closing it there leaves the
// player's file as it was, whatever the record in memory says.
TEST_F(GameEnd, ClosedAtTheMainMenuTheGameWritesNothing)
{
    ToMainMenu();
    ASSERT_EQ(Current(), "scenes\\menu\\menu_main.slm");
    ASSERT_EQ(g_GameState->GetProfileName(), "Ada");
    const std::string before = SavedBytes();
    g_GameState->SetTagValue(3, 1);
    ASSERT_NO_FATAL_FAILURE(End(Ending{"TheCloseBox", sys::WM_SYSCOMMAND, sys::SC_CLOSE}));
    EXPECT_EQ(SavedBytes(), before);
}

// The brew's last script takes the four ingredients and marks the potion brewed
// before its line, and gives the amulet's third piece only after it. Closed while the
// line shows, the game must not come back brewed without the piece (the bench then
// only says it is done, and the amulet can never be whole): what is on disk is the
// game as the script found it, the ingredients still in hand.
TEST_F(GameEnd, ClosedDuringAScriptTheGameComesBackAsTheScriptFoundIt)
{
    ASSERT_TRUE(EnterTheAnnex()) << Current();
    g_EventLoop->AddEvents("take egg noshow, take sunflower noshow, take coco noshow, take fish noshow, "
                           "scene open puz_potion",
                           nullptr);
    Settle();
    ASSERT_EQ(Current(), "scenes\\puz\\puz_potion.slm");
    g_EventLoop->AddEvents("tag potion_status 12, event potion_brewed", nullptr);
    for (int i = 0; i < 600 && !g_EventLoop->IsCurrentEvent("conv", "potion_done"); ++i)
        Frame();
    ASSERT_TRUE(g_EventLoop->IsCurrentEvent("conv", "potion_done"));
    ASSERT_TRUE(EvaluateCondition("tag solved_potion") && EvaluateCondition("used egg")) << "the script is half run";

    ASSERT_NO_FATAL_FAILURE(End(Ending{"TheCloseBox", sys::WM_SYSCOMMAND, sys::SC_CLOSE}));
    ASSERT_TRUE(StartAgain()) << Current();
    EXPECT_FALSE(EvaluateCondition("tag solved_potion")) << "brewed, and the piece never given";
    EXPECT_FALSE(EvaluateCondition("has amulet_3"));
    for (const char* item : {"egg", "sunflower", "coco", "fish"}) {
        EXPECT_TRUE(EvaluateCondition((std::string("has ") + item).c_str())) << item;
        EXPECT_FALSE(EvaluateCondition((std::string("used ") + item).c_str())) << item;
    }
}

// A move on the board, then a script (a line said over the mine): the game ended
// while the line shows keeps the move, which came before the script.
TEST_F(GameEnd, AMoveMadeBeforeAScriptIsKeptWhenTheGameEndsDuringIt)
{
    CPuzzleMine* mine = nullptr;
    PuzzleBlock moved{};
    ASSERT_NO_FATAL_FAILURE(OpenTheMineAndSwap(&mine, &moved));
    const int16_t slot = mine->saveSlot;

    g_EventLoop->AddEvents("conv strongbox_shut", nullptr);
    for (int i = 0; i < 60 && !g_EventLoop->IsCurrentEvent("conv"); ++i)
        Frame();
    ASSERT_TRUE(g_EventLoop->IsCurrentEvent("conv", "strongbox_shut"));
    ASSERT_NO_FATAL_FAILURE(End(Ending{"TheCloseBox", sys::WM_SYSCOMMAND, sys::SC_CLOSE}));
    EXPECT_EQ(SavedBlock(slot), moved) << "the swap is on disk";
}

// How the player leaves the mill while its turn still runs.
class MillLeftMidTurn;
struct Leaving {
    const char* name;
    void (MillLeftMidTurn::*leave)();
};

void PrintTo(const Leaving& leaving, std::ostream* out)
{
    *out << leaving.name;
}

class MillLeftMidTurn : public GameEnd, public ::testing::WithParamInterface<Leaving> {
public:
    void CloseTheWindow() { sys::PostMessage(GameWindow, sys::WM_SYSCOMMAND, sys::SC_CLOSE, 0); }
    void Escape()
    {
        sys::SendMessage(GameWindow, sys::WM_CHAR, 27, 0);
        Settle();
        CloseTheWindow();
    }
    // The bar's menu button (93 to 179 across, from 41 below the bar's top at 600),
    // "Quit" and "Yes".
    void QuitFromTheMenu()
    {
        ClickAt(136, 700);
        if (ClickOn("ingame_quit"))
            ClickOn("button_yes");
    }
};

TEST_P(MillLeftMidTurn, ComesBackAsTheTurnEnds)
{
    ASSERT_TRUE(EnterTheAnnex()) << Current();
    CPuzzleMill* mill = OpenFromTheAnnex<CPuzzleMill>("village_annex_mill");
    ASSERT_NE(mill, nullptr) << Current();
    const int16_t slot = mill->saveSlot;
    ASSERT_EQ(mill->Rules().Side(), kMillSideRight) << "a new game has the square on the right";

    // The right ring's clockwise button, and the board its turn ends on.
    CMillRules ended = mill->Rules();
    ASSERT_TRUE(puzzle_answers::mill::Press(ended, 0));
    const PuzzleBlock end = ended.SaveBlock();
    const PuzzleBlock start = HeldBlock(slot);
    ASSERT_NE(end, start);

    ASSERT_TRUE(ClickOn(puzzle_answers::mill::kButtons[0]));
    ASSERT_TRUE(mill->Rules().IsRotating(kMillRightRing));
    LongFrame(450); // the turn's first step ends late, and every step after it
    // The store a second after the turn began comes while the turn still runs.
    for (int i = 0; i < 120 && HeldBlock(slot) == start; ++i)
        Frame();
    ASSERT_NE(HeldBlock(slot), start) << "the turn was stored";
    ASSERT_TRUE(mill->Rules().IsRotating(kMillRightRing)) << "before its last step";

    (this->*GetParam().leave)();
    for (int i = 0; i < 600 && IsAppRunning; ++i)
        Frame();
    ASSERT_FALSE(IsAppRunning);
    ShellShutDown();
    m_started = false;
    EXPECT_EQ(SavedBlock(slot), end) << "the board the turn ends on is on disk";

    ASSERT_TRUE(StartAgain()) << Current();
    mill = OpenFromTheAnnex<CPuzzleMill>("village_annex_mill");
    ASSERT_NE(mill, nullptr) << Current();
    EXPECT_EQ(mill->Rules().SaveBlock(), end);
    EXPECT_FALSE(mill->Rules().IsRotating(kMillRightRing));
}

INSTANTIATE_TEST_SUITE_P(Table, MillLeftMidTurn,
                         ::testing::Values(Leaving{"ByTheCloseBox", &MillLeftMidTurn::CloseTheWindow},
                                           Leaving{"ByEscThenTheCloseBox", &MillLeftMidTurn::Escape},
                                           Leaving{"ByTheGameMenusQuit", &MillLeftMidTurn::QuitFromTheMenu}),
                         [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

} // namespace
