// The players' popup of the sample over the main menu: choosing, adding (through the
// name popup, the name coming back as one "action player NAME"), refusing a taken
// name, and deleting, each checked on the save folder's files byte for byte: a
// player's file moves with its bytes unchanged, a new player's file is a fresh
// record, and the options are written only when the current slot changed. No charges
// of a deleted player are kept, and neither a sixth player nor the deletion
// of the last one gets through. A row whose file was damaged after the main menu read
// it is set aside as the main menu does (the file kept as slotN.slm.bad, the players
// above moving down, "corrupt2" shown), one whose file went missing is played from
// memory and written again, and the charges are always the current player's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "backend/gfx/font.h"
#include "base/warning.h"
#include "screens/dialogs/uiok.h"
#include "screens/dialogs/uiprofiles.h"
#include "screens/dialogs/uiyesno.h"
#include "screens/dialogs/dialog_fixture.h"
#include "script/node_fixture.h"
#include "state/profile_fixture.h"
#include "ui/inventorybar.h"

namespace {

using namespace dialog_test;
using node_fixture::QueueOf;
using profile_fixture::CSaveFolder;

const std::string kDamaged(100, 'd'); // a profile file cut short

class Profiles : public DialogFixture {
protected:
    // Players in slots 0 upwards, each with charges of its own (hint 10 + slot, skip
    // 20 + slot), the options naming the current one; then the menu and the popup.
    void OpenWith(const std::vector<std::string>& players, int current)
    {
        m_files.clear();
        for (size_t slot = 0; slot < players.size(); ++slot) {
            const int s = static_cast<int>(slot);
            m_files[players[slot]] = PlayerFile(players[slot], 10 + s, 20 + s, "town_square");
            testing_support::WriteFile(SlotPath(s), m_files[players[slot]]);
        }
        testing_support::WriteFile(OptionsPath(), OptionsFile(current));
        StartAtMenu();
        ClickObject("menu_players");
        ASSERT_EQ(Current(), kProfilesScene);
        // From here on, an options file on disk means the popup wrote it.
        std::remove(OptionsPath().c_str());
    }
    // What a file must hold: a player's own bytes, or a new player's fresh record.
    std::string Expected(const std::string& name) const
    {
        const auto found = m_files.find(name);
        return found != m_files.end() ? found->second : PlayerFile(name);
    }
    // One step: "row N" clicks a row, "click FILE" an object, "type TEXT" types ('\r'
    // is Enter), "script COMMANDS" runs commands as a button's would, "damage N" cuts
    // slot N's file short ("damage N L" with bytes of the letter L), "remove N" removes it, "folder N" puts a folder (not empty)
    // in its place, "message KEY" checks the message shown and dismisses it.
    void Do(const std::string& step)
    {
        const size_t blank = step.find(' ');
        const std::string word = step.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : step.substr(blank + 1);
        if (word == "row") {
            CUiProfiles* screen = ScreenOf<CUiProfiles>();
            ASSERT_NE(screen, nullptr);
            const Rect& row = screen->rowRects[std::stoi(rest)];
            Click(row.left + 10, row.top + 10);
            Settle();
        } else if (word == "click") {
            ClickObject(rest.c_str());
        } else if (word == "type") {
            Type(rest);
            Settle();
        } else if (word == "script") {
            g_EventLoop->AddEvents(rest.c_str(), nullptr);
            Settle();
        } else if (word == "damage") {
            // "damage N L": cut short with bytes of the letter L instead.
            testing_support::WriteFile(SlotPath(std::stoi(rest)),
                                       rest.size() > 2 ? std::string(kDamaged.size(), rest[2]) : kDamaged);
        } else if (word == "remove") {
            std::remove(SlotPath(std::stoi(rest)).c_str());
        } else if (word == "folder") {
            std::remove(SlotPath(std::stoi(rest)).c_str());
            testing_support::WriteFile(SlotPath(std::stoi(rest)) + "/inside", "a folder");
        } else if (word == "message") {
            Expect(rest);
        } else {
            FAIL() << "no step " << step;
        }
    }

    void Expect(const std::string& key)
    {
        ASSERT_EQ(Current(), "scenes\\ui\\ui_ok.slm");
        EXPECT_EQ(g_CurrentScene->openParam, key);
        const CUiOk* box = ScreenOf<CUiOk>();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->message.empty()) << "the sample has a text for \"" << key << "\"";
        ClickObject("button_ok");
    }

    std::map<std::string, std::string> m_files;
};

struct ProfileCase {
    const char* name; // the test's name
    std::vector<std::string> players;
    int current;
    std::vector<std::string> steps;
    std::vector<std::string> after; // the five slots' players on disk ("" no file)
    int chosen;
    bool optionsWritten;
    int hint, skip; // the charges afterwards
    std::vector<int> aside = {}; // the slots whose damaged file is kept as slotN.slm.bad
};

