// The packed sample game for the benchmarks that read it: its folder becomes the game
// folder (its loose files are found there) and its data folder the cache's, so the
// working directory stays wherever the benchmark was started.
#pragma once

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "backend/sys/loosefile.h"

inline std::string SampleDataFolder()
{
    return std::string(MARROWICK_GAME_DIR) + "/data";
}

// False, with a message, when the sample game has not been built.
inline bool UseSampleGame()
{
    struct stat info;
    if (stat(SampleDataFolder().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "bench: no sample game at %s (build the sample game first)\n", MARROWICK_GAME_DIR);
        return false;
    }
    sys::SetGameFolder(MARROWICK_GAME_DIR);
    return true;
}
