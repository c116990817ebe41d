// Monotonic milliseconds since boot (so the tick count differs between runs and
// seeds the random generator differently), cut to 32 bits.
#include "backend/sys/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace sys {

namespace {

bool g_FakeClockOn = false;
uint32_t g_FakeClock = 0;

uint32_t MonotonicMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u +
                                  static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(milliseconds);
}

} // namespace

uint32_t TimeGetTime()
{
    return g_FakeClockOn ? g_FakeClock : MonotonicMilliseconds();
}

uint32_t GetTickCount()
{
    return TimeGetTime();
}

void SetFakeClock(uint32_t milliseconds)
{
    g_FakeClockOn = true;
    g_FakeClock = milliseconds;
}

void Sleep(uint32_t milliseconds)
{
    if (g_FakeClockOn)
        g_FakeClock += milliseconds;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void AdvanceFakeClock(uint32_t milliseconds)
{
    g_FakeClock += milliseconds;
}

void UseRealClock()
{
    g_FakeClockOn = false;
}

} // namespace sys