void PrintTo(const ProfileCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProfileTable : public Profiles, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileTable, LeavesTheSaveFilesAsThePlayerAsked)
{
    const ProfileCase& c = GetParam();
    OpenWith(c.players, c.current);
    for (const std::string& step : c.steps)
        Do(step);
    EXPECT_EQ(Current(), kProfilesScene) << "back on the players' popup";
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        const std::string expected = c.after[slot].empty() ? "" : Expected(c.after[slot]);
        EXPECT_TRUE(SlotBytes(slot) == expected) << "slot " << slot << " should hold \"" << c.after[slot] << "\"";
    }
    EXPECT_EQ(g_GameState->options.currentProfile, c.chosen);
    EXPECT_EQ(g_GameState->GetProfileName(), c.after[c.chosen]);
    ASSERT_EQ(testing_support::PathExists(OptionsPath()), c.optionsWritten);
    if (c.optionsWritten) {
        EXPECT_EQ(testing_support::ReadFile(OptionsPath()), OptionsFile(c.chosen));
    }
    EXPECT_EQ(g_GameState->hintCharge, static_cast<float>(c.hint));
    EXPECT_EQ(g_GameState->skipCharge, static_cast<float>(c.skip));
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        const bool aside = std::find(c.aside.begin(), c.aside.end(), slot) != c.aside.end();
        ASSERT_EQ(testing_support::PathExists(SlotPath(slot) + ".bad"), aside) << "slot " << slot;
        if (aside) {
            EXPECT_EQ(testing_support::ReadFile(SlotPath(slot) + ".bad"), kDamaged);
        }
    }

    // The rows follow, and the buttons show as their conditions say.
    const CUiProfiles* screen = ScreenOf<CUiProfiles>();
    ASSERT_NE(screen, nullptr);
    int rows = 0;
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        EXPECT_EQ(screen->rowNames[slot], c.after[slot]);
        rows += c.after[slot].empty() ? 0 : 1;
    }
    EXPECT_EQ(screen->rowCount, rows);
    EXPECT_EQ(g_CurrentScene->FindObject("button_newplayer", 0, 0)->IsVisible(), rows < 5);
    EXPECT_EQ(g_CurrentScene->FindObject("button_delete", 0, 0)->IsVisible(), rows > 1);
}

