/*
 * Checks that seeded random draws stay within 0 to kGameRandomMax, both included.
 */
#include <gtest/gtest.h>
#include "platform/random.h"
TEST(Skeleton, RandomRange) { SeedGameRandom(1); for (int i = 0; i < 100; ++i) { int r = GameRandom(); EXPECT_GE(r, 0); EXPECT_LE(r, kGameRandomMax); } }
