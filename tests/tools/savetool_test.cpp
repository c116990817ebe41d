// save-tool dump on files written by the game itself, and on files the game refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "app/shell.h"
#include "state/gamestate.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/inventorybar.h"


using namespace testing_support;

namespace {

// The command's error stream is folded into its output, so refusals and failures to open can be
// searched for in the returned text just like a normal dump. The exit status goes out through the
// pointer, which must not be null.
std::string Dump(const std::string& path, int* status)
{
    std::string output;
    *status = RunCommand(BinPath("save-tool") + " dump '" + path + "' 2>&1", &output);
    return output;
}

// Looks for the field at the start of a line and followed by a space, so "node" does not match
// inside a longer name. The preceding newline is part of the search, so the very first line of the
// output can never match. The padding after the name is skipped and the rest of the line must
// equal the value exactly. Only the first line with that field is looked at.
bool HasLine(const std::string& output, const std::string& field, const std::string& value)
{
    const size_t at = output.find("\n" + field + " ");
    if (at == std::string::npos)
        return false;
    const size_t end = output.find('\n', at + 1);
    const std::string line = output.substr(at + 1, end - at - 1);
    return line.substr(line.find_first_not_of(' ', field.size())) == value;
}

} // namespace

TEST(SaveTool, DumpsFilesWrittenByTheGame)
{
    std::strcpy(WindowTitle, "Marrowick");
    Installed<CGameState> state;
    state.LoadOptions();
    state.options.currentProfile = 1;
    state.options.gammaLevel = 9;
    state.SaveOptions();
    state.SetProfileName("Ada");
    state.SetLastLocation("town_hall");
    state.SetTagValue(2, 5);
    state.SetNode(2);
    state.hintCharge = 30.5f;
    // The 62 bytes not listed are zero, which is why the dump of this block goes on with 00 after
    // ab cd.
    uint8_t block[64] = {0xab, 0xcd};
    state.SetPuzzleState(3, block);
    state.SaveProfile();
    const std::string folder = state.GetSaveFolder();
    WindowTitle[0] = '\0';

    int status = -1;
    std::string output = Dump(folder + "/options.slm", &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find(": valid"), std::string::npos);
    EXPECT_TRUE(HasLine(output, "currentProfile", "1")) << output;
    EXPECT_TRUE(HasLine(output, "gammaLevel", "9")) << output;
    // Nothing above sets customCursor, so this 1 is the value the options already had when they
    // were saved.
    EXPECT_TRUE(HasLine(output, "customCursor", "1")) << output;

    output = Dump(folder + "/slot1.slm", &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_TRUE(HasLine(output, "name", "\"Ada\"")) << output;
    EXPECT_TRUE(HasLine(output, "lastLocation", "\"town_hall\"")) << output;
    // Tags count from 0, so tag 2 is the third number in the row.
    EXPECT_TRUE(HasLine(output, "tags[0-15]", "0 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0")) << output;
    EXPECT_TRUE(HasLine(output, "node", "2")) << output;
    // The charge was set to 30.5, but the dump shows whole numbers here, so the fraction is gone.
    EXPECT_TRUE(HasLine(output, "hintCharge", "30")) << output;
    EXPECT_TRUE(HasLine(output, "puzzle[2]", "(empty)")) << output;
    EXPECT_NE(output.find("puzzle[3]        ab cd 00"), std::string::npos) << output;
}

TEST(SaveTool, ReportsWhyTheGameRefusesAFile)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::string badNode(1828, '\0');
    // One above the highest node accepted. All other bytes are zero and the length is the full
    // 1828, so the node is the only ground for refusal.
    badNode[288] = 6;
    std::string badOptions(16, '\0');
    badOptions[4] = 12;
    const Case cases[] = {
        {"slot0.slm", badNode, "node above 5"},
        {"slot2.slm", std::string(100, '\0'), "short file: 100 of 1828 bytes"},
        {"options.slm", badOptions, "gamma level above 11"},
        {"options.slm", std::string(3, '\0'), "short file: 3 of 16 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        WriteFile(dir / c.name, c.bytes);
        int status = -1;
        const std::string output = Dump(dir / c.name, &status);
        EXPECT_EQ(status, 1);
        EXPECT_NE(output.find(std::string("refused (") + c.reason + ")"), std::string::npos) << output;
    }
    int status = -1;
    Dump(dir / "missing.slm", &status);
    EXPECT_EQ(status, 1);
    // A call without a command exits with 2, which sets wrong usage apart from the 1 given for a
    // refused or missing file.
    EXPECT_EQ(RunCommand(BinPath("save-tool") + " 2>/dev/null"), 2);

    // As the game reads them: a link to a good file, a pipe nobody writes to and a
    // folder are no files, and the tool says so at once.
    std::string good(1828, '\0');
    std::memcpy(&good[0], "Ada", 3);
    WriteFile(dir / "good.slm", good);
    std::filesystem::create_symlink(dir / "good.slm", dir / "slot1.slm");
    // Opening a pipe for reading normally blocks until somebody writes, so a tool that opened it
    // before looking at its type would hang this test.
    ASSERT_EQ(mkfifo((dir / "slot3.slm").c_str(), 0600), 0);
    MakeDirs(dir / "slot4.slm");
    for (const char* name : {"slot1.slm", "slot3.slm", "slot4.slm"}) {
        SCOPED_TRACE(name);
        const std::string output = Dump(dir / name, &status);
        EXPECT_EQ(status, 1);
        EXPECT_NE(output.find("cannot open " + (dir / name) + " (no regular file)"), std::string::npos) << output;
    }
}
