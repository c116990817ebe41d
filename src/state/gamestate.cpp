// Options and profiles: the load checks, the atomic saves and the reset rules of the
// save files. The running charges are seconds in memory and whole seconds in the file.
#include "state/gamestate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "backend/sys/appdata.h"
#include "base/shellstate.h"
#include "base/warning.h"
#include "files/helpers.h"

CGameState* g_GameState = nullptr;

namespace {

constexpr size_t kOptionsSize = sizeof(OptionsBlock);
constexpr size_t kProfileSize = sizeof(ProfileRecord);
// The damaged files of one slot kept beside it: slotN.slm.bad, then .bad.1 to .bad.9.
constexpr int kAsideCopies = 10;

// Where a slot's damaged file of the given age is kept, 0 the newest.
std::string AsidePath(const std::string& path, int age)
{
    return age == 0 ? path + ".bad" : path + ".bad." + std::to_string(age);
}

// Whole seconds for the profile byte, truncated toward zero and kept inside the byte.
uint8_t ChargeByte(float seconds)
{
    if (!(seconds > 0.0f))
        return 0;
    if (seconds >= 255.0f)
        return 255;
    return static_cast<uint8_t>(seconds);
}

// The window title as one folder name: separators and the dot names could leave the
// save folder, so they are replaced.
std::string TitleFolderName()
{
    std::string title(WindowTitle, strnlen(WindowTitle, sizeof WindowTitle));
    for (char& c : title) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    if (title == "." || title == "..")
        title.assign(title.size(), '_');
    return title;
}

// A stored text field, which need not hold its terminator: never read past it.
std::string FieldText(const char (&field)[kProfileTextSize])
{
    const void* end = std::memchr(field, 0, kProfileTextSize - 1);
    const size_t length = end ? static_cast<const char*>(end) - field : kProfileTextSize - 1;
    return std::string(field, length);
}

// Fills a stored text field, the bytes after the text zeroed.
void SetFieldText(char (&field)[kProfileTextSize], const char* text)
{
    std::memset(field, 0, kProfileTextSize);
    CopyBounded(field, kProfileTextSize, text ? text : "");
}

void Warn(const char* what, int index)
{
    Warn(WarnArea::kState, "game state: %s %d out of range, ignored", what, index);
}

} // namespace

CGameState::CGameState()
{
    std::memset(m_profiles, 0, sizeof m_profiles);
    SetDefaultOptions();
}

CGameState::~CGameState()
{
    if (g_GameState == this)
        g_GameState = nullptr;
}

void CGameState::SetDefaultOptions()
{
    std::memset(&options, 0, sizeof options);
    options.currentProfile = 0;
    options.musicVolume = 5;
    options.soundVolume = 7;
    options.fullScreen = 1;
    options.gammaLevel = 5;
    options.customCursor = 1;
}

// ---- paths -------------------------------------------------------------------------

std::string CGameState::GetSaveFolder() const
{
    // Without a home folder there is nowhere to save: never fall back to the root.
    const std::string appData = sys::GetAppDataFolder();
    if (appData.empty()) {
        static bool warned = false;
        if (!warned)
            Warn(WarnArea::kState, "game state: no home folder (HOME unset, no password entry); nothing is saved");
        warned = true;
        return std::string();
    }
    const std::string title = TitleFolderName();
    const std::string quenbury = appData + "/Quenbury";
    return title.empty() ? quenbury : quenbury + "/" + title;
}

std::string CGameState::GetOptionsPath() const
{
    const std::string folder = GetSaveFolder();
    return folder.empty() ? folder : folder + "/options.slm";
}

std::string CGameState::GetSlotPath(int slot) const
{
    const std::string folder = GetSaveFolder();
    return folder.empty() ? folder : folder + "/slot" + std::to_string(slot) + ".slm";
}

// ---- options -----------------------------------------------------------------------

