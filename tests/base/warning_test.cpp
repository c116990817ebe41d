// The warning channel: the line a warning makes on standard error, captures (their
// nesting, their echo, their thread), warnings told again later, and the debug notes
// that only the areas asked for tell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/warning.h"

namespace {

// Puts the debug areas back to what the environment asks, whatever a test chose.
struct DebugAreasRestored {
    // As a destructor this runs even when a failed ASSERT leaves the test early. getenv gives null
    // for an unset variable, which turns the notes off.
    ~DebugAreasRestored() { SetDebugAreas(std::getenv("MARROWICK_DEBUG")); }
};

TEST(Warning, WithoutACaptureTheLineGoesToStandardErrorAsBefore)
{
    // Must start before the first Warn; GetCapturedStderr both ends the capture and returns its
    // text, so it comes last.
    testing::internal::CaptureStderr();
    Warn(WarnArea::kSound, "sound \"%s\" %s; not played", "sounds\\door.ogg", "cannot be opened");
    // The text brings its own newline, and the expected output shows that no second one is added.
    Warn(WarnArea::kScene, "a text that ends its own line\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: sound \"sounds\\door.ogg\" cannot be opened; not played\n"
              "warning: a text that ends its own line\n");
}

TEST(Warning, ACaptureKeepsTheAreaAndTheTextInsteadOfStandardError)
{
    testing::internal::CaptureStderr();
    std::vector<WarningRecord> records;
    {
        // The inner block bounds the capture's life: once it is destroyed, the later warning
        // reaches standard error again.
        CWarningCapture capture;
        Warn(WarnArea::kState, "game state: %s %d out of range, ignored", "slot", 99);
        Warn(WarnArea::kScript, "script \"wait x\": %s", "never counts down");
        EXPECT_EQ(capture.Warnings(), (std::vector<std::string>{"game state: slot 99 out of range, ignored",
                                                                "script \"wait x\": never counts down"}));
        EXPECT_EQ(capture.Warnings(WarnArea::kScript), std::vector<std::string>{"script \"wait x\": never counts down"});
        EXPECT_TRUE(capture.Warned("out of range"));
        EXPECT_FALSE(capture.Warned("not played"));
        EXPECT_EQ(capture.Lines(), "warning: game state: slot 99 out of range, ignored\n"
                                   "warning: script \"wait x\": never counts down\n");
        // Take hands the records over and leaves the capture empty, so they can be examined after
        // the capture is gone.
        records = capture.Take();
        EXPECT_TRUE(capture.Records().empty());
    }
    // An ASSERT, since indexing the records below would read outside the vector if one were
    // lacking.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].area, WarnArea::kState);
    EXPECT_FALSE(records[0].debug);
    Warn(WarnArea::kFiles, "after the capture");
    // The exact comparison also proves that neither captured warning leaked to standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: after the capture\n");
}

TEST(Warning, TheInnermostCaptureTakesTheLinesAndAnEchoWritesThemToo)
{
    testing::internal::CaptureStderr();
    CWarningCapture outer;
    {
        // With the echo the line is both kept and written; the outer capture has none, so its own
        // line stays off standard error.
        CWarningCapture inner(CWarningCapture::Echo::kStderr);
        Warn(WarnArea::kVideo, "inner");
        EXPECT_EQ(inner.Warnings(), std::vector<std::string>{"inner"});
    }
    Warn(WarnArea::kVideo, "outer");
    // Only "outer" is here: the inner capture did not pass its line outwards, and its end made the
    // outer one current again.
    EXPECT_EQ(outer.Warnings(), std::vector<std::string>{"outer"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: inner\n");
}

TEST(Warning, ACaptureTakesOnlyItsOwnThreadsWarnings)
{
    testing::internal::CaptureStderr();
    CWarningCapture capture;
    std::thread other([] { Warn(WarnArea::kGraphics, "from another thread"); });
    // Joining first makes sure the other thread's line is written before the records and standard
    // error are read.
    other.join();
    EXPECT_TRUE(capture.Records().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: from another thread\n");
}

TEST(Warning, AHeldWarningIsToldAgainThroughTheCaptureOfNow)
{
    std::vector<WarningRecord> held;
    {
        CWarningCapture holding;
        Warn(WarnArea::kArchive, "data\\scenes.dat: %d entries start past the end of the file; left out", 3);
        held = holding.Take();
    }
    CWarningCapture now;
    // The record carries the finished text, with the 3 already put in, so it can be told again
    // without the format's arguments.
    for (const WarningRecord& record : held)
        Retell(record);
    ASSERT_EQ(now.Records().size(), 1u);
    EXPECT_EQ(now.Records()[0].area, WarnArea::kArchive);
    EXPECT_EQ(now.Lines(), "warning: data\\scenes.dat: 3 entries start past the end of the file; left out\n");
}

TEST(Warning, ALongTextIsKeptWhole)
{
    // Long enough to show a cut if the text were formatted into a small fixed buffer.
    const std::string name(3000, 'x');
    CWarningCapture capture;
    Warn(WarnArea::kFiles, "data path \"%s\" leads outside the game folder; refused", name.c_str());
    EXPECT_EQ(capture.Warnings(),
              std::vector<std::string>{"data path \"" + name + "\" leads outside the game folder; refused"});
}

TEST(Warning, DebugNotesAreToldForTheAreasAskedOnly)
{
    // Declared ahead of the loop, so the areas are put back after the last case, or after an early
    // exit.
    DebugAreasRestored restored;
    struct Case {
        const char* spec;
        bool sound, script;
    };
    // Null, empty and "0" choose nothing, "1" and "all" choose everything. Otherwise the text is a
    // list of names parted by commas, where spaces and letter case do not matter and an unknown
    // name turns on nothing.
    const Case cases[] = {
        {nullptr, false, false}, {"", false, false},      {"0", false, false},         {"1", true, true},
        {"all", true, true},     {"sound", true, false},  {"script, SOUND", true, true}, {"nothing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec ? c.spec : "(null)");
        SetDebugAreas(c.spec);
        CWarningCapture capture;
        // Both notes are sent in each case, so the choice of areas alone decides what the capture
        // holds.
        DebugNote(WarnArea::kSound, "\"%s\": decode error %ld", "door.ogg", -3L);
        DebugNote(WarnArea::kScript, "queued: %s", "wait 2");
        std::string expected;
        if (c.sound)
            expected += "debug: sound: \"door.ogg\": decode error -3\n";
        if (c.script)
            expected += "debug: script: queued: wait 2\n";
        EXPECT_EQ(capture.Lines(), expected);
        EXPECT_EQ(DebugNotesOn(WarnArea::kSound), c.sound);
        EXPECT_TRUE(capture.Warnings().empty()) << "a note is no warning";
    }
}

// Each area has a name of its own, and that name turns on its notes alone.
TEST(Warning, EveryAreaIsNamedAndChosenByItsName)
{
    DebugAreasRestored restored;
    // Counts on kApp being the last enumerator: an area added after it would not be visited here.
    const int count = static_cast<int>(WarnArea::kApp) + 1;
    for (int i = 0; i < count; ++i) {
        const WarnArea area = static_cast<WarnArea>(i);
        const std::string name = WarnAreaName(area);
        SCOPED_TRACE(name);
        EXPECT_NE(name, "?");
        SetDebugAreas(name.c_str());
        // Walks all pairs, so two areas sharing one name would fail where j differs from i.
        for (int j = 0; j < count; ++j)
            EXPECT_EQ(DebugNotesOn(static_cast<WarnArea>(j)), i == j) << WarnAreaName(static_cast<WarnArea>(j));
    }
}

} // namespace
