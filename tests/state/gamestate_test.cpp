// Options and profile files: byte layouts at their offsets, the load checks and their
// results, the reset, clear, move and delete rules, bounded texts, range-checked
// indexes and the atomic write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/shell.h"
#include "base/warning.h"
#include "state/gamestate.h"
#include "state/profile_fixture.h"
#include "support/managers.h"
#include "support/support.h"

using namespace testing_support;
using profile_fixture::CSaveFolder;

namespace {

// Gives a test a game state that has already been through a first start, with the window title
// fixed because the title is the last folder of the save path. The path helpers build their
// results from the environment variable and literals and do not ask CGameState, so a wrong path
// from the class shows up as a missing file.
class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The title has to stand before LoadOptions runs, since the save folder that call creates
        // is named after it.
        std::strcpy(WindowTitle, "Marrowick");
        m_state = MakeInstalled<CGameState>();
        m_state->LoadOptions(); // a first start: makes the save folder
    }
    void TearDown() override
    {
        // WindowTitle is a global that outlives the fixture, so it goes back to empty, after the
        // state that takes its folder from it has been released.
        m_state.reset();
        WindowTitle[0] = '\0';
    }

    // XDG_DATA_HOME must be set when this runs: building a std::string from the null pointer
    // getenv returns for a missing variable is undefined.
    std::string Folder() const { return std::string(std::getenv("XDG_DATA_HOME")) + "/Quenbury/Marrowick"; }
    std::string OptionsFile() const { return Folder() + "/options.slm"; }
    std::string SlotFile(int slot) const { return Folder() + "/slot" + std::to_string(slot) + ".slm"; }

    // A fresh game state that loads what is on disk.
    std::unique_ptr<CGameState> Reload()
    {
        // The old state is released before the new one is made, so the two never exist together.
        // Afterwards m_state is null, and the calling test has to go on with the returned pointer.
        m_state.reset();
        auto state = MakeInstalled<CGameState>();
        state->LoadOptions();
        return state;
    }

    std::unique_ptr<CGameState> m_state;
};

// The cast matters because char may be signed: a stored 0x80 would otherwise compare as -128. An
// offset past the end throws from at() and fails the test instead of reading beyond the string.
uint8_t Byte(const std::string& bytes, size_t offset)
{
    return static_cast<uint8_t>(bytes.at(offset));
}

// Slot 3 gives "p3". The digit is made by adding to '0', so this holds for slots 0 to 9.
std::string SlotName(int slot)
{
    std::string name = "p";
    name += static_cast<char>('0' + slot);
    return name;
}

// The smallest profile that loads: zeros pass the range checks, and the zero at offset 3 ends the
// name.
std::string ValidProfileBytes()
{
    // 1828 is the sum of the regions: 32 for two texts, 128 tags, 96 items, 32 journal entries, 4
    // single bytes, two hog arrays of 256 and 16 puzzle blocks of 64. It changes with any change
    // to the record.
    std::string bytes(1828, '\0');
    std::memcpy(&bytes[0], "Ada", 3);
    return bytes;
}

} // namespace

TEST_F(GameStateTest, SaveFolderIsDataHomeThenQuenburyThenTitle)
{
    EXPECT_EQ(m_state->GetSaveFolder(), Folder());
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));
    EXPECT_FALSE(PathExists(OptionsFile())) << "a first start writes no options";
    EXPECT_EQ(m_state->GetSlotPath(4), Folder() + "/slot4.slm");
}

TEST_F(GameStateTest, TitleCannotLeaveTheSaveFolder)
{
    // The title is changed after the state was made and no load follows, so GetSaveFolder has to
    // read it on the call. The slashes become underscores, which leaves ".._up_and away", one
    // ordinary folder name in spite of its leading dots.
    std::strcpy(WindowTitle, "../up/and away");
    EXPECT_EQ(m_state->GetSaveFolder(),
              std::string(std::getenv("XDG_DATA_HOME")) + "/Quenbury/.._up_and away");
    // Two dots with nothing else contain no slash to replace, yet as a path component they mean
    // the parent folder, so the dots themselves are replaced.
    std::strcpy(WindowTitle, "..");
    EXPECT_EQ(m_state->GetSaveFolder(), std::string(std::getenv("XDG_DATA_HOME")) + "/Quenbury/__");
}

// With neither HOME nor a password entry there is no save folder: the game saves
// nothing rather than writing under the file system's root. The lookup without an
// entry needs a user id that has none, so the child process takes one (as root).
TEST(GameStateWithoutHome, SavesNothingAndWarns)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to take a user id without a password entry";
    std::strcpy(WindowTitle, "Marrowick");
    // The statement runs in a child process, so the removed variables and the changed user id do
    // not reach the other tests. Exit code 3 means the user id could not be taken, 1 that a check
    // failed and 0 success. _Exit ends the child at once, without running destructors or exit
    // handlers, and the pattern is matched against what it wrote to stderr.
    EXPECT_EXIT(
        {
            unsetenv("HOME");
            unsetenv("XDG_DATA_HOME");
            if (setuid(54321) != 0)
                std::_Exit(3);
            Installed<CGameState> state;
            state.LoadOptions();
            state.SaveOptions();
            std::_Exit(state.GetSaveFolder().empty() && state.GetOptionsPath().empty() &&
                               !PathExists("/Quenbury")
                           ? 0
                           : 1);
        },
        testing::ExitedWithCode(0), "no home folder.*nothing is saved");
    // This test does not use the fixture, so it has to put the global title back itself.
    WindowTitle[0] = '\0';
}