const char* CGameState::FindOptionsFault() const
{
    if (options.currentProfile > 4)
        return "current profile above 4";
    if (options.musicVolume > 11)
        return "music volume above 11";
    if (options.soundVolume > 11)
        return "sound volume above 11";
    if (options.fullScreen > 1)
        return "full screen above 1";
    if (options.customCursor > 1)
        return "custom cursor above 1";
    if (options.gammaLevel > 11)
        return "gamma level above 11";
    for (uint8_t reserved : options.reserved) {
        if (reserved != 0)
            return "a reserved byte is not 0";
    }
    return nullptr;
}

bool CGameState::IsOptionsInvalid() const
{
    return FindOptionsFault() != nullptr;
}

// Only a regular file is read; what else stands there is told apart from nothing.
bool CGameState::ReadSaveFile(const std::string& path, void* data, size_t size, size_t* got)
{
    m_loadFault.clear();
    if (sys::ReadPlainFile(path, data, size, got))
        return true;
    if (!path.empty() && sys::PathExists(path))
        m_loadFault = sys::IsPlainFile(path) ? "it cannot be opened" : "no regular file";
    return false;
}

int CGameState::LoadOptionsFile(const std::string& path)
{
    OptionsBlock block;
    size_t got = 0;
    if (!ReadSaveFile(path, &block, kOptionsSize, &got))
        return kLoadNoFile;
    if (got < kOptionsSize) {
        m_loadFault = "short file: " + std::to_string(got) + " of 16 bytes";
        SetDefaultOptions();
        return kLoadInvalid;
    }
    options = block;
    if (const char* fault = FindOptionsFault()) {
        m_loadFault = fault;
        SetDefaultOptions();
        return kLoadInvalid;
    }
    return kLoadOk;
}

void CGameState::LoadOptions()
{
    const std::string path = GetOptionsPath();
    if (LoadOptionsFile(path) != kLoadNoFile)
        return;
    if (!m_loadFault.empty()) {
        Warn(WarnArea::kState, "game state: \"%s\" is not read (%s); the default options are used", path.c_str(),
             m_loadFault.c_str());
        return;
    }
    // A first start: make the folders; the defaults stay and nothing is written yet.
    const std::string folder = GetSaveFolder();
    if (folder.empty())
        return;
    sys::CreateFolder(sys::GetAppDataFolder() + "/Quenbury");
    sys::CreateFolder(folder);
}

bool CGameState::SaveOptions()
{
    const std::string path = GetOptionsPath();
    if (path.empty())
        return false;
    // The write goes through a temporary file, so a failure leaves the old file whole;
    // the player's settings then live on in memory only, which is worth a line.
    if (sys::WriteFileAtomic(path, &options, kOptionsSize))
        return true;
    Warn(WarnArea::kState, "game state: the options could not be saved to \"%s\"; the old file is kept",
         path.c_str());
    return false;
}

// ---- profiles ----------------------------------------------------------------------

ProfileRecord* CGameState::CurrentRecord()
{
    return IsValidSlot(options.currentProfile) ? &m_profiles[options.currentProfile] : nullptr;
}

const ProfileRecord* CGameState::CurrentRecord() const
{
    return IsValidSlot(options.currentProfile) ? &m_profiles[options.currentProfile] : nullptr;
}

const char* CGameState::FindProfileFault() const
{
    const ProfileRecord* record = CurrentRecord();
    if (!record)
        return "no current profile slot";
    if (std::memchr(record->name, 0, kProfileTextSize) == nullptr)
        return "name of 16 characters or more";
    if (record->node > kMaxNode)
        return "node above 5";
    if (record->tipsOff > 1)
        return "tips-off above 1";
    for (uint8_t state : record->items) {
        if (state > kItemUsed)
            return "an item state above 99";
    }
    for (uint8_t order : record->journal) {
        if (order > kJournalSlots)
            return "a journal order above 32";
    }
    return nullptr;
}

bool CGameState::IsProfileInvalid() const
{
    return FindProfileFault() != nullptr;
}

