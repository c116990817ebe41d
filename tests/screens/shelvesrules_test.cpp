// The shelf's rules without a scene: the new game's stored layout, the click cases,
// the strip closing its gap in its three ways, the scroll, the sorted test, byte-exact
// saved blocks (bytes past the fields kept) and refused bad blocks.
#include <gtest/gtest.h>

#include <algorithm>

#include "puzzle_layouts.h"
#include "rulesblock.h"
#include "scripted_random.h"
#include "screens/puzzles/shelvesrules.h"

using namespace puzzle_fixture;
using namespace rules_block;

namespace {

// Cells are numbered row by row: the remainder picks the column, the quotient the row, and
// neighbouring centres lie 110 pixels apart. Cell 0 gives x 287, y 130, and cell 1 beside it gives
// x 397.
float CellCentreX(int cell) { return 287.0f + 110.0f * (cell % kShelfColumns); }
float CellCentreY(int cell) { return 130.0f + 110.0f * (cell / kShelfColumns); }
constexpr float kStripCentreY = 610.0f;

// A block with the strip slots given (-1 empty), every other picture in its own cell,
// and the four fixed cells flagged.
PuzzleBlock ShelvesBlock(int scroll, std::vector<int> slots)
{
    // Gaps given as -1 are not counted, so the stored count can be lower than the slot a later
    // picture sits in.
    const int count = static_cast<int>(std::count_if(slots.begin(), slots.end(), [](int p) { return p >= 0; }));
    // The block stores as many slots as the larger of the picture count and kStripShown, and the
    // cells and flags start right after them. One picture still stores six slots, so the cells
    // start at byte 8; eight pictures push them to byte 10.
    const int shown = std::max(count, kStripShown);
    // Short lists are padded with empty slots. A list longer than the stored slots is cut, so gaps
    // fit only while the whole list stays within that length.
    slots.resize(shown, -1);
    // Zero-filling leaves the flags of movable cells at 0, as well as the bytes past the last
    // flag.
    PuzzleBlock block{};
    block[0] = static_cast<uint8_t>(scroll);
    block[1] = static_cast<uint8_t>(count);
    for (int slot = 0; slot < shown; ++slot)
        block[2 + slot] = static_cast<uint8_t>(slots[slot] < 0 ? 255 : slots[slot]);
    for (int cell = 0; cell < kShelfCells; ++cell) {
        // The padding of -1 cannot match, since cells count from 0. A picture's number is also its
        // home cell's number, so a cell is empty exactly when its own picture is in the strip.
        const bool inStrip = std::find(slots.begin(), slots.end(), cell) != slots.end();
        block[shown + 2 + cell] = static_cast<uint8_t>(inStrip ? 255 : cell);
    }
    for (int cell : kShelfFixedCells)
        block[shown + 22 + cell] = 1;
    return block;
}

// The load is checked with EXPECT because the ASSERT macros return without a value and so cannot
// stand in a function that returns the rules.
CShelvesRules Loaded(const PuzzleBlock& block)
{
    CShelvesRules rules;
    rules.SetLayout(ShelvesSampleLayout());
    EXPECT_EQ(rules.Load(block), BlockRead::Loaded);
    return rules;
}

std::vector<int> Slots(const CShelvesRules& rules, int count)
{
    std::vector<int> slots;
    for (int slot = 0; slot < count; ++slot)
        slots.push_back(rules.SlotPicture(slot));
    return slots;
}

} // namespace

TEST(ShelvesRules, ANewGameStoresFourFixedPicturesAndSixteenInTheStrip)
{
    // The strip's order may differ with the seed, so the checks below hold for whatever order
    // comes out.
    for (unsigned int seed : {1u, 2u, 77u, 4096u}) {
        SeedGameRandom(seed);
        CShelvesRules rules;
        rules.SetLayout(ShelvesSampleLayout());
        rules.NewGame();
        const PuzzleBlock block = rules.SaveBlock();
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[1], 16);
        // With 16 pictures the slots fill bytes 2 to 17, the cells bytes 18 to 37 and the fixed
        // flags bytes 38 to 57.
        std::vector<int> strip(block.begin() + 2, block.begin() + 18);
        // Sorting removes the dealt order; comparing with the ascending list of movable pictures
        // then catches a lost, doubled or fixed picture at once.
        std::sort(strip.begin(), strip.end());
        std::vector<int> movable;
        for (int picture = 0; picture < kShelfPictures; ++picture) {
            if (std::find(kShelfFixedCells.begin(), kShelfFixedCells.end(), picture) == kShelfFixedCells.end())
                movable.push_back(picture);
        }
        EXPECT_EQ(strip, movable);
        for (int cell = 0; cell < kShelfCells; ++cell) {
            const bool fixed = std::find(kShelfFixedCells.begin(), kShelfFixedCells.end(), cell) != kShelfFixedCells.end();
            EXPECT_EQ(block[18 + cell], fixed ? cell : 255) << cell;
            EXPECT_EQ(block[38 + cell], fixed ? 1 : 0) << cell;
        }
        for (int at = 58; at < kPuzzleBlockSize; ++at)
            EXPECT_EQ(block[at], 0);
        EXPECT_FALSE(rules.IsSolved());
    }
}

