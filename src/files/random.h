// The game-wide random generator: 15-bit results (0 to 32767), the range the data
// was tuned for; seeded from the tick count at start-up, seedable in tests.
#pragma once

constexpr int kGameRandomMax = 32767;

void SeedGameRandom(unsigned int seed);
int GameRandom();