int CGameState::LoadProfileFile(const std::string& path)
{
    ProfileRecord* record = CurrentRecord();
    if (!record) {
        m_loadFault = "no current profile slot";
        return kLoadNoFile;
    }
    // Nothing is read unless a regular file was opened: else the record stays as it was.
    size_t got = 0;
    if (!ReadSaveFile(path, record, kProfileSize, &got))
        return kLoadNoFile;
    if (got < kProfileSize) {
        m_loadFault = "short file: " + std::to_string(got) + " of 1828 bytes";
    } else if (const char* fault = FindProfileFault()) {
        m_loadFault = fault;
    }
    if (!m_loadFault.empty()) {
        std::memset(record, 0, kProfileSize);
        return kLoadInvalid;
    }
    LoadCharges();
    return kLoadOk;
}

int CGameState::LoadProfile()
{
    if (!CurrentRecord())
        return kLoadNoFile;
    const int result = LoadProfileFile(GetSlotPath(options.currentProfile));
    if (result != kLoadOk)
        LoadCharges();
    return result;
}

void CGameState::LoadCharges()
{
    const ProfileRecord* record = CurrentRecord();
    if (!record)
        return;
    hintCharge = record->hintCharge;
    skipCharge = record->skipCharge;
}

ProfileSave CGameState::SaveProfile()
{
    ProfileRecord* record = CurrentRecord();
    if (!record || record->name[0] == '\0')
        return kSaveDone;
    record->hintCharge = ChargeByte(hintCharge);
    record->skipCharge = ChargeByte(skipCharge);
    return WriteProfile(options.currentProfile, *record);
}

void CGameState::KeepRestingProfile()
{
    const ProfileRecord* record = CurrentRecord();
    if (!record) {
        m_restingSlot = -1;
        return;
    }
    m_resting = *record;
    m_resting.hintCharge = ChargeByte(hintCharge);
    m_resting.skipCharge = ChargeByte(skipCharge);
    m_restingSlot = options.currentProfile;
}

ProfileSave CGameState::SaveRestingProfile()
{
    // Kept for another player (the current one changed since), nothing is written.
    if (m_restingSlot < 0 || m_restingSlot != options.currentProfile || m_resting.name[0] == '\0')
        return kSaveDone;
    return WriteProfile(m_restingSlot, m_resting);
}

ProfileSave CGameState::WriteProfile(int slot, const ProfileRecord& record)
{
    const std::string path = GetSlotPath(slot);
    if (path.empty())
        return kSaveNoFile; // no save folder: told once already
    if (sys::WriteFileAtomic(path, &record, kProfileSize)) {
        m_unsavedSlot = -1;
        return kSaveDone;
    }
    // An old file stays whole; the progress since lives in memory only, which is worth
    // a line (once for the slot, as the profile is saved whenever the script queue
    // runs empty). Without an old file nothing of the player is kept at all.
    const ProfileSave result = sys::IsPlainFile(path) ? kSaveKeptOld : kSaveNoFile;
    if (slot != m_unsavedSlot) {
        if (result == kSaveKeptOld)
            Warn(WarnArea::kState, "game state: the profile could not be saved to \"%s\"; the old file is kept",
                 path.c_str());
        else
            Warn(WarnArea::kState,
                 "game state: the profile could not be saved to \"%s\"; nothing of \"%s\" is on disk, the player "
                 "lives in memory only",
                 path.c_str(), FieldText(record.name).c_str());
    }
    m_unsavedSlot = slot;
    return result;
}

void CGameState::ResetProfile()
{
    ProfileRecord* record = CurrentRecord();
    if (!record)
        return;
    char name[kProfileTextSize];
    std::memcpy(name, record->name, sizeof name);
    std::memset(record, 0, kProfileSize);
    std::memcpy(record->name, name, sizeof name);
    hintCharge = 0.0f;
    skipCharge = 0.0f;
}

