// The zodiac square's rules without a scene: the new game's stored board, the pick-up
// and set-down cases, "clear" while a pin is held, the Latin-square test and a solve
// from a new game, byte-exact saved blocks and refused bad ones.
#include <gtest/gtest.h>

#include <algorithm>

#include "puzzle_layouts.h"
#include "rulesblock.h"
#include "scripted_random.h"
#include "screens/puzzles/bedroomrules.h"

using namespace puzzle_fixture;
using namespace rules_block;

namespace {

int CellX(int cell) { return 229 + 62 * (cell % kBedroomSide); }
int CellY(int cell) { return 129 + 62 * (cell / kBedroomSide); }
int TrayX(int tray) { return 229 + 130 * tray; }
constexpr int kTrayY = 489;

CBedroomRules NewRules()
{
    CBedroomRules rules;
    rules.SetLayout(BedroomSampleLayout());
    rules.NewGame();
    return rules;
}

// Every pin stands exactly once on the board or in a tray (a block that reads back).
bool EveryPinOnce(const CBedroomRules& rules)
{
    CBedroomRules reread;
    reread.SetLayout(BedroomSampleLayout());
    return reread.Load(rules.SaveBlock()) == BlockRead::Loaded;
}

} // namespace

TEST(BedroomRules, ANewGameLeavesOnlyTheFixedPinsOnTheBoard)
{
    const CBedroomRules rules = NewRules();
    const PuzzleBlock block = rules.SaveBlock();
    for (int cell = 0; cell < kBedroomCells; ++cell)
        EXPECT_EQ(block[cell], CBedroomRules::IsFixed(cell) ? cell : 255) << cell;
    for (int tray = 0; tray < kBedroomTrays; ++tray) {
        std::vector<int> expected;
        for (int pin = 0; pin < kBedroomPins; ++pin) {
            if (BedroomSampleSign(pin) == tray && !CBedroomRules::IsFixed(pin))
                expected.push_back(pin);
        }
        expected.resize(kTraySlots, 255);
        const std::vector<int> stored(block.begin() + 25 + 5 * tray, block.begin() + 30 + 5 * tray);
        EXPECT_EQ(stored, expected) << tray;
    }
    for (int at = 50; at < kPuzzleBlockSize; ++at)
        EXPECT_EQ(block[at], 0);
    EXPECT_FALSE(rules.IsSolved());
    EXPECT_EQ(rules.RestingPlaces().size(), static_cast<size_t>(kBedroomPins));
}

