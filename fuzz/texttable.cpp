// Fuzzes the text-table reader: the input is read line by line at each reader's
// buffer size, every line split and its cells unquoted, and then read again as an
// interface-style table through a one-entry text archive.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "platform/filecache.h"
#include "platform/texttable.h"

namespace {

void PutU32(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The archive the packer would write for text\t.txt holding the input.
std::string OneEntryArchive(const uint8_t* data, size_t size)
{
    const size_t dataOffset = kArchiveHeaderSize + kArchiveEntrySize;
    const size_t stored = (size + 31) & ~size_t{31};
    std::string archive(dataOffset + stored, '\0');
    PutU32(archive, 0, 1);
    std::memcpy(&archive[kArchiveHeaderSize], "text\\t.txt", 10);
    PutU32(archive, kArchiveHeaderSize + 256, static_cast<uint32_t>(dataOffset));
    PutU32(archive, kArchiveHeaderSize + 260, static_cast<uint32_t>(stored));
    PutU32(archive, kArchiveHeaderSize + 264, static_cast<uint32_t>(size));
    if (size > 0)
        std::memcpy(&archive[dataOffset], data, size);
    return archive;
}

void ReadLines(const uint8_t* data, size_t size, int lineSize)
{
    CDataStream stream;
    std::vector<unsigned char> bytes(data, data + size);
    stream.size = static_cast<int32_t>(size);
    stream.bytes = bytes.data();
    std::vector<char> line(static_cast<size_t>(lineSize));
    std::string cells[5];
    std::string unquoted;
    while (ReadTextLine(line.data(), lineSize, &stream)) {
        SplitTokens(line.data(), "\t\n", &cells[0], &cells[1], &cells[2], &cells[3], &cells[4]);
        for (const std::string& cell : cells)
            CopyUnquoted(unquoted, cell.c_str());
        SplitTokens(line.data(), " ", &cells[0], &cells[1], &cells[2], &cells[3], &cells[4]);
        CopyUnquoted(unquoted, line.data());
    }
    stream.bytes = nullptr; // owned by the vector
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (int lineSize : {kPuzzleLineSize, kInterfaceLineSize, kNodeLineSize, 1, 2})
        ReadLines(data, size, lineSize);

    EnterFuzzScratch();
    const std::string archive = OneEntryArchive(data, size);
    WriteFuzzArchive("data/text.dat", reinterpret_cast<const unsigned char*>(archive.data()), archive.size());
    CFileCache cache;
    std::vector<InterfaceRow> rows;
    ReadInterfaceTable("text\\t.txt", rows);
    return 0;
}