void CGameState::ClearProgress()
{
    ProfileRecord* record = CurrentRecord();
    if (!record)
        return;
    // Blocks 8 to 15 survive a node jump: later chapters keep their puzzles.
    std::memset(record->lastLocation, 0, sizeof record->lastLocation);
    std::memset(record->tags, 0, sizeof record->tags);
    std::memset(record->items, 0, sizeof record->items);
    std::memset(record->journal, 0, sizeof record->journal);
    std::memset(record->hogList, 0, sizeof record->hogList);
    std::memset(record->hogFound, 0, sizeof record->hogFound);
    std::memset(record->puzzle, 0, 8 * kPuzzleBlockSize);
    record->hintCharge = 0;
    record->skipCharge = 0;
    hintCharge = 0.0f;
    skipCharge = 0.0f;
}

bool CGameState::MoveProfile(int16_t source, int16_t target)
{
    if (!IsValidSlot(source) || !IsValidSlot(target) || source == target) {
        Warn(WarnArea::kState, "game state: cannot move profile %d to %d, ignored",
             source, target);
        return false;
    }
    // The record moves only with its file, so that memory never names a player in a
    // slot whose file is elsewhere; and nothing at the target is ever replaced.
    const std::string from = GetSlotPath(source);
    const std::string to = GetSlotPath(target);
    if (!to.empty() && sys::PathExists(to)) {
        Warn(WarnArea::kState, "game state: profile %d is not moved to slot %d: \"%s\" is in the way; both are "
             "left as they are", source, target, to.c_str());
        return false;
    }
    if (!from.empty() && sys::PathExists(from)) {
        if (!sys::IsPlainFile(from)) {
            Warn(WarnArea::kState, "game state: \"%s\" is no file; it is left where it is", from.c_str());
            return false;
        }
        if (!sys::RenameFile(from, to)) {
            Warn(WarnArea::kState, "game state: \"%s\" could not be moved to \"%s\"; both are left as they are",
                 from.c_str(), to.c_str());
            return false;
        }
    }
    m_profiles[target] = m_profiles[source];
    std::memset(&m_profiles[source], 0, kProfileSize);
    return true;
}

bool CGameState::DeleteProfile()
{
    ProfileRecord* record = CurrentRecord();
    if (!record)
        return false;
    // Whatever stands in the slot's place goes with the player; what cannot go (a
    // folder) keeps the player, who would otherwise come back at the next start.
    const std::string path = GetSlotPath(options.currentProfile);
    if (!path.empty() && sys::PathExists(path) && !sys::RemoveFile(path)) {
        Warn(WarnArea::kState, "game state: \"%s\" could not be removed; the player \"%s\" stays", path.c_str(),
             FieldText(record->name).c_str());
        return false;
    }
    std::memset(record, 0, kProfileSize);
    return true;
}

bool CGameState::IsSlotKept(int slot) const
{
    if (!IsValidSlot(slot) || m_profiles[slot].name[0] != '\0')
        return false;
    // A folder in a file's place is kept too: it can neither be read nor replaced.
    const std::string path = GetSlotPath(slot);
    return !path.empty() && sys::PathExists(path);
}

ProfileStart CGameState::StartProfile(const char* name)
{
    if (!CurrentRecord())
        return kStartRefused;
    if (IsSlotKept(options.currentProfile)) {
        Warn(WarnArea::kState,
             "game state: \"%s\" still holds a file that could not be set aside; the new player \"%s\" is not "
             "saved over it",
             GetSlotPath(options.currentProfile).c_str(), name ? name : "");
        return kStartRefused;
    }
    ResetProfile();
    SetProfileName(name);
    return SaveProfile() == kSaveDone ? kStartSaved : kStartUnsaved;
}