TEST(BedroomRules, PinsArePickedUpAndSetDownAsTheCasesSay)
{
    CBedroomRules rules = NewRules();
    struct Step {
        const char* what;
        int x, y;
        BedroomClickKind kind;
        int held;                       // afterwards
        std::vector<PinSlide> slides;   // for a set-down
    };
    const Step steps[] = {
        {"a fixed cell gives nothing", CellX(7), CellY(7), BedroomClickKind::Nothing, -1, {}},
        {"nothing beside the board", 50, 50, BedroomClickKind::Nothing, -1, {}},
        {"take from the sign-0 tray", TrayX(0), kTrayY, BedroomClickKind::Taken, 0, {}},
        {"a fixed cell takes nothing", CellX(12), CellY(12), BedroomClickKind::Nothing, 0, {}},
        {"onto the empty cell 0", CellX(0), CellY(0), BedroomClickKind::Placed, -1, {{0, 200, 100}}},
        {"take the tray's next pin", TrayX(0), kTrayY, BedroomClickKind::Taken, 9, {}},
        {"onto cell 0: its pin goes back to its tray", CellX(0), CellY(0), BedroomClickKind::Placed, -1,
         {{0, 200, 460}, {9, 200, 100}}},
        {"take from the sign-1 tray", TrayX(1), kTrayY, BedroomClickKind::Taken, 1, {}},
        {"onto the empty cell 1", CellX(1), CellY(1), BedroomClickKind::Placed, -1, {{1, 262, 100}}},
        {"take it from cell 1", CellX(1), CellY(1), BedroomClickKind::Taken, 1, {}},
        {"onto cell 0: the two swap", CellX(0), CellY(0), BedroomClickKind::Placed, -1,
         {{1, 200, 100}, {9, 262, 100}}},
        {"take it from cell 0", CellX(0), CellY(0), BedroomClickKind::Taken, 1, {}},
        {"beside the sign-4 tray: into its own tray", 850, 520, BedroomClickKind::Placed, -1, {{1, 330, 460}}},
        {"take the pin of cell 1", CellX(1), CellY(1), BedroomClickKind::Taken, 9, {}},
        {"its own cell puts it back", CellX(1), CellY(1), BedroomClickKind::Placed, -1, {{9, 262, 100}}},
    };
    for (const Step& step : steps) {
        const BedroomClick click = rules.Click(step.x, step.y);
        EXPECT_EQ(click.kind, step.kind) << step.what;
        EXPECT_EQ(rules.HeldPin(), step.held) << step.what;
        ASSERT_EQ(click.slides.size(), step.slides.size()) << step.what;
        for (size_t i = 0; i < step.slides.size(); ++i) {
            EXPECT_EQ(click.slides[i].pin, step.slides[i].pin) << step.what;
            EXPECT_FLOAT_EQ(click.slides[i].toX, step.slides[i].toX) << step.what;
            EXPECT_FLOAT_EQ(click.slides[i].toY, step.slides[i].toY) << step.what;
        }
    }
    EXPECT_EQ(rules.CellPin(0), -1);
    EXPECT_EQ(rules.CellPin(1), 9);
    EXPECT_EQ(rules.TrayPin(0, 0), 0);
    EXPECT_TRUE(EveryPinOnce(rules));
}

// Where two cells' squares overlap, a pick-up takes from the first that holds a pin,
// while a set-down goes to the first square, empty or not.
TEST(BedroomRules, APickUpTakesTheFirstSquareUnderThePointThatHoldsAPin)
{
    BedroomLayout layout = BedroomSampleLayout();
    layout.cellX[1] = 230.0f; // cell 0 spans 200 to 258, cell 1 now 230 to 288
    CBedroomRules rules;
    rules.SetLayout(layout);
    rules.NewGame();
    ASSERT_EQ(rules.Click(TrayX(0), kTrayY).kind, BedroomClickKind::Taken);
    ASSERT_EQ(rules.Click(280, 129).kind, BedroomClickKind::Placed);
    ASSERT_EQ(rules.CellPin(1), 0);

    const BedroomClick taken = rules.Click(240, 129); // over both squares; cell 0 is empty
    EXPECT_EQ(taken.kind, BedroomClickKind::Taken);
    EXPECT_EQ(rules.HeldPin(), 0);
    const BedroomClick placed = rules.Click(240, 129);
    EXPECT_EQ(placed.kind, BedroomClickKind::Placed);
    EXPECT_EQ(rules.CellPin(0), 0);
    EXPECT_EQ(rules.CellPin(1), -1);
}