const std::vector<std::string> kThree = {"Ada", "Bob", "Cy"};
const std::vector<std::string> kFive = {"Ada", "Bob", "Cy", "Dee", "Eve"};

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileTable,
    ::testing::Values(
        // A click on a row chooses that player; below the last row, nobody.
        ProfileCase{"AClickOnARowChoosesIt", kThree, 0, {"row 2"}, {"Ada", "Bob", "Cy", "", ""}, 2, true, 12, 22},
        ProfileCase{"AClickBelowTheLastRowChoosesNobody", kThree, 1, {"row 4"}, {"Ada", "Bob", "Cy", "", ""}, 1, false,
                    11, 21},
        // A new player takes the first free slot; a blank in the name stays in it.
        ProfileCase{"ANewPlayerTakesTheFirstFreeSlot", kThree, 0, {"click button_newplayer", "type Dee Ell\r"},
                    {"Ada", "Bob", "Cy", "Dee Ell", ""}, 3, true, 0, 0},
        ProfileCase{"TheNamesOkButtonAddsThePlayer", {"Ada"}, 0,
                    {"click button_newplayer", "type Bo", "click button_ok"}, {"Ada", "Bo", "", "", ""}, 1, true, 0, 0},
        // A taken name, in any case, chooses that player and makes nobody; the message
        // that says so is dismissed.
        ProfileCase{"ATakenNameChoosesThatPlayer", kThree, 0, {"click button_newplayer", "type bOB\r", "click button_ok"},
                    {"Ada", "Bob", "Cy", "", ""}, 1, true, 11, 21},
        // A blank at the end of a name is dropped when it is confirmed.
        ProfileCase{"ATrailingBlankCannotMakeASecondBob", kThree, 0,
                    {"click button_newplayer", "type Bob \r", "click button_ok"}, {"Ada", "Bob", "Cy", "", ""}, 1, true,
                    11, 21},
        ProfileCase{"ANewNameLosesItsTrailingBlank", {"Ada"}, 0, {"click button_newplayer", "type Bo \r"},
                    {"Ada", "Bo", "", "", ""}, 1, true, 0, 0},
        ProfileCase{"CancellingTheNameMakesNobody", kThree, 2,
                    {"click button_newplayer", "type Zed", "click button_cancel"}, {"Ada", "Bob", "Cy", "", ""}, 2,
                    false, 12, 22},
        // Deleting moves the later players up with their files; the charges are the
        // player's now current, not the deleted one's.
        ProfileCase{"DeletingTheSecondOfThreeMovesTheThirdUp", kThree, 1, {"script action confirmdel"},
                    {"Ada", "Cy", "", "", ""}, 1, false, 12, 22},
        ProfileCase{"DeletingTheFirstMovesBothUp", kThree, 0, {"script action confirmdel"}, {"Bob", "Cy", "", "", ""},
                    0, false, 11, 21},
        ProfileCase{"DeletingTheLastOfThreeChoosesTheNewLast", kThree, 2, {"script action confirmdel"},
                    {"Ada", "Bob", "", "", ""}, 1, true, 11, 21},
        // Never fewer than one player, never more than five.
        ProfileCase{"TheLastPlayerIsNeverDeleted", {"Ada"}, 0, {"script action confirmdel"}, {"Ada", "", "", "", ""}, 0,
                    false, 10, 20},
        ProfileCase{"NoSixthPlayer", kFive, 4, {"script action player Fay"}, {"Ada", "Bob", "Cy", "Dee", "Eve"}, 4,
                    false, 14, 24},
        ProfileCase{"WithFivePlayersNewOpensNothing", kFive, 0, {"script action new"},
                    {"Ada", "Bob", "Cy", "Dee", "Eve"}, 0, false, 10, 20},
        ProfileCase{"WithOnePlayerDeleteAsksNothing", {"Ada"}, 0, {"script action delete"}, {"Ada", "", "", "", ""}, 0,
                    false, 10, 20},
        // A damaged file: the player goes aside and the rows close up; whoever was
        // current stays so, and a new player never takes another's slot.
        ProfileCase{"ADamagedRowGoesAsideAndANewPlayerTakesAFreeSlot", kThree, 0,
                    {"damage 1", "row 1", "click button_ok", "click button_close", "click menu_players",
                     "click button_newplayer", "type Dee\r"},
                    {"Ada", "Cy", "Dee", "", ""}, 2, true, 0, 0, {1}},
        ProfileCase{"ADamagedRowLeavesTheCurrentPlayerAndItsCharges", kThree, 0, {"damage 1", "row 1", "click button_ok"},
                    {"Ada", "Cy", "", "", ""}, 0, false, 10, 20, {1}},
        ProfileCase{"TheCurrentPlayersDamagedRowGivesWayToTheNext", kThree, 1, {"damage 1", "row 1", "click button_ok"},
                    {"Ada", "Cy", "", "", ""}, 1, false, 12, 22, {1}},
        ProfileCase{"TheLastPlayersDamagedRowGivesWayToTheOneBefore", kThree, 2,
                    {"damage 2", "row 2", "click button_ok"}, {"Ada", "Bob", "", "", ""}, 1, true, 11, 21, {2}},
        ProfileCase{"ATakenNameWhoseFileIsDamagedMakesAFreshPlayer", kThree, 0,
                    {"damage 1", "click button_newplayer", "type bOB\r", "click button_ok"},
                    {"Ada", "Cy", "bOB", "", ""}, 2, true, 0, 0, {1}},
        // A missing file: the player is still the record in memory, with its own
        // charges, and its file is written again at once.
        ProfileCase{"AMissingFileIsWrittenAgainWithThePlayersOwnCharges", kThree, 0, {"remove 1", "row 1"},
                    {"Ada", "Bob", "Cy", "", ""}, 1, true, 11, 21},
        ProfileCase{"ATakenNameWhoseFileIsMissingChoosesThatPlayer", kThree, 0,
                    {"remove 2", "click button_newplayer", "type cy\r", "click button_ok"}, {"Ada", "Bob", "Cy", "", ""},
                    2, true, 12, 22}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

// A damaged file that cannot be set aside (a folder stands where its copy would go)
// stays where it is, whole: no player moves over it and no new player is saved on
// it, its row shows no name and chooses nobody, the players beyond it stay listed,
// and "corrupt3" says that the file could not be moved.
struct KeptCase {
    const char* name;
    std::vector<std::string> slots; // at start-up: a player, "!" a damaged file, "" none
    std::vector<int> blocked;       // slots whose copy cannot be made, from start-up
    int current;
    std::vector<std::string> steps; // as Do's, and "block N", "message KEY" (shown, then dismissed)
    std::vector<std::string> after; // on disk afterwards: a player, "!" the damaged file, "" none
    int chosen;
};

void PrintTo(const KeptCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeptTable : public Profiles, public ::testing::WithParamInterface<KeptCase> {
protected:
    static void Block(int slot) { testing_support::WriteFile(SlotPath(slot) + ".bad/inside", "in the way"); }
};

TEST_P(KeptTable, NothingIsWrittenOverAFileThatCouldNotBeSetAside)
{
    const KeptCase& c = GetParam();
    for (size_t slot = 0; slot < c.slots.size(); ++slot) {
        const int s = static_cast<int>(slot);
        if (c.slots[slot] == "!") {
            testing_support::WriteFile(SlotPath(s), kDamaged);
        } else if (!c.slots[slot].empty()) {
            m_files[c.slots[slot]] = PlayerFile(c.slots[slot], 10 + s, 20 + s, "town_square");
            testing_support::WriteFile(SlotPath(s), m_files[c.slots[slot]]);
        }
    }
    for (int slot : c.blocked)
        Block(slot);
    testing_support::WriteFile(OptionsPath(), OptionsFile(c.current));
    StartAtMenu();
    if (!c.blocked.empty() && c.current >= 0) {
        Expect("corrupt3");
    }
    for (const std::string& step : c.steps) {
        if (step.rfind("block ", 0) == 0)
            Block(std::stoi(step.substr(6)));
        else if (step.rfind("message ", 0) == 0)
            Expect(step.substr(8));
        else
            Do(step);
    }
    int rows = 0;
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        const std::string& what = c.after[slot];
        const std::string expected = what.empty() ? "" : what == "!" ? kDamaged : Expected(what);
        EXPECT_TRUE(SlotBytes(slot) == expected) << "slot " << slot << " should hold \"" << what << "\"";
        EXPECT_FALSE(testing_support::PathExists(SlotPath(slot) + ".bad") &&
                     !testing_support::PathExists(SlotPath(slot) + ".bad/inside"))
            << "slot " << slot << ": nothing was set aside";
        rows += what.empty() ? 0 : 1;
    }
    EXPECT_EQ(g_GameState->options.currentProfile, c.chosen);
    EXPECT_EQ(g_GameState->GetProfileName(), c.after[c.chosen]);
    const auto own = m_files.find(c.after[c.chosen]);
    const int hint = own != m_files.end() ? static_cast<unsigned char>(own->second[kHintOffset]) : 0;
    EXPECT_EQ(g_GameState->hintCharge, static_cast<float>(hint)) << "the charges are the current player's";
    if (Current() == kMenuScene)
        ClickObject("menu_players");
    ASSERT_EQ(Current(), kProfilesScene);
    const CUiProfiles* screen = ScreenOf<CUiProfiles>();
    ASSERT_NE(screen, nullptr);
    for (int slot = 0; slot < kProfileSlots; ++slot)
        EXPECT_EQ(screen->rowNames[slot], c.after[slot] == "!" ? "" : c.after[slot]) << "row " << slot;
    EXPECT_EQ(screen->rowCount, rows);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptTable,
    ::testing::Values(
        KeptCase{"AChosenRowMovesNobodyOverIt", kThree, {}, 0,
                 {"click menu_players", "damage 1", "block 1", "row 1", "message corrupt3"},
                 {"Ada", "!", "Cy", "", ""}, 0},
        KeptCase{"TheCurrentPlayersKeptRowGivesWayToTheNext", kThree, {}, 1,
                 {"click menu_players", "damage 1", "block 1", "row 1", "message corrupt3"},
                 {"Ada", "!", "Cy", "", ""}, 2},
        KeptCase{"ThenANewPlayerTakesTheFirstFreeSlot", kThree, {}, 0,
                 {"click menu_players", "damage 1", "block 1", "row 1", "message corrupt3", "row 1",
                  "click button_newplayer", "type Dee\r"},
                 {"Ada", "!", "Cy", "Dee", ""}, 3},
        KeptCase{"ATakenNameWhoseFileIsKeptMakesAPlayerElsewhere", kThree, {}, 0,
                 {"click menu_players", "damage 1", "block 1", "click button_newplayer", "type bOB\r",
                  "message corrupt3"},
                 {"Ada", "!", "Cy", "bOB", ""}, 3},
        KeptCase{"ASlotTheMenuKeptIsNoFreeSlot", {"Ada", "!", "Bob"}, {1}, 0,
                 {"click menu_players", "click button_newplayer", "type Dee\r"}, {"Ada", "!", "Bob", "Dee", ""}, 3},
        KeptCase{"DeletingMovesTheKeptFileWithTheRows", {"Ada", "!", "Bob"}, {1}, 0,
                 {"click menu_players", "script action confirmdel"}, {"!", "Bob", "", "", ""}, 1}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// What stands on disk decides: a player whose file cannot be removed stays, with its
// row, current and with its charges; a folder in a slot's place (which the main menu
// kept, "corrupt3") is not moved with the rows, the players above it close up past it,
// and each refusal is told once.
struct StuckCase {
    const char* name;
    std::vector<std::string> slots; // at start-up: a player, "/" a folder, "" none
    int current;
    std::vector<std::string> steps; // as Do's
    std::vector<std::string> after; // on disk afterwards: a player, "/" the folder, "" none
    std::vector<std::string> rows;  // the rows' names afterwards
    int chosen;                     // the current slot afterwards, a player's
    const char* told;               // in exactly one warning
};

void PrintTo(const StuckCase& c, std::ostream* out)
{
    *out << c.name;
}

class StuckTable : public Profiles, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(StuckTable, RowsFollowWhatIsOnDisk)
{
    const StuckCase& c = GetParam();
    for (size_t slot = 0; slot < c.slots.size(); ++slot) {
        const int s = static_cast<int>(slot);
        if (c.slots[slot] == "/") {
            testing_support::WriteFile(SlotPath(s) + "/inside", "a folder");
        } else if (!c.slots[slot].empty()) {
            m_files[c.slots[slot]] = PlayerFile(c.slots[slot], 10 + s, 20 + s, "town_square");
            testing_support::WriteFile(SlotPath(s), m_files[c.slots[slot]]);
        }
    }
    testing_support::WriteFile(OptionsPath(), OptionsFile(c.current));
    StartAtMenu();
    CWarningCapture capture;
    for (const std::string& step : c.steps)
        Do(step);

    EXPECT_EQ(Current(), kProfilesScene);
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        const std::string& what = c.after[slot];
        if (what == "/") {
            EXPECT_EQ(testing_support::ReadFile(SlotPath(slot) + "/inside"), "a folder") << "slot " << slot;
        } else {
            EXPECT_TRUE(SlotBytes(slot) == (what.empty() ? "" : Expected(what)))
                << "slot " << slot << " should hold \"" << what << "\"";
        }
    }
    const CUiProfiles* screen = ScreenOf<CUiProfiles>();
    ASSERT_NE(screen, nullptr);
    int rows = 0;
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        EXPECT_EQ(screen->rowNames[slot], c.rows[slot]) << "row " << slot;
        EXPECT_EQ(g_GameState->GetRecord(slot).name, c.rows[slot]) << "slot " << slot;
        if (!c.rows[slot].empty() || c.after[slot] == "/")
            rows = slot + 1;
    }
    EXPECT_EQ(screen->rowCount, rows);
    EXPECT_EQ(g_GameState->options.currentProfile, c.chosen);
    EXPECT_EQ(g_GameState->GetProfileName(), c.rows[c.chosen]);
    const std::string& own = m_files[c.rows[c.chosen]];
    EXPECT_EQ(g_GameState->hintCharge, static_cast<float>(static_cast<unsigned char>(own[kHintOffset])))
        << "the charges are the current player's";
    int told = 0;
    for (const std::string& line : capture.Warnings())
        told += line.find(c.told) != std::string::npos ? 1 : 0;
    EXPECT_EQ(told, 1) << capture.Lines();
}

INSTANTIATE_TEST_SUITE_P(
    Table, StuckTable,
    ::testing::Values(
        StuckCase{"ADeletedPlayerWhoseFileCannotBeRemovedStays", kThree, 1,
                  {"click menu_players", "folder 1", "script action confirmdel"}, {"Ada", "/", "Cy", "", ""},
                  {"Ada", "Bob", "Cy", "", ""}, 1, "could not be removed"},
        StuckCase{"DeletingMovesThePlayersPastAFolder", {"Ada", "/", "Bob"}, 0,
                  {"message corrupt3", "click menu_players", "script action confirmdel"}, {"Bob", "/", "", "", ""},
                  {"Bob", "", "", "", ""}, 0, "is no file"},
        StuckCase{"ADamagedRowSetAsideMovesThePlayersPastAFolder", {"Ada", "Bob", "/", "Cy"}, 0,
                  {"message corrupt3", "click menu_players", "damage 1", "row 1", "message corrupt2"},
                  {"Ada", "Cy", "/", "", ""}, {"Ada", "Cy", "", "", ""}, 0, "is no file"}),
    [](const ::testing::TestParamInfo<StuckCase>& info) { return std::string(info.param.name); });

// Save folders as the review found them: a player's file that became a folder or a
// link after the main menu's check, a link to nothing or a pipe in a slot's place, a
// link or a pipe at the temporary name, a second damaged file in one slot, and a
// read-only or full file system (a tmpfs mounted over the save folder, which needs
// the right to mount; skipped otherwise). Each row ends with every place of the
// folder checked byte for byte, the rows, the current slot, the options file, and
// every message the player was shown (each one checked where it shows, then
// dismissed); a save that fails is told, and a current slot always names a row.
struct FolderCase {
    const char* name;
    std::vector<std::string> slots;   // at start-up: a player, "!" a damaged file ("!e" of other bytes),
                                      // "@" a link to nothing, "|" a pipe, "/" a folder, "" nothing
    std::vector<std::string> prepare; // before start-up: "bad N" an older damaged copy ("older" bytes) at
                                      // slotN.slm.bad, "tmpfolder N", "tmplink N M" (to slot M's file) or
                                      // "tmppipe N" at slotN.slm.tmp, "ro" or "full" the mount made so
    int current;                      // the options' slot at start-up; -1 no options file
    std::vector<std::string> steps;   // as Do's, and "link N M": slot N's file replaced by a link to slot M's
    std::vector<std::string> after;   // what stands in each place afterwards, as in slots
    std::vector<std::string> rows;    // the popup's rows at the end ({} when the game is on the main menu)
    int chosen;
    const char* current_name;         // the current player in memory
    int options;                      // the options file's slot afterwards; -1 no file
    std::map<int, std::vector<std::string>> aside = {}; // a slot's copies from .bad up, as in slots
};

void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class FolderTable : public Profiles, public ::testing::WithParamInterface<FolderCase> {
protected:
    static std::string Damaged(const std::string& kind) { return std::string(100, kind.size() > 1 ? kind[1] : 'd'); }
    static std::string Aside(int slot, int age) { return SlotPath(slot) + CSaveFolder::AsideName(age); }

    void Make(int slot, const std::string& kind)
    {
        const std::string path = SlotPath(slot);
        if (kind.empty())
            return;
        if (kind[0] == '!') {
            testing_support::WriteFile(path, Damaged(kind));
        } else if (profile_fixture::IsPlaceKind(kind)) {
            ASSERT_TRUE(profile_fixture::MakePlace(path, kind));
        } else {
            m_files[kind] = PlayerFile(kind, 10 + slot, 20 + slot, "town_square");
            testing_support::WriteFile(path, m_files[kind]);
        }
    }

    // What stands at path is what kind says.
    void Check(const std::string& path, const std::string& kind)
    {
        SCOPED_TRACE(path + " should hold \"" + kind + "\"");
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (kind.empty()) {
            EXPECT_FALSE(std::filesystem::exists(status));
        } else if (kind == "@" || kind == "|") {
            EXPECT_EQ(profile_fixture::KindAt(path), kind);
        } else if (kind == "/") {
            EXPECT_EQ(testing_support::ReadFile(path + "/inside"), "a folder");
        } else {
            ASSERT_TRUE(std::filesystem::is_regular_file(status));
            const std::string bytes = testing_support::ReadFile(path);
            EXPECT_TRUE(bytes == (kind == "older" ? "older" : kind[0] == '!' ? Damaged(kind) : Expected(kind)));
        }
    }

    std::unique_ptr<testing_support::CScratchMount> m_mount;
};

TEST_P(FolderTable, NoSaveIsLostNorAFailureShownAsASuccess)
{
    const FolderCase& c = GetParam();
    testing_support::MakeDirs(SaveFolder());
    const bool mounted = std::find_if(c.prepare.begin(), c.prepare.end(), [](const std::string& step) {
                             return step == "ro" || step == "full";
                         }) != c.prepare.end();
    if (mounted) {
        m_mount = std::make_unique<testing_support::CScratchMount>(SaveFolder(), 256 * 1024);
        if (!m_mount->Mounted())
            GTEST_SKIP() << m_mount->Why();
    }
    for (size_t slot = 0; slot < c.slots.size(); ++slot)
        Make(static_cast<int>(slot), c.slots[slot]);
    if (c.current >= 0)
        testing_support::WriteFile(OptionsPath(), OptionsFile(c.current));
    bool tmpFolder[kProfileSlots] = {};
    for (const std::string& step : c.prepare) {
        std::istringstream words(step);
        std::string word;
        int slot = 0;
        int other = 0;
        words >> word >> slot >> other;
        const std::string tmp = SlotPath(slot) + ".tmp";
        if (word == "bad") {
            testing_support::WriteFile(Aside(slot, 0), "older");
        } else if (word == "tmpfolder") {
            profile_fixture::MakePlace(tmp, "/");
            tmpFolder[slot] = true;
        } else if (word == "tmplink") {
            std::filesystem::create_symlink(SlotPath(other), tmp);
        } else if (word == "tmppipe") {
            ASSERT_TRUE(profile_fixture::MakePlace(tmp, "|"));
        } else if (word == "ro") {
            ASSERT_TRUE(m_mount->MakeReadOnly());
        } else if (word == "full") {
            ASSERT_TRUE(m_mount->Fill());
        }
    }
    StartAtMenu();
    for (const std::string& step : c.steps) {
        if (step.rfind("link ", 0) == 0) {
            const int slot = step[5] - '0';
            std::remove(SlotPath(slot).c_str());
            std::filesystem::create_symlink(SlotPath(step[7] - '0'), SlotPath(slot));
        } else {
            Do(step);
        }
    }

    // Every message was dismissed where it showed: none is left.
    EXPECT_EQ(Current(), c.rows.empty() ? kMenuScene : kProfilesScene);
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        Check(SlotPath(slot), slot < static_cast<int>(c.after.size()) ? c.after[slot] : "");
        if (!tmpFolder[slot]) {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(SlotPath(slot) + ".tmp")))
                << "slot " << slot << ": no temporary file is left";
        }
        const auto copies = c.aside.find(slot);
        for (int age = 0; age < 3; ++age) {
            const bool listed = copies != c.aside.end() && age < static_cast<int>(copies->second.size());
            Check(Aside(slot, age), listed ? copies->second[age] : "");
        }
    }
    EXPECT_EQ(g_GameState->options.currentProfile, c.chosen);
    EXPECT_EQ(g_GameState->GetProfileName(), c.current_name);
    ASSERT_EQ(testing_support::PathExists(OptionsPath()), c.options >= 0);
    if (c.options >= 0) {
        // Without an options file the game started with the default full screen.
        EXPECT_EQ(testing_support::ReadFile(OptionsPath()), OptionsFile(c.options, 5, 7, c.current < 0 ? 1 : 0));
    }
    if (!c.rows.empty()) {
        const CUiProfiles* screen = ScreenOf<CUiProfiles>();
        ASSERT_NE(screen, nullptr);
        int count = 0;
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            const std::string row = slot < static_cast<int>(c.rows.size()) ? c.rows[slot] : "";
            EXPECT_EQ(screen->rowNames[slot], row) << "row " << slot;
            if (slot < static_cast<int>(c.rows.size()))
                count = slot + 1;
        }
        EXPECT_EQ(screen->rowCount, count);
        EXPECT_EQ(screen->rowNames[c.chosen], c.current_name) << "the current slot names a row";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderTable,
    ::testing::Values(
        // Deleting the current player before one whose file can no longer move: that
        // player stays where it is, listed, and becomes current; its save fails, and
        // that is told.
        FolderCase{"DeletingBeforeAPlayerWhoseFileBecameAFolder", {"Ada", "Bob"}, {}, 0,
                   {"click menu_players", "folder 1", "script action confirmdel", "message savefail"}, {"", "/"},
                   {"", "Bob"}, 1, "Bob", 1},
        FolderCase{"DeletingBeforeAPlayerWhoseFileBecameALink", {"Ada", "Bob"}, {}, 0,
                   {"click menu_players", "link 1 0", "script action confirmdel", "message savefail"}, {"", "@"},
                   {"", "Bob"}, 1, "Bob", 1},
        FolderCase{"DeletingMovesTheNextPlayerPastOneThatCannotMove", {"Ada", "Bob", "Cy"}, {}, 0,
                   {"click menu_players", "folder 1", "script action confirmdel"}, {"Cy", "/"}, {"Cy", "Bob"}, 0,
                   "Cy", 0},
        // A new player then fills the free slot left before the one that stayed.
        FolderCase{"ANewPlayerFillsTheSlotLeftFree", {"Ada", "Bob"}, {}, 0,
                   {"click menu_players", "folder 1", "script action confirmdel", "message savefail",
                    "click button_newplayer", "type Dee\r"},
                   {"Dee", "/"}, {"Dee", "Bob"}, 0, "Dee", 0},
        // A link to nothing (a synced folder not mounted) is no free slot: the first
        // player is named beyond it, and the link stays.
        FolderCase{"AFirstPlayerIsNamedBeyondALinkToNothing", {"@"}, {}, -1, {"message corrupt3", "type Zoe\r"},
                   {"@", "Zoe"}, {}, 1, "Zoe", 1},
        // A pipe in a slot's place holds nothing up and is left alone.
        FolderCase{"APipeInASlotsPlaceIsKept", {"Ada", "|"}, {}, 0, {"message corrupt3", "click menu_players"},
                   {"Ada", "|"}, {"Ada", ""}, 0, "Ada", 0},
        // What stands at the temporary name is not written through nor waited on.
        FolderCase{"ALinkAtTheTemporaryNameIsNotWrittenThrough", {"Ada", "Bob"}, {"tmplink 0 1"}, 0,
                   {"click menu_players", "row 1", "row 0"}, {"Ada", "Bob"}, {"Ada", "Bob"}, 0, "Ada", 0},
        FolderCase{"APipeAtTheTemporaryNameHoldsNoSaveUp", {"Ada", "Bob"}, {"tmppipe 0"}, 0,
                   {"click menu_players", "row 1", "row 0"}, {"Ada", "Bob"}, {"Ada", "Bob"}, 0, "Ada", 0},
        // A new player whose file cannot be written plays on, told so: the welcome is
        // no promise that anything was kept.
        FolderCase{"AFirstPlayerThatCannotBeSavedIsTold", {}, {"tmpfolder 0"}, -1, {"type Zoe\r", "message savefail"},
                   {}, {}, 0, "Zoe", -1},
        FolderCase{"AFirstPlayerInAReadOnlyFolderIsTold", {}, {"ro"}, -1, {"type Zoe\r", "message savefail"}, {},
                   {}, 0, "Zoe", -1},
        FolderCase{"ANewPlayerOnAFullDiskIsTold", {"Ada"}, {"full"}, 0,
                   {"click menu_players", "click button_newplayer", "type Dee\r", "message savefail"}, {"Ada"},
                   {"Ada", "Dee"}, 1, "Dee", 0},
        FolderCase{"ANewPlayerInAReadOnlyFolderIsTold", {"Ada"}, {"ro"}, 0,
                   {"click menu_players", "click button_newplayer", "type Dee\r", "message savefail"}, {"Ada"},
                   {"Ada", "Dee"}, 1, "Dee", 0},
        // The players' own saves on a full disk stay silent: their files stay whole.
        FolderCase{"APlayersSavesOnAFullDiskKeepItsFile", {"Ada", "Bob"}, {"full"}, 0,
                   {"click menu_players", "row 1", "row 0"}, {"Ada", "Bob"}, {"Ada", "Bob"}, 0, "Ada", 0},
        // A second damaged file in one slot keeps the first beside it, the newest first.
        FolderCase{"ASecondDamagedFileKeepsTheFirst", {"!", "Ada"}, {"bad 0"}, 1,
                   {"message corrupt2", "click menu_players"}, {"Ada"}, {"Ada"}, 0, "Ada", 0,
                   {{0, {"!", "older"}}}},
        FolderCase{"TwoRowsDamagedInOneSlotAreBothKept", {"Ada", "Bob", "Cy"}, {}, 0,
                   {"click menu_players", "damage 1", "row 1", "message corrupt2", "damage 1 e", "row 1",
                    "message corrupt2"},
                   {"Ada"}, {"Ada"}, 0, "Ada", 0, {{1, {"!e", "!"}}}}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A first start whose only file is damaged and cannot be set aside: the first player
// is named into the next slot, and the damaged file stays whole.
TEST_F(Profiles, AFirstPlayerIsNeverNamedOverAKeptFile)
{
    testing_support::WriteFile(SlotPath(0), kDamaged);
    testing_support::WriteFile(SlotPath(0) + ".bad/inside", "in the way");
    StartAtMenu();
    ASSERT_EQ(Current(), "scenes\\ui\\ui_ok.slm");
    EXPECT_EQ(g_CurrentScene->openParam, "corrupt3");
    Do("click button_ok");
    ASSERT_EQ(Current(), kNameScene);
    EXPECT_EQ(g_CurrentScene->openParam, "first");
    Do("type Zoe\r");
    EXPECT_EQ(Current(), kMenuScene);
    EXPECT_TRUE(SlotBytes(0) == kDamaged);
    EXPECT_TRUE(SlotBytes(1) == PlayerFile("Zoe"));
    EXPECT_EQ(g_GameState->options.currentProfile, 1);
}

// A row whose file was replaced by a whole record without a name (a free slot, which
// the game never writes): it is set aside as a damaged one is, rather than played as
// a player who is never saved.
TEST_F(Profiles, ARowWhoseFileLostItsNameIsSetAside)
{
    OpenWith(kThree, 0);
    const std::string nameless = PlayerFile("", 5, 6, "town_square");
    testing_support::WriteFile(SlotPath(1), nameless);
    Do("row 1");
    ASSERT_EQ(Current(), "scenes\\ui\\ui_ok.slm");
    EXPECT_EQ(g_CurrentScene->openParam, "corrupt2");
    Do("click button_ok");
    EXPECT_EQ(testing_support::ReadFile(SlotPath(1) + ".bad"), nameless);
    EXPECT_TRUE(SlotBytes(1) == Expected("Cy"));
    EXPECT_EQ(SlotBytes(2), "");
    EXPECT_EQ(g_GameState->options.currentProfile, 0);
    EXPECT_EQ(g_GameState->GetProfileName(), "Ada");
    EXPECT_EQ(g_GameState->hintCharge, 10.0f);
    const CUiProfiles* screen = ScreenOf<CUiProfiles>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->rowCount, 2);
    EXPECT_EQ(screen->rowNames[1], "Cy");
}