bool CGameState::SetProfileAside()
{
    ProfileRecord* record = CurrentRecord();
    if (!record)
        return false;
    std::memset(record, 0, kProfileSize);
    const std::string path = GetSlotPath(options.currentProfile);
    if (path.empty() || !sys::IsPlainFile(path)) {
        if (!path.empty() && sys::PathExists(path))
            Warn(WarnArea::kState, "game state: \"%s\" is no file; it is left where it is", path.c_str());
        return false;
    }
    const std::string why = m_loadFault.empty() ? "damaged" : m_loadFault;
    // Nothing set aside before is replaced: the copies up to the first free place step
    // up one, the oldest last, and this file becomes the newest. A place holding
    // something other than a copy, or no free place at all, keeps the file in its slot.
    int free = 0;
    while (free < kAsideCopies && sys::PathExists(AsidePath(path, free)))
        ++free;
    bool moved = free < kAsideCopies;
    for (int age = free; moved && age > 0; --age) {
        const std::string older = AsidePath(path, age - 1);
        moved = sys::IsPlainFile(older) && sys::RenameFile(older, AsidePath(path, age));
    }
    const std::string aside = AsidePath(path, 0);
    if (!moved || !sys::RenameFile(path, aside)) {
        Warn(WarnArea::kState, "game state: the damaged profile \"%s\" (%s) could not be set aside%s",
             path.c_str(), why.c_str(), free < kAsideCopies ? "" : ": every place for a copy is taken");
        return false;
    }
    Warn(WarnArea::kState, "game state: the damaged profile \"%s\" (%s) is kept as \"%s\"", path.c_str(),
         why.c_str(), aside.c_str());
    return true;
}

ProfileScan CGameState::ScanProfiles()
{
    // What each slot holds while the gaps close: a player, nothing, or a file that
    // could not be set aside, which no player may replace.
    enum SlotUse { kSlotFree, kSlotPlayer, kSlotKept };
    ProfileScan scan;
    const int remembered = options.currentProfile < kProfileSlots ? options.currentProfile : 0;
    int chosen = remembered;

    SlotUse use[kProfileSlots];
    int loaded = 0;
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        options.currentProfile = static_cast<uint8_t>(slot);
        const int result = LoadProfile();
        use[slot] = result == kLoadOk ? kSlotPlayer : kSlotFree;
        // A record without a name is a free slot; counted as a player it would be
        // played and never saved, and hide the players above it from the list. The
        // game never writes one, so its file goes aside as a damaged one's does.
        const bool nameless = result == kLoadOk && m_profiles[slot].name[0] == '\0';
        if (nameless)
            m_loadFault = "no name; its slot is free";
        if (result == kLoadInvalid)
            scan.damaged = true;
        if (nameless || result == kLoadInvalid)
            use[slot] = SetProfileAside() || !sys::PathExists(GetSlotPath(slot)) ? kSlotFree : kSlotKept;
        // What could not be read as a file (a folder, a link, a pipe) is no free slot
        // either: nothing may be saved over it.
        if (result == kLoadNoFile && IsSlotKept(slot)) {
            Warn(WarnArea::kState, "game state: \"%s\" is not read (%s); it is left where it is",
                 GetSlotPath(slot).c_str(), m_loadFault.c_str());
            use[slot] = kSlotKept;
        }
        if (use[slot] == kSlotKept)
            scan.kept = true;
        if (use[slot] == kSlotPlayer)
            ++loaded;
    }
    // Each free slot takes the first player above it that can move; one whose file
    // cannot move stays where it is, and something found standing in the free slot
    // keeps it, as a file that could not be set aside is kept.
    bool stays[kProfileSlots] = {};
    for (int free = 0; free < kProfileSlots; ++free) {
        for (int above = free + 1; above < kProfileSlots && use[free] == kSlotFree; ++above) {
            if (use[above] != kSlotPlayer || stays[above])
                continue;
            if (MoveProfile(static_cast<int16_t>(above), static_cast<int16_t>(free))) {
                use[free] = kSlotPlayer;
                use[above] = kSlotFree;
                if (above == chosen)
                    chosen = free;
            } else if (IsSlotKept(free)) {
                use[free] = kSlotKept;
            } else {
                stays[above] = true;
            }
        }
    }
    if (loaded > 0 && use[chosen] != kSlotPlayer) {
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            if (use[slot] == kSlotPlayer) {
                chosen = slot;
                break;
            }
        }
    } else if (loaded == 0) {
        // The first player is named into the current slot: never one kept.
        chosen = 0;
        while (chosen + 1 < kProfileSlots && use[chosen] == kSlotKept)
            ++chosen;
    }
    options.currentProfile = static_cast<uint8_t>(chosen);
    if (chosen != remembered)
        SaveOptions();
    LoadProfile();
    scan.noPlayer = loaded == 0;
    return scan;
}

