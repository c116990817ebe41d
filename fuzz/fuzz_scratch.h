// A scratch working folder for the fuzz targets: the archive cache reads
// "data/<name>.dat" from the working directory, so each target writes its input there.
#pragma once

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "files/filecache.h"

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

// Writes archiveFile as the packer would for one entry at entryPath holding the input
// (zero-filled to a multiple of 32).
inline void WriteOneEntryArchive(const char* archiveFile, const char* entryPath, const uint8_t* data, size_t size)
{
    const size_t dataOffset = kArchiveHeaderSize + kArchiveEntrySize;
    const size_t stored = (size + 31) & ~size_t{31};
    std::string archive(dataOffset + stored, '\0');
    const auto put32 = [&archive](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            archive[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put32(0, 1);
    std::memcpy(&archive[kArchiveHeaderSize], entryPath, std::strlen(entryPath));
    put32(kArchiveHeaderSize + 256, static_cast<uint32_t>(dataOffset));
    put32(kArchiveHeaderSize + 260, static_cast<uint32_t>(stored));
    put32(kArchiveHeaderSize + 264, static_cast<uint32_t>(size));
    if (size > 0)
        std::memcpy(&archive[dataOffset], data, size);
    WriteFuzzArchive(archiveFile, reinterpret_cast<const unsigned char*>(archive.data()), archive.size());
}
