// The millisecond clock and the tick count: milliseconds of a monotonic clock in
// 32 bits, wrapping after 49.7 days. Take steps as the unsigned difference of two
// readings, which stays right across the wrap.
#pragma once

#include <cstdint>

namespace sys {

uint32_t TimeGetTime();
uint32_t GetTickCount();
// Waits that long. On the fake clock no time passes: the clock moves on instead, so
// a wait shows in the readings (and the frame steps) as it would on the real one.
void Sleep(uint32_t milliseconds);

// The clock source: the monotonic clock by default. A fake clock stands still until
// set or advanced, so that frame steps are exact (tests and benchmarks choose it);
// the readings above come from it, and Sleep advances it, until UseRealClock.
void SetFakeClock(uint32_t milliseconds);
void AdvanceFakeClock(uint32_t milliseconds);
void UseRealClock();

} // namespace sys
