// Text tables: lines cut at each reader's buffer, line ends, quoted cells, tab runs,
// SplitTokens, and the interface-style table rules, on fixtures packed into a text
// archive and on the sample game's own interface table.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_fixture.h"
#include "files/helpers.h"
#include "files/texttable.h"
#include "support/support.h"

using namespace archive_fixture;
using namespace testing_support;

namespace {

// Gives an empty list when the file cannot be opened, so a caller that expects lines must check
// the count before indexing.
std::vector<std::string> ReadAllLines(const char* path, int size)
{
    std::vector<std::string> lines;
    CDataStream* stream = OpenTextFile(path);
    if (!stream)
        return lines;
    // The buffer has exactly the size the reader is told, terminator included, so at most size - 1
    // characters of a line can come back.
    std::vector<char> buffer(static_cast<size_t>(size));
    // Each line is copied out before the next read overwrites the shared buffer.
    while (ReadTextLine(buffer.data(), size, stream))
        lines.push_back(buffer.data());
    CloseDataStream(stream);
    return lines;
}

std::string Unquoted(const char* cell)
{
    // The old text must be gone after the call. Starting from an empty string would hide a
    // CopyUnquoted that leaves its output untouched for an empty or null cell.
    std::string text = "stale";
    CopyUnquoted(text, cell);
    return text;
}

} // namespace

TEST(TextTable, LinesAreCutAtEachReadersBuffer)
{
    TempDir root;
    std::vector<LooseFile> files;
    for (int size : {kPuzzleLineSize, kInterfaceLineSize, kNodeLineSize}) {
        // With a size of 10, this line has 9 characters and just fits with its terminator, while
        // the next one has 10 and must lose its last.
        const std::string whole(static_cast<size_t>(size - 1), 'w');
        const std::string longer(static_cast<size_t>(size), 'c');
        files.push_back({"text/lines" + std::to_string(size) + ".txt", whole + "\n" + longer + "\r\nafter\n"});
    }
    // The order matters: the tree is written, then packed, and only then opened through the cache.
    // Paths use forward slashes on disk and backslashes in lookups.
    WriteTree(root.Path(), files);
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());

    for (int size : {kPuzzleLineSize, kInterfaceLineSize, kNodeLineSize}) {
        SCOPED_TRACE(size);
        const std::string path = "text\\lines" + std::to_string(size) + ".txt";
        const std::vector<std::string> lines = ReadAllLines(path.c_str(), size);
        // Four lines and no more: the cut-off end of the long line must not come back as a line of
        // its own. The count is asserted because the checks below index the list.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], std::string(static_cast<size_t>(size - 1), 'w'));
        EXPECT_EQ(lines[1], std::string(static_cast<size_t>(size - 1), 'c')); // last character and line end dropped
        EXPECT_EQ(lines[2], "after");
        EXPECT_EQ(lines[3], ""); // the zero fill reads as an empty last line
    }
}

TEST(TextTable, LineEnds)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/ends.txt", "crlf\r\nlf\n\nlone\rcr\r\n\r\nlast"}});
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());
    // A carriage return is dropped only before a line feed; alone it stays in the text. The last
    // line has no line end, so no empty line follows it.
    EXPECT_EQ(ReadAllLines("text\\ends.txt", 64),
              (std::vector<std::string>{"crlf", "lf", "", "lone\rcr", "", "last"}));
    EXPECT_EQ(OpenTextFile("text\\absent.txt"), nullptr);
}

TEST(TextTable, CopyUnquoted)
{
    struct Case {
        const char* cell;
        const char* text;
    };
    // The outer quotes go only when both ends have one, so a cell with just an opening or closing
    // quote keeps it. Inside, a run of quotes shrinks to one: a""""b gives a"b, not two quotes.
    const Case cases[] = {
        {"\"a\"\"b\"", "a\"b"},
        {"\"quoted\"", "quoted"},
        {"plain", "plain"},
        {"\"", ""},
        {"\"\"", ""},
        {"\"\"\"\"", "\""},
        {"a\"\"\"\"b", "a\"b"},
        {"\"open", "\"open"},
        {"close\"", "close\""},
        {"say \"\"hi\"\"", "say \"hi\""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Unquoted(c.cell), c.text) << c.cell;
    EXPECT_EQ(Unquoted(nullptr), "");
}

TEST(TextTable, SplitTokens)
{
    std::string a, b, c, d, e;
    SplitTokens("one two three", " ", &a, &b, &c, &d, &e);
    EXPECT_EQ(std::vector<std::string>({a, b, c, d, e}), std::vector<std::string>({"one", "two", "three", "", ""}));

    SplitTokens("one two three four five six seven", " ", &a, &b, &c, &d, &e);
    // With more tokens than outputs, the last output collects the rest with the separators
    // dropped: five, six and seven become "fivesixseven".
    EXPECT_EQ(std::vector<std::string>({a, b, c, d, e}),
              std::vector<std::string>({"one", "two", "three", "four", "fivesixseven"}));

    // Runs of tabs and leading tabs separate like one: an empty cell does not exist.
    SplitTokens("\tkey\t\t\ttext\t\tthird\n", "\t\n", &a, &b, &c, &d, &e);
    // The last two outputs still held "four" and "fivesixseven" from the call before, so this also
    // shows that unused outputs are cleared.
    EXPECT_EQ(std::vector<std::string>({a, b, c, d, e}), std::vector<std::string>({"key", "text", "third", "", ""}));

    // Filling stops at the first output not given; the later ones are still cleared.
    c = "stale";
    SplitTokens("one two three", " ", &a, nullptr, &c);
    EXPECT_EQ(a, "one");
    EXPECT_EQ(c, "");

    SplitTokens("   ", " ", &a, &b);
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "");

    // The work copy holds 259 characters: a longer text is cut there.
    const std::string longText = std::string(250, 'x') + " " + std::string(20, 'y');
    SplitTokens(longText.c_str(), " ", &a, &b);
    EXPECT_EQ(a, std::string(250, 'x'));
    // The 250 x's and the space take 251 of the 259 characters, which leaves room for 8 of the 20
    // y's.
    EXPECT_EQ(b, std::string(8, 'y'));
}