// SetUp has already called LoadOptions with no file on disk, so these are the values in force when
// nothing could be read. OptionsLoadTable expects the same six after a refused file, and the two
// lists must change together.
TEST_F(GameStateTest, DefaultOptions)
{
    const OptionsBlock& o = m_state->options;
    EXPECT_EQ(o.currentProfile, 0);
    EXPECT_EQ(o.musicVolume, 5);
    EXPECT_EQ(o.soundVolume, 7);
    EXPECT_EQ(o.fullScreen, 1);
    EXPECT_EQ(o.gammaLevel, 5);
    EXPECT_EQ(o.customCursor, 1);
}

TEST_F(GameStateTest, OptionsAreWrittenByteForByteAndReadBack)
{
    // All six values differ from the defaults, so a save or a reload that silently did nothing
    // could not pass.
    OptionsBlock& o = m_state->options;
    o.currentProfile = 3;
    o.musicVolume = 10;
    o.soundVolume = 0;
    o.fullScreen = 0;
    o.gammaLevel = 11;
    o.customCursor = 0;
    m_state->SaveOptions();

    const std::string bytes = ReadFile(OptionsFile());
    ASSERT_EQ(bytes.size(), 16u);
    // Six bytes are spelled out and the language fills the other ten with zeros, which are the
    // reserved bytes at offsets 6 to 15.
    const uint8_t expected[16] = {3, 10, 0, 0, 11, 0};
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(Byte(bytes, i), expected[i]) << "offset " << i;
    // The data goes through a file with ".tmp" added to the name, and a successful save must not
    // leave it behind.
    EXPECT_FALSE(PathExists(OptionsFile() + ".tmp"));

    auto state = Reload();
    EXPECT_EQ(std::memcmp(&state->options, expected, 16), 0);
}

