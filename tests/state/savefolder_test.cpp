// What stands in the save folder besides the game's own files: a pipe, a link or a
// folder where a profile, the options or their temporary file would be is neither
// read nor written through (nor waited on), and a save that cannot be made, on a
// read-only or full file system, says whether an older file of the player is kept.
// Every file of the folder is checked byte for byte after each case.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "base/warning.h"
#include "state/gamestate.h"
#include "state/profile_fixture.h"
#include "support/support.h"

using namespace testing_support;
using profile_fixture::CSaveFolder;
namespace fs = std::filesystem;

namespace {

std::string ProfileBytes(const char* name, uint8_t tag)
{
    std::string bytes(sizeof(ProfileRecord), '\0');
    std::memcpy(&bytes[0], name, std::strlen(name));
    bytes[32] = static_cast<char>(tag);
    bytes[profile_fixture::kNodeOffset] = 1;
    return bytes;
}

// What a place in the folder holds, as a case names it: "" nothing, "old" Ada's
// older file, "|" a pipe nobody writes to, "|Eve" a pipe holding Eve's whole profile
// (the test keeps it open), "@bob" a link to Bob's file, "@out" a link to a file
// outside the save folder, "@" a link to nothing, "/" a folder.
class CPlaces {
public:
    explicit CPlaces(CSaveFolder& folder) : m_folder(folder)
    {
        m_outside = m_folder.State().GetSaveFolder() + "/../outside.slm";
        WriteFile(Bob(), m_bob);
        WriteFile(m_outside, m_eve);
    }
    ~CPlaces()
    {
        for (int fd : m_pipes)
            close(fd);
    }

    std::string Bob() const { return m_folder.SlotFile(1); }
    const std::string& BobBytes() const { return m_bob; }
    const std::string& EveBytes() const { return m_eve; }
    const std::string& Outside() const { return m_outside; }
    std::string Nowhere() const { return m_folder.State().GetSaveFolder() + "/nowhere"; }

    void Make(const std::string& path, const std::string& kind)
    {
        if (kind.empty())
            return;
        if (kind == "old") {
            WriteFile(path, ProfileBytes("Ada", 1));
        } else if (kind[0] == '|') {
            ASSERT_TRUE(profile_fixture::MakePlace(path, "|")) << std::strerror(errno);
            if (kind.size() > 1) {
                // Held open both ways, so the bytes wait in the pipe and no open blocks.
                const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                m_pipes.push_back(fd);
                ASSERT_EQ(write(fd, m_eve.data(), m_eve.size()), static_cast<ssize_t>(m_eve.size()));
            }
        } else if (kind == "@bob") {
            fs::create_symlink(Bob(), path);
        } else if (kind == "@out") {
            fs::create_symlink(m_outside, path);
        } else if (kind == "@") {
            fs::create_symlink(Nowhere(), path);
        } else if (kind == "/") {
            profile_fixture::MakePlace(path, kind);
        }
    }

