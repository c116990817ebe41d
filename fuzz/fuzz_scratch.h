// A scratch folder for the fuzz targets: each target writes its input there as an
// archive under data/ or as a loose file, and reads it back through a cache over
// FuzzDataFolder() and the loose files of the game folder, which the scratch becomes.
// The working directory stays where libFuzzer was started, so relative corpus and
// artifact paths keep their meaning.
#pragma once

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "backend/sys/loosefile.h"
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

// Makes the folder with its data/ and makes it the game folder, once.
inline void MakeFuzzScratch()
{
    if (!FuzzScratchPath().empty())
        return;
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    pattern += "/marrowick-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()) || mkdir((pattern + "/data").c_str(), 0700) != 0)
        std::abort();
    FuzzScratchPath() = pattern;
    std::atexit(RemoveFuzzScratch);
    sys::SetGameFolder(pattern);
}

// A file or folder of the scratch, named relative to it.
inline std::string FuzzPath(const char* name)
{
    MakeFuzzScratch();
    return FuzzScratchPath() + "/" + name;
}

// The folder to give the archive cache.
inline std::string FuzzDataFolder()
{
    return FuzzPath("data");
}

inline void WriteFuzzArchive(const char* name, const unsigned char* data, size_t size)
{
    FILE* file = std::fopen(FuzzPath(name).c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// Writes archiveFile (relative to the scratch) as the packer would for one entry at
// entryPath holding the input (zero-filled to a multiple of 32).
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