TEST_F(GameStateTest, OptionsLoadTable)
{
    // The length 6 is given explicitly because the literal holds a zero at index 3, where a plain
    // conversion would stop. The block differs from the defaults in its first five bytes, so
    // accepting it and falling back to the defaults cannot look alike.
    const std::string valid = std::string("\x02\x04\x06\x00\x03\x01", 6) + std::string(10, '\0');
    struct Case {
        const char* what;
        size_t offset;   // byte to change in the valid block
        int value;       // -1: leave it
        size_t length;   // file length
        bool accepted;
    };
    // Rows stand on both sides of a limit: the profile goes up to 4, the volumes and the gamma
    // level up to 11, the two switches up to 1, and the reserved bytes must be zero. The short
    // lengths are refused even though the bytes that remain are valid.
    const Case cases[] = {
        {"valid block", 0, -1, 16, true},
        {"profile 4", 0, 4, 16, true},
        {"profile 5", 0, 5, 16, false},
        {"music 11", 1, 11, 16, true},
        {"music 12", 1, 12, 16, false},
        {"sound 11", 2, 11, 16, true},
        {"sound 12", 2, 12, 16, false},
        {"full screen 2", 3, 2, 16, false},
        {"gamma 11", 4, 11, 16, true},
        {"gamma 12", 4, 12, 16, false},
        {"cursor 2", 5, 2, 16, false},
        {"reserved byte 6", 6, 1, 16, false},
        {"reserved byte 15", 15, 1, 16, false},
        {"15 bytes", 0, -1, 15, false},
        {"empty file", 0, -1, 0, false},
        {"17 bytes: the first 16 count", 0, -1, 17, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The added 0x7f becomes a seventeenth byte. Resizing to 16 drops it and resizing to 17
        // keeps it, so the last row shows that a longer file is accepted with non-zero data after
        // the block.
        std::string bytes = valid + "\x7f";
        if (c.value >= 0)
            bytes[c.offset] = static_cast<char>(c.value);
        bytes.resize(c.length);
        WriteFile(OptionsFile(), bytes);

        Installed<CGameState> state;
        state.LoadOptions();
        if (c.accepted) {
            EXPECT_EQ(std::memcmp(&state.options, bytes.data(), 16), 0);
        } else {
            // One bad byte discards the whole block, not just its own field: with music at 12, the
            // valid profile 2 in the same file also falls back to 0.
            const uint8_t defaults[16] = {0, 5, 7, 1, 5, 1};
            EXPECT_EQ(std::memcmp(&state.options, defaults, 16), 0);
            EXPECT_EQ(ReadFile(OptionsFile()), bytes) << "the file stays as it is";
        }
    }
}

TEST_F(GameStateTest, ProfileIsWrittenAtTheOffsetsAndReadBack)
{
    m_state->options.currentProfile = 2;
    m_state->SetProfileName("Ada");
    m_state->SetLastLocation("town_square");
    m_state->SetTagValue(0, 7);
    // Tags are single bytes, so a larger value keeps its remainder by 256: 300 - 256 = 44.
    m_state->SetTagValue(127, 300); // low byte: 44
    m_state->SetItemState(0, 1);
    m_state->SetItemState(95, 99);
    m_state->SetJournalOrder(0, 2);
    m_state->SetJournalOrder(31, 32);
    m_state->SetNode(3);
    m_state->SetTutorialsOff(1);
    // The running charges are floats beside the record, and SaveProfile turns them into the bytes
    // at 290 and 291. The fraction shows that 44.9 is cut to 44 and not rounded to 45.
    m_state->hintCharge = 44.9f;
    m_state->skipCharge = 120.0f;
    // The fill patterns contain no zero: the list runs from 1 to 16, the found flags from 0x80 to
    // 0x8f and the block from 200 down to 137. The count of non-zero bytes further down depends on
    // that.
    uint8_t list[16], found[16], block[64];
    for (int i = 0; i < 16; ++i) {
        list[i] = static_cast<uint8_t>(i + 1);
        found[i] = static_cast<uint8_t>(0x80 | i);
    }
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<uint8_t>(200 - i);
    // First and last elements are used so that a wrong start or a wrong stride shows. Found entry
    // 15 begins at 548 + 15 * 16 = 788, and puzzle block 15 at 804 + 15 * 64 = 1764, ending
    // exactly at 1828.
    m_state->SetHogList(0, list);
    m_state->SetHogFound(15, found);
    m_state->SetPuzzleState(0, block);
    m_state->SetPuzzleState(15, block);
    m_state->SaveProfile();

    const std::string bytes = ReadFile(SlotFile(2));
    ASSERT_EQ(bytes.size(), 1828u);
    EXPECT_EQ(bytes.substr(0, 16), std::string("Ada") + std::string(13, '\0'));
    EXPECT_EQ(bytes.substr(16, 16), std::string("town_square") + std::string(5, '\0'));
    EXPECT_EQ(Byte(bytes, 32), 7);
    EXPECT_EQ(Byte(bytes, 32 + 127), 44);
    EXPECT_EQ(Byte(bytes, 160), 1);
    EXPECT_EQ(Byte(bytes, 160 + 95), 99);
    EXPECT_EQ(Byte(bytes, 256), 2);
    EXPECT_EQ(Byte(bytes, 256 + 31), 32);
    EXPECT_EQ(Byte(bytes, 288), 3);
    EXPECT_EQ(Byte(bytes, 289), 1);
    EXPECT_EQ(Byte(bytes, 290), 44) << "the hint charge is truncated toward zero";
    EXPECT_EQ(Byte(bytes, 291), 120);
    EXPECT_EQ(bytes.substr(292, 16), std::string(reinterpret_cast<char*>(list), 16));
    EXPECT_EQ(bytes.substr(548 + 15 * 16, 16), std::string(reinterpret_cast<char*>(found), 16));
    EXPECT_EQ(bytes.substr(804, 64), std::string(reinterpret_cast<char*>(block), 64));
    EXPECT_EQ(bytes.substr(804 + 15 * 64, 64), std::string(reinterpret_cast<char*>(block), 64));
    // Nothing else was touched.
    size_t nonZero = 0;
    for (char c : bytes)
        nonZero += c != 0;
    // 3 letters of the name, 11 of the location, five pairs of single bytes (tags, items, journal,
    // node with tips-off, charges), two runs of 16 and two of 64, 184 in all. A stray write
    // anywhere else raises the count.
    EXPECT_EQ(nonZero, 3u + 11 + 5 * 2 + 16 + 16 + 64 + 64);

    Installed<CGameState> state;
    // This object never loaded the options, so the slot is chosen by hand. LoadProfile takes its
    // slot from options.currentProfile.
    state.options.currentProfile = 2;
    ASSERT_EQ(state.LoadProfile(), kLoadOk);
    EXPECT_EQ(std::memcmp(state.CurrentRecord(), bytes.data(), 1828), 0);
    // The fraction does not survive the file: 44.9 was stored as 44 and comes back as 44.0.
    EXPECT_EQ(state.hintCharge, 44.0f);
    EXPECT_EQ(state.skipCharge, 120.0f);
    uint8_t back[64];
    EXPECT_TRUE(state.GetPuzzleState(15, back));
    EXPECT_EQ(std::memcmp(back, block, 64), 0);
    // Block 7 was never set and is all zeros, which the getter reports by returning false. The
    // return value therefore tells a stored puzzle from an untouched one.
    EXPECT_FALSE(state.GetPuzzleState(7, back));
}

TEST_F(GameStateTest, ProfileLoadTable)
{
    struct Case {
        const char* what;
        size_t offset;
        int value;       // -1: leave it
        size_t length;
        int result;
    };
    // The checks allow item states up to 99, journal entries up to 32, node up to 5, tips-off 0 or
    // 1, and want a zero within the name's 16 bytes. The refused item and journal rows change the
    // last element of their array (offsets 255 and 287), so a check that stops one short is
    // caught.
    const Case cases[] = {
        {"valid", 0, -1, 1828, kLoadOk},
        {"item state 99", 160 + 5, 99, 1828, kLoadOk},
        {"item state 100", 160 + 95, 100, 1828, kLoadInvalid},
        {"journal 32", 256, 32, 1828, kLoadOk},
        {"journal 33", 256 + 31, 33, 1828, kLoadInvalid},
        {"node 5", 288, 5, 1828, kLoadOk},
        {"node 6", 288, 6, 1828, kLoadInvalid},
        {"tips-off 2", 289, 2, 1828, kLoadInvalid},
        {"name of 16 letters", 15, 'x', 1828, kLoadInvalid},
        {"unterminated last location is not checked", 31, 'y', 1828, kLoadOk},
        {"1827 bytes", 0, -1, 1827, kLoadInvalid},
        {"empty", 0, -1, 0, kLoadInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = ValidProfileBytes();
        // Bytes 3 to 14 extend "Ada" to 15 letters and leave the terminator at 15. Writing 'x'
        // there is then the single change that makes the name unterminated; the location below is
        // filled the same way up to its byte 31.
        std::memset(&bytes[3], 'n', 12); // a 15-letter name
        std::memset(&bytes[16], 'l', 15);
        bytes[300] = 9;
        if (c.value >= 0)
            bytes[c.offset] = static_cast<char>(c.value);
        bytes.resize(c.length);
        WriteFile(SlotFile(0), bytes);

        Installed<CGameState> state;
        // Tag 3 lies at offset 35, which is zero in the file. A load that merged into the record
        // or a refusal that left it alone would keep this 1 and fail the comparisons below.
        state.SetTagValue(3, 1); // stale memory
        EXPECT_EQ(state.LoadProfile(), c.result);
        const ProfileRecord* record = state.CurrentRecord();
        if (c.result == kLoadOk) {
            EXPECT_EQ(std::memcmp(record, bytes.data(), 1828), 0);
        } else {
            EXPECT_EQ(std::memcmp(record, std::string(1828, '\0').data(), 1828), 0)
                << "an invalid file leaves an all-zero record";
            EXPECT_EQ(ReadFile(SlotFile(0)), bytes) << "and stays on disk";
            // The fault text gives the reason for the refusal, and SetProfileAside puts it in its
            // warning.
            EXPECT_FALSE(state.GetLoadFault().empty());
        }
    }
}

// A missing file and an invalid one are different results with different effects: here the record
// in memory stays, while an invalid file clears it.
TEST_F(GameStateTest, MissingProfileLeavesTheRecordUntouched)
{
    m_state->SetProfileName("Ada");
    m_state->SetNode(2);
    EXPECT_EQ(m_state->LoadProfile(), kLoadNoFile);
    EXPECT_EQ(m_state->GetProfileName(), "Ada");
    EXPECT_EQ(m_state->GetNode(), 2);
}

// The name decides whether a slot is written at all. Other data in the record is not enough, so
// progress set before the name exists stays in memory only.
TEST_F(GameStateTest, ProfileWithoutNameIsNeverWritten)
{
    m_state->SetNode(4);
    m_state->SetTagValue(1, 1);
    m_state->SaveProfile();
    EXPECT_FALSE(PathExists(SlotFile(0)));
}

// Loading has to copy the two bytes into the running floats, because saving writes those floats
// back over the record. A float holds whole numbers from 0 to 255 exactly, so 30 and 60 survive
// the truncation on the way out.
TEST_F(GameStateTest, ChargesKeepTheirBytesFromLoadToSave)
{
    std::string bytes = ValidProfileBytes();
    bytes[290] = 30;
    bytes[291] = 60;
    WriteFile(SlotFile(0), bytes);
    ASSERT_EQ(m_state->LoadProfile(), kLoadOk);
    m_state->SaveProfile();
    EXPECT_EQ(ReadFile(SlotFile(0)), bytes);
}

// Which regions survive "reset" and a node jump's clear.
TEST_F(GameStateTest, ResetAndClearProgressTable)
{
    struct Region {
        const char* field;
        size_t offset;
        size_t size;
        bool keptByReset;
        bool keptByClear;
    };
    // The regions join without gaps and end at 1316 + 512 = 1828, so no byte of the record goes
    // unchecked. Reset keeps just the name; clear also keeps the node, the tips-off flag and the
    // upper eight puzzle blocks.
    const Region regions[] = {
        {"name", 0, 16, true, true},
        {"last location", 16, 16, false, false},
        {"tags", 32, 128, false, false},
        {"items", 160, 96, false, false},
        {"journal", 256, 32, false, false},
        {"node", 288, 1, false, true},
        {"tips off", 289, 1, false, true},
        {"hint charge", 290, 1, false, false},
        {"skip charge", 291, 1, false, false},
        {"hog lists", 292, 256, false, false},
        {"hog found", 548, 256, false, false},
        {"puzzle blocks 0-7", 804, 512, false, false},
        {"puzzle blocks 8-15", 1316, 512, false, true},
    };
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "ResetProfile" : "ClearProgress");
        // Both passes use the same state, and the first one leaves the charges at zero, so they
        // are set again on each pass.
        m_state->hintCharge = 10.0f;
        m_state->skipCharge = 20.0f;
        ProfileRecord* record = m_state->CurrentRecord();
        // A non-zero fill makes a byte that was wrongly kept or wrongly cleared visible. The last
        // name byte is then zeroed so that the name stays a terminated text.
        std::memset(record, 0x11, sizeof *record);
        record->name[15] = '\0';
        const ProfileRecord before = *record;
        if (reset)
            m_state->ResetProfile();
        else
            m_state->ClearProgress();
        const unsigned char* now = reinterpret_cast<const unsigned char*>(record);
        const unsigned char* old = reinterpret_cast<const unsigned char*>(&before);
        for (const Region& region : regions) {
            const bool kept = reset ? region.keptByReset : region.keptByClear;
            const std::string expected = kept ? std::string(reinterpret_cast<const char*>(old + region.offset), region.size)
                                              : std::string(region.size, '\0');
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(now + region.offset), region.size), expected)
                << region.field;
        }
        EXPECT_EQ(m_state->hintCharge, 0.0f);
        EXPECT_EQ(m_state->skipCharge, 0.0f);
        EXPECT_FALSE(PathExists(SlotFile(0))) << "nothing is written until the next save";
    }
}