// The buttons' scripts: "new" opens the name popup without a parameter, "delete" the
// question, a taken name the message; and Esc or Enter close the popup, only while
// the queue is idle.
TEST_F(Profiles, ButtonsAndKeysQueueTheirScripts)
{
    OpenWith({"Ada", "Bob"}, 0);
    CUiProfiles* screen = ScreenOf<CUiProfiles>();
    ASSERT_NE(screen, nullptr);

    screen->OnAction("delete", "");
    EXPECT_EQ(QueueOf(*g_EventLoop), (std::vector<std::string>{"scene|open|ui_yesno|confirmdel"}));
    g_EventLoop->ClearEvents();
    screen->OnAction("player", "ada");
    EXPECT_EQ(QueueOf(*g_EventLoop), (std::vector<std::string>{"scene|open|ui_ok|taken"}));
    g_EventLoop->ClearEvents();
    screen->OnAction("new", "");
    EXPECT_EQ(QueueOf(*g_EventLoop), (std::vector<std::string>{"scene|open|ui_name"}));
    g_EventLoop->ClearEvents();
    for (const char* word : {"win", "done", "ok"})
        screen->OnAction(word, "");
    EXPECT_TRUE(QueueOf(*g_EventLoop).empty());
    EXPECT_FALSE(screen->TestAction("player", "Cy"));

    // Busy: the keys do nothing.
    g_EventLoop->AddEvents("wait 1", nullptr);
    Frame();
    Type("\x1b\r");
    EXPECT_EQ(QueueOf(*g_EventLoop), (std::vector<std::string>{"wait|1"}));
    Settle();
    EXPECT_EQ(Current(), kProfilesScene);
    Type("\r");
    Settle();
    EXPECT_EQ(Current(), kMenuScene);
}

