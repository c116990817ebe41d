// The sample game's rope board, played headless from the back lane through its arrow
// buttons: the new board, the 49-rope trail to "event puz_witch2" with the block one
// move behind, the dead end that resets and stores the fresh board, the cool-down, an
// arrow for a direction without a free rope, a saved trail shown at once and kept when
// a scene above closes, the blinking peg marker, and blocks that are not valid.
#include <string>

#include "puzzle_game.h"
#include "screens/puzzles/witch2.h"
#include "ui/interface.h"

using namespace puzzle_game;

namespace {

// A complete trail from peg 0: the arrow of each move.
const int kTrail[kRopeCount] = {3, 3, 2, 0, 4, 3, 1, 5, 4, 2, 6, 0, 0, 1, 6, 0, 5, 3, 4, 3, 6, 6, 3, 5, 3,
                                7, 0, 0, 1, 0, 3, 5, 6, 3, 5, 2, 2, 5, 6, 4, 0, 7, 5, 1, 0, 0, 2, 1, 7};

class RopeBoard : public PuzzleTest {
protected:
    CPuzzleWitch2* Open() { return OpenFromLane<CPuzzleWitch2>("village_lane_witch2"); }

    CGameObject* Arrow(int d) const { return Found(("arrow" + std::to_string(d)).c_str()); }
    CGameObject* Rope(int n) const { return Found(("rope" + std::to_string(n) + ".").c_str()); }
    // The arrows that show (visible, fading in or shown).
    std::string ShownArrows() const
    {
        std::string shown;
        for (int d = 0; d < kRopeDirections; ++d) {
            CGameObject* arrow = Arrow(d);
            if (arrow->IsVisible() && arrow->m_fadeMode != kFadeOut)
                shown += std::to_string(d);
        }
        return shown;
    }
    std::string ShownRopes() const
    {
        std::string shown;
        for (int n = 0; n < kRopeCount; ++n) {
            if (!Rope(n)->IsVisible())
                continue;
            if (!shown.empty())
                shown += ' ';
            shown += std::to_string(n);
        }
        return shown;
    }
    // The peg under the marker (its top-left is the peg's point), or -1.
    int MarkedPeg() const
    {
        const CGameObject* board = Found("puz_witch2_back");
        const CGameObject* marker = Found("peg_highlight");
        for (int peg = 0; peg < kRopePegs; ++peg) {
            const RopePegPlace place = CRopeRules::PegPlace(peg);
            if (marker->m_position.x == board->m_position.x + kRopeBoardLeft + place.x &&
                marker->m_position.y == board->m_position.y + kRopeBoardTop + place.y)
                return peg;
        }
        return -1;
    }
    // Clicks the arrow and lets the cool-down pass.
    void Take(int direction)
    {
        ClickOn(Arrow(direction));
        RunFor(kRopeCoolDown + 0.05f);
    }
};

TEST_F(RopeBoard, TheTrailOfAll49RopesQueuesTheEventWithTheBlockOneMoveBehind)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(ShownArrows(), "35") << "a new board starts at peg 0";
    EXPECT_EQ(ShownRopes(), "");
    EXPECT_EQ(MarkedPeg(), 0);
    EXPECT_TRUE(IsEmptyBlock(Block())) << "a new game writes nothing";

    for (int move = 0; move + 1 < kRopeCount; ++move)
        Take(kTrail[move]);
    const PuzzleBlock before = Block();
    EXPECT_EQ(before[50], 1) << "the trail's last peg but one";
    int used = 0;
    for (int n = 0; n < kRopeCount; ++n)
        used += before[n];
    EXPECT_EQ(used, 48);
    EXPECT_EQ(ShownArrows(), "7");

    ClickOn(Arrow(kTrail[kRopeCount - 1])); // runs on until the close-up has closed
    EXPECT_EQ(SavedBlock("puz_witch2"), before) << "the last move is not stored";
    EXPECT_EQ(Tag("solved_witch2"), 1) << "event puz_witch2 ran";
    EXPECT_TRUE(InLane());
    EXPECT_TRUE(Found("village_lane_solved", 0)->IsVisible()) << "the lane marks the board solved";
}

TEST_F(RopeBoard, ADeadEndResetsTheBoardAndStoresIt)
{
    ASSERT_TRUE(Open());
    Take(3); // rope 0 down to peg 1
    EXPECT_EQ(MarkedPeg(), 1);
    PuzzleBlock one{};
    one[0] = 1;
    one[50] = 1;
    EXPECT_EQ(Block(), one) << "a good move is stored";

    Click(Arrow(7)->m_hitRect.left + 30, Arrow(7)->m_hitRect.top + 30); // rope 24 straight back to peg 0
    Frame(); // the arrow's "action"
    EXPECT_EQ(MarkedPeg(), 0);
    ASSERT_FALSE(Loop().GetQueue().empty());
    EXPECT_EQ(Loop().GetQueue().front().command, "wait") << "the dead-end script runs";
    EXPECT_EQ(Block(), one) << "the dead end itself is not stored";
    Settle(); // the wait, the remark, then "action reset"
    RunFor(0.6f);
    EXPECT_EQ(ShownRopes(), "");
    EXPECT_EQ(ShownArrows(), "35");
    EXPECT_EQ(MarkedPeg(), 0);
    EXPECT_TRUE(IsEmptyBlock(Block())) << "the reset board is stored";
}

