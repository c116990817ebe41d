// The state kept between runs: the options block and the five player profiles,
// read and written as fixed-size files in the save folder. The in-memory records are
// the exact images of the files; every index into them is range-checked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The exact image of "options.slm" (16 bytes).
struct OptionsBlock {
    uint8_t currentProfile;
    uint8_t musicVolume;
    uint8_t soundVolume;
    uint8_t fullScreen;
    uint8_t gammaLevel;
    uint8_t customCursor;
    uint8_t reserved[10];
};
static_assert(sizeof(OptionsBlock) == 16, "OptionsBlock is stored byte for byte");

constexpr int kProfileSlots = 5;
constexpr int kProfileTextSize = 16; // name and last location: at most 15 characters
constexpr int kTagSlots = 128;
constexpr int kItemSlots = 96;
constexpr int kJournalSlots = 32;
constexpr int kSaveSlots = 16;       // find-the-objects records and puzzle blocks
constexpr int kHogRecordSize = 16;
constexpr int kPuzzleBlockSize = 64;
constexpr int kMaxNode = 5;
constexpr int kItemUsed = 99;

// The exact image of "slot%d.slm" (1828 bytes); every field is bytes, so there is no padding.
struct ProfileRecord {
    char name[kProfileTextSize];                             // 0: empty = free slot
    char lastLocation[kProfileTextSize];                     // 16
    uint8_t tags[kTagSlots];                                 // 32: by tag slot
    uint8_t items[kItemSlots];                               // 160: 0 not owned, 1-98 bar slot, 99 used
    uint8_t journal[kJournalSlots];                          // 256: 0 locked, else unlock order
    uint8_t node;                                            // 288
    uint8_t tipsOff;                                         // 289
    uint8_t hintCharge;                                      // 290: whole seconds
    uint8_t skipCharge;                                      // 291: whole seconds
    uint8_t hogList[kSaveSlots][kHogRecordSize];             // 292: HogListRecord by save slot
    uint8_t hogFound[kSaveSlots][kHogRecordSize];            // 548: HogFoundRecord by save slot
    uint8_t puzzle[kSaveSlots][kPuzzleBlockSize];            // 804: PuzzleSaveBlock by save slot
};
static_assert(sizeof(ProfileRecord) == 1828, "ProfileRecord is stored byte for byte");
static_assert(offsetof(ProfileRecord, tags) == 32 && offsetof(ProfileRecord, items) == 160 &&
              offsetof(ProfileRecord, journal) == 256 && offsetof(ProfileRecord, node) == 288 &&
              offsetof(ProfileRecord, hintCharge) == 290 && offsetof(ProfileRecord, hogList) == 292 &&
              offsetof(ProfileRecord, hogFound) == 548 && offsetof(ProfileRecord, puzzle) == 804,
              "ProfileRecord offsets are those of the file");

// What the item table says of each of the profile's item states, so that the slots
// can be closed up (the profile alone cannot tell a piece from an item of its own):
// kItemRowUnused where the table has no such row, kItemRowOwn for an item of its own,
// and for a piece the row of its whole (kItemRowNoWhole when the table has none).
using ItemRows = std::array<int16_t, kItemSlots>;
constexpr int16_t kItemRowUnused = -1;
constexpr int16_t kItemRowOwn = -2;
constexpr int16_t kItemRowNoWhole = -3;

// What loading a file did (LoadProfile's results; the options loader reports the same way).
constexpr int kLoadOk = 0;
constexpr int kLoadNoFile = 1;   // could not be opened: the record in memory is untouched
constexpr int kLoadInvalid = 2;  // short or invalid: the record (or block) was reset

// What saving the current profile did.
enum ProfileSave {
    kSaveDone,    // written, or nothing to write (the slot holds no player)
    kSaveKeptOld, // not written: the player's older file stays whole
    kSaveNoFile,  // not written, and no file of the player is on disk: it lives in memory only
};

// What starting a new player did.
enum ProfileStart {
    kStartSaved,   // the player is current and its file written
    kStartUnsaved, // the player is current, but its file could not be written
    kStartRefused, // nothing changed: the slot still holds a file
};

// What the profile scan found, for the main menu to tell the player.
struct ProfileScan {
    bool noPlayer = false; // no slot holds a player: the first one is still to be named
    bool damaged = false;  // a damaged profile was found and set aside
    bool kept = false;     // a damaged or nameless file could not be set aside: it stays in its slot
};

class CGameState {
public:
    CGameState();
    virtual ~CGameState();
    CGameState(const CGameState&) = delete;
    CGameState& operator=(const CGameState&) = delete;

    // Options.
    void LoadOptions();
    // False (with a warning) when the file could not be written; it is then left as it was.
    bool SaveOptions();
    bool IsOptionsInvalid() const;

