// A scratch working folder for the fuzz targets: the archive cache reads
// "data/<name>.dat" from the working directory, so each target writes its input there.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

inline std::string& FuzzScratchPath()
{
    static std::string path;
    return path;
}

inline int RemoveScratchEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

// The folder goes when the fuzzer exits, so repeated runs leave nothing behind.
inline void RemoveFuzzScratch()
{
    if (!FuzzScratchPath().empty())
        nftw(FuzzScratchPath().c_str(), RemoveScratchEntry, 16, FTW_DEPTH | FTW_PHYS);
}

inline void EnterFuzzScratch()
{
    static bool entered = false;
    if (entered)
        return;
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    pattern += "/marrowick-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0 || mkdir("data", 0700) != 0)
        std::abort();
    FuzzScratchPath() = pattern;
    std::atexit(RemoveFuzzScratch);
    entered = true;
}

inline void WriteFuzzArchive(const char* fileName, const unsigned char* data, size_t size)
{
    FILE* file = std::fopen(fileName, "wb");
    if (!file)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}