TEST_F(RopeBoard, AnArrowInsideTheCoolDownOrWithoutAFreeRopeDoesNothing)
{
    CPuzzleWitch2* board = Open();
    ASSERT_TRUE(board);
    ClickOn(Arrow(3));
    EXPECT_EQ(MarkedPeg(), 1);
    EXPECT_TRUE(Playing("sounds\\rope_swing2.ogg"));
    Click(Arrow(3)->m_hitRect.left + 30, Arrow(3)->m_hitRect.top + 30); // rope 1 is free, but too soon
    RunFor(0.1f);
    EXPECT_EQ(MarkedPeg(), 1);

    RunFor(kRopeCoolDown);
    const PuzzleBlock stored = Block();
    // Directions 0 (no rope at peg 1) and 1 (rope 0, used): nothing changes, and the
    // cool-down does not start again.
    for (const char* script : {"action arrow 0", "action arrow 1", "action arrow 9", "action arrow -1"}) {
        Loop().AddEvents(script, nullptr);
        Settle();
        EXPECT_EQ(MarkedPeg(), 1) << script;
        EXPECT_EQ(Block(), stored) << script;
        EXPECT_EQ(board->CoolDown(), 0.0f) << script;
    }
    EXPECT_EQ(ShownRopes(), "0");
}

// The arrows fade out for a little longer than the cool-down lasts: a click at the end
// of the cool-down can reach a peg whose free ropes leave in the directions whose
// arrows still fade out. Those arrows come back, so that the board goes on.
TEST_F(RopeBoard, AnArrowStillFadingOutWhenItsDirectionIsFreeAgainFadesIn)
{
    CPuzzleWitch2* board = Open();
    ASSERT_TRUE(board);
    Take(3);       // peg 0 down rope 0 to peg 1: arrows 3, 5 and 7
    ClickOn(Arrow(3)); // rope 1 to peg 4, whose free ropes leave in directions 2, 4 and 5
    ASSERT_EQ(MarkedPeg(), 4);
    EXPECT_EQ(ShownArrows(), "245");
    Frame(board->CoolDown()); // the cool-down is over, a frame in which nothing else happens
    ASSERT_EQ(board->CoolDown(), 0.0f);
    for (int d : {3, 7}) {
        ASSERT_TRUE(Arrow(d)->IsVisible()) << d;
        ASSERT_EQ(Arrow(d)->m_fadeMode, kFadeOut) << d << " still fades out";
    }
    // At once rope 25 to peg 8, whose free ropes leave in directions 3, 5 and 7.
    CGameObject* arrow = Arrow(5);
    ASSERT_TRUE(Game().Click(static_cast<float>(arrow->m_hitRect.left + arrow->m_hitRect.Width() / 2),
                             static_cast<float>(arrow->m_hitRect.top + arrow->m_hitRect.Height() / 2)));
    Frame(0.001f);
    ASSERT_EQ(MarkedPeg(), 8);
    RunFor(1.0f);
    EXPECT_EQ(ShownArrows(), "357");
    for (int d : {3, 5, 7})
        EXPECT_EQ(Arrow(d)->m_alpha, 255) << d;
}

TEST_F(RopeBoard, ASavedTrailShowsAtOnceAndStaysWhenASceneAboveCloses)
{
    PuzzleBlock saved{};
    saved[0] = saved[1] = 1;
    saved[50] = 4;
    SetSlotOf("puz_witch2", saved);
    ASSERT_TRUE(Open());
    EXPECT_EQ(ShownRopes(), "0 1");
    EXPECT_EQ(Rope(0)->m_fadeMode, kFadeNone) << "shown at once";
    EXPECT_EQ(Rope(0)->m_alpha, 255);
    EXPECT_EQ(MarkedPeg(), 4);
    EXPECT_EQ(ShownArrows(), "245");
    RunFor(0.6f);
    Look("rope_board");

    // A close-up over the board and back: the board keeps what the screen showed.
    Loop().AddEvents("scene open puz_pumpkin", nullptr);
    Settle();
    Loop().AddEvents("scene close", nullptr);
    Settle();
    EXPECT_EQ(ShownRopes(), "0 1");
    EXPECT_EQ(ShownArrows(), "245");
}

TEST_F(RopeBoard, ThePegMarkerBlinksWithTheInterface)
{
    ASSERT_TRUE(Open());
    CGameObject* marker = Found("peg_highlight");
    int changes = 0;
    bool last = marker->IsVisible();
    for (int i = 0; i < 60; ++i) {
        // The screen updates before the interface: it shows the flag of the frame before.
        const bool flag = g_Interface->blinkFlag;
        Frame();
        EXPECT_EQ(marker->IsVisible(), flag);
        changes += marker->IsVisible() != last;
        last = marker->IsVisible();
    }
    EXPECT_EQ(changes, 3) << "one change every 0.33 seconds";
}

TEST_F(RopeBoard, ABlockThatIsNoTrailOpensANewGame)
{
    const BadByte cases[] = {
        {"the current peg beyond the board", 50, 25},
        {"a rope byte that is not 0 or 1", 7, 2},
        {"byte 49 set", 49, 1},
        {"a byte after the peg set", 63, 9},
        {"a rope that does not join the trail (rope 30 alone, peg 0)", 30, 1},
    };
    for (const BadByte& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleBlock bad{};
        bad[c.offset] = static_cast<uint8_t>(c.value);
        SetSlotOf("puz_witch2", bad);
        ASSERT_TRUE(Open());
        EXPECT_EQ(ShownRopes(), "");
        EXPECT_EQ(ShownArrows(), "35");
        EXPECT_EQ(MarkedPeg(), 0);
        EXPECT_EQ(Block(), bad) << "nothing is written until the first move";
        Take(3);
        EXPECT_EQ(Block()[50], 1) << "the first move stores the new game";
    }
}

} // namespace