// The only player's file damaged: set aside, nobody is left, and the first player is
// asked for over the main menu as at a first start (the message after the question).
TEST_F(Profiles, TheOnlyPlayersDamagedRowAsksForAFirstPlayer)
{
    OpenWith({"Ada"}, 0);
    Do("damage 0");
    Do("row 0");
    EXPECT_EQ(Current(), "scenes\\ui\\ui_ok.slm");
    EXPECT_EQ(g_CurrentScene->openParam, "corrupt2");
    const std::string message = ScreenOf<CUiOk>()->message;
    EXPECT_NE(message.find("set aside"), std::string::npos) << "the file is kept, not removed: " << message;
    EXPECT_EQ(message.find("removed"), std::string::npos) << message;
    Do("click button_ok");
    ASSERT_EQ(Current(), kNameScene);
    EXPECT_EQ(g_CurrentScene->openParam, "first");
    EXPECT_EQ(g_CurrentScene->FindObject("button_cancel", 0, 0)->IsVisible(), false);
    Do("type Zoe\r");
    EXPECT_EQ(Current(), kMenuScene);
    EXPECT_TRUE(SlotBytes(0) == PlayerFile("Zoe"));
    EXPECT_EQ(testing_support::ReadFile(SlotPath(0) + ".bad"), kDamaged);
    EXPECT_EQ(g_GameState->hintCharge, 0.0f);
}

