// The small services: clock, single-instance guard, memory status, message boxes
// and the code page conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "backend/sys/clock.h"
#include "backend/sys/encoding.h"
#include "backend/sys/instance.h"
#include "backend/sys/memory.h"
#include "backend/sys/messagebox.h"
#include "support/backends.h"

namespace {

// Calls each service directly and checks its results at the edges: a clock that wraps, a name
// already held, memory figures of zero, bytes without a character. The fake clock, the memory
// figures and the recorded message boxes are state shared by the whole process. The tests that
// replace the clock or the figures therefore put the real ones back, and the message box test
// empties the record before it counts.
TEST(SysClock, StepsAreTheUnsignedDifferenceAlsoAcrossTheWrap)
{
    sys::SetFakeClock(0xFFFFFFF0u);
    const uint32_t before = sys::TimeGetTime();
    // The sum passes 32 bits and leaves 0x10; 0x10 minus 0xFFFFFFF0 is again 0x20 in unsigned
    // arithmetic.
    sys::AdvanceFakeClock(0x20);
    const uint32_t after = sys::TimeGetTime();
    EXPECT_EQ(static_cast<uint32_t>(after - before), 0x20u);
    EXPECT_EQ(sys::GetTickCount(), after);
    sys::UseRealClock();

    const uint32_t first = sys::TimeGetTime();
    const uint32_t second = sys::TimeGetTime();
    // A clock that stepped back would give a huge unsigned difference, so the one bound catches
    // that too.
    EXPECT_LT(static_cast<uint32_t>(second - first), 1000u) << "monotonic, not a wall clock";
}

TEST(SysInstanceGuard, OnlyOneHolderOfANameAtATime)
{
    // Starts as true so that the false expected below must come from the call.
    bool exists = true;
    sys::HANDLE first = sys::CreateInstanceGuard("Guard test \x93title\x94/..", &exists);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(exists);

    sys::HANDLE second = sys::CreateInstanceGuard("Guard test \x93title\x94/..", &exists);
    // A taken name still gives a handle, which has to be closed; only the flag tells that another
    // holder exists.
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(exists);
    sys::CloseInstanceGuard(second);

    sys::HANDLE other = sys::CreateInstanceGuard("Guard test other", &exists);
    EXPECT_FALSE(exists);
    sys::CloseInstanceGuard(other);

    sys::CloseInstanceGuard(first);
    sys::HANDLE again = sys::CreateInstanceGuard("Guard test \x93title\x94/..", &exists);
    EXPECT_FALSE(exists) << "the name is free once its holder closes it";
    sys::CloseInstanceGuard(again);

    EXPECT_EQ(sys::CreateInstanceGuard("", &exists), nullptr) << "an empty name gives no guard";
    EXPECT_FALSE(exists);
}

// Titles longer than the socket name can hold are told apart by all their bytes:
// two that share a long beginning do not block each other.
TEST(SysInstanceGuard, LongTitlesSharingABeginningAreDifferentNames)
{
    const std::string stem(150, 'T');
    bool exists = true;
    sys::HANDLE first = sys::CreateInstanceGuard((stem + " one").c_str(), &exists);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(exists);
    sys::HANDLE second = sys::CreateInstanceGuard((stem + " two").c_str(), &exists);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(exists) << "another title, though the first 150 bytes agree";
    // Asked for while the first guard is open, this shows that a long name still matches itself.
    sys::HANDLE same = sys::CreateInstanceGuard((stem + " one").c_str(), &exists);
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(exists) << "the same long title is held";
    for (sys::HANDLE guard : {same, second, first})
        sys::CloseInstanceGuard(guard);
}

TEST(SysMemoryStatus, RealFiguresAreNeverZeroAndTheHookReplacesThem)
{
    sys::MEMORYSTATUS status;
    sys::GlobalMemoryStatus(&status);
    EXPECT_GT(status.totalPageFile, 0u);
    EXPECT_GT(status.availPageFile, 0u);
    EXPECT_GT(status.totalVirtual, 0u);
    EXPECT_GT(status.availVirtual, 0u);

    sys::MEMORYSTATUS zero;
    sys::SetMemoryStatus(&zero);
    sys::GlobalMemoryStatus(&status);
    EXPECT_EQ(status.availPageFile, 0u);
    // Null brings the real figures back, as the last check shows.
    sys::SetMemoryStatus(nullptr);
    sys::GlobalMemoryStatus(&status);
    EXPECT_GT(status.availPageFile, 0u);
}

TEST(SysMessageBox, TestBuildsRecordTheBoxAndPrintItOnStandardError)
{
    // The record is kept between tests, and the count of one below needs it empty.
    testing_support::RecordedMessageBoxes().clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sys::MessageBox(nullptr, "Caf\xE9 closed", "Error", sys::MB_OK), sys::IDOK);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "Error: Caf\xC3\xA9 closed\n") << "UTF-8 on the terminal";
    ASSERT_EQ(testing_support::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(testing_support::RecordedMessageBoxes()[0].caption, "Error");
    // The record keeps the caller's Windows-1252 bytes; only the printed line is converted.
    EXPECT_EQ(testing_support::RecordedMessageBoxes()[0].text, "Caf\xE9 closed");
}

// One byte can grow to three: 0x80 becomes the euro sign's E2 82 AC, while 0xE9 and 0x9F take two
// each.
TEST(SysEncoding, Windows1252ToUtf8AndBack)
{
    EXPECT_EQ(sys::Cp1252ToUtf8("A\x80\xE9\x9F"), "A\xE2\x82\xAC\xC3\xA9\xC5\xB8");
    EXPECT_EQ(sys::Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD") << "undefined bytes become the replacement character";
    EXPECT_EQ(sys::UnicodeToCp1252(0x20AC), 0x80);
    EXPECT_EQ(sys::UnicodeToCp1252(0xE9), 0xE9);
    // The result is wider than a byte, so -1 for a character outside the code page cannot be
    // mistaken for one of its bytes.
    EXPECT_EQ(sys::UnicodeToCp1252(0x4E2D), -1);
}

} // namespace
