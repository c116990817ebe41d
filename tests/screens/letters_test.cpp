// The sample game's two letter screens, played headless from the back lane through
// their slot buttons: the cave from its shuffled new game and from a saved board, the
// school from blank and from a saved board, each to its event with the block one click
// behind; the school's letter cycle and its write sounds; the letters drawn in their
// slots and the school's half-size copies; numbers outside the slots; blocks that are
// not valid.
#include <string>
#include <vector>

#include "app/display.h"

#include "puzzle_game.h"
#include "rulesblock.h"
#include "screens/puzzles/cave.h"
#include "screens/puzzles/school.h"

using namespace puzzle_game;

namespace {

constexpr uint32_t kLetterTile = 0xFFE8DCC0; // the letter pictures' face
constexpr uint32_t kLetterEdge = 0xFF8A7A5A; // and their border

class Letters : public PuzzleTest {
protected:
    void ClickSlot(int slot, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            ClickOn(Named(("slot" + std::to_string(slot)).c_str()));
    }
    static bool AnyWriteSound()
    {
        return Playing("sounds\\write1.ogg") || Playing("sounds\\write2.ogg") || Playing("sounds\\write3.ogg");
    }
    // Whether a letter picture is drawn with its top-left corner at the point.
    static bool LetterAt(const testing_support::BackBuffer& frame, int x, int y, int side)
    {
        return testing_support::ColourNear(frame.At(x + 1, y + 1), kLetterEdge, 4) &&
               testing_support::ColourNear(frame.At(x + side / 8, y + side / 8), kLetterTile, 4);
    }
};

TEST_F(Letters, TheCaveIsShuffledStoredAndSolvedWheelByWheel)
{
    CPuzzleCave* cave = OpenFromLane<CPuzzleCave>("village_lane_cave");
    ASSERT_TRUE(cave);
    const PuzzleBlock shuffled = Block();
    EXPECT_FALSE(IsEmptyBlock(shuffled)) << "a new game is stored at once";
    for (int word = 0; word < kCaveWords; ++word)
        EXPECT_FALSE(cave->Rules().IsWordComplete(word)) << word;

    // Each wheel on to its first letter; the solving click is the last one.
    int last = -1;
    for (int wheel = 0; wheel < kCaveWheels; ++wheel) {
        if (shuffled[wheel] != 0)
            last = wheel;
    }
    ASSERT_GE(last, 0);
    for (int wheel = 0; wheel < kCaveWheels; ++wheel) {
        if (wheel != last)
            ClickSlot(wheel, (kCaveWheelLetters - shuffled[wheel]) % kCaveWheelLetters);
    }
    PuzzleBlock before = rules_block::Leading({});
    before[last] = shuffled[last];
    EXPECT_EQ(Block(), before);
    ClickSlot(last, kCaveWheelLetters - shuffled[last] - 1);
    before[last] = kCaveWheelLetters - 1;
    EXPECT_EQ(Block(), before);
    ClickSlot(last); // runs on until the close-up has closed
    EXPECT_EQ(Tag("solved_cave"), 1) << "event puz_cave ran";
    EXPECT_EQ(SavedBlock("puz_cave"), before) << "the solving click is not stored";
    EXPECT_TRUE(InLane());
}

TEST_F(Letters, ASavedCaveOneClickFromTheWordsShowsItsLettersAndSolves)
{
    SetSlotOf("puz_cave", rules_block::With(PuzzleBlock{}, 18, 4)); // the last wheel on its last letter
    CPuzzleCave* cave = OpenFromLane<CPuzzleCave>("village_lane_cave");
    ASSERT_TRUE(cave);
    EXPECT_EQ(cave->Rules().Letter(18), 't');
    EXPECT_EQ(cave->Rules().Letter(0), 'y');
    const testing_support::BackBuffer frame = Look("cave");
    for (int wheel : {0, 9, 18}) {
        const Rect& rect = Named(("slot" + std::to_string(wheel)).c_str())->m_hitRect;
        EXPECT_TRUE(LetterAt(frame, rect.left + 8, rect.top + 8, kLetterSide)) << "wheel " << wheel;
    }
    // Wheel numbers that no wheel has change nothing.
    for (const char* script : {"action slot 19", "action slot -1"}) {
        Loop().AddEvents(script, nullptr);
        Settle();
        EXPECT_EQ(Block()[18], 4) << script;
        EXPECT_FALSE(AnyWriteSound()) << script;
    }
    ClickSlot(18);
    EXPECT_EQ(Tag("solved_cave"), 1);
}

TEST_F(Letters, TheSchoolFromBlankCyclesItsLettersAndSolves)
{
    CPuzzleSchool* school = OpenFromLane<CPuzzleSchool>("village_lane_school");
    ASSERT_TRUE(school);
    EXPECT_TRUE(IsEmptyBlock(Block()));

    // Eighteen clicks run the whole cycle; only the clicks that leave a letter write.
    std::string shown;
    for (int click = 0; click < 18; ++click) {
        ClickSlot(0);
        const char letter = school->Rules().Letter(0);
        shown += letter ? letter : '-';
        EXPECT_EQ(AnyWriteSound(), letter != 0) << "click " << click + 1;
        RunFor(0.3f); // the write sound ends
    }
    EXPECT_EQ(shown, "abfghijkmopqstvxz-");

    // x f t m a h s i k g: the clicks from blank for each slot.
    const int clicks[kSchoolSlots] = {16, 3, 14, 9, 1, 5, 13, 6, 8, 4};
    for (int slot = 0; slot < kSchoolSlots - 1; ++slot)
        ClickSlot(slot, clicks[slot]);
    ClickSlot(kSchoolSlots - 1, clicks[kSchoolSlots - 1] - 1);
    const PuzzleBlock before = Block();
    EXPECT_EQ(rules_block::Hex(before).substr(0, 20), "1806140d010813090b06");
    ClickSlot(kSchoolSlots - 1);
    EXPECT_EQ(Tag("solved_school"), 1) << "event puz_school ran";
    EXPECT_EQ(SavedBlock("puz_school"), before) << "the solving click is not stored";
}

TEST_F(Letters, TheSchoolShowsEachLetterAgainAtHalfSize)
{
    SetSlotOf("puz_school", rules_block::Leading({24, 6, 20, 13, 1, 8, 19, 9, 11, 6}));
    CPuzzleSchool* school = OpenFromLane<CPuzzleSchool>("village_lane_school");
    ASSERT_TRUE(school);
    EXPECT_EQ(school->Rules().Letter(9), 'f');
    const testing_support::BackBuffer frame = Look("school");
    for (int slot = 0; slot < kSchoolSlots; ++slot) {
        const Rect& rect = Named(("slot" + std::to_string(slot)).c_str())->m_hitRect;
        EXPECT_TRUE(LetterAt(frame, rect.left + 8, rect.top + 8, kLetterSide)) << "slot " << slot;
        // Drawn from 20 left of and 16 above the spot at half size, centred on where the
        // whole picture would lie: from 4 left of the spot, level with it.
        const CGameObject* copy = Named(("letter" + std::to_string(slot)).c_str());
        EXPECT_TRUE(LetterAt(frame, static_cast<int>(copy->m_position.x) - 4, static_cast<int>(copy->m_position.y),
                             kLetterSide / 2))
            << "copy " << slot;
    }
    for (const char* script : {"action letter 10", "action letter -3"}) {
        Loop().AddEvents(script, nullptr);
        Settle();
        EXPECT_EQ(Block()[9], 6) << script;
    }
    ClickSlot(9); // f to g
    EXPECT_EQ(Tag("solved_school"), 1);
}

// The screens' own letter pictures are released with the device and come back, so
// that the device can be reset and the letters draw as before.
TEST_F(Letters, TheLettersDrawAgainAfterADeviceReset)
{
    SetSlotOf("puz_school", rules_block::Leading({24, 6, 20}));
    ASSERT_TRUE(OpenFromLane<CPuzzleSchool>("village_lane_school"));
    auto draw = [&] { return Look().Pixels(); };
    const std::vector<uint32_t> before = draw();
    Device->SimulateLoss(0, 0, true);
    ASSERT_EQ(Device->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
    AppLostDevice();
    ASSERT_EQ(Device->Reset(&Game().Headless().Parameters()), gfx::Result::Ok) << "every picture was let go";
    AppResetDevice();
    EXPECT_TRUE(before == draw());
}

TEST_F(Letters, BlocksWithLettersTheScreensNeverShowOpenNewGames)
{
    struct Case {
        const char* screen;
        const char* door;
        const char* what;
        int offset, value;
    } cases[] = {
        {"puz_cave", "village_lane_cave", "a wheel index beyond its five letters", 3, 5},
        {"puz_cave", "village_lane_cave", "a byte past the wheels", 19, 1},
        {"puz_school", "village_lane_school", "a code beyond z", 2, 27},
        {"puz_school", "village_lane_school", "the letter c, which the cycle skips", 0, 3},
        {"puz_school", "village_lane_school", "a byte past the slots", 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PuzzleBlock bad = rules_block::With(PuzzleBlock{}, c.offset, c.value);
        SetSlotOf(c.screen, bad);
        if (std::string(c.screen) == "puz_cave") {
            CPuzzleCave* cave = OpenFromLane<CPuzzleCave>(c.door);
            ASSERT_TRUE(cave);
            EXPECT_NE(Block(), bad) << "the shuffled new game is stored";
            EXPECT_FALSE(cave->Rules().IsSolved());
        } else {
            CPuzzleSchool* school = OpenFromLane<CPuzzleSchool>(c.door);
            ASSERT_TRUE(school);
            for (int slot = 0; slot < kSchoolSlots; ++slot)
                EXPECT_EQ(school->Rules().Code(slot), 0);
            EXPECT_EQ(Block(), bad) << "a blank new game writes nothing";
        }
    }
}

} // namespace
