// Profile slots written into the test's own save folder by kind, and read back, for the
// suites that scan them: the game state's scan and the main menu that acts on it.
#pragma once

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <memory>
#include <string>

#include "app/shell.h"
#include "state/gamestate.h"
#include "support/managers.h"
#include "support/support.h"

namespace profile_fixture {

constexpr size_t kNodeOffset = 288;
constexpr size_t kHintOffset = 290;

// The kinds of place that are no file, as the tables name them: "/" a folder (holding
// "inside": "a folder"), "@" a link to nothing (path + ".nowhere"), "|" a pipe nobody
// writes to.
inline bool IsPlaceKind(const std::string& kind)
{
    return kind == "/" || kind == "@" || kind == "|";
}

// Makes the place of that kind at path; false when it could not be made, or the kind
// is none of them.
inline bool MakePlace(const std::string& path, const std::string& kind)
{
    if (kind == "/") {
        testing_support::WriteFile(path + "/inside", "a folder");
        return true;
    }
    std::error_code error;
    if (kind == "@") {
        std::filesystem::create_symlink(path + ".nowhere", path, error);
        return !error;
    }
    return kind == "|" && mkfifo(path.c_str(), 0600) == 0;
}

// What stands at path, not followed through a link: "/", "@" or "|" as MakePlace names
// them; "" for a file, anything else, or nothing.
inline std::string KindAt(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (std::filesystem::is_directory(status))
        return "/";
    if (std::filesystem::is_symlink(status))
        return "@";
    if (std::filesystem::is_fifo(status))
        return "|";
    return "";
}

// The game state of a first start in the save folder of the window title "Marrowick",
// with the five slots as the test writes them.
class CSaveFolder {
public:
    CSaveFolder()
    {
        std::strcpy(WindowTitle, "Marrowick");
        Fresh();
    }
    ~CSaveFolder()
    {
        m_state.reset();
        WindowTitle[0] = '\0';
    }

    // A new game state, as at start-up; a first start makes the save folder and writes nothing.
    void Fresh()
    {
        m_state.reset();
        m_state = testing_support::MakeInstalled<CGameState>();
        m_state->LoadOptions();
    }

    CGameState& State() { return *m_state; }
    std::string SlotFile(int slot) const { return m_state->GetSlotPath(slot); }

    // How many copies of one slot's damaged files are kept: slotN.slm.bad, then
    // slotN.slm.bad.1 and up, the newest first. Spelled here for every suite, apart
    // from the game's own, so that the names on disk are held to what they must be.
    static constexpr int kAsideCopies = 10;
    static std::string AsideName(int age) { return age == 0 ? ".bad" : ".bad." + std::to_string(age); }

    // No slot files, no set-aside copies and no options file.
    void Clear()
    {
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            testing_support::RemoveTree(SlotFile(slot));
            for (int age = 0; age < kAsideCopies; ++age)
                testing_support::RemoveTree(SlotFile(slot) + AsideName(age));
            m_written[slot].clear();
        }
        testing_support::RemoveTree(m_state->GetOptionsPath());
    }

    // "" no file, "!node" a profile whose node is 6, "!short" a cut file, "!nameless" a
    // whole profile without a name, "/", "@" or "|" the place MakePlace makes, else a
    // name (with a hint charge of 10 + its slot).
    void WriteSlot(int slot, const std::string& kind)
    {
        if (kind.empty())
            return;
        if (IsPlaceKind(kind)) {
            MakePlace(SlotFile(slot), kind);
            return;
        }
        std::string bytes(sizeof(ProfileRecord), '\0');
        if (kind == "!short") {
            bytes.resize(100);
            std::memcpy(&bytes[0], "Cut", 3);
        } else if (kind == "!node") {
            std::memcpy(&bytes[0], "Bad", 3);
            bytes[kNodeOffset] = 6;
        } else if (kind == "!nameless") {
            bytes[16] = 'x';
            bytes[kNodeOffset] = 1;
        } else {
            std::memcpy(&bytes[0], kind.data(), kind.size());
            bytes[16] = static_cast<char>('0' + slot); // the last location tells where it came from
            bytes[kNodeOffset] = 1;
            bytes[kHintOffset] = static_cast<char>(10 + slot);
        }
        testing_support::WriteFile(SlotFile(slot), bytes);
        m_written[slot] = bytes;
    }

    static bool IsDamaged(const std::string& kind) { return kind == "!node" || kind == "!short"; }
    // The kinds whose file the scan keeps as slotN.slm.bad: the damaged ones, and a
    // record without a name (which the game never writes).
    static bool IsSetAside(const std::string& kind) { return IsDamaged(kind) || kind == "!nameless"; }

    // What WriteSlot put in a slot's file.
    const std::string& Written(int slot) const { return m_written[slot]; }

    // What stands in a slot's place as WriteSlot names it: "/", "@" or "|" for what is
    // no file, else the name in the file ("" when nothing stands there).
    std::string KindOnDisk(int slot) const
    {
        const std::string kind = KindAt(SlotFile(slot));
        return kind.empty() ? NameOnDisk(slot) : kind;
    }

    // The name in a slot's file, or "" when the file is gone.
    std::string NameOnDisk(int slot) const
    {
        if (!testing_support::PathExists(SlotFile(slot)))
            return "";
        const std::string bytes = testing_support::ReadFile(SlotFile(slot));
        return std::string(bytes.c_str());
    }

private:
    std::unique_ptr<CGameState> m_state;
    std::string m_written[kProfileSlots];
};

} // namespace profile_fixture