TEST(ShelvesRules, PlacingAStripPictureClosesTheGapAsTheStripLies)
{
    struct Case {
        const char* name;
        // A slot's x is 212 + 100 * (slot - scroll), which is where the slide numbers come from:
        // slot 0 at scroll 2 is at 12, and at scroll 1 at 112.
        int scroll;
        std::vector<int> slots;
        int takeSlot;
        std::vector<int> slotsAfter;
        int scrollAfter;
        // 0 is no motion, 1 is to the left and 2 is to the right.
        int direction;
        // Only pictures whose x changes are listed. In the first case picture 6 goes from slot 5
        // to slot 4 while the scroll drops from 2 to 1, so it stays at 512 and has no slide.
        std::vector<StripSlide> slides;
    };
    const Case cases[] = {
        {"the end in view: the pictures left of the gap move right", 2, {0, 1, 2, 4, 5, 6, 7, 8}, 4,
         {0, 1, 2, 4, 6, 7, 8, -1}, 1, 2, {{0, 12, 112}, {1, 112, 212}, {2, 212, 312}, {4, 312, 412}}},
        {"the start in view: the pictures right of the gap move left", 0, {0, 1, 2, 4, 5, 6, 7, 8}, 4,
         {0, 1, 2, 4, 6, 7, 8, -1}, 0, 1, {{6, 712, 612}, {7, 812, 712}, {8, 912, 812}}},
        {"six or fewer: the gap stays", 0, {0, 1, 2, 4, 5, 6}, 4, {0, 1, 2, 4, -1, 6}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShelvesRules rules = Loaded(ShelvesBlock(c.scroll, c.slots));
        const int count = static_cast<int>(c.slots.size());
        // Slots are 100 pixels apart, so 50 past the slot's x aims at its middle at the current
        // scroll.
        const ShelvesClick take = rules.Click(rules.SlotX(c.takeSlot) + 50, kStripCentreY);
        ASSERT_EQ(take.kind, ShelvesClickKind::Taken);
        const int picture = c.slots[c.takeSlot];
        EXPECT_EQ(take.picture, picture);

        // Cell 0 is empty in these cases because picture 0 starts in the strip, and a movable cell
        // takes a picture that does not belong there.
        const ShelvesClick place = rules.Click(CellCentreX(0), CellCentreY(0));
        ASSERT_EQ(place.kind, ShelvesClickKind::Placed);
        EXPECT_EQ(place.settled, std::vector<int>{picture});
        EXPECT_EQ(rules.CellPicture(0), picture);
        EXPECT_EQ(rules.HeldPicture(), -1);
        // The count drops by one even where the gap stays, since it counts pictures and not slots.
        EXPECT_EQ(rules.StripCount(), count - 1);
        EXPECT_EQ(rules.Scroll(), c.scrollAfter);
        EXPECT_EQ(Slots(rules, static_cast<int>(c.slotsAfter.size())), c.slotsAfter);
        EXPECT_EQ(place.strip.direction, c.direction);
        // A wrong length must stop the test here, or the loop would index past the shorter list.
        ASSERT_EQ(place.strip.slides.size(), c.slides.size());
        for (size_t i = 0; i < c.slides.size(); ++i) {
            EXPECT_EQ(place.strip.slides[i].picture, c.slides[i].picture);
            EXPECT_FLOAT_EQ(place.strip.slides[i].fromX, c.slides[i].fromX);
            EXPECT_FLOAT_EQ(place.strip.slides[i].toX, c.slides[i].toX);
        }
        // Every moved picture ends on its slot's place.
        for (const StripSlide& slide : place.strip.slides) {
            for (int slot = 0; slot < kStripSlots; ++slot) {
                if (rules.SlotPicture(slot) == slide.picture) {
                    EXPECT_FLOAT_EQ(rules.SlotX(slot), slide.toX);
                }
            }
        }
        // The block written after the move has to pass the loader's own checks, here in a fresh
        // object that was given no layout.
        CShelvesRules reread;
        EXPECT_EQ(reread.Load(rules.SaveBlock()), BlockRead::Loaded);
    }
}

TEST(ShelvesRules, ClicksPickUpAndSetDownAsTheCasesSay)
{
    // Pictures 0-2 in the strip, cells 0-2 empty, every other picture at home.
    CShelvesRules rules = Loaded(ShelvesBlock(0, {0, 1, 2}));
    struct Step {
        const char* what;
        float x, y;
        ShelvesClickKind kind;
        int held; // the picture held afterwards
    };
    // The steps share one rules object, so their order matters: picture 4 goes from cell 4 to 5
    // and then to 0, while picture 5 is left in cell 4 by the swap. In the strip, x 262 and 362
    // are the middles of slots 0 and 1.
    const Step steps[] = {
        {"a fixed cell gives nothing", CellCentreX(3), CellCentreY(3), ShelvesClickKind::Nothing, -1},
        {"an empty strip slot gives nothing", 612, kStripCentreY, ShelvesClickKind::Nothing, -1},
        {"take the picture of cell 4", CellCentreX(4), CellCentreY(4), ShelvesClickKind::Taken, 4},
        {"a cell's picture never goes into the strip", 262, kStripCentreY, ShelvesClickKind::Nothing, 4},
        {"nor into a fixed cell", CellCentreX(9), CellCentreY(9), ShelvesClickKind::Nothing, 4},
        {"swap it with cell 5's", CellCentreX(5), CellCentreY(5), ShelvesClickKind::Placed, -1},
        {"take it from cell 5", CellCentreX(5), CellCentreY(5), ShelvesClickKind::Taken, 4},
        {"its own cell puts it back", CellCentreX(5), CellCentreY(5), ShelvesClickKind::Placed, -1},
        {"take it again", CellCentreX(5), CellCentreY(5), ShelvesClickKind::Taken, 4},
        {"into the empty cell 0", CellCentreX(0), CellCentreY(0), ShelvesClickKind::Placed, -1},
        {"take strip slot 1", 362, kStripCentreY, ShelvesClickKind::Taken, 1},
        {"an occupied cell refuses a strip picture", CellCentreX(6), CellCentreY(6), ShelvesClickKind::Nothing, 1},
        {"the strip takes it back", 700, 650, ShelvesClickKind::PutBack, -1},
    };
    for (const Step& step : steps) {
        const ShelvesClick click = rules.Click(step.x, step.y);
        EXPECT_EQ(click.kind, step.kind) << step.what;
        EXPECT_EQ(rules.HeldPicture(), step.held) << step.what;
    }
    EXPECT_EQ(rules.CellPicture(0), 4);
    EXPECT_EQ(rules.CellPicture(4), 5);
    EXPECT_EQ(rules.CellPicture(5), -1);
    // Picture 1 is back in slot 1 although the click that returned it was at x 700, far from that
    // slot.
    EXPECT_EQ(Slots(rules, 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rules.StripCount(), 3);
}

TEST(ShelvesRules, TheStripScrollsOneSlotWithinItsEnds)
{
    // Eight pictures with six in view leave two steps of scroll, so the positions run from 0 to 2.
    CShelvesRules rules = Loaded(ShelvesBlock(0, {0, 1, 2, 4, 5, 6, 7, 8}));
    EXPECT_EQ(rules.ShiftRight().direction, 0); // already at the start
    const StripMotion left = rules.ShiftLeft();
    EXPECT_EQ(left.direction, 1);
    // Pictures outside the view slide too, so the list has all eight and not just the six shown.
    ASSERT_EQ(left.slides.size(), 8u);
    EXPECT_FLOAT_EQ(left.slides[0].fromX, 212);
    EXPECT_FLOAT_EQ(left.slides[0].toX, 112);
    EXPECT_EQ(rules.Scroll(), 1);
    EXPECT_EQ(rules.ShiftLeft().direction, 1);
    EXPECT_EQ(rules.ShiftLeft().direction, 0); // the end is in view
    EXPECT_EQ(rules.Scroll(), 2);

    ASSERT_EQ(rules.Click(rules.SlotX(7) + 10, kStripCentreY).kind, ShelvesClickKind::Taken);
    EXPECT_EQ(rules.ShiftRight().direction, 0); // not while a picture is held
    EXPECT_EQ(rules.Scroll(), 2);
}

TEST(ShelvesRules, OnlyTheStartingArrangementIsSorted)
{
    // Picture 0 waits in the strip for its empty cell.
    CShelvesRules rules = Loaded(ShelvesBlock(0, {0}));
    // One empty cell is enough to keep the shelf unsolved, though the other pictures are at home.
    EXPECT_FALSE(rules.IsSolved());
    ASSERT_EQ(rules.Click(262, kStripCentreY).kind, ShelvesClickKind::Taken);
    ASSERT_EQ(rules.Click(CellCentreX(0), CellCentreY(0)).kind, ShelvesClickKind::Placed);
    EXPECT_TRUE(rules.IsSolved());

    // Two pictures of one row exchanged leave their columns mixed.
    ASSERT_EQ(rules.Click(CellCentreX(0), CellCentreY(0)).kind, ShelvesClickKind::Taken);
    // Cell 1 is occupied, so this is a swap: picture 0 goes to cell 1 and picture 1 to cell 0.
    // Nothing stays in the hand, and the answer below depends on the order alone.
    ASSERT_EQ(rules.Click(CellCentreX(1), CellCentreY(1)).kind, ShelvesClickKind::Placed);
    EXPECT_FALSE(rules.IsSolved());
}

TEST(ShelvesRules, SavedBlocksRoundTripByteForByte)
{
    const PuzzleBlock oneMove = ShelvesBlock(0, {0});
    // One picture still stores six slots: cells start at 2 + 6 = 8 and flags at 8 + 20 = 28, which
    // puts the flag of cell 3 at byte 31.
    EXPECT_EQ(oneMove[1], 1);
    EXPECT_EQ(oneMove[2], 0);
    EXPECT_EQ(oneMove[8], 255); // cell 0
    EXPECT_EQ(oneMove[31], 1);  // cell 3 fixed
    CShelvesRules rules = Loaded(ThroughProfile(oneMove, 5));
    EXPECT_EQ(rules.SaveBlock(), oneMove);

    // Bytes past the fields are what a longer strip wrote there: kept, never read.
    PuzzleBlock stale = ShelvesBlock(0, {0, 1, 2, 4, 5, 6});
    // Six slots end the fields at 2 + 6 + 20 + 20 = 48. Giving each later byte its own index as
    // value shows a shifted byte as well as a cleared one.
    for (int at = 48; at < kPuzzleBlockSize; ++at)
        stale[at] = static_cast<uint8_t>(at);
    CShelvesRules kept = Loaded(stale);
    EXPECT_EQ(kept.SaveBlock(), stale);
    ASSERT_EQ(kept.Click(262, kStripCentreY).kind, ShelvesClickKind::Taken);
    ASSERT_EQ(kept.Click(CellCentreX(0), CellCentreY(0)).kind, ShelvesClickKind::Placed);
    const PuzzleBlock after = kept.SaveBlock();
    // The strip now holds five pictures but six slots are still stored, so the gap is written as
    // 255 and the fields still end at byte 48.
    EXPECT_EQ(after[2], 255);
    for (int at = 48; at < kPuzzleBlockSize; ++at)
        EXPECT_EQ(after[at], at);
}

TEST(ShelvesRules, BadBlocksAreRefused)
{
    // Seven pictures store seven slots, so cells start at byte 9 and flags at byte 29. The last
    // valid scroll is 7 - 6 = 1, the one used here, and the longest strip of 16 would allow 10.
    const PuzzleBlock good = ShelvesBlock(1, {0, 1, 2, 4, 5, 6, 7});
    struct Bad {
        const char* why;
        PuzzleBlock block;
    };
    // Some edits come in pairs to isolate one rule: exchanging pictures 3 and 8 keeps each picture
    // present once, so only the fixed cell is wrong. Lowering the count from 3 to 2 still stores
    // six slots, so no later field shifts.
    const Bad bad[] = {
        {"a strip count past the slots", With(good, 1, 17)},
        {"a strip count that would reach past the block", With(good, 1, 40)},
        {"a scroll past any strip", With(good, 0, 11)},
        {"a scroll past this strip's end", With(good, 0, 2)},
        {"a picture number past the pictures", With(good, 2, 20)},
        {"a picture twice", With(good, 3, 0)},
        {"a picture missing", With(good, 2, 255)},
        {"a cell with a picture the strip holds", With(good, 9 + 19, 0)},
        {"a fixed flag of 2", With(good, 29 + 3, 2)},
        {"an empty fixed cell", With(With(good, 29 + 0, 1), 9 + 0, 255)},
        {"a fixed cell with another cell's picture", With(With(good, 9 + 3, 8), 9 + 8, 3)},
        {"a fixed flag on a cell with another cell's picture",
         With(With(With(good, 9 + 8, 10), 9 + 10, 8), 29 + 8, 1)},
        {"a strip count below its pictures", With(ShelvesBlock(0, {0, 1, 2}), 1, 2)},
    };
    // One object that already holds a good game meets the bad blocks in turn, so a refusal is
    // tested against existing state and not against a fresh object.
    CShelvesRules rules = Loaded(good);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        ExpectRefused(rules, b.block);
    }
    // A zero-filled block has its own result, Empty, so a caller can tell a slot with nothing
    // stored from a loaded game.
    EXPECT_EQ(rules.Load(PuzzleBlock{}), BlockRead::Empty);
}
