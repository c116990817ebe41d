// The longest span a float timer of the game still counts down. Timers hold seconds in
// a float and lose the frame step each frame; the clock counts whole milliseconds, and
// below 2^14 seconds a float still resolves a millisecond, so every step moves such a
// timer. A longer span would never move at all (600000 less 16 ms is 600000 again),
// and whatever waits for its end would wait for ever.
#pragma once

inline constexpr float kLongestTimer = 16384.0f; // seconds

static_assert(kLongestTimer - 0.001f < kLongestTimer, "a millisecond step still moves the longest timer");