TEST_F(GameStateTest, MoveProfileTable)
{
    struct Case {
        const char* what;
        int source;
        int target;
        bool sourceFile;
        bool moved;
    };
    const Case cases[] = {
        {"3 to 1 with a file", 3, 1, true, true},
        {"3 to 1 without a file", 3, 1, false, true},
        {"onto itself", 2, 2, true, false},
        {"from slot 5", 5, 1, false, false},
        {"to slot -1", 1, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installed<CGameState> state;
        // All slots start without a file and with a name of their own, "p0" to "p4", so the names
        // afterwards tell which record went where. The setter works on the current slot, which is
        // why the loop moves currentProfile along.
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            RemoveTree(SlotFile(slot));
            state.options.currentProfile = static_cast<uint8_t>(slot);
            state.SetProfileName(SlotName(slot).c_str());
        }
        // The content is no valid profile, which shows that a move carries the file over without
        // loading it. The range test keeps a row with a slot outside 0 to 4 from creating a file.
        if (c.sourceFile && c.source >= 0 && c.source < kProfileSlots)
            WriteFile(SlotFile(c.source), "source bytes");
        state.options.currentProfile = 0;
        state.MoveProfile(static_cast<int16_t>(c.source), static_cast<int16_t>(c.target));

        if (c.moved) {
            // The record held at the target is replaced in memory: after moving 3 to 1 slot 1
            // reads "p3", the former "p1" is gone and slot 3 is all zeros.
            EXPECT_STREQ(state.GetRecord(c.target).name, SlotName(c.source).c_str());
            EXPECT_EQ(std::memcmp(&state.GetRecord(c.source), std::string(1828, '\0').data(), 1828), 0);
            EXPECT_EQ(PathExists(SlotFile(c.target)), c.sourceFile);
            EXPECT_FALSE(PathExists(SlotFile(c.source)));
            if (c.sourceFile) {
                EXPECT_EQ(ReadFile(SlotFile(c.target)), "source bytes");
            }
        } else {
            for (int slot = 0; slot < kProfileSlots; ++slot)
                EXPECT_STREQ(state.GetRecord(slot).name, SlotName(slot).c_str());
        }
        EXPECT_EQ(state.options.currentProfile, 0) << "the options are the caller's";
    }
}

