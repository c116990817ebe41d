// The once-per-script warnings keep a bounded memory: conditions made anew without end
// (as a fuzzer or a game building texts at run time makes them) are told once each
// while the latest are remembered, and what the game holds stays flat however many
// there were and however long their texts. Run in a child process, so that the flood
// leaves this process's memory of told warnings as it was.
#include <gtest/gtest.h>

#include <string>

#include "base/warning.h"
#include "script/condition.h"
#include "script/scriptwarnings.h"
#include "support/support.h"

namespace {

// A condition of about 16 KB whose keyword no table knows, different for each number.
std::string UnknownKeyword(int n)
{
    return "sw_frob" + std::to_string(n) + " " + std::string(16000, 'x');
}

// The warning lines that evaluating the condition tells now.
size_t Told(const std::string& condition, CWarningCapture& capture)
{
    EvaluateCondition(condition.c_str());
    return capture.Take().size();
}

} // namespace

TEST(ScriptWarnings, ConditionsWithoutEndAreToldOnceEachInAFixedMemory)
{
    constexpr int kConditions = 30000; // some 480 MB of texts, were they all kept
    const long long growth = testing_support::PeakResidentGrowthInChild([] {
        CWarningCapture capture;
        EXPECT_EQ(Told(UnknownKeyword(0), capture), 1u);
        EXPECT_EQ(Told(UnknownKeyword(0), capture), 0u) << "told once";
        for (int n = 1; n < kConditions; ++n)
            ASSERT_EQ(Told(UnknownKeyword(n), capture), 1u) << n;
        // The latest are still remembered; the first was forgotten long ago, so it is
        // told again when it comes back.
        EXPECT_EQ(Told(UnknownKeyword(kConditions - 1), capture), 0u);
        EXPECT_EQ(Told(UnknownKeyword(kConditions - static_cast<int>(kRememberedScriptWarnings) + 1), capture), 0u);
        EXPECT_EQ(Told(UnknownKeyword(0), capture), 1u);
    });
    ASSERT_GE(growth, 0) << "the child failed";
    if (testing_support::kResidentMemoryIsTheCheckers)
        GTEST_SKIP() << "resident memory under the address checker holds its quarantine";
    EXPECT_LT(growth, 48ll << 20);
}
