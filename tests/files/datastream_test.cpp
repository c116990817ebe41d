// Data streams: reads and seeks at the edges of the block, line reads cut at the
// buffer, and streams opened from the archives.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_fixture.h"
#include "base/warning.h"
#include "files/datastream.h"
#include "support/support.h"

using namespace archive_fixture;
using namespace testing_support;

namespace {

// A stream over a copy of bytes, as OpenDataStream would give.
CDataStream* MakeStream(const std::string& bytes)
{
    return OpenDataStreamOverCopy(bytes.data(), bytes.size());
}

} // namespace

TEST(DataStream, ReadsAreCutAtTheEnd)
{
    CDataStream* stream = MakeStream("0123456789");
    char buffer[32] = {};
    EXPECT_EQ(ReadDataStream(buffer, 2, 3, stream), 6u); // bytes, not elements
    EXPECT_EQ(std::string(buffer, 6), "012345");
    EXPECT_EQ(ReadDataStream(buffer, 4, 4, stream), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(ReadDataStream(buffer, 1, 1, stream), 0u);
    EXPECT_EQ(TellDataStream(stream), 10);
    // An element count whose product overflows is cut like any other request.
    ASSERT_EQ(SeekDataStream(stream, 8, SEEK_SET), 0);
    EXPECT_EQ(ReadDataStream(buffer, SIZE_MAX / 2, 4, stream), 2u);
    EXPECT_EQ(CloseDataStream(stream), 0);
}

TEST(DataStream, Seeks)
{
    struct Case {
        const char* name;
        long start;
        long offset;
        int origin;
        int result;
        long position;
    };
    const Case cases[] = {
        {"set", 3, 7, SEEK_SET, 0, 7},
        {"current", 3, 4, SEEK_CUR, 0, 7},
        {"current back", 5, -5, SEEK_CUR, 0, 0},
        {"end", 3, -2, SEEK_END, 0, 8},
        {"end exactly", 3, 0, SEEK_END, 0, 10},
        {"past the end", 3, 5, SEEK_END, 0, 15},
        {"set before the start", 3, -1, SEEK_SET, -1, 3},
        {"current before the start", 3, -4, SEEK_CUR, -1, 3},
        {"end before the start", 3, -11, SEEK_END, -1, 3},
        {"unknown origin", 3, 1, 17, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataStream* stream = MakeStream("0123456789");
        ASSERT_EQ(SeekDataStream(stream, c.start, SEEK_SET), 0);
        {
            CWarningCapture capture;
            EXPECT_EQ(SeekDataStream(stream, c.offset, c.origin), c.result);
            // A refused seek is told; an origin no caller uses is refused without a word.
            EXPECT_EQ(capture.Warnings(WarnArea::kFiles).size(), c.result != 0 && c.origin != 17 ? 1u : 0u)
                << capture.Lines();
            EXPECT_EQ(capture.Warnings(WarnArea::kFiles), capture.Warnings());
        }
        EXPECT_EQ(TellDataStream(stream), c.position);
        char byte;
        EXPECT_EQ(ReadDataStream(&byte, 1, 1, stream), c.position < 10 ? 1u : 0u);
        EXPECT_EQ(ReadDataStreamLine(&byte, 1, stream) != nullptr, c.position < 9);
        CloseDataStream(stream);
    }
}

TEST(DataStream, SavedPositionIsRestored)
{
    CDataStream* stream = MakeStream("abcdef");
    SeekDataStream(stream, 2, SEEK_SET);
    int32_t saved = -1;
    EXPECT_EQ(GetDataStreamPos(stream, &saved), 0);
    EXPECT_EQ(saved, 2);
    SeekDataStream(stream, 0, SEEK_END);
    EXPECT_EQ(SetDataStreamPos(stream, &saved), 0);
    char byte = 0;
    ReadDataStream(&byte, 1, 1, stream);
    EXPECT_EQ(byte, 'c');
    CloseDataStream(stream);
}

TEST(DataStream, LinesAreCutAtTheBufferAndTheRestSkipped)
{
    // Lines of size - 2, size - 1, size and size + 1 bytes, the newline counted.
    const int size = 8;
    struct Case {
        std::string line;
        std::string kept;
    };
    const Case cases[] = {
        {"abcde\n", "abcde\n"},
        {"abcdef\n", "abcdef\n"},
        {"abcdefg\n", "abcdefg"},
        {"abcdefgh\n", "abcdefg"},
        {"no newline", "no newl"},
        {"\r\n", "\r\n"},
        {"\n", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const bool hasNewline = c.line.back() == '\n';
        CDataStream* stream = MakeStream(hasNewline ? c.line + "next\n" : c.line);
        char buffer[size];
        ASSERT_NE(ReadDataStreamLine(buffer, size, stream), nullptr);
        EXPECT_EQ(std::string(buffer), c.kept);
        char* next = ReadDataStreamLine(buffer, size, stream);
        if (hasNewline) {
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(std::string(buffer), "next\n");
        } else {
            EXPECT_EQ(next, nullptr); // the unterminated line ran to the end
        }
        EXPECT_EQ(ReadDataStreamLine(buffer, size, stream), nullptr);
        CloseDataStream(stream);
    }
}

TEST(DataStream, OpensArchiveEntries)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/t.txt", "line one\nline two"}});
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());

    EXPECT_EQ(OpenDataStream("", "rb"), nullptr);
    EXPECT_EQ(OpenDataStream(nullptr, "rb"), nullptr);
    EXPECT_EQ(OpenDataStream("text\\missing.txt", "rb"), nullptr);

    CDataStream* stream = OpenDataStream("TEXT\\T.TXT", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->size, 32);
    char buffer[64];
    ASSERT_NE(ReadDataStreamLine(buffer, sizeof buffer, stream), nullptr);
    EXPECT_STREQ(buffer, "line one\n");
    // The last line runs into the zero fill: the text ends at its zero byte.
    ASSERT_NE(ReadDataStreamLine(buffer, sizeof buffer, stream), nullptr);
    EXPECT_STREQ(buffer, "line two");
    EXPECT_EQ(ReadDataStreamLine(buffer, sizeof buffer, stream), nullptr);
    EXPECT_EQ(CloseDataStream(stream), 0);
}
