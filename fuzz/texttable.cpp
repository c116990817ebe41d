// Fuzzes the text-table reader: the input is read line by line at each reader's
// buffer size, every line split and its cells unquoted, and then read again as an
// interface-style table through a one-entry text archive.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "files/filecache.h"
#include "files/texttable.h"

namespace {

void ReadLines(const uint8_t* data, size_t size, int lineSize)
{
    CDataStream* stream = OpenDataStreamOverCopy(data, size);
    std::vector<char> line(static_cast<size_t>(lineSize));
    std::string cells[5];
    std::string unquoted;
    while (ReadTextLine(line.data(), lineSize, stream)) {
        SplitTokens(line.data(), "\t\n", &cells[0], &cells[1], &cells[2], &cells[3], &cells[4]);
        for (const std::string& cell : cells)
            CopyUnquoted(unquoted, cell.c_str());
        SplitTokens(line.data(), " ", &cells[0], &cells[1], &cells[2], &cells[3], &cells[4]);
        CopyUnquoted(unquoted, line.data());
    }
    CloseDataStream(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (int lineSize : {kPuzzleLineSize, kInterfaceLineSize, kNodeLineSize, 1, 2})
        ReadLines(data, size, lineSize);

    MakeFuzzScratch();
    WriteOneEntryArchive("data/text.dat", "text\\t.txt", data, size);
    CFileCache cache(FuzzDataFolder());
    g_FileCache = &cache;
    std::vector<InterfaceRow> rows;
    ReadInterfaceTable("text\\t.txt", rows);
    return 0;
}