bool CGameState::CompactItemSlots(const ItemRows& rows)
{
    ProfileRecord* record = CurrentRecord();
    if (!record)
        return false;
    auto inSlot = [](uint8_t state) { return state >= 1 && state < kItemUsed; };
    auto wholeOf = [&rows](int row) {
        const int whole = rows[row];
        return whole >= 0 && whole < kItemSlots && rows[whole] == kItemRowOwn ? whole : -1;
    };
    uint8_t items[kItemSlots];
    std::memcpy(items, record->items, sizeof items);
    // A whole whose first piece was taken but had not landed yet gets that piece's
    // slot, as the landing would have given it.
    for (int row = 0; row < kItemSlots; ++row) {
        const int whole = wholeOf(row);
        if (whole >= 0 && inSlot(items[row]) && items[whole] == 0)
            items[whole] = items[row];
    }
    std::vector<int> cells;
    for (int row = 0; row < kItemSlots; ++row) {
        if (rows[row] == kItemRowOwn && inSlot(items[row]))
            cells.push_back(row);
    }
    std::stable_sort(cells.begin(), cells.end(), [&items](int a, int b) { return items[a] < items[b]; });
    for (size_t cell = 0; cell < cells.size(); ++cell)
        items[cells[cell]] = static_cast<uint8_t>(cell + 1);
    for (int row = 0; row < kItemSlots; ++row) {
        const int whole = wholeOf(row);
        if (whole >= 0 && inSlot(items[row]) && inSlot(items[whole]))
            items[row] = items[whole];
    }
    if (std::memcmp(items, record->items, sizeof items) == 0)
        return false;
    std::memcpy(record->items, items, sizeof items);
    Warn(WarnArea::kState, "game state: profile \"%s\" had a gap or a shared slot among its items; "
         "the slots are closed up in their order", FieldText(record->name).c_str());
    return true;
}

// ---- accessors ---------------------------------------------------------------------

uint16_t CGameState::GetTagValue(int16_t slot) const
{
    const ProfileRecord* record = CurrentRecord();
    if (!record || slot < 0 || slot >= kTagSlots) {
        Warn("tag slot", slot);
        return 0;
    }
    return record->tags[slot];
}

void CGameState::SetTagValue(int16_t slot, int value)
{
    ProfileRecord* record = CurrentRecord();
    if (!record || slot < 0 || slot >= kTagSlots) {
        Warn("tag slot", slot);
        return;
    }
    record->tags[slot] = static_cast<uint8_t>(value & 0xFF);
}

uint16_t CGameState::GetItemState(int16_t index) const
{
    const ProfileRecord* record = CurrentRecord();
    if (!record || index < 0 || index >= kItemSlots) {
        Warn("item index", index);
        return 0;
    }
    return record->items[index];
}

void CGameState::SetItemState(int16_t index, int state)
{
    ProfileRecord* record = CurrentRecord();
    if (!record || index < 0 || index >= kItemSlots) {
        Warn("item index", index);
        return;
    }
    record->items[index] = static_cast<uint8_t>(state & 0xFF);
}

uint16_t CGameState::GetJournalOrder(int16_t slot) const
{
    const ProfileRecord* record = CurrentRecord();
    if (!record || slot < 0 || slot >= kJournalSlots) {
        Warn("journal slot", slot);
        return 0;
    }
    return record->journal[slot];
}

