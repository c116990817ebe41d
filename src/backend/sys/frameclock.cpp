// The frame clock (see frameclock.h).
#include "backend/sys/frameclock.h"

#include "backend/sys/clock.h"

uint32_t FrameNow = 0;
uint32_t FrameLast = 0;

void ResetFrameClock()
{
    FrameNow = sys::TimeGetTime();
    FrameLast = FrameNow;
}
