// The whole sample game played headless from the committed recording, from the splash
// to the credits and on into the hall again, through the real shell, frame loop and
// window procedure: at each stage the walkthrough's checks (the top scene, tags, items,
// what the scene shows, the profile saved on disk); half-way the game quits by its
// menu and starts again on the same save folder, where the main menu's Continue goes
// on from the saved profile. And the recording is what the bot makes of the
// walkthrough today.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/playthrough.h"
#include "support/support.h"

namespace {

using namespace playthrough;

std::string RecordingPath()
{
    return testing_support::SourceDir() + "/sample/playthrough/recording.txt";
}

std::string WalkthroughPath()
{
    return testing_support::SourceDir() + "/sample/playthrough/walkthrough.txt";
}

class CExpectations : public CStageVisitor {
public:
    void OnStage(const std::string& name, CSession&) override { stages.push_back(name); }
    void OnExpect(const std::string& line, const std::string& failure) override
    {
        ++checks;
        EXPECT_EQ(failure, "") << "at stage " << (stages.empty() ? "(none)" : stages.back()) << ": expect " << line;
    }
    std::vector<std::string> stages;
    int checks = 0;
};

TEST(Playthrough, TheRecordingPlaysFromTheSplashToTheCreditsWithARestartHalfWay)
{
    std::vector<Event> events;
    std::string error;
    ASSERT_TRUE(ParseRecording(testing_support::ReadFile(RecordingPath()), &events, &error)) << error;
    int restarts = 0;
    for (const Event& event : events)
        restarts += event.kind == "restart";
    EXPECT_EQ(restarts, 1) << "one quit and restart half-way";

    CSession session;
    CExpectations expectations;
    ASSERT_TRUE(Replay(events, session, expectations, &error)) << error;
    ASSERT_GE(expectations.stages.size(), 2u);
    EXPECT_GT(expectations.checks, 0);
    EXPECT_EQ(expectations.stages.front(), "splash");
    EXPECT_NE(std::find(expectations.stages.begin(), expectations.stages.end(), "credits"), expectations.stages.end());
    EXPECT_EQ(expectations.stages.back(), "after_credits");
    EXPECT_EQ(TopSceneName(), "town_hall") << "after the credits, Continue goes on in the hall";
}

// The first line where two texts differ, both sides shown.
std::string FirstDifference(const std::string& made, const std::string& committed)
{
    std::istringstream a(made), b(committed);
    std::string left, right;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, left));
        const bool moreB = static_cast<bool>(std::getline(b, right));
        if (!moreA && !moreB)
            return "";
        if (!moreA || !moreB || left != right)
            return "line " + std::to_string(line) + ": made \"" + (moreA ? left : "(end)") + "\", committed \"" +
                   (moreB ? right : "(end)") + "\"";
    }
}

TEST(Playthrough, TheCommittedRecordingIsWhatTheBotMakesOfTheWalkthrough)
{
    testing_support::TempDir folder;
    const std::string made = folder / "recording.txt";
    std::string output;
    const int status = testing_support::RunCommand(
        "'" + testing_support::BinPath("playbot") + "' '" + WalkthroughPath() + "' '" + made + "' 2>&1", &output);
    ASSERT_EQ(status, 0) << "the bot could not play the walkthrough:\n" << output;
    const std::string difference = FirstDifference(testing_support::ReadFile(made), testing_support::ReadFile(RecordingPath()));
    EXPECT_EQ(difference, "") << "sample/playthrough/recording.txt is out of date with the walkthrough or the game; "
                                 "remake it with `make recording` and commit it";
}

// A recording's lines are checked before anything is played.
TEST(Playthrough, ARecordingWithBadLinesIsRefusedWithTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } kCases[] = {
        {"5 move 1 2\n4 move 1 2\n", "line 2"},
        {"1 jump 1 2\n", "line 1"},
        {"1 down L 3\n", "line 1"},
        {"# a comment\n\nx move 1 2\n", "line 3"},
        {"1 stage\n", "line 1"},
        {"99999999999 key a\n", "line 1"},
    };
    for (const auto& entry : kCases) {
        std::vector<Event> events;
        std::string error;
        EXPECT_FALSE(ParseRecording(entry.text, &events, &error)) << entry.text;
        EXPECT_EQ(error.rfind(entry.error, 0), 0u) << entry.text << ": " << error;
    }
    std::vector<Event> events;
    std::string error;
    ASSERT_TRUE(ParseRecording("# head\n3 move 10 20\n3 down L 10 20\n7 expect tag a 1\n", &events, &error)) << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(FormatEvent(events[1]), "3 down L 10 20");
    EXPECT_EQ(FormatEvent(events[2]), "7 expect tag a 1");
}

} // namespace