// A move that cannot be made on disk is not made in memory either: the records and
// the files stay as they were, nothing at the target is replaced, and one line says so.
TEST_F(GameStateTest, AMoveThatCannotBeMadeChangesNothing)
{
    struct Case {
        const char* what;
        const char* source; // "file", "folder" or "" (a player held in memory only)
        const char* target; // "folder" (not empty), "file" (another's) or "" (nothing)
    };
    // The target is checked whether or not the player has a file. In the third row there is
    // nothing on disk to rename, yet the move is refused, because the player would land in a slot
    // whose path is taken by a folder. An existing file blocks too, even though the record at that
    // slot is empty.
    const Case cases[] = {
        {"a folder at the target", "file", "folder"},
        {"another file at the target", "file", "file"},
        {"a player in memory only onto a folder", "", "folder"},
        {"a folder at the source", "folder", ""},
    };
    // A folder is made by writing a file inside it. Being non-empty, it can neither be replaced by
    // a rename nor go away with a plain remove.
    auto make = [this](int slot, const std::string& kind, const char* bytes) {
        if (kind == "file")
            WriteFile(SlotFile(slot), bytes);
        else if (kind == "folder")
            WriteFile(SlotFile(slot) + "/inside", bytes);
    };
    // Reads back whatever make put there, so the same comparison serves files and folders. An
    // absent path reads as an empty text, matching the "" rows.
    auto held = [this](int slot, const std::string& kind) {
        return kind == "folder" ? ReadFile(SlotFile(slot) + "/inside")
                                : PathExists(SlotFile(slot)) ? ReadFile(SlotFile(slot)) : std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installed<CGameState> state;
        RemoveTree(SlotFile(3));
        RemoveTree(SlotFile(1));
        state.options.currentProfile = 3;
        state.SetProfileName("Ada");
        state.options.currentProfile = 0;
        make(3, c.source, "source bytes");
        make(1, c.target, "target bytes");

        // Capturing starts after the setup, so the single expected warning can come from
        // MoveProfile alone.
        CWarningCapture capture;
        EXPECT_FALSE(state.MoveProfile(3, 1));

        EXPECT_EQ(capture.Warnings(WarnArea::kState).size(), 1u) << capture.Lines();
        EXPECT_STREQ(state.GetRecord(3).name, "Ada");
        EXPECT_STREQ(state.GetRecord(1).name, "");
        EXPECT_EQ(held(3, c.source), *c.source ? "source bytes" : "");
        EXPECT_EQ(held(1, c.target), *c.target ? "target bytes" : "");
        RemoveTree(SlotFile(3));
        RemoveTree(SlotFile(1));
    }
}

TEST_F(GameStateTest, DeleteProfileZeroesTheRecordAndRemovesItsFile)
{
    m_state->hintCharge = 12.0f;
    m_state->options.currentProfile = 1;
    m_state->SetProfileName("Ada");
    m_state->SaveProfile();
    ASSERT_TRUE(PathExists(SlotFile(1)));
    EXPECT_TRUE(m_state->DeleteProfile());
    EXPECT_FALSE(PathExists(SlotFile(1)));
    EXPECT_EQ(m_state->GetProfileName(), "");
    EXPECT_EQ(m_state->options.currentProfile, 1);
    EXPECT_EQ(m_state->hintCharge, 12.0f) << "delete leaves the charges";
    // Deleting again succeeds: a file that is already absent counts as removed. False is kept for
    // a file that exists and could not be removed.
    EXPECT_TRUE(m_state->DeleteProfile()); // no file: nothing to remove
}