    // The place holds what the kind says, unchanged ("new": the file just saved).
    void Expect(const std::string& path, const std::string& kind, const std::string& saved)
    {
        SCOPED_TRACE(path + " should hold \"" + kind + "\"");
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (kind.empty()) {
            EXPECT_FALSE(fs::exists(status));
        } else if (kind == "old" || kind == "new") {
            ASSERT_TRUE(fs::is_regular_file(status));
            EXPECT_TRUE(ReadFile(path) == (kind == "new" ? saved : ProfileBytes("Ada", 1)));
        } else if (kind[0] == '|') {
            ASSERT_EQ(profile_fixture::KindAt(path), "|");
            if (kind.size() > 1) {
                std::string left(m_eve.size() + 1, '\0');
                EXPECT_EQ(read(m_pipes.back(), &left[0], left.size()), static_cast<ssize_t>(m_eve.size()))
                    << "Eve's bytes are still in the pipe";
            }
        } else if (kind[0] == '@') {
            ASSERT_EQ(profile_fixture::KindAt(path), "@");
            EXPECT_EQ(fs::read_symlink(path).string(),
                      kind == "@bob" ? Bob() : kind == "@out" ? m_outside : Nowhere());
        } else if (kind == "/") {
            EXPECT_EQ(ReadFile(path + "/inside"), "a folder");
        }
    }

private:
    CSaveFolder& m_folder;
    std::string m_bob = ProfileBytes("Bob", 2);
    std::string m_eve = ProfileBytes("Eve", 3);
    std::string m_outside;
    std::vector<int> m_pipes;
};

class SaveFolderTest : public ::testing::Test {
protected:
    CSaveFolder m_folder;
};

// Slot 0 loaded, then saved as Ada: only a regular file is read, only a regular file
// (or nothing) is replaced, and whatever stands at the temporary name goes first.
TEST_F(SaveFolderTest, OnlyRegularFilesAreReadOrWrittenThrough)
{
    struct Case {
        const char* what;
        std::string slot;   // what stands at slot0.slm
        std::string tmp;    // and at slot0.slm.tmp
        int loaded;         // LoadProfile's result
        ProfileSave saved;  // SaveProfile's
        std::string after;  // slot0.slm afterwards ("new": the saved file)
        std::string tmpAfter;
    };
    const Case cases[] = {
        {"an older file", "old", "", kLoadOk, kSaveDone, "new", ""},
        {"a pipe in the slot's place is not waited on", "|", "", kLoadNoFile, kSaveNoFile, "|", ""},
        {"a pipe holding a profile is not read", "|Eve", "", kLoadNoFile, kSaveNoFile, "|Eve", ""},
        {"a link to another's file is not read nor replaced", "@bob", "", kLoadNoFile, kSaveNoFile, "@bob", ""},
        {"a link out of the folder is not read nor replaced", "@out", "", kLoadNoFile, kSaveNoFile, "@out", ""},
        {"a link to nothing is not replaced", "@", "", kLoadNoFile, kSaveNoFile, "@", ""},
        {"a folder is not read", "/", "", kLoadNoFile, kSaveNoFile, "/", ""},
        {"a link at the temporary name is not written through", "old", "@bob", kLoadOk, kSaveDone, "new", ""},
        {"a link to nothing at the temporary name makes nothing", "old", "@", kLoadOk, kSaveDone, "new", ""},
        {"a pipe at the temporary name is not waited on", "old", "|", kLoadOk, kSaveDone, "new", ""},
        {"a folder at the temporary name: the old file is kept", "old", "/", kLoadOk, kSaveKeptOld, "old", "/"},
        {"a link at the temporary name, no file yet", "", "@out", kLoadNoFile, kSaveDone, "new", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.Fresh();
        m_folder.Clear();
        RemoveTree(m_folder.SlotFile(0) + ".tmp");
        CPlaces places(m_folder);
        const std::string slot = m_folder.SlotFile(0);
        places.Make(slot, c.slot);
        places.Make(slot + ".tmp", c.tmp);
        CGameState& state = m_folder.State();
        state.options.currentProfile = 0;
        state.SetProfileName("Mem"); // what memory held before the load

        CWarningCapture capture;
        EXPECT_EQ(state.LoadProfile(), c.loaded);
        EXPECT_EQ(state.GetProfileName(), c.loaded == kLoadOk ? "Ada" : "Mem");

        state.SetProfileName("Ada");
        state.SetTagValue(0, 9);
        state.SetNode(1);
        const std::string saved = ProfileBytes("Ada", 9);
        EXPECT_EQ(state.SaveProfile(), c.saved);

        places.Expect(slot, c.after, saved);
        places.Expect(slot + ".tmp", c.tmpAfter, saved);
        EXPECT_TRUE(ReadFile(places.Bob()) == places.BobBytes()) << "Bob's file is whole";
        EXPECT_TRUE(ReadFile(places.Outside()) == places.EveBytes()) << "the file outside is whole";
        EXPECT_FALSE(fs::exists(fs::symlink_status(places.Nowhere()))) << "nothing is made through a link";
        EXPECT_EQ(c.saved == kSaveDone, capture.Warnings(WarnArea::kState).empty()) << capture.Lines();
        for (const char* where : {"", ".tmp"})
            RemoveTree(slot + where);
        RemoveTree(places.Outside());
    }
}

// The options are read only from a regular file (else the defaults hold, at once),
// and saved past whatever stands at their temporary name.
TEST_F(SaveFolderTest, OptionsAreReadOnlyFromARegularFile)
{
    const std::string stored("\x02\x09\x03\x00\x06\x00", 6);
    struct Case {
        const char* what;
        std::string options; // at options.slm: "file" the stored options, or a kind as CPlaces's
        std::string tmp;     // at options.slm.tmp
        bool read;           // the stored options were read
        bool saved;          // SaveOptions wrote options.slm
    };
    const Case cases[] = {
        {"a regular file", "file", "", true, true},
        {"a link to a file of options", "@opt", "", false, false},
        {"a pipe nobody writes to", "|", "", false, false},
        {"a link at the temporary name", "file", "@opt", true, true},
        {"a pipe at the temporary name", "file", "|", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.Fresh();
        m_folder.Clear();
        const std::string path = m_folder.State().GetOptionsPath();
        const std::string elsewhere = m_folder.State().GetSaveFolder() + "/../options.elsewhere";
        std::string file = stored;
        file.resize(16, '\0');
        WriteFile(elsewhere, file);
        for (const auto& [where, kind] : {std::pair{path, c.options}, std::pair{path + ".tmp", c.tmp}}) {
            if (kind == "file")
                WriteFile(where, file);
            else if (kind == "@opt")
                fs::create_symlink(elsewhere, where);
            else if (kind == "|") {
                ASSERT_TRUE(profile_fixture::MakePlace(where, kind));
            }
        }

        m_folder.Fresh(); // the options are read at start-up
        CGameState& state = m_folder.State();
        EXPECT_EQ(state.options.currentProfile, c.read ? 2 : 0);
        EXPECT_EQ(state.options.musicVolume, c.read ? 9 : 5);

        state.options.soundVolume = 4;
        CWarningCapture capture;
        EXPECT_EQ(state.SaveOptions(), c.saved);
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(path)), c.saved || c.options == "file");
        if (c.saved) {
            EXPECT_EQ(ReadFile(path)[2], 4);
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
        EXPECT_TRUE(ReadFile(elsewhere) == file) << "the file linked to is whole";
        for (const char* where : {"", ".tmp"})
            RemoveTree(path + where);
        RemoveTree(elsewhere);
    }
}

// A save that cannot be made on the file system itself: a new player is started in
// memory and its start says it is not saved (no older file of it exists); a player
// whose older file exists keeps that file whole. A folder at the temporary name
// fails the write anywhere; a read-only or full tmpfs needs the right to mount.
TEST_F(SaveFolderTest, ASaveThatCannotBeMadeSaysWhatIsOnDisk)
{
    struct Case {
        const char* what;
        const char* failure; // "tmp" a folder at the temporary name, "ro" a read-only mount, "full" a full one
    };
    const Case cases[] = {{"a folder at the temporary name", "tmp"}, {"a read-only folder", "ro"}, {"a full disk", "full"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.Fresh();
        m_folder.Clear();
        const std::string folder = m_folder.State().GetSaveFolder();
        CScratchMount mount(folder, 64 * 1024);
        const std::string failure = c.failure;
        if (failure != "tmp" && !mount.Mounted()) {
            std::printf("[  SKIPPED ] the case \"%s\": %s\n", c.what, mount.Why().c_str());
            continue;
        }
        const std::string old = ProfileBytes("Ada", 1);
        WriteFile(m_folder.SlotFile(0), old);
        if (failure == "tmp") {
            for (int slot = 0; slot < 2; ++slot)
                MakeDirs(m_folder.SlotFile(slot) + ".tmp");
        } else if (failure == "ro") {
            ASSERT_TRUE(mount.MakeReadOnly());
        } else {
            ASSERT_TRUE(mount.Fill());
        }
        CGameState& state = m_folder.State();

        // A new player in a free slot: current in memory, nothing on disk.
        state.options.currentProfile = 1;
        state.hintCharge = 30.0f;
        CWarningCapture capture;
        EXPECT_EQ(state.StartProfile("Zoe"), kStartUnsaved);
        EXPECT_EQ(state.GetProfileName(), "Zoe");
        EXPECT_EQ(state.hintCharge, 0.0f);
        EXPECT_FALSE(fs::exists(fs::symlink_status(m_folder.SlotFile(1))));
        EXPECT_TRUE(capture.Warned("nothing of \"Zoe\" is on disk")) << capture.Lines();
        EXPECT_FALSE(capture.Warned("old file")) << capture.Lines();

        // A player with an older file: that file stays whole, and the line says so.
        state.options.currentProfile = 0;
        ASSERT_EQ(state.LoadProfile(), kLoadOk);
        state.SetTagValue(0, 9);
        CWarningCapture again;
        EXPECT_EQ(state.SaveProfile(), kSaveKeptOld);
        EXPECT_TRUE(ReadFile(m_folder.SlotFile(0)) == old);
        EXPECT_TRUE(again.Warned("the old file is kept")) << again.Lines();
        if (failure == "tmp") {
            for (int slot = 0; slot < 2; ++slot)
                RemoveTree(m_folder.SlotFile(slot) + ".tmp");
        }
    }
}

} // namespace
