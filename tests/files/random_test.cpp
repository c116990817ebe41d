// The game-wide random generator keeps the 15-bit range the data was tuned for.
#include <gtest/gtest.h>

#include "files/random.h"

TEST(GameRandom, StaysInFifteenBitRange)
{
    SeedGameRandom(1);
    for (int i = 0; i < 100; ++i) {
        const int r = GameRandom();
        EXPECT_GE(r, 0);
        EXPECT_LE(r, kGameRandomMax);
    }
}
