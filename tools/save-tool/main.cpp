// save-tool: shows what the game reads from an options file or a profile. The file goes
// through CGameState's own loader and load checks, so a file the game would refuse is
// reported with the check that refused it.
//
//   save-tool dump FILE    every field by name; exit 0 valid, 1 refused or unreadable
//
// The kind of file is taken from its name ("options.slm", "slotN.slm"), else from its
// size (1828 bytes or more: a profile).
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "state/gamestate.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: save-tool dump FILE\n");
    return 2;
}

bool LooksLikeProfile(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "options.slm")
        return false;
    if (name.size() == 9 && name.compare(0, 4, "slot") == 0 && name.compare(5, 4, ".slm") == 0)
        return true;
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_size >= static_cast<off_t>(sizeof(ProfileRecord));
}

void PrintBytes(const char* label, const uint8_t* bytes, int count, bool hex)
{
    std::printf("%-16s", label);
    for (int i = 0; i < count; ++i)
        std::printf(hex ? " %02x" : " %u", bytes[i]);
    std::printf("\n");
}

bool AllZero(const uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// Arrays in rows of 16, each labelled with its index range.
void PrintArray(const char* name, const uint8_t* bytes, int count)
{
    for (int first = 0; first < count; first += 16) {
        const int last = first + 16 < count ? first + 15 : count - 1;
        const std::string label = std::string(name) + "[" + std::to_string(first) + "-" + std::to_string(last) + "]";
        PrintBytes(label.c_str(), bytes + first, last - first + 1, false);
    }
}

// Records by save slot, in hex; all-zero records are listed as empty.
void PrintRecords(const char* name, const uint8_t* records, int size)
{
    for (int slot = 0; slot < kSaveSlots; ++slot) {
        const uint8_t* record = records + slot * size;
        const std::string label = std::string(name) + "[" + std::to_string(slot) + "]";
        if (AllZero(record, size))
            std::printf("%-16s (empty)\n", label.c_str());
        else
            PrintBytes(label.c_str(), record, size, true);
    }
}

// The game reads only a regular file; the fault says what else stands there.
void CannotOpen(const std::string& path, const std::string& fault)
{
    if (fault.empty())
        std::fprintf(stderr, "save-tool: cannot open %s\n", path.c_str());
    else
        std::fprintf(stderr, "save-tool: cannot open %s (%s)\n", path.c_str(), fault.c_str());
}

int DumpOptions(const std::string& path)
{
    CGameState state;
    g_GameState = &state;
    const int result = state.LoadOptionsFile(path);
    if (result == kLoadNoFile) {
        CannotOpen(path, state.GetLoadFault());
        return 1;
    }
    if (result == kLoadInvalid) {
        std::printf("options %s: refused (%s); the game uses the defaults\n", path.c_str(),
                    state.GetLoadFault().c_str());
        return 1;
    }
    const OptionsBlock& o = state.options;
    std::printf("options %s: valid\n", path.c_str());
    std::printf("%-16s %u\n", "currentProfile", o.currentProfile);
    std::printf("%-16s %u\n", "musicVolume", o.musicVolume);
    std::printf("%-16s %u\n", "soundVolume", o.soundVolume);
    std::printf("%-16s %u\n", "fullScreen", o.fullScreen);
    std::printf("%-16s %u\n", "gammaLevel", o.gammaLevel);
    std::printf("%-16s %u\n", "customCursor", o.customCursor);
    PrintBytes("reserved", o.reserved, 10, false);
    return 0;
}

int DumpProfile(const std::string& path)
{
    CGameState state;
    g_GameState = &state;
    const int result = state.LoadProfileFile(path);
    if (result == kLoadNoFile) {
        CannotOpen(path, state.GetLoadFault());
        return 1;
    }
    if (result == kLoadInvalid) {
        std::printf("profile %s: refused (%s); the game reads it as an empty record\n", path.c_str(),
                    state.GetLoadFault().c_str());
        return 1;
    }
    const ProfileRecord& p = *state.CurrentRecord();
    std::printf("profile %s: valid\n", path.c_str());
    std::printf("%-16s \"%s\"\n", "name", state.GetProfileName().c_str());
    std::printf("%-16s \"%s\"\n", "lastLocation", state.GetLastLocation().c_str());
    PrintArray("tags", p.tags, kTagSlots);
    PrintArray("items", p.items, kItemSlots);
    PrintArray("journal", p.journal, kJournalSlots);
    std::printf("%-16s %u\n", "node", p.node);
    std::printf("%-16s %u\n", "tipsOff", p.tipsOff);
    std::printf("%-16s %u\n", "hintCharge", p.hintCharge);
    std::printf("%-16s %u\n", "skipCharge", p.skipCharge);
    PrintRecords("hogList", &p.hogList[0][0], kHogRecordSize);
    PrintRecords("hogFound", &p.hogFound[0][0], kHogRecordSize);
    PrintRecords("puzzle", &p.puzzle[0][0], kPuzzleBlockSize);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) != "dump")
        return Usage();
    const std::string path = argv[2];
    return LooksLikeProfile(path) ? DumpProfile(path) : DumpOptions(path);
}