// A file that cannot be removed (a folder now stands in its place) keeps its player:
// the record and what stands on disk stay, and one line says so.
TEST_F(GameStateTest, AProfileWhoseFileCannotBeRemovedStays)
{
    m_state->hintCharge = 12.0f;
    m_state->options.currentProfile = 1;
    m_state->SetProfileName("Ada");
    m_state->SaveProfile();
    // The saved file gives way to a folder with something in it, which an ordinary file removal
    // cannot take away.
    RemoveTree(SlotFile(1));
    WriteFile(SlotFile(1) + "/inside", "in the way");

    CWarningCapture capture;
    EXPECT_FALSE(m_state->DeleteProfile());

    EXPECT_EQ(capture.Warnings(WarnArea::kState).size(), 1u) << capture.Lines();
    EXPECT_TRUE(capture.Warned("Ada")) << capture.Lines();
    EXPECT_EQ(m_state->GetProfileName(), "Ada");
    EXPECT_EQ(m_state->options.currentProfile, 1);
    EXPECT_EQ(m_state->hintCharge, 12.0f);
    EXPECT_EQ(ReadFile(SlotFile(1) + "/inside"), "in the way");
    RemoveTree(SlotFile(1));
}

TEST_F(GameStateTest, TextsAreBoundedToFifteenCharacters)
{
    // The fields are 16 bytes and the last one is kept for the terminator, so longer texts are cut
    // after 15 characters and not refused.
    m_state->SetLastLocation("a_very_long_scene_name");
    m_state->SetProfileName("Bartholomew Longname");
    EXPECT_EQ(m_state->GetLastLocation(), "a_very_long_sce");
    EXPECT_EQ(m_state->GetProfileName(), "Bartholomew Lon");
    EXPECT_EQ(m_state->CurrentRecord()->lastLocation[15], '\0');

    // A stored last location without its terminator is read as 15 characters.
    std::memset(m_state->CurrentRecord()->lastLocation, 'z', 16);
    // LoadProfile accepts a location without a terminator, so the getter has to set its own limit.
    // An unbounded read would run on from offset 32 into the tags.
    EXPECT_EQ(m_state->GetLastLocation(), std::string(15, 'z'));
}

TEST_F(GameStateTest, IndexesOutsideTheArraysAreRefused)
{
    ProfileRecord* record = m_state->CurrentRecord();
    const ProfileRecord before = *record;
    uint8_t block[64];
    // A non-zero fill lets a setter that ignores its range leave a trace, and shows below that a
    // refused read overwrites the caller's buffer.
    std::memset(block, 0xEE, sizeof block);
    // Unchecked, these would land in a neighbour: tag 128 is item state 0 at offset 160, tag -1
    // the last location byte at 31, item 96 the first journal entry at 256, journal 32 the node at
    // 288 and hog list 16 the first found entry at 548.
    m_state->SetTagValue(128, 5);
    m_state->SetTagValue(-1, 5);
    m_state->SetItemState(96, 5);
    m_state->SetJournalOrder(32, 5);
    m_state->SetPuzzleState(16, block);
    m_state->SetPuzzleState(-1, block);
    m_state->SetHogList(16, block);
    m_state->SetHogFound(-3, block);
    EXPECT_EQ(std::memcmp(record, &before, sizeof before), 0) << "no neighbouring field was written";

    EXPECT_EQ(m_state->GetTagValue(128), 0);
    EXPECT_EQ(m_state->GetItemState(-1), 0);
    EXPECT_EQ(m_state->GetJournalOrder(32), 0);
    EXPECT_FALSE(m_state->GetPuzzleState(16, block));
    EXPECT_EQ(block[0], 0) << "a refused block reads as empty";

    // A current slot outside 0-4 reaches no record.
    m_state->options.currentProfile = 7;
    EXPECT_EQ(m_state->CurrentRecord(), nullptr);
    // With no current record the setter has to do nothing, since CurrentRecord has just returned
    // null. Loading and saving accept the bad slot as well: the load reports no file and the save
    // creates none.
    m_state->SetTagValue(0, 1);
    EXPECT_EQ(m_state->LoadProfile(), kLoadNoFile);
    m_state->SaveProfile();
    EXPECT_FALSE(PathExists(SlotFile(7)));
}

TEST_F(GameStateTest, SaveReplacesTheWholeFileAndLeavesNoTemporary)
{
    // The old file is longer than a profile on purpose. Writing over it in place without cutting
    // it would leave 2172 old bytes after the new 1828.
    WriteFile(SlotFile(0), std::string(4000, 'x'));
    m_state->SetProfileName("Ada");
    m_state->SaveProfile();
    EXPECT_EQ(ReadFile(SlotFile(0)).size(), 1828u);
    EXPECT_FALSE(PathExists(SlotFile(0) + ".tmp"));
}

TEST_F(GameStateTest, FailedSaveKeepsTheOldFileWhole)
{
    // The temporary file cannot be made: the old profile must stay as it was, not be
    // truncated by an open-for-writing in place.
    const std::string old = ValidProfileBytes();
    WriteFile(SlotFile(0), old);
    // A folder under the temporary name makes it impossible to open a file there, so the save
    // fails before the real profile is touched.
    MakeDirs(SlotFile(0) + ".tmp");
    // The name differs from the "Ada" on disk, so any write that got through would change the
    // file.
    m_state->SetProfileName("Bea");
    // The failure is told once, however often the profile is saved meanwhile.
    testing::internal::CaptureStderr();
    m_state->SaveProfile();
    m_state->SaveProfile();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(SlotFile(0)), old);
    EXPECT_NE(told.find("the profile could not be saved"), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
}

