// Fuzzes the node-file reader: the input is packed as every node file of a one-entry
// text archive and read into the tables, merged with a profile and handed to the bar.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "platform/filecache.h"
#include "platform/texttable.h"
#include "script/nodedata.h"
#include "state/gamestate.h"
#include "ui/inventorybar.h"

namespace {

void PutU32(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnterFuzzScratch();
    const size_t dataOffset = kArchiveHeaderSize + kArchiveEntrySize;
    const size_t stored = (size + 31) & ~size_t{31};
    std::string archive(dataOffset + stored, '\0');
    PutU32(archive, 0, 1);
    std::memcpy(&archive[kArchiveHeaderSize], "text\\events.txt", 15);
    PutU32(archive, kArchiveHeaderSize + 256, static_cast<uint32_t>(dataOffset));
    PutU32(archive, kArchiveHeaderSize + 260, static_cast<uint32_t>(stored));
    PutU32(archive, kArchiveHeaderSize + 264, static_cast<uint32_t>(size));
    if (size > 0)
        std::memcpy(&archive[dataOffset], data, size);
    WriteFuzzArchive("data/text.dat", reinterpret_cast<const unsigned char*>(archive.data()), archive.size());

    CFileCache cache;
    CGameState state;
    CInventoryBar bar;
    LoadNodeData();
    UnlockJournalEntries();
    CDataStream* stream = OpenTextFile("text\\events.txt");
    AppendConversationRows(stream);
    if (stream)
        CloseDataStream(stream);
    FreeNodeData();
    return 0;
}
