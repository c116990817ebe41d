// Fuzzes the archive directory and entry reads: the input is an archive file
// "data/fuzz.dat"; every entry is looked up, read whole and walked as a stream.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "files/datastream.h"
#include "files/filecache.h"

namespace {

// Each run writes its input over the last archive, builds a new cache on it and points g_FileCache
// there before the directory is read. Matching entries are then read as a block and through
// WalkStream, which mixes line reads, block reads and seeks. An enumeration of the folder ends the
// run.
void WalkStream(CDataStream* stream)
{
    char line[7];
    while (ReadDataStreamLine(line, sizeof line, stream)) {
    }
    unsigned char bytes[40];
    // The read below asks for 40 bytes with at most 3 left; on a stream shorter than 3 the seek
    // itself aims before the start.
    SeekDataStream(stream, -3, SEEK_END);
    ReadDataStream(bytes, 4, 10, stream);
    SeekDataStream(stream, 5, SEEK_CUR);
    ReadDataStream(bytes, 1, sizeof bytes, stream);
    SeekDataStream(stream, -1000, SEEK_CUR);
    SeekDataStream(stream, 1, SEEK_SET);
    ReadDataStream(bytes, 3, 3, stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeFuzzScratch();
    WriteFuzzArchive("data/fuzz.dat", data, size);

    CFileCache cache(FuzzDataFolder());
    g_FileCache = &cache;
    CachedArchive* archive = cache.CacheFile("fuzz");
    if (!archive)
        return 0;
    size_t walked = 0;
    for (const ArchiveEntry& entry : archive->entries) {
        // Counted ahead of the name check, so skipped entries use up the limit of 64 too.
        if (++walked > 64)
            break;
        if (std::strncmp(entry.path, "fuzz", 4) != 0)
            continue; // another first folder would name another archive
        int32_t blockSize = 0;
        unsigned char* block = cache.GetFile(entry.path, &blockSize);
        if (block) {
            // Volatile keeps the compiler from dropping the loop, so each byte up to blockSize is
            // really read.
            volatile unsigned char sum = 0;
            for (int32_t i = 0; i < blockSize; ++i)
                sum = sum + block[i];
            cache.FreeFile(block);
        }
        cache.HasFile(entry.path);
        if (CDataStream* stream = OpenDataStream(entry.path, "rb")) {
            WalkStream(stream);
            CloseDataStream(stream);
        }
    }
    char path[256];
    if (cache.BeginEnum("fuzz\\")) {
        while (cache.GetNextEntry("fuzz", path, sizeof path, ".")) {
        }
    }
    return 0;
}