// A player made current whose file is gone is still the record in memory, with its
// own charges: they become the running ones, so the next save cannot give it another's.
TEST_F(GameStateTest, AMissingFileKeepsTheRecordAndItsChargesRun)
{
    // These stand for the charges of whoever played before. They differ from the 11 and 21 in
    // Bob's record, so the values show whose charges are in use.
    m_state->hintCharge = 10.5f;
    m_state->skipCharge = 20.0f;
    m_state->options.currentProfile = 1;
    m_state->SetProfileName("Bob");
    // The bytes are set directly in the record because SaveProfile would fill them from the
    // running charges, which are not Bob's yet.
    m_state->CurrentRecord()->hintCharge = 11;
    m_state->CurrentRecord()->skipCharge = 21;
    ASSERT_FALSE(PathExists(SlotFile(1)));
    EXPECT_EQ(m_state->LoadProfile(), kLoadNoFile);
    EXPECT_EQ(m_state->GetProfileName(), "Bob");
    EXPECT_EQ(m_state->hintCharge, 11.0f);
    EXPECT_EQ(m_state->skipCharge, 21.0f);
    m_state->SaveProfile();
    // 11 and 21 are Bob's own. Had the load left the running charges alone, the save would have
    // written 10 (10.5 cut) and 20.
    EXPECT_EQ(Byte(ReadFile(SlotFile(1)), 290), 11);
    EXPECT_EQ(Byte(ReadFile(SlotFile(1)), 291), 21);
}

