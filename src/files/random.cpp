#include "files/random.h"

namespace {
unsigned int g_RandomState = 1;
}

void SeedGameRandom(unsigned int seed)
{
    g_RandomState = seed;
}

int GameRandom()
{
    // A linear congruential step keeping the upper 15 bits, as the C runtime's rand does.
    g_RandomState = g_RandomState * 214013u + 2531011u;
    return static_cast<int>((g_RandomState >> 16) & 0x7FFF);
}