// The heading line gives no row. A third cell replaces the second in "over", but the single
// characters 0 and x leave the second cell standing. A key without a text is still a row.
TEST(InterfaceTable, Rules)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/ui.txt",
                             "key\ttext\toverride\r\n"
                             "Hello\tHi there\r\n"
                             "zero\tkept\t0\n"
                             "single\tkept too\tx\n"
                             "over\tplain\t\"\"\"Better\"\" text\"\n"
                             "tabs\t\t\t\"quoted \"\"cell\"\"\"\n"
                             "key only\n"
                             "ok\tOK\n"
                             "last\tone more\n"}});
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());

    // The row put in beforehand must not survive the read.
    std::vector<InterfaceRow> rows = {{"stale", "row"}};
    ASSERT_TRUE(ReadInterfaceTable("text\\ui.txt", rows));
    std::vector<std::pair<std::string, std::string>> got;
    // Pairs compare member by member, so the check below covers the order of the rows as well as
    // their contents.
    for (const InterfaceRow& row : rows)
        got.emplace_back(row.key, row.text);
    // "ok\tOK" has five characters and is a row; the zero fill after the last row ends the table.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Hello", "Hi there"},  {"zero", "kept"}, {"single", "kept too"}, {"over", "\"Better\" text"},
        {"tabs", "quoted \"cell\""}, {"key only", ""}, {"ok", "OK"}, {"last", "one more"}};
    EXPECT_EQ(got, expected);

    // A failed read also empties the rows left by the successful one above.
    EXPECT_FALSE(ReadInterfaceTable("text\\absent.txt", rows));
    EXPECT_TRUE(rows.empty());
}

// A line of three characters ("a", tab, "b") and a blank line both stop the reading, so "second"
// is never reached although it is well formed. Stopping this way still counts as success.
TEST(InterfaceTable, ShortLineEndsTheTable)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/ui.txt", "header\nfirst\tone\na\tb\r\nsecond\ttwo\n"},
                            {"text/blank.txt", "header\nfirst\tone\n\nsecond\ttwo\n"},
                            {"text/header.txt", "key\ttext\n"}});
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());
    for (const char* path : {"text\\ui.txt", "text\\blank.txt"}) {
        std::vector<InterfaceRow> rows;
        ASSERT_TRUE(ReadInterfaceTable(path, rows));
        ASSERT_EQ(rows.size(), 1u) << path;
        EXPECT_EQ(rows[0].key, "first");
    }
    std::vector<InterfaceRow> rows;
    // A table with nothing but its heading is read successfully with no rows, unlike an absent
    // file, which returns false.
    EXPECT_TRUE(ReadInterfaceTable("text\\header.txt", rows));
    EXPECT_TRUE(rows.empty());
}

TEST(InterfaceTable, SampleGameTexts)
{
    CacheIn cache(GameDir());
    std::vector<InterfaceRow> rows;
    ASSERT_TRUE(ReadInterfaceTable("text\\interface.txt", rows));
    // Finds the first row whose key matches, ignoring case. Both returns must be std::string,
    // since the lambda's return type is deduced from them.
    auto text = [&](const char* key) {
        for (const InterfaceRow& row : rows) {
            if (EqualsNoCase(row.key, key))
                return row.text;
        }
        // A marker instead of an empty string, because a row may exist with an empty text.
        return std::string("<missing>");
    };
    EXPECT_EQ(text("TITLE"), "Marrowick");
    for (const char* key : {"error1", "error2", "error5", "error6", "resolution1", "resolution2"})
        EXPECT_NE(text(key), "<missing>") << key;
    EXPECT_EQ(text("error2"), "The game is already running. Only one copy can run at a time.");
    EXPECT_EQ(text("resolution2"),
              "The desktop is 1024 by 768 pixels or smaller, so the game will run in full screen.");
    EXPECT_EQ(text("pause2"), "Click in the window to go on \"playing\".");
}
