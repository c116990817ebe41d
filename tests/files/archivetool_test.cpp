// archive-tool: pack, list and extract round-trip a tree byte for byte, and each
// command fails with a message and a non-zero status on bad input.
#include <gtest/gtest.h>

#include <sstream>

#include "archive_fixture.h"
#include "support/support.h"

using namespace archive_fixture;
using namespace testing_support;

namespace {

// The arguments reach the shell as they are, so callers quote their paths and may add redirections
// after the command.
std::string Tool(const std::string& arguments)
{
    return BinPath("archive-tool") + " " + arguments;
}

// Single quotes keep spaces and the backslashes of entry paths literal in the shell; the text must
// not hold a single quote itself.
std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

} // namespace

TEST(ArchiveTool, RoundTripsATreeByteForByte)
{
    TempDir root;
    // The lengths cover the padding: 0 stays 0, 33 is stored as 64, and 64 and 4096 are already
    // multiples of 32.
    std::vector<LooseFile> files = {{"text/interface.txt", "key\ttext\ntitle\tSample\n"},
                                    {"text/empty.txt", ""},
                                    {"text/deep/er/x.bin", Pattern(33, 3)},
                                    {"interface/fonts/a.ttf", Pattern(4096, 4)},
                                    {"sounds/s.ogg", Pattern(64, 5)}};
    // 300 bytes run through all 256 byte values and begin again at 0, so zeros, newlines and high
    // bytes must survive the trip too.
    std::string binary(300, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i);
    files.push_back({"scenes/menu/bytes.slm", binary});
    WriteTree(root.Path(), files);
    ASSERT_EQ(RunCommand(Tool("pack " + Quote(root.Path()))), 0);

    for (const char* archive : {"text", "interface", "sounds", "scenes"}) {
        SCOPED_TRACE(archive);
        const std::string archivePath = root / (std::string("data/") + archive + ".dat");
        std::string listing;
        ASSERT_EQ(RunCommand(Tool("list " + Quote(archivePath)), &listing), 0);
        std::istringstream lines(listing);
        std::string line;
        int entries = 0;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string path;
            unsigned long offset = 0, stored = 0, length = 0;
            // The path ends at the tab, so it is read with getline, which would keep a space in
            // it; the three numbers follow as plain fields.
            std::getline(fields, path, '\t');
            fields >> offset >> stored >> length;
            // Entries are listed with backslashes, while the loose original lies under a path with
            // slashes.
            std::string loose = path;
            for (char& c : loose)
                c = c == '\\' ? '/' : c;
            const std::string original = ReadFile(root / loose);
            EXPECT_EQ(length, original.size()) << path;
            EXPECT_EQ(stored, RoundUp32(static_cast<uint32_t>(original.size()))) << path;
            EXPECT_EQ(offset % 32, 0u) << path;

            std::string extracted;
            // Extract writes the stored form, zero fill included: a 33-byte file comes out as 64
            // bytes, of which the listed length marks the first 33 as content.
            ASSERT_EQ(RunCommand(Tool("extract " + Quote(archivePath) + " " + Quote(path)), &extracted), 0);
            EXPECT_EQ(extracted, Stored(original)) << path;
            EXPECT_EQ(extracted.substr(0, length), original) << path;
            ++entries;
        }
        // Without this an empty listing would pass, as the loop would have checked nothing.
        EXPECT_GT(entries, 0);
    }
}

TEST(ArchiveTool, ReadsAnArchiveUnderAnyName)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "hello"}});
    ASSERT_EQ(RunCommand(Tool("pack " + Quote(root.Path()))), 0);
    // Another folder, and a file name that is not the entries' first folder.
    for (const char* copy : {"elsewhere/text.dat", "elsewhere/Backup of text.dat", "elsewhere/text.dat.old"}) {
        SCOPED_TRACE(copy);
        WriteFile(root / copy, ReadFile(root / "data/text.dat"));
        std::string output;
        // The entry is asked for in capitals and with a slash, though it is stored as text\a.txt.
        ASSERT_EQ(RunCommand(Tool("extract " + Quote(root / copy) + " 'TEXT/A.TXT'"), &output), 0);
        EXPECT_EQ(output, Stored("hello"));
        ASSERT_EQ(RunCommand(Tool("list " + Quote(root / copy)), &output), 0);
        // With one entry the data starts at 32 + 288 = 320; the 5 bytes of "hello" take 32 in the
        // archive.
        EXPECT_EQ(output, "text\\a.txt\t" + std::to_string(32 + 288) + "\t32\t5\n");
    }
}

TEST(ArchiveTool, FailuresExitNonZero)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "a"}});
    ASSERT_EQ(RunCommand(Tool("pack " + Quote(root.Path()))), 0);
    const std::string archive = Quote(root / "data/text.dat");
    // In order: no command, an unknown one, a missing folder, a missing archive, an absent entry
    // and an absent argument.
    const std::string cases[] = {
        "",
        "unpack " + archive,
        "pack " + Quote(root / "missing"),
        "list " + Quote(root / "data/none.dat"),
        "extract " + archive + " 'text\\absent.txt'",
        "extract " + archive,
    };
    for (const std::string& arguments : cases) {
        std::string output;
        // Messages are dropped here so that output holds standard output alone, which a failed
        // command must leave empty.
        EXPECT_NE(RunCommand(Tool(arguments) + " 2>/dev/null", &output), 0) << arguments;
        EXPECT_EQ(output, "") << arguments;
    }

    TempDir clash;
    // Needs a file system that tells letter case apart; elsewhere the second file would replace
    // the first and there would be no clash.
    WriteTree(clash.Path(), {{"text/a.txt", "a"}, {"text/A.txt", "b"}});
    std::string messages;
    EXPECT_NE(RunCommand(Tool("pack " + Quote(clash.Path())) + " 2>&1", &messages), 0);
    EXPECT_NE(messages.find("differ only in letter case"), std::string::npos) << messages;
}

// An entry path names its archive by its first folder; one with a leading backslash
// or slash names none, and the tool says so.
TEST(ArchiveTool, EntryPathWithALeadingSeparatorIsExplained)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "a"}});
    ASSERT_EQ(RunCommand(Tool("pack " + Quote(root.Path()))), 0);
    for (const char* entry : {"'\\text\\a.txt'", "'/text/a.txt'"}) {
        SCOPED_TRACE(entry);
        std::string output;
        // The order of the redirections matters: standard error is first joined to the captured
        // output, then standard output alone is thrown away.
        EXPECT_NE(RunCommand(Tool("extract " + Quote(root / "data/text.dat") + " " + entry) + " 2>&1 >/dev/null",
                             &output),
                  0);
        EXPECT_NE(output.find("an entry path begins with its folder name"), std::string::npos) << output;
    }
}
