// save-churn: the subject of the save crash test. It saves profiles and options through
// CGameState in a tight loop, each round with content of its own, and notes in a
// journal when each write begins and ends; the crash test kills it at random moments
// and then checks every save against the journal.
//
//   save-churn folder                     the save folder (from XDG_DATA_HOME)
//   save-churn run JOURNAL FIRST [COUNT]  rounds FIRST, FIRST+1, ... (for ever without COUNT)
//   save-churn check JOURNAL              every save whole and either the old or the new one
//   save-churn next JOURNAL               the round after the last one begun
//
// Round R writes profile slot R % 5, named "round R", every other byte made from R, then
// the options with that slot current and volumes, gamma and switches made from R. So a
// file names the round that wrote it, and a file mixing two rounds, or cut short, shows.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/shell.h"
#include "state/gamestate.h"

namespace {

constexpr uint64_t kNone = UINT64_MAX;
// The options hold 12 * 12 * 12 * 2 * 2 distinct states; consecutive rounds always differ.
constexpr uint64_t kOptionsStates = 12 * 12 * 12 * 2 * 2;

int Usage()
{
    std::fprintf(stderr, "usage: save-churn folder | run JOURNAL FIRST [COUNT] | check JOURNAL | next JOURNAL\n");
    return 2;
}

int SlotOf(uint64_t round)
{
    return static_cast<int>(round % kProfileSlots);
}

ProfileRecord MakeProfile(uint64_t round)
{
    ProfileRecord record;
    std::memset(&record, 0, sizeof record);
    std::snprintf(record.name, sizeof record.name, "round %" PRIu64, round);
    std::snprintf(record.lastLocation, sizeof record.lastLocation, "place %" PRIu64, round % 100000);
    for (int i = 0; i < kTagSlots; ++i)
        record.tags[i] = static_cast<uint8_t>(round * 7 + i);
    for (int i = 0; i < kItemSlots; ++i)
        record.items[i] = static_cast<uint8_t>((round + i) % (kItemUsed + 1));
    for (int i = 0; i < kJournalSlots; ++i)
        record.journal[i] = static_cast<uint8_t>((round + i) % (kJournalSlots + 1));
    record.node = static_cast<uint8_t>(round % (kMaxNode + 1));
    record.tipsOff = static_cast<uint8_t>(round & 1);
    record.hintCharge = static_cast<uint8_t>(round);
    record.skipCharge = static_cast<uint8_t>(round >> 8);
    uint8_t* tail = &record.hogList[0][0];
    const size_t tailSize = sizeof record - offsetof(ProfileRecord, hogList);
    for (size_t i = 0; i < tailSize; ++i)
        tail[i] = static_cast<uint8_t>(round * 31 + i);
    return record;
}

OptionsBlock MakeOptions(uint64_t round)
{
    OptionsBlock block;
    std::memset(&block, 0, sizeof block);
    const uint64_t state = round % kOptionsStates;
    block.currentProfile = static_cast<uint8_t>(SlotOf(round));
    block.musicVolume = static_cast<uint8_t>(state % 12);
    block.soundVolume = static_cast<uint8_t>(state / 12 % 12);
    block.gammaLevel = static_cast<uint8_t>(state / 144 % 12);
    block.fullScreen = static_cast<uint8_t>(state / 1728 % 2);
    block.customCursor = static_cast<uint8_t>(state / 3456 % 2);
    return block;
}

// One journal line per write() on an O_APPEND file: a kill leaves whole lines only,
// and the line is there before the save it announces starts.
class CJournal {
public:
    explicit CJournal(const char* path) : m_fd(open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {}
    ~CJournal()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }
    bool Note(const char* what, const char* kind, uint64_t round)
    {
        char line[64];
        const int length = std::snprintf(line, sizeof line, "%s %s %" PRIu64 "\n", what, kind, round);
        return write(m_fd, line, static_cast<size_t>(length)) == length;
    }

private:
    int m_fd;
};

int Run(const char* journalPath, uint64_t first, uint64_t count)
{
    CJournal journal(journalPath);
    if (!journal.IsOpen()) {
        std::fprintf(stderr, "save-churn: cannot open the journal %s\n", journalPath);
        return 1;
    }
    CGameState state;
    state.LoadOptions(); // makes the save folder on a first start
    for (uint64_t round = first; count == 0 || round < first + count; ++round) {
        state.options.currentProfile = static_cast<uint8_t>(SlotOf(round));
        *state.CurrentRecord() = MakeProfile(round);
        state.LoadCharges();
        if (!journal.Note("begin", "profile", round))
            return 1;
        state.SaveProfile();
        if (!journal.Note("done", "profile", round))
            return 1;
        state.options = MakeOptions(round);
        if (!journal.Note("begin", "options", round) || !state.SaveOptions() ||
            !journal.Note("done", "options", round))
            return 1;
    }
    return 0;
}

// What the journal says about one file: the round of its last finished write (kNone
// for none) and the rounds of the writes begun after it and cut off by a kill. Any of
// these may be on disk: each cut-off write found either the old one or its predecessor.
struct Expected {
    uint64_t done = kNone;
    std::vector<uint64_t> open;
};

struct JournalState {
    Expected profiles[kProfileSlots];
    Expected options;
    uint64_t last = kNone;
};

bool ReadJournal(const char* path, JournalState* out)
{
    FILE* file = std::fopen(path, "r");
    if (!file)
        return errno == ENOENT; // no round has begun yet
    char what[16], kind[16];
    uint64_t round;
    while (std::fscanf(file, "%15s %15s %" SCNu64, what, kind, &round) == 3) {
        Expected& expected = std::strcmp(kind, "options") == 0 ? out->options : out->profiles[SlotOf(round)];
        if (std::strcmp(what, "begin") == 0) {
            expected.open.push_back(round);
        } else {
            expected.done = round;
            expected.open.clear();
        }
        out->last = round;
    }
    std::fclose(file);
    return true;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + got);
    std::fclose(file);
    return true;
}

