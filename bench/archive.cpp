// Reading every entry of a large archive through CFileCache::GetFile, against
// seeking and reading the same bytes from the same file with plain fread.
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "bench_tree.h"
#include "files/filecache.h"
#include "files/random.h"

namespace {

// Builds and packs the tree once, then keeps the archive's entry list for both benchmarks to walk
// in the same order. The cache is built from the tree's data folder, so tree must stay declared
// before it; destruction then also drops the cache before the folder is removed.
struct Fixture {
    CBenchTree tree;
    CFileCache cache{tree.DataFolder()};
    std::vector<ArchiveEntry> entries;

    Fixture()
    {
        g_FileCache = &cache;
        // 600 files of 1 to 96 KiB in 30 folders, about 29 MiB.
        SeedGameRandom(7);
        for (int i = 0; i < 600; ++i) {
            // Multiplying before dividing keeps the fraction: a draw of 16384 gives 1024 + 48640 =
            // 49664 bytes.
            const size_t length = 1024 + static_cast<size_t>(GameRandom()) * 95 * 1024 / 32768;
            std::string bytes(length, static_cast<char>('a' + i % 26));
            tree.Write("scenes/room" + std::to_string(i % 30) + "/image_" + std::to_string(i) + ".png", bytes);
        }
        // Must precede CacheFile, which opens the archive this writes.
        tree.Pack();
        CachedArchive* archive = cache.CacheFile("scenes");
        if (!archive)
            std::abort();
        entries = archive->entries;
    }
};

Fixture& Shared()
{
    // Built on the first call, which both benchmarks make before their timed loops.
    static Fixture fixture;
    return fixture;
}

void BM_GetFile(benchmark::State& state)
{
    Fixture& f = Shared();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const ArchiveEntry& entry : f.entries) {
            int32_t size = 0;
            unsigned char* block = f.cache.GetFile(entry.path, &size);
            // Reading a middle byte keeps the result in use; files hold at least 1024 bytes, so
            // the index is in range.
            benchmark::DoNotOptimize(block[size / 2]);
            f.cache.FreeFile(block);
            bytes += size;
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_GetFile)->Unit(benchmark::kMillisecond);

void BM_RawFread(benchmark::State& state)
{
    Fixture& f = Shared();
    FILE* file = std::fopen((f.tree.DataFolder() + "/scenes.dat").c_str(), "rb");
    if (!file)
        std::abort();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const ArchiveEntry& entry : f.entries) {
            unsigned char* block = new unsigned char[entry.storedSize];
            std::fseek(file, static_cast<long>(entry.offset), SEEK_SET);
            // Read as one item, so a short read returns 0 and aborts.
            if (std::fread(block, entry.storedSize, 1, file) != 1)
                std::abort();
            benchmark::DoNotOptimize(block[entry.storedSize / 2]);
            delete[] block;
            bytes += entry.storedSize;
        }
    }
    std::fclose(file);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RawFread)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The names must match the registered ones, or no ratio is printed; 12 ms against 10 ms prints
    // 1.20, ok.
    return RunWithRatios(argc, argv, {{"BM_GetFile", "BM_RawFread"}}, 1.5);
}
