// Boards whose rectangles lie at the far corners of the 32-bit range, as a crafted
// scene file can give them: the tile board lays its saved tiles into squares at the
// range's ends, and the shelf's strip places its slots and row from a strip there;
// every place holds at the end of the range (a build with the sanitizers checks every
// sum on the way).
#include <cstdint>
#include <limits>
#include <string>

#include "puzzle_game.h"
#include "puzzle_layouts.h"
#include "screens/puzzles/shed.h"
#include "screens/puzzles/shelvesrules.h"

using namespace puzzle_game;

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class FarBoards : public PuzzleTest {};

TEST_F(FarBoards, TilesOnFarSquaresLieAtTheEndsOfTheRange)
{
    const struct {
        Rect square;
        float x, y; // where the tile lies
    } cases[] = {
        {{kMax - 1, kMax - 2, kMax, kMax}, static_cast<float>(kMax), static_cast<float>(kMax)},
        {{kMin, kMin, kMin + 100, kMin + 100}, static_cast<float>(kMin + 2), static_cast<float>(kMin + 3)},
    };
    CPuzzleShed* shed = OpenFromLane<CPuzzleShed>("village_lane_shed");
    ASSERT_NE(shed, nullptr);
    CGameObject* tile = Found(kTileNames[0]);
    CGameObject* square = Named("square0");
    ClickOn(tile);
    Click(static_cast<int>(square->m_hitRect.left + 50), static_cast<int>(square->m_hitRect.top + 50));
    ASSERT_EQ(Block()[0], 1) << "tile 1 is stored on square 0";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.square.left << " " << c.square.top);
        square->m_hitRect = c.square;
        // Opened again, the screen lays the stored tile into the square as it is now.
        shed->Open(shed->name.c_str(), Game().Current());
        EXPECT_EQ(tile->m_position.x, c.x);
        EXPECT_EQ(tile->m_position.y, c.y);
        Frame();
    }
}

TEST(FarShelves, TheStripsSlotsAndRowHoldAtTheEndsOfTheRange)
{
    const struct {
        Rect strip;
        float firstSlotX, lastSlotX, rowY; // slots 0 and 15 at scroll 0
    } cases[] = {
        // A strip as wide as the range: slots of a quarter of it each.
        {{kMin, 0, kMax, 100}, static_cast<float>(kMin), static_cast<float>(kMax), 0.0f},
        {{kMax - 100, kMin, kMax, kMin + 10}, static_cast<float>(kMax - 100), static_cast<float>(kMax),
         static_cast<float>(kMin)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strip.left << " " << c.strip.top);
        ShelvesLayout layout = puzzle_fixture::ShelvesSampleLayout();
        layout.strip = c.strip;
        CShelvesRules rules;
        rules.SetLayout(layout);
        rules.NewGame();
        EXPECT_EQ(rules.SlotX(0), c.firstSlotX);
        EXPECT_EQ(rules.SlotX(15), c.lastSlotX);
        EXPECT_EQ(rules.StripY(), c.rowY);
    }
}

} // namespace
