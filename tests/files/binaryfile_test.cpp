// The little-endian FILE helpers: whole values, a short read at the end, raw bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "files/binaryfile.h"
#include "support/support.h"

using namespace testing_support;

TEST(BinaryFile, HelpersReadAndWriteLittleEndian)
{
    TempDir dir;
    const std::string path = dir / "bin";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Low byte first: 0x12345678, then 0xFFFFFFFE, which is -2, then one byte too few for a third
    // value.
    const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xAB};
    // The count is of whole blocks, so nine bytes written give 1.
    EXPECT_EQ(WriteBytes(bytes, sizeof bytes, out), 1u);
    std::fclose(out);

    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    int32_t value = 0;
    EXPECT_EQ(ReadInt32(&value, in), 1u);
    EXPECT_EQ(value, 0x12345678);
    EXPECT_EQ(ReadInt32(&value, in), 1u);
    EXPECT_EQ(value, -2);
    // A value other than zero shows that the short read clears it.
    value = 99;
    EXPECT_EQ(ReadInt32(&value, in), 0u); // one byte left
    EXPECT_EQ(value, 0);
    // Also clears the end-of-file state left by the short read.
    std::rewind(in);
    unsigned char back[9] = {};
    EXPECT_EQ(ReadBytes(back, sizeof back, in), 1u);
    EXPECT_EQ(std::memcmp(back, bytes, sizeof bytes), 0);
    EXPECT_EQ(ReadBytes(back, 1, in), 0u);
    std::fclose(in);
}
