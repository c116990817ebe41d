// The millisecond clock and the tick count: milliseconds of a monotonic clock in
// 32 bits, wrapping after 49.7 days. Take steps as the unsigned difference of two
// readings, which stays right across the wrap.
#pragma once

#include <cstdint>

namespace sys {

uint32_t TimeGetTime();
uint32_t GetTickCount();

#if MARROWICK_TEST_HOOKS
namespace test {
// Both clocks read this value until UseRealClock.
void SetFakeClock(uint32_t milliseconds);
void AdvanceFakeClock(uint32_t milliseconds);
void UseRealClock();
} // namespace test
#endif

} // namespace sys