// "Delete" asks about the current player by name; "yes" deletes that player.
TEST_F(Profiles, DeleteAsksAboutThePlayerByName)
{
    OpenWith(kThree, 1);
    Do("click button_delete");
    ASSERT_EQ(Current(), "scenes\\ui\\ui_yesno.slm");
    const std::string question = ScreenOf<CUiYesNo>()->message;
    EXPECT_NE(question.find("Bob"), std::string::npos) << question;
    EXPECT_EQ(question.find("this player"), std::string::npos) << question;
    Do("click button_yes");
    EXPECT_EQ(Current(), kProfilesScene);
    EXPECT_EQ(ScreenOf<CUiProfiles>()->rowNames[1], "Cy");
    EXPECT_EQ(SlotBytes(2), "");
}

std::vector<std::pair<std::string, uint32_t>> g_drawn;

void RecordText(const gfx::CFont*, int, int, uint32_t argb, std::string_view text)
{
    g_drawn.emplace_back(std::string(text), argb);
}

// The rows as the player sees them: the names from the save files, the current one
// brighter and over the glow, the others dimmer, none for a free slot.
TEST_F(Profiles, TheRowsShowTheSavedNamesWithTheCurrentOneLit)
{
    OpenWith({"Ada", "Bob", "Cy"}, 1);
    const CUiProfiles* screen = ScreenOf<CUiProfiles>();
    ASSERT_NE(screen, nullptr);
    g_drawn.clear();
    gfx::SetTextDrawObserver(RecordText);
    Frame();
    gfx::SetTextDrawObserver(nullptr);
    std::map<std::string, uint32_t> names;
    for (const auto& [text, argb] : g_drawn)
        names[text] = argb;
    ASSERT_TRUE(names.count("Ada") && names.count("Bob") && names.count("Cy"));
    EXPECT_EQ(names["Bob"] >> 24, 0xCEu);
    EXPECT_EQ(names["Ada"] >> 24, 0x80u);
    EXPECT_EQ(names["Cy"] >> 24, 0x80u);

    // The glow lies under Bob's row, between the box's border and the name's baseline.
    const testing_support::BackBuffer frame = Look("profiles");
    const Rect& bob = screen->rowRects[1];
    const Rect& ada = screen->rowRects[0];
    const int middle = static_cast<int>((bob.left + bob.right) / 2);
    const uint32_t lit = frame.At(middle, bob.top + 24);
    const uint32_t dark = frame.At(middle, ada.top + 24);
    EXPECT_GT((lit >> 8) & 0xFF, ((dark >> 8) & 0xFF) + 40) << testing_support::Hex(lit) << " over " << testing_support::Hex(dark);
}

} // namespace
