// The frame clock: the millisecond clock at this frame and the previous one. The
// frame loop takes each step as their unsigned difference (so the clock may wrap);
// whoever makes a long pause harmless (activation, a scene just opened) restarts it.
// It lies below its users so that the scene manager need not reach into the shell.
#pragma once

#include <cstdint>

extern uint32_t FrameNow;
extern uint32_t FrameLast;

// Both readings become now: the next step is counted from here.
void ResetFrameClock();