    // The current profile's file. Every result leaves the charges below the record's
    // own: a player made current never keeps another's (a missing file keeps the
    // record in memory, and its charges with it). Only a regular file is read: a
    // folder, a link or a pipe in its place counts as no file.
    int LoadProfile();
    // A failure is told once for the slot (a warning line) until a save succeeds; the
    // result says whether an older file of the player is still on disk, so that a
    // player with nothing on disk can be told on screen.
    ProfileSave SaveProfile();
    // The current record as the script left it at rest, kept as a script starts (the
    // event loop calls it when its queue takes a command while idle): a game that ends
    // in the middle of a script writes this one with SaveRestingProfile, never a record
    // the script has changed only in part (the ingredients taken, the reward not yet
    // given). Nothing is written when the current player changed since.
    void KeepRestingProfile();
    ProfileSave SaveRestingProfile();
    bool IsProfileInvalid() const;
    void ResetProfile();
    void ClearProgress();
    // The record moves with its file (a record whose file is missing moves alone).
    // Refused (false, with a warning, memory and disk as they were) when anything
    // stands at the target, something other than a file stands at the source, or the
    // file cannot be renamed.
    bool MoveProfile(int16_t source, int16_t target);
    // The current record cleared and its file removed. Refused (false, with a warning,
    // the record kept) when what stands in the slot's place cannot be removed.
    bool DeleteProfile();
    // The save folder tidied for the profile screen, which lists slots 0 upwards and
    // stops at the first free one: loads every slot, sets the damaged and the nameless
    // ones aside (their slots are free), closes the gaps so that the players stand in
    // slots 0 upwards, chooses the current slot (the remembered one, wherever its player
    // went; else the first player's; saving the options when the choice changed) and
    // loads it. A file that cannot be set aside keeps its slot: no player moves over it,
    // and with no player at all the first free slot beyond it is chosen for the first.
    // A player that cannot move stays where its file is; a free slot found to hold
    // something after all (MoveProfile refused) is kept, and the players move past it.
    ProfileScan ScanProfiles();
    // A slot without a player whose file is still there: one that could not be set
    // aside (or moved), or what is no file in its place (a folder, a link, a pipe).
    // No new player may be saved over it.
    bool IsSlotKept(int slot) const;
    // The current slot becomes a new player's: a fresh record under the name, no
    // charges, saved at once. Refused (with a warning, nothing changed) when the slot
    // is kept; kStartUnsaved when the player is made but its file could not be written.
    ProfileStart StartProfile(const char* name);
    // A damaged profile, set aside as "slotN.slm.bad" beside the others so that a
    // person can still recover it, and its record cleared; one warning says where it
    // went. The copies set aside before step up to "slotN.slm.bad.1" and on, none ever
    // replaced. False when there was no file to move, or it could not be set aside (it
    // then stays in its slot): no place left, or something else in the way.
    bool SetProfileAside();
    // The hint and skip charges become the current record's.
    void LoadCharges();
    // Closes up the current record's item slots against the item table: items of their
    // own in distinct slots from 1, in the order of their slots (rows in order where two
    // shared one), and every owned piece in its whole's slot (a whole not yet given its
    // first piece's slot takes it). True, with one warning, when anything changed.
    bool CompactItemSlots(const ItemRows& rows);

    // Accessors on the current profile. A bad index reads 0 and writes nothing (with a warning).
    uint16_t GetTagValue(int16_t slot) const;
    void SetTagValue(int16_t slot, int value);
    uint16_t GetItemState(int16_t index) const;
    void SetItemState(int16_t index, int state);
    uint16_t GetJournalOrder(int16_t slot) const;
    void SetJournalOrder(int16_t slot, int order);
    uint16_t GetNode() const;
    void SetNode(int node);
    uint16_t GetTutorialsOff() const;
    void SetTutorialsOff(int off);
    std::string GetLastLocation() const;
    void SetLastLocation(const char* location);
    std::string GetProfileName() const;
    void SetProfileName(const char* name);
    // Copies the 64-byte block out; true when any byte is not zero. A bad slot reads as empty.
    bool GetPuzzleState(int16_t slot, uint8_t* block) const;
    void SetPuzzleState(int16_t slot, const uint8_t* block);
    void GetHogList(int16_t slot, uint8_t* record) const;
    void SetHogList(int16_t slot, const uint8_t* record);
    void GetHogFound(int16_t slot, uint8_t* record) const;
    void SetHogFound(int16_t slot, const uint8_t* record);

    // The save folder (application-data folder, "Quenbury", the window title) and its files.
    std::string GetSaveFolder() const;
    std::string GetOptionsPath() const;
    std::string GetSlotPath(int slot) const;

    // The loaders behind LoadOptions and LoadProfile, on any file (the save tool uses
    // them). Both return kLoadOk, kLoadNoFile or kLoadInvalid; after kLoadInvalid
    // GetLoadFault tells why the file was refused, after kLoadNoFile why something
    // standing there was not read (empty when nothing stands there).
    int LoadOptionsFile(const std::string& path);
    int LoadProfileFile(const std::string& path);
    const std::string& GetLoadFault() const { return m_loadFault; }
    // The first failed load check, or null when the block or the current record is valid.
    const char* FindOptionsFault() const;
    const char* FindProfileFault() const;

    // The current record, or null when the options name no valid slot.
    ProfileRecord* CurrentRecord();
    const ProfileRecord* CurrentRecord() const;
    const ProfileRecord& GetRecord(int slot) const { return m_profiles[slot]; }

    OptionsBlock options;
    // The current player's hint and skip charges in seconds, as the inventory bar fills
    // and spends them; the profile stores them in whole seconds when it is saved.
    float hintCharge = 0.0f;
    float skipCharge = 0.0f;

private:
    void SetDefaultOptions();
    bool IsValidSlot(int slot) const { return slot >= 0 && slot < kProfileSlots; }

    ProfileRecord m_profiles[kProfileSlots];
    std::string m_loadFault;
    // Reads a save file's first bytes; false when no regular file could be read there,
    // with m_loadFault saying why when something else stands in its place.
    bool ReadSaveFile(const std::string& path, void* data, size_t size, size_t* got);

    // Writes a record to the slot's file, telling a failure as SaveProfile says.
    ProfileSave WriteProfile(int slot, const ProfileRecord& record);

    int m_unsavedSlot = -1; // the slot whose failed save was told, until a save succeeds
    ProfileRecord m_resting{}; // KeepRestingProfile's record, for the slot below
    int m_restingSlot = -1;
};

extern CGameState* g_GameState;