// A damaged profile is renamed beside the others, never removed, and nothing set
// aside before gives way to it: the newest copy is slotN.slm.bad, the older ones step
// up to slotN.slm.bad.1 and on (a gap left by a crash is filled, the rest stay), the
// oldest last. With every place taken, or something other than a copy standing in the
// way, the file stays whole in its slot. The record is cleared, and one line says
// where the file went and why it was refused.
TEST_F(GameStateTest, ADamagedProfileIsSetAsideNotRemoved)
{
    constexpr int kPlaces = CSaveFolder::kAsideCopies;
    auto place = [this](int age) { return SlotFile(2) + CSaveFolder::AsideName(age); };
    auto copies = [](std::initializer_list<const char*> list) { return std::vector<std::string>(list.begin(), list.end()); };
    std::vector<std::string> full;
    for (int age = 0; age < kPlaces; ++age)
        full.push_back("copy " + std::to_string(age));
    // Copies step up just as far as the first gap. From "b", "a", gap, "z" the "a" moves to place
    // 2, "b" to place 1 and the new file takes place 0, while "z" stays at 3. With an empty first
    // place nothing moves. In the refused rows no copy has changed place either, so the check for
    // room has to come before the first rename.
    const struct {
        const char* what;
        bool file;
        std::vector<std::string> before; // what stands at .bad, .bad.1, ... ("" nothing, "/" a folder)
        bool setAside;
        std::vector<std::string> after;  // "new" the file just set aside
    } cases[] = {
        {"a damaged file", true, {}, true, copies({"new"})},
        {"beside an older copy", true, copies({"older"}), true, copies({"new", "older"})},
        {"beside three older copies", true, copies({"c", "b", "a"}), true, copies({"new", "c", "b", "a"})},
        {"a gap fills, the copies past it stay", true, copies({"b", "a", "", "z"}), true,
         copies({"new", "b", "a", "z"})},
        {"a gap first", true, copies({"", "a"}), true, copies({"new", "a"})},
        {"every place taken: the file stays", true, full, false, full},
        {"a folder in the way: the file stays", true, copies({"/"}), false, copies({"/"})},
        {"a folder further up in the way: the file stays", true, copies({"b", "/"}), false, copies({"b", "/"})},
        {"no file at all", false, copies({"older"}), false, copies({"older"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveTree(SlotFile(2));
        // One place more than the class uses is cleared here and checked later, which shows that
        // the oldest copy is never pushed past the last place.
        for (int age = 0; age < kPlaces + 1; ++age)
            RemoveTree(place(age));
        for (size_t age = 0; age < c.before.size(); ++age) {
            if (c.before[age] == "/")
                WriteFile(place(static_cast<int>(age)) + "/inside", "in the way");
            else if (!c.before[age].empty())
                WriteFile(place(static_cast<int>(age)), c.before[age]);
        }
        std::string bytes = ValidProfileBytes();
        // Cut to 100 bytes the content is still valid, so the length is the one reason for refusal
        // and the warning has to say "short file".
        bytes.resize(100);
        if (c.file)
            WriteFile(SlotFile(2), bytes);
        Installed<CGameState> state;
        state.options.currentProfile = 2;
        ASSERT_EQ(state.LoadProfile(), c.file ? kLoadInvalid : kLoadNoFile);
        // The failed load has already zeroed the record. Putting a name back shows that
        // SetProfileAside clears it by itself, which it does even when the file stays or there is
        // none.
        state.SetProfileName("Cy"); // what memory held
        testing::internal::CaptureStderr();
        EXPECT_EQ(state.SetProfileAside(), c.setAside);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(state.GetProfileName(), "");
        EXPECT_EQ(state.options.currentProfile, 2);
        EXPECT_EQ(PathExists(SlotFile(2)), c.file && !c.setAside);
        if (c.file && !c.setAside) {
            EXPECT_EQ(ReadFile(SlotFile(2)), bytes) << "the file stays whole";
        }
        for (int age = 0; age < kPlaces + 1; ++age) {
            const std::string expected = age < static_cast<int>(c.after.size()) ? c.after[age] : "";
            SCOPED_TRACE("place " + std::to_string(age));
            if (expected == "/") {
                EXPECT_EQ(ReadFile(place(age) + "/inside"), "in the way");
            } else if (expected.empty()) {
                EXPECT_FALSE(PathExists(place(age)));
            } else {
                EXPECT_EQ(ReadFile(place(age)), expected == "new" ? bytes : expected);
            }
        }
        if (c.setAside) {
            // The closing quote belongs to the search: it accepts a path ending in ".bad" and
            // rules out ".bad.1", so the line must name the newest place.
            EXPECT_NE(told.find("slot2.slm.bad\""), std::string::npos) << told;
            EXPECT_NE(told.find("short file"), std::string::npos) << told;
            EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
        } else if (c.file) {
            EXPECT_NE(told.find("could not be set aside"), std::string::npos) << told;
            EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
        } else {
            EXPECT_EQ(told, "");
        }
    }
    for (int age = 0; age < kPlaces; ++age)
        RemoveTree(place(age));
}

// The item slots as the item table reads them: items of their own stand in distinct
// slots from 1 in their order, pieces in their whole's slot. A gap, a shared slot, a
// piece away from its whole, or a whole not yet given its first piece's slot is closed
// up in the record, with one line; a record already in order, rows the table lacks,
// used items and pieces of a used whole are left as they are.
TEST_F(GameStateTest, ItemSlotsCloseUpAgainstTheItemTable)
{
    // A table row holds either one of the kItemRow constants or the row number of the whole it is
    // a piece of: {kOwn, kOwn, 1} makes row 2 a piece of row 1.
    constexpr int16_t kOwn = kItemRowOwn;
    constexpr int16_t kNone = kItemRowUnused;
    struct Case {
        const char* what;
        std::vector<int16_t> rows; // the table's rows 0 upwards (kNone for the rest)
        std::vector<int> before;   // the record's item states, rows 0 upwards
        std::vector<int> after;
    };
    // Slots are renumbered by their old order, then by row: {5, 2, 9, 0} gives {2, 1, 3, 0}, and
    // {2, 1, 1} gives {3, 1, 2} as rows 1 and 2 share slot 1. State 0 takes no slot and 99 marks a
    // used item. In {1, 0, 0, 2} the piece in row 3 has slot 2, so its whole in row 1 receives 2
    // while the other piece stays at 0.
    const Case cases[] = {
        {"in order", {kOwn, kOwn, kOwn}, {1, 0, 2}, {1, 0, 2}},
        {"a gap", {kOwn, kOwn, kOwn}, {1, 0, 3}, {1, 0, 2}},
        {"the order of the slots is kept", {kOwn, kOwn, kOwn, kOwn}, {5, 2, 9, 0}, {2, 1, 3, 0}},
        {"two on one slot: row order between them", {kOwn, kOwn, kOwn}, {2, 1, 1}, {3, 1, 2}},
        {"used items keep no slot", {kOwn, kOwn, kOwn}, {99, 3, 99}, {99, 1, 99}},
        {"a whole with its pieces in its slot", {kOwn, kOwn, 1, 1, 1}, {1, 2, 2, 0, 2}, {1, 2, 2, 0, 2}},
        {"a whole closes up with its pieces", {kOwn, kOwn, 1, 1, 1}, {0, 4, 4, 4, 0}, {0, 1, 1, 1, 0}},
        {"a piece away from its whole", {kOwn, kOwn, 1, 1}, {1, 2, 3, 1}, {1, 2, 2, 2}},
        {"a whole not yet given its piece's slot", {kOwn, kOwn, 1, 1}, {1, 0, 0, 2}, {1, 2, 0, 2}},
        {"pieces of a used whole", {kOwn, 0, 0}, {99, 2, 2}, {99, 2, 2}},
        {"a piece without a whole", {kOwn, kItemRowNoWhole}, {1, 3}, {1, 3}},
        {"rows the table lacks take no slot", {kOwn, kNone, kOwn}, {2, 1, 4}, {1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installed<CGameState> state;
        state.SetProfileName("Ada");
        ItemRows rows;
        // Rows beyond those a case lists are marked unused, so the rest of the record takes no
        // part in the numbering.
        rows.fill(kNone);
        std::copy(c.rows.begin(), c.rows.end(), rows.begin());
        for (size_t i = 0; i < c.before.size(); ++i)
            state.SetItemState(static_cast<int16_t>(i), c.before[i]);
        testing::internal::CaptureStderr();
        const bool changed = state.CompactItemSlots(rows);
        const std::string told = testing::internal::GetCapturedStderr();
        std::vector<int> after;
        for (size_t i = 0; i < c.after.size(); ++i)
            after.push_back(state.GetItemState(static_cast<int16_t>(i)));
        EXPECT_EQ(after, c.after);
        // The return value has to agree with what happened to the record, and a record already in
        // order must produce neither a change nor a line.
        EXPECT_EQ(changed, c.before != c.after);
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), changed ? 1 : 0) << told;
        if (changed) {
            EXPECT_NE(told.find("Ada"), std::string::npos) << told;
        }
    }
}
