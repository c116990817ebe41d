// The journal's three views and a tutorial tip drawn on a real X server (Xvfb), in
// this process, and saved as screenshots for a person to look at: the book (and the
// book in mid-turn), the task list with a detail open, the map with the location
// marker on the east road and a pulse, and the square's welcome tip with its arrow.
// They go to $MARROWICK_SCREENSHOTS, or else to screenshots/ in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "screens/journal_fixture.h"

using namespace journal_fixture;

namespace {

std::string ShotFolder()
{
    const char* folder = std::getenv("MARROWICK_SCREENSHOTS");
    const std::string path = folder && *folder ? folder : testing_support::BinPath("../screenshots");
    std::filesystem::create_directories(path);
    return path;
}

class XvfbJournal : public ::testing::Test, protected JournalGame {
protected:
    // Draws the frame, presents it to the window and saves it; true when the frame
    // shows something (not all black) and was written.
    bool Shot(const char* name)
    {
        Frame();
        std::vector<uint32_t> pixels;
        if (!Device->ReadBackBuffer(&pixels))
            return false;
        Device->Present();
        bool lit = false;
        for (uint32_t p : pixels)
            lit = lit || (p & 0xFFFFFF) != 0;
        const std::string file = ShotFolder() + "/" + name + ".png";
        std::printf("screenshot: %s\n", file.c_str());
        return lit && testing_support::SavePng(file, 1024, 768, pixels, false);
    }
};

} // namespace

TEST_F(XvfbJournal, TheJournalsThreeViewsAndATip)
{
    ASSERT_TRUE(Play("scene change nav_eroad, tag met_keeper, tag shed_list, take key noshow, tag door_open"));
    CJournal* journal = OpenJournal();
    ASSERT_NE(journal, nullptr);
    RunFor(0.6f);
    EXPECT_TRUE(Shot("journal_book"));
    journal->OnAction("right", "");
    RunFor(0.2f);
    EXPECT_TRUE(Shot("journal_book_turning"));
    RunFor(0.6f);

    journal->OnAction("tasks", "");
    journal->expanded = 0;
    RunFor(0.6f);
    EXPECT_TRUE(Shot("journal_tasks"));

    journal->OnAction("map", "");
    RunFor(1.8f); // the first pulse comes a second after the map shows
    EXPECT_TRUE(Shot("journal_map"));

    ASSERT_TRUE(Play("scene close, scene change town_square"));
    m_state.SetTutorialsOff(0);
    m_loop.AddEvents("tutorial welcome", nullptr);
    RunFor(0.5f);
    m_loop.OnMouseDown(700, 150);
    RunFor(0.1f);
    EXPECT_TRUE(Shot("tutorial_tip"));
}
