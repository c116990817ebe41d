// Every puzzle close-up of the sample says what solves it: its goal line is drawn on the
// screen, whole and on top, when the player opens the close-up from its door; and the
// school's line asks for the letters as its tiles show them.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "objects/gameobject.h"
#include "puzzle_game.h"
#include "screens/puzzles/puzzleglue.h"
#include "support/drawing.h"
#include "support/support.h"

using namespace puzzle_game;

namespace {

class PuzzleGoals : public PuzzleTest {
protected:
    // Goes to the location and opens the close-up behind the door, as the player does.
    void OpenFrom(const char* location, const char* door)
    {
        Loop().AddEvents((std::string("scene change ") + location).c_str(), nullptr);
        Settle();
        ClickOn(Found(door));
        ASSERT_TRUE(Game().Current() && Game().Current()->screen) << door << " opens no close-up";
    }
};

// The label of a picture's row in the sample's picture recipes (the cell after the
// colours, after the shape list for drawn shapes).
std::string RecipeLabel(const std::string& picture)
{
    std::istringstream recipes(testing_support::ReadFile(testing_support::SourceDir() + "/sample/art/images.txt"));
    for (std::string row; std::getline(recipes, row);) {
        std::vector<std::string> cells;
        std::istringstream split(row);
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        if (cells.size() < 7 || cells[0] != picture)
            continue;
        const size_t at = cells[3] == "shapes" ? 7 : 6;
        return at < cells.size() ? cells[at] : std::string();
    }
    return {};
}

TEST_F(PuzzleGoals, EveryCloseUpShowsItsGoalLine)
{
    struct Case {
        const char* location;
        const char* door;
        const char* goal; // the goal line's picture
    };
    const Case cases[] = {
        {"town_lane", "village_lane_witch2", "witch2_title"},   {"town_lane", "village_lane_witch1", "witch1_title"},
        {"town_lane", "village_lane_lock", "lock_title"},       {"town_lane", "village_lane_cave", "cave_clue"},
        {"town_lane", "village_lane_school", "school_clue"},    {"town_lane", "village_lane_shed", "shed_recipe"},
        {"town_lane", "village_lane_potion", "potion_title"},   {"town_lane", "village_lane_pumpkin", "pumpkin_title"},
        {"town_annex", "village_annex_statue", "statue_title"}, {"town_annex", "village_annex_mill", "mill_title"},
        {"town_annex", "village_annex_mine", "mine_title"},     {"town_annex", "village_annex_shelves", "shelves_title"},
        {"town_annex", "village_annex_zodiac", "zodiac_title"},
    };
    // The potion's bench opens once its recipe is known.
    Loop().AddEvents("tag solved_school, tag solved_cave, tag solved_shed", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        ASSERT_NO_FATAL_FAILURE(OpenFrom(c.location, c.door));
        CGameObject* goal = Found(c.goal);
        ASSERT_TRUE(goal);
        ASSERT_TRUE(goal->IsVisible());
        EXPECT_FALSE(RecipeLabel(goal->GetFileName()).empty()) << "a line of text";
        const int left = PixelX(*goal), top = PixelY(*goal);
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(left + goal->m_width, 1024);
        EXPECT_LE(top + goal->m_height, 768);
        // Drawn on top: its middle changes when it is hidden.
        const int x = left + goal->m_width / 2, y = top + goal->m_height / 2;
        const uint32_t shown = Look().At(x, y);
        goal->m_visible = 0;
        const uint32_t hidden = Look().At(x, y);
        goal->m_visible = 1;
        EXPECT_NE(shown, hidden) << "the goal line is covered at " << x << "," << y;
    }
}

// The school's letters are the cave's tiles, capitals: its line asks for capitals too.
TEST(PuzzleGoalTexts, TheSchoolAsksForTheLettersItsTilesShow)
{
    const std::string line = RecipeLabel("scenes\\puz\\school\\school_clue.png");
    const size_t colon = line.find(':');
    ASSERT_NE(colon, std::string::npos) << line;
    int letters = 0;
    for (const char c : line.substr(colon + 1)) {
        if (c == ' ')
            continue;
        ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << line;
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(RecipeLabel(std::string("scenes\\puz\\cave\\") + lower + ".png"), std::string(1, c)) << c;
        ++letters;
    }
    EXPECT_EQ(letters, 10) << "one letter a slot";
}

} // namespace
