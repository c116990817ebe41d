// Reading a large text table line by line through ReadTextLine, against a raw
// scan for newlines over the same bytes, and against a raw scan that also copies
// each line into a buffer (the least any line reader does).
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_ratio.h"
#include "bench_tree.h"
#include "files/filecache.h"
#include "files/texttable.h"

namespace {

// Packs one generated table into an archive, opens it once as a stream, and runs three benchmarks
// over that stream. The first moves the stream's own position, while the two raw loops read only
// its bytes and size and count a position of their own. Main pairs the results by benchmark name.
struct Fixture {
    // Must stay declared before the cache, whose constructor takes this folder. Destruction runs
    // the other way, after the destructor's body has closed the stream.
    CBenchTree tree;
    CFileCache cache{tree.DataFolder()};
    CDataStream* stream = nullptr;

    Fixture()
    {
        g_FileCache = &cache;
        // 60000 rows of a node-style table, about 3.6 MiB.
        std::string table = "name\tcondition\tscript\r\n";
        for (int i = 0; i < 60000; ++i) {
            table += "event_" + std::to_string(i) + "\t!has matches | (used plank, !has screwdriver)\t\"sounda inv_miss, conv gen_wrong\"\r\n";
        }
        tree.Write("text/events.txt", table);
        tree.Pack();
        stream = OpenTextFile("text\\events.txt");
        if (!stream)
            std::abort();
    }
    ~Fixture() { CloseDataStream(stream); }
};

Fixture& Shared()
{
    // Built on the first call, ahead of the timed loops, then reused, so running a benchmark again
    // doesn't pack the table again.
    static Fixture fixture;
    return fixture;
}

void BM_ReadTextLine(benchmark::State& state)
{
    Fixture& f = Shared();
    char line[kNodeLineSize];
    for (auto _ : state) {
        // The position outlives an iteration: without the rewind, later ones would start where the
        // first stopped and find no lines.
        SeekDataStream(f.stream, 0, SEEK_SET);
        size_t lines = 0;
        while (ReadTextLine(line, sizeof line, f.stream))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.stream->size);
}
BENCHMARK(BM_ReadTextLine)->Unit(benchmark::kMicrosecond);

void BM_RawNewlineScan(benchmark::State& state)
{
    Fixture& f = Shared();
    const unsigned char* bytes = f.stream->bytes;
    const size_t size = static_cast<size_t>(f.stream->size);
    for (auto _ : state) {
        size_t lines = 0;
        size_t position = 0;
        while (position < size) {
            const void* newline = std::memchr(bytes + position, '\n', size - position);
            // One past the newline: the header's is at offset 22, so the first row starts at 23. A
            // last line without a newline runs to size and still counts.
            position = newline ? static_cast<const unsigned char*>(newline) - bytes + 1 : size;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.stream->size);
}
BENCHMARK(BM_RawNewlineScan)->Unit(benchmark::kMicrosecond);

void BM_RawLineCopy(benchmark::State& state)
{
    Fixture& f = Shared();
    const unsigned char* bytes = f.stream->bytes;
    const size_t size = static_cast<size_t>(f.stream->size);
    char line[kNodeLineSize];
    for (auto _ : state) {
        size_t lines = 0;
        size_t position = 0;
        while (position < size) {
            const void* newline = std::memchr(bytes + position, '\n', size - position);
            const size_t end = newline ? static_cast<const unsigned char*>(newline) - bytes + 1 : size;
            // Leaves a byte for the terminator. A 30-byte line in a 16-byte buffer would keep 15;
            // the rest is skipped, since position moves to end and not by keep.
            const size_t keep = end - position < sizeof line - 1 ? end - position : sizeof line - 1;
            std::memcpy(line, bytes + position, keep);
            line[keep] = '\0';
            benchmark::ClobberMemory();
            position = end;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.stream->size);
}
BENCHMARK(BM_RawLineCopy)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, {{"BM_ReadTextLine", "BM_RawNewlineScan"}, {"BM_ReadTextLine", "BM_RawLineCopy"}}, 1.5);
}