void CGameState::SetJournalOrder(int16_t slot, int order)
{
    ProfileRecord* record = CurrentRecord();
    if (!record || slot < 0 || slot >= kJournalSlots) {
        Warn("journal slot", slot);
        return;
    }
    record->journal[slot] = static_cast<uint8_t>(order & 0xFF);
}

uint16_t CGameState::GetNode() const
{
    const ProfileRecord* record = CurrentRecord();
    return record ? record->node : 0;
}

void CGameState::SetNode(int node)
{
    if (ProfileRecord* record = CurrentRecord())
        record->node = static_cast<uint8_t>(node & 0xFF);
}

uint16_t CGameState::GetTutorialsOff() const
{
    const ProfileRecord* record = CurrentRecord();
    return record ? record->tipsOff : 0;
}

void CGameState::SetTutorialsOff(int off)
{
    if (ProfileRecord* record = CurrentRecord())
        record->tipsOff = static_cast<uint8_t>(off & 0xFF);
}

std::string CGameState::GetLastLocation() const
{
    const ProfileRecord* record = CurrentRecord();
    return record ? FieldText(record->lastLocation) : std::string();
}

void CGameState::SetLastLocation(const char* location)
{
    if (ProfileRecord* record = CurrentRecord())
        SetFieldText(record->lastLocation, location);
}

std::string CGameState::GetProfileName() const
{
    const ProfileRecord* record = CurrentRecord();
    return record ? FieldText(record->name) : std::string();
}

void CGameState::SetProfileName(const char* name)
{
    if (ProfileRecord* record = CurrentRecord())
        SetFieldText(record->name, name);
}

bool CGameState::GetPuzzleState(int16_t slot, uint8_t* block) const
{
    const ProfileRecord* record = CurrentRecord();
    if (!record || slot < 0 || slot >= kSaveSlots) {
        Warn("puzzle save slot", slot);
        std::memset(block, 0, kPuzzleBlockSize);
        return false;
    }
    std::memcpy(block, record->puzzle[slot], kPuzzleBlockSize);
    for (int i = 0; i < kPuzzleBlockSize; ++i) {
        if (block[i] != 0)
            return true;
    }
    return false;
}

void CGameState::SetPuzzleState(int16_t slot, const uint8_t* block)
{
    ProfileRecord* record = CurrentRecord();
    if (!record || slot < 0 || slot >= kSaveSlots) {
        Warn("puzzle save slot", slot);
        return;
    }
    std::memcpy(record->puzzle[slot], block, kPuzzleBlockSize);
}

void CGameState::GetHogList(int16_t slot, uint8_t* out) const
{
    const ProfileRecord* record = CurrentRecord();
    if (!record || slot < 0 || slot >= kSaveSlots) {
        Warn("find-the-objects save slot", slot);
        std::memset(out, 0, kHogRecordSize);
        return;
    }
    std::memcpy(out, record->hogList[slot], kHogRecordSize);
}

void CGameState::SetHogList(int16_t slot, const uint8_t* in)
{
    ProfileRecord* record = CurrentRecord();
    if (!record || slot < 0 || slot >= kSaveSlots) {
        Warn("find-the-objects save slot", slot);
        return;
    }
    std::memcpy(record->hogList[slot], in, kHogRecordSize);
}

void CGameState::GetHogFound(int16_t slot, uint8_t* out) const
{
    const ProfileRecord* record = CurrentRecord();
    if (!record || slot < 0 || slot >= kSaveSlots) {
        Warn("find-the-objects save slot", slot);
        std::memset(out, 0, kHogRecordSize);
        return;
    }
    std::memcpy(out, record->hogFound[slot], kHogRecordSize);
}

void CGameState::SetHogFound(int16_t slot, const uint8_t* in)
{
    ProfileRecord* record = CurrentRecord();
    if (!record || slot < 0 || slot >= kSaveSlots) {
        Warn("find-the-objects save slot", slot);
        return;
    }
    std::memcpy(record->hogFound[slot], in, kHogRecordSize);
}