TEST(BedroomRules, ClearLetsAHeldPinGoFirst)
{
    {
        // Taken from a cell: it goes to its tray with the others, held no more, recorded once.
        CBedroomRules rules = NewRules();
        rules.Click(TrayX(0), kTrayY);
        rules.Click(CellX(0), CellY(0));
        ASSERT_EQ(rules.Click(CellX(0), CellY(0)).kind, BedroomClickKind::Taken);
        const std::vector<PinSlide> slides = rules.Clear();
        EXPECT_EQ(rules.HeldPin(), -1);
        ASSERT_EQ(slides.size(), 1u);
        EXPECT_EQ(slides[0].pin, 0);
        EXPECT_EQ(rules.CellPin(0), -1);
        EXPECT_TRUE(EveryPinOnce(rules));
        // The next click takes afresh rather than setting the old pin down again.
        EXPECT_EQ(rules.Click(CellX(0), CellY(0)).kind, BedroomClickKind::Nothing);
        EXPECT_EQ(rules.Click(TrayX(0), kTrayY).kind, BedroomClickKind::Taken);
    }
    {
        // Taken from a tray: it goes back into that tray.
        CBedroomRules rules = NewRules();
        rules.Click(TrayX(2), kTrayY);
        rules.Click(CellX(2), CellY(2));
        ASSERT_EQ(rules.Click(TrayX(3), kTrayY).kind, BedroomClickKind::Taken);
        const int held = rules.HeldPin();
        const std::vector<PinSlide> slides = rules.Clear();
        EXPECT_EQ(rules.HeldPin(), -1);
        ASSERT_EQ(slides.size(), 2u);
        EXPECT_EQ(slides[0].pin, held);
        EXPECT_FLOAT_EQ(slides[0].toX, 590);
        EXPECT_EQ(rules.CellPin(2), -1);
        EXPECT_TRUE(EveryPinOnce(rules));
        EXPECT_EQ(rules.SaveBlock(), NewRules().SaveBlock());
    }
}

TEST(BedroomRules, ANewGameIsSolvedPinByPin)
{
    CBedroomRules rules = NewRules();
    int placed = 0;
    for (int cell = 0; cell < kBedroomCells; ++cell) {
        if (CBedroomRules::IsFixed(cell))
            continue;
        EXPECT_FALSE(rules.IsSolved()) << cell;
        ASSERT_EQ(rules.Click(TrayX(BedroomSampleSign(cell)), kTrayY).kind, BedroomClickKind::Taken) << cell;
        ASSERT_EQ(rules.Click(CellX(cell), CellY(cell)).kind, BedroomClickKind::Placed) << cell;
        ++placed;
    }
    EXPECT_EQ(placed, 21);
    EXPECT_TRUE(rules.IsSolved());

    // Two pins of one row exchanged put one sign twice in a column.
    rules.Click(CellX(0), CellY(0));
    rules.Click(CellX(1), CellY(1));
    EXPECT_FALSE(rules.IsSolved());
}

TEST(BedroomRules, SavedBlocksRoundTripAndBadOnesAreRefused)
{
    // One pin short of the solve: pin 0 waits in the sign-0 tray.
    PuzzleBlock halfWay{};
    for (int cell = 0; cell < kBedroomCells; ++cell)
        halfWay[cell] = static_cast<uint8_t>(cell == 0 ? 255 : cell);
    for (int at = 25; at < 50; ++at)
        halfWay[at] = 255;
    halfWay[25] = 0;
    CBedroomRules rules;
    rules.SetLayout(BedroomSampleLayout());
    ASSERT_EQ(rules.Load(ThroughProfile(halfWay, 2)), BlockRead::Loaded);
    EXPECT_EQ(rules.SaveBlock(), halfWay);
    EXPECT_FALSE(rules.IsSolved());
    rules.Click(TrayX(0), kTrayY);
    rules.Click(CellX(0), CellY(0));
    EXPECT_TRUE(rules.IsSolved());

    struct Bad {
        const char* why;
        PuzzleBlock block;
    };
    const Bad bad[] = {
        {"pin 25", With(halfWay, 25, 25)},
        {"a pin twice", With(halfWay, 26, 1)},
        {"a pin missing", With(halfWay, 25, 255)},
        {"a fixed cell without its own pin", With(With(halfWay, 7, 0), 25, 7)},
        {"a byte after the trays", With(halfWay, 50, 1)},
        {"the last byte", With(halfWay, 63, 1)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        ExpectRefused(rules, b.block);
    }
    EXPECT_EQ(rules.Load(PuzzleBlock{}), BlockRead::Empty);
}