std::string Describe(uint64_t round)
{
    return round == kNone ? std::string("none") : std::to_string(round);
}

// One save against the journal: absent only when no write of it ever finished;
// present, it is whole, the game's loader takes it, and it is the image of the last
// finished round ("old") or of the unfinished one ("new"). Prints one word or a fault.
bool CheckFile(CGameState& state, const std::string& path, const Expected& expected, bool profile, int slot)
{
    const char* name = std::strrchr(path.c_str(), '/') + 1;
    std::vector<uint8_t> bytes;
    if (!ReadWhole(path, &bytes)) {
        if (expected.done == kNone) {
            std::printf("%s absent\n", name);
            return true;
        }
        std::printf("FAULT %s is missing; round %s had written it\n", name, Describe(expected.done).c_str());
        return false;
    }
    const size_t size = profile ? sizeof(ProfileRecord) : sizeof(OptionsBlock);
    if (bytes.size() != size) {
        std::printf("FAULT %s holds %zu bytes, not %zu\n", name, bytes.size(), size);
        return false;
    }
    state.options.currentProfile = static_cast<uint8_t>(slot);
    const int loaded = profile ? state.LoadProfileFile(path) : state.LoadOptionsFile(path);
    if (loaded != kLoadOk) {
        std::printf("FAULT %s is refused by the game: %s\n", name, state.GetLoadFault().c_str());
        return false;
    }
    std::vector<uint64_t> rounds = expected.open;
    if (expected.done != kNone)
        rounds.insert(rounds.begin(), expected.done);
    for (const uint64_t round : rounds) {
        bool same;
        if (profile) {
            const ProfileRecord image = MakeProfile(round);
            same = std::memcmp(bytes.data(), &image, size) == 0;
        } else {
            const OptionsBlock image = MakeOptions(round);
            same = std::memcmp(bytes.data(), &image, size) == 0;
        }
        if (same) {
            std::printf("%s %s\n", name, round == expected.done ? "old" : "new");
            return true;
        }
    }
    std::string cut;
    for (const uint64_t round : expected.open) {
        cut += ' ';
        cut += std::to_string(round);
    }
    std::printf("FAULT %s is neither round %s (old) nor a cut-off write (rounds%s)\n", name,
                Describe(expected.done).c_str(), cut.empty() ? " none" : cut.c_str());
    return false;
}

// The save folder holds the saves and, after a kill in mid-write, their temporary
// files (the save's name and ".tmp", which the game never opens); nothing else.
bool CheckFolder(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir && errno == ENOENT)
        return true; // killed before the first save made it
    if (!dir) {
        std::printf("FAULT the save folder %s cannot be read\n", folder.c_str());
        return false;
    }
    bool ok = true;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const bool temporary = name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
        if (temporary)
            name.resize(name.size() - 4);
        const bool save = name == "options.slm" ||
                          (name.size() == 9 && name.compare(0, 4, "slot") == 0 && name[4] >= '0' &&
                           name[4] < '0' + kProfileSlots && name.compare(5, 4, ".slm") == 0);
        if (!save) {
            std::printf("FAULT the save folder holds %s\n", entry->d_name);
            ok = false;
        } else if (temporary) {
            std::printf("%s left\n", entry->d_name);
        }
    }
    closedir(dir);
    return ok;
}

int Check(const char* journalPath)
{
    JournalState journal;
    if (!ReadJournal(journalPath, &journal)) {
        std::fprintf(stderr, "save-churn: cannot read the journal %s\n", journalPath);
        return 1;
    }
    CGameState state;
    bool ok = CheckFolder(state.GetSaveFolder());
    for (int slot = 0; slot < kProfileSlots; ++slot)
        ok = CheckFile(state, state.GetSlotPath(slot), journal.profiles[slot], true, slot) && ok;
    ok = CheckFile(state, state.GetOptionsPath(), journal.options, false, 0) && ok;
    return ok ? 0 : 1;
}

int Next(const char* journalPath)
{
    JournalState journal;
    if (!ReadJournal(journalPath, &journal))
        return 1;
    std::printf("%" PRIu64 "\n", journal.last == kNone ? 0 : journal.last + 1);
    return 0;
}

bool ParseRound(const char* text, uint64_t* round)
{
    char* end = nullptr;
    errno = 0;
    *round = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    std::snprintf(WindowTitle, sizeof WindowTitle, "Save Churn");
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "folder" && argc == 2) {
        CGameState state;
        std::printf("%s\n", state.GetSaveFolder().c_str());
        return 0;
    }
    if (command == "run" && (argc == 4 || argc == 5)) {
        uint64_t first = 0, count = 0;
        if (!ParseRound(argv[3], &first) || (argc == 5 && !ParseRound(argv[4], &count)))
            return Usage();
        return Run(argv[2], first, count);
    }
    if (command == "check" && argc == 3)
        return Check(argv[2]);
    if (command == "next" && argc == 3)
        return Next(argv[2]);
    return Usage();
}
