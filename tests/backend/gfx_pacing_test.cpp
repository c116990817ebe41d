// Present's stand-in for the vertical blank: the software renderer of the headless
// drivers cannot wait for it, so Present itself keeps presents a refresh apart, with
// the immediate interval of full screen as well (a desktop window shows no more
// frames than the display refreshes). Read on the fake
// clock, which a wait moves on instead of sleeping.
#include <gtest/gtest.h>

#include <string>

#include "backend/gfx/device.h"
#include "backend/sys/clock.h"
#include "support/drawing.h"

namespace {

struct PacingCase {
    const char* name;
    bool fullScreen;      // the immediate interval, as full screen presents
    uint32_t frameWork;   // milliseconds of clock each frame takes before presenting
    uint32_t leastPerFrame;
    uint32_t mostPerFrame;
};

class GfxPacingClock : public ::testing::Test {
protected:
    void TearDown() override { sys::UseRealClock(); }
};

class GfxPacing : public GfxPacingClock, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(GfxPacing, PresentsAreARefreshApart)
{
    const PacingCase& c = GetParam();
    testing_support::CHeadlessDevice headless(c.fullScreen);
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);
    constexpr int kFrames = 60;
    constexpr uint32_t kStart = 5000;
    sys::SetFakeClock(kStart);
    ASSERT_EQ(device->Present(), gfx::Result::Ok); // the first has nothing to wait for
    EXPECT_EQ(sys::TimeGetTime(), kStart);
    for (int i = 0; i < kFrames; ++i) {
        sys::AdvanceFakeClock(c.frameWork);
        ASSERT_EQ(device->Present(), gfx::Result::Ok);
    }
    const uint32_t elapsed = sys::TimeGetTime() - kStart;
    EXPECT_GE(elapsed, kFrames * c.leastPerFrame);
    EXPECT_LE(elapsed, kFrames * c.mostPerFrame);
}

// The dummy display runs at 60 Hz: a refresh is 16.7 ms, less the slack kept for a
// display that rounds its rate down.
INSTANTIATE_TEST_SUITE_P(
    Intervals, GfxPacing,
    ::testing::Values(PacingCase{"WindowWithNothingToDrawWaits", false, 0, 14, 17},
                      PacingCase{"WindowWaitsOnlyForTheRest", false, 10, 14, 17},
                      PacingCase{"SlowFramesAreNotHeldFurther", false, 40, 40, 40},
                      PacingCase{"FullScreenIsPacedToo", true, 0, 14, 17}),
    [](const ::testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

TEST_F(GfxPacingClock, AClockSetBackIsNoReasonToWait)
{
    testing_support::CHeadlessDevice headless(false);
    gfx::CDevice* device = headless.Get();
    ASSERT_NE(device, nullptr);
    sys::SetFakeClock(90000);
    device->Present();
    sys::SetFakeClock(1000);
    device->Present();
    EXPECT_EQ(sys::TimeGetTime(), 1000u);
}

} // namespace
