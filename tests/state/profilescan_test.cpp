// The scan of the profile slots on real save files in the test's own save folder:
// damaged profiles are set aside whole as slotN.slm.bad, nameless ones too (their slot
// is free), the others close up from slot 0 (never over a file that stays), the chosen slot follows its profile (and the
// charges are its own), and the options are saved only when the choice changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/warning.h"
#include "state/gamestate.h"
#include "state/profile_fixture.h"
#include "support/support.h"

using namespace testing_support;
using profile_fixture::CSaveFolder;

namespace {

std::string FieldOf(const char (&field)[kProfileTextSize])
{
    return std::string(field, strnlen(field, kProfileTextSize));
}

class ProfileScanTest : public ::testing::Test {
protected:
    CSaveFolder m_folder;
};

TEST_F(ProfileScanTest, DamagedProfilesGoAndTheRestCloseUpFromSlotZero)
{
    struct Case {
        const char* what;
        std::vector<std::string> slots; // five kinds, see CSaveFolder::WriteSlot
        int current;                    // the options' slot before the scan
        std::vector<std::string> after; // the names on disk afterwards
        int chosen;
        bool optionsSaved;
        bool noPlayer, damaged;
    };
    const Case cases[] = {
        {"slots 0 and 3, slot 3 current: it moves to slot 1 and stays chosen",
         {"Ada", "", "", "Bob", ""}, 3, {"Ada", "Bob", "", "", ""}, 1, true, false, false},
        {"all in place: nothing changes and the options stay unwritten",
         {"Ada", "Bob", "", "", ""}, 1, {"Ada", "Bob", "", "", ""}, 1, false, false, false},
        {"a damaged slot 2 is set aside and the gap closed",
         {"Ada", "", "!node", "", "Cy"}, 0, {"Ada", "Cy", "", "", ""}, 0, false, false, true},
        {"the chosen slot was damaged: the first profile is chosen",
         {"", "Ada", "", "!node", "Bob"}, 3, {"Ada", "Bob", "", "", ""}, 0, true, false, true},
        {"no profiles at all, slot 2 current: slot 0, and no player yet",
         {"", "", "", "", ""}, 2, {"", "", "", "", ""}, 0, true, true, false},
        // A record without a name is a free slot, however whole: never a player to
        // play unsaved, nor a gap that hides the players above it from the list. Its
        // file goes aside, so that no player moving in or named there replaces it.
        {"only a nameless profile: no player yet",
         {"!nameless", "", "", "", ""}, 0, {"", "", "", "", ""}, 0, false, true, false},
        {"a nameless profile between two: the one above closes the gap",
         {"Ada", "!nameless", "Bob", "", ""}, 2, {"Ada", "Bob", "", "", ""}, 1, true, false, false},
        {"only damaged profiles, a cut file among them",
         {"!short", "!node", "", "", ""}, 1, {"", "", "", "", ""}, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.Fresh();
        m_folder.Clear();
        for (int slot = 0; slot < kProfileSlots; ++slot)
            m_folder.WriteSlot(slot, c.slots[slot]);
        CGameState& state = m_folder.State();
        state.options.currentProfile = static_cast<uint8_t>(c.current);
        state.hintCharge = 44.0f; // another player's

        const ProfileScan scan = state.ScanProfiles();

        EXPECT_EQ(scan.noPlayer, c.noPlayer);
        EXPECT_EQ(scan.damaged, c.damaged);
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            EXPECT_EQ(m_folder.NameOnDisk(slot), c.after[slot]) << "slot " << slot;
            // A damaged or nameless profile is set aside whole, for a person to recover.
            const bool aside = CSaveFolder::IsSetAside(c.slots[slot]);
            ASSERT_EQ(PathExists(m_folder.SlotFile(slot) + ".bad"), aside) << "slot " << slot;
            if (aside) {
                EXPECT_EQ(ReadFile(m_folder.SlotFile(slot) + ".bad"), m_folder.Written(slot)) << "slot " << slot;
            }
        }
        EXPECT_EQ(state.options.currentProfile, c.chosen);
        EXPECT_EQ(state.GetProfileName(), c.after[c.chosen]) << "the chosen profile is loaded";
        if (!c.after[c.chosen].empty()) {
            // The profile that moved brings its own data along.
            const std::string from = state.GetLastLocation();
            ASSERT_EQ(from.size(), 1u);
            EXPECT_EQ(c.slots[from[0] - '0'], c.after[c.chosen]);
            EXPECT_EQ(state.hintCharge, static_cast<float>(10 + from[0] - '0'));
        } else {
            EXPECT_EQ(state.hintCharge, 0.0f);
        }
        ASSERT_EQ(PathExists(state.GetOptionsPath()), c.optionsSaved);
        if (c.optionsSaved) {
            EXPECT_EQ(ReadFile(state.GetOptionsPath()).at(0), c.chosen);
        }
    }
}

// A damaged profile whose file cannot be set aside (a folder stands where its copy
// would go) stays in its slot: no player moves in over it, the players above it
// close up into the free slots beyond it, and one line says so.
TEST_F(ProfileScanTest, AProfileThatCannotBeSetAsideKeepsItsSlot)
{
    struct Case {
        const char* what;
        std::vector<std::string> slots;
        int blocked;                    // the slot whose copy cannot be made
        std::vector<std::string> after; // the names on disk afterwards ("!" the damaged file)
        int chosen;
    };
    const Case cases[] = {
        {"the player above stays where it is", {"Ada", "!node", "Bob", "", ""}, 1, {"Ada", "!", "Bob", "", ""}, 0},
        {"the player above closes up beyond it", {"", "!short", "", "Bob", ""}, 1, {"Bob", "!", "", "", ""}, 0},
        {"a free slot past it is filled", {"Ada", "!node", "", "", "Cy"}, 1, {"Ada", "!", "Cy", "", ""}, 0},
        {"a nameless one", {"!nameless", "Ada", "", "", ""}, 0, {"!", "Ada", "", "", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.Fresh();
        m_folder.Clear();
        for (int slot = 0; slot < kProfileSlots; ++slot)
            m_folder.WriteSlot(slot, c.slots[slot]);
        const std::string blocker = m_folder.SlotFile(c.blocked) + ".bad";
        WriteFile(blocker + "/inside", "in the way");
        CGameState& state = m_folder.State();
        state.options.currentProfile = 0;

        testing::internal::CaptureStderr();
        const ProfileScan scan = state.ScanProfiles();
        const std::string told = testing::internal::GetCapturedStderr();

        EXPECT_EQ(scan.damaged, CSaveFolder::IsDamaged(c.slots[c.blocked]));
        EXPECT_EQ(scan.noPlayer, false);
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            if (c.after[slot] == "!") {
                EXPECT_EQ(ReadFile(m_folder.SlotFile(slot)), m_folder.Written(c.blocked)) << "slot " << slot;
            } else {
                EXPECT_EQ(m_folder.NameOnDisk(slot), c.after[slot]) << "slot " << slot;
            }
        }
        EXPECT_EQ(ReadFile(blocker + "/inside"), "in the way");
        EXPECT_EQ(state.options.currentProfile, c.chosen);
        EXPECT_EQ(state.GetProfileName(), c.after[c.chosen]);
        EXPECT_NE(told.find("could not be set aside"), std::string::npos) << told;
        RemoveTree(blocker);
    }
}

// A slot whose file could not be set aside is no free slot: the first player of a
// first start is named into a slot beyond it, and a new player is never saved over it.
TEST_F(ProfileScanTest, ANewPlayerIsNeverSavedOverAKeptFile)
{
    struct Case {
        const char* what;
        std::vector<std::string> slots;
        int blocked;
        int chosen; // the slot the scan leaves current
    };
    const Case cases[] = {
        {"a damaged file in slot 0", {"!node", "", "", "", ""}, 0, 1},
        {"a nameless file in slot 0, a damaged one in slot 1", {"!nameless", "!short", "", "", ""}, 0, 2},
        {"a player beyond the kept file", {"Ada", "!short", "", "", ""}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.Fresh();
        m_folder.Clear();
        for (int slot = 0; slot < kProfileSlots; ++slot)
            m_folder.WriteSlot(slot, c.slots[slot]);
        const std::string blocker = m_folder.SlotFile(c.blocked) + ".bad";
        WriteFile(blocker + "/inside", "in the way");
        CGameState& state = m_folder.State();
        if (c.blocked == 0)
            WriteFile(m_folder.SlotFile(1) + ".bad/inside", "in the way too");

        testing::internal::CaptureStderr();
        const ProfileScan scan = state.ScanProfiles();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(scan.kept);
        EXPECT_EQ(state.options.currentProfile, c.chosen);
        for (int slot = 0; slot < kProfileSlots; ++slot)
            EXPECT_EQ(state.IsSlotKept(slot), c.slots[slot][0] == '!') << "slot " << slot;

        // Over a kept file the new player is refused, with a line, and nothing changes.
        state.options.currentProfile = static_cast<uint8_t>(c.blocked);
        testing::internal::CaptureStderr();
        EXPECT_EQ(state.StartProfile("Zoe"), kStartRefused);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("Zoe"), std::string::npos) << told;
        EXPECT_EQ(state.GetProfileName(), "");
        EXPECT_EQ(ReadFile(m_folder.SlotFile(c.blocked)), m_folder.Written(c.blocked));

        // In a free slot the new player is a fresh record, saved at once.
        const int free = static_cast<int>(std::find(c.slots.begin(), c.slots.end(), std::string()) - c.slots.begin());
        state.options.currentProfile = static_cast<uint8_t>(free);
        state.hintCharge = 44.0f;
        EXPECT_EQ(state.StartProfile("Zoe"), kStartSaved);
        EXPECT_EQ(m_folder.NameOnDisk(free), "Zoe");
        EXPECT_EQ(ReadFile(m_folder.SlotFile(free)).size(), sizeof(ProfileRecord));
        EXPECT_EQ(state.hintCharge, 0.0f);
        EXPECT_FALSE(state.IsSlotKept(free));
        RemoveTree(blocker);
        RemoveTree(m_folder.SlotFile(1) + ".bad");
    }
}

// What is no file in a slot's place (a folder, a link to nothing as a save folder
// synced from elsewhere and not mounted leaves, a pipe) can neither be read nor
// replaced: it is kept as a file that could not be set aside is, the scan neither
// waits on it nor moves a player into it (where the reload lost it from memory), and
// with no player at all the first one is named beyond it.
TEST_F(ProfileScanTest, WhatIsNoFileInASlotsPlaceIsKept)
{
    struct Case {
        const char* what;
        std::vector<std::string> slots; // "/" a folder, "@" a link to nothing, "|" a pipe
        int current;
        std::vector<std::string> after; // what stands in each place afterwards
        int chosen;
    };
    const Case cases[] = {
        {"the player above stays where it is", {"Ada", "/", "Bob", "", ""}, 2, {"Ada", "/", "Bob", "", ""}, 2},
        {"the player above closes up beyond it", {"/", "", "Bob", "", ""}, 0, {"/", "Bob", "", "", ""}, 1},
        {"no player: the first is named beyond it", {"/", "", "", "", ""}, 0, {"/", "", "", "", ""}, 1},
        {"a link to nothing, no player: the first is named beyond it", {"@", "", "", "", ""}, 0,
         {"@", "", "", "", ""}, 1},
        {"a pipe, no player: it is not waited on", {"|", "", "", "", ""}, 0, {"|", "", "", "", ""}, 1},
        {"a pipe between two players", {"Ada", "|", "", "Bob", ""}, 3, {"Ada", "|", "Bob", "", ""}, 2},
        {"a link to nothing and a pipe before the first free slot", {"@", "|", "", "", ""}, 0,
         {"@", "|", "", "", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.Fresh();
        m_folder.Clear();
        for (int slot = 0; slot < kProfileSlots; ++slot)
            m_folder.WriteSlot(slot, c.slots[slot]);
        CGameState& state = m_folder.State();
        state.options.currentProfile = static_cast<uint8_t>(c.current);

        CWarningCapture capture;
        const ProfileScan scan = state.ScanProfiles();

        EXPECT_TRUE(scan.kept);
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            EXPECT_EQ(m_folder.KindOnDisk(slot), c.after[slot]) << "slot " << slot;
            const bool special = c.after[slot] == "/" || c.after[slot] == "@" || c.after[slot] == "|";
            EXPECT_EQ(state.IsSlotKept(slot), special) << "slot " << slot;
            if (special) {
                EXPECT_TRUE(capture.Warned(m_folder.SlotFile(slot))) << "slot " << slot << ": " << capture.Lines();
            }
        }
        if (c.after[0] == "/") {
            EXPECT_EQ(ReadFile(m_folder.SlotFile(0) + "/inside"), "a folder");
        }
        EXPECT_EQ(state.options.currentProfile, c.chosen);
        EXPECT_EQ(state.GetProfileName(), c.after[c.chosen]) << "the chosen player is loaded";

        // The first player goes into the chosen slot, never into one kept.
        if (scan.noPlayer) {
            EXPECT_EQ(state.StartProfile("Zoe"), kStartSaved);
            EXPECT_EQ(m_folder.NameOnDisk(c.chosen), "Zoe");
            for (int slot = 0; slot < c.chosen; ++slot)
                EXPECT_EQ(m_folder.KindOnDisk(slot), c.after[slot]) << "slot " << slot;
        }
        for (int slot = 0; slot < kProfileSlots; ++slot)
            RemoveTree(m_folder.SlotFile(slot));
    }
}

// Something the load cannot read stands where a player would move (a link to nothing):
// the move is not made, so that no player is named in memory where its file is not,
// and nothing is replaced; the slot is kept, the player stays or moves past it, and
// one line tells each move that could not be made.
TEST_F(ProfileScanTest, APlayerThatCannotMoveStaysWhereItsFileIs)
{
    struct Case {
        const char* what;
        std::vector<std::string> slots; // "@" a link to nothing
        int current;
        std::vector<std::string> after; // the names on disk afterwards ("@" the link)
        int chosen;
    };
    const Case cases[] = {
        {"the player above moves past it", {"@", "Ada", "", "Bob", ""}, 3, {"@", "Ada", "Bob", "", ""}, 2},
        {"the player above stays", {"Ada", "@", "Bob", "", ""}, 2, {"Ada", "@", "Bob", "", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.Fresh();
        m_folder.Clear();
        for (int slot = 0; slot < kProfileSlots; ++slot)
            m_folder.WriteSlot(slot, c.slots[slot]);
        CGameState& state = m_folder.State();
        state.options.currentProfile = static_cast<uint8_t>(c.current);

        CWarningCapture capture;
        const ProfileScan scan = state.ScanProfiles();

        EXPECT_EQ(capture.Warnings(WarnArea::kState).size(), 1u) << capture.Lines();
        EXPECT_FALSE(scan.noPlayer);
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            if (c.after[slot] == "@") {
                EXPECT_TRUE(std::filesystem::is_symlink(m_folder.SlotFile(slot))) << "slot " << slot;
                EXPECT_TRUE(state.IsSlotKept(slot)) << "slot " << slot;
            } else {
                EXPECT_EQ(m_folder.NameOnDisk(slot), c.after[slot]) << "slot " << slot;
                EXPECT_EQ(FieldOf(state.GetRecord(slot).name), c.after[slot]) << "slot " << slot;
            }
        }
        EXPECT_EQ(state.options.currentProfile, c.chosen);
        EXPECT_EQ(state.GetProfileName(), c.after[c.chosen]);
        EXPECT_EQ(state.hintCharge, static_cast<float>(10 + c.current)) << "the chosen player's own charges";
        for (int slot = 0; slot < kProfileSlots; ++slot)
            RemoveTree(m_folder.SlotFile(slot));
    }
}

} // namespace
