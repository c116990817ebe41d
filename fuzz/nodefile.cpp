// Fuzzes the node-file reader: the input is packed as every node file of a one-entry
// text archive and read into the tables, merged with a profile and handed to the bar.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "files/filecache.h"
#include "files/texttable.h"
#include "script/nodedata.h"
#include "state/gamestate.h"
#include "ui/inventorybar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeFuzzScratch();
    WriteOneEntryArchive("data/text.dat", "text\\events.txt", data, size);

    CFileCache cache(FuzzDataFolder());
    CGameState state;
    CInventoryBar bar;
    g_FileCache = &cache;
    g_GameState = &state;
    g_InventoryBar = &bar;
    LoadNodeData();
    UnlockJournalEntries();
    CDataStream* stream = OpenTextFile("text\\events.txt");
    AppendConversationRows(stream);
    if (stream)
        CloseDataStream(stream);
    FreeNodeData();
    return 0;
}
