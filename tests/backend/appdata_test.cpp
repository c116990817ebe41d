// The application-data folder and the atomic write under the save files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "backend/sys/appdata.h"
#include "support/support.h"

using namespace testing_support;

namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

} // namespace

TEST(AppData, FolderComesFromXdgDataHomeOrTheHomeFolder)
{
    TempDir home;
    ScopedEnv homeVariable("HOME", home.Path().c_str());
    struct Case {
        const char* xdg; // null: unset
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, home.Path() + "/.local/share"},
        {"relative/data", home.Path() + "/.local/share"}, // a relative value is ignored
        {"", home.Path() + "/.local/share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(sys::GetAppDataFolder(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << "created when missing";
    }
    const std::string absolute = home.Path() + "/xdg/deeper";
    ScopedEnv xdg("XDG_DATA_HOME", (absolute + "//").c_str());
    EXPECT_EQ(sys::GetAppDataFolder(), absolute);
    EXPECT_TRUE(std::filesystem::is_directory(absolute));
}

TEST(AppData, AtomicWriteReplacesWholeOrNotAtAll)
{
    TempDir dir;
    const std::string path = dir / "file.bin";
    ASSERT_TRUE(sys::WriteFileAtomic(path, "first version", 13));
    EXPECT_EQ(ReadFile(path), "first version");
    ASSERT_TRUE(sys::WriteFileAtomic(path, "2nd", 3));
    EXPECT_EQ(ReadFile(path), "2nd");
    EXPECT_FALSE(PathExists(path + ".tmp"));

    EXPECT_FALSE(sys::WriteFileAtomic(dir / "missing/file.bin", "x", 1));
    EXPECT_FALSE(PathExists(dir / "missing"));

    EXPECT_TRUE(sys::CreateFolder(dir / "made"));
    EXPECT_TRUE(sys::CreateFolder(dir / "made")) << "an existing folder is no error";
    EXPECT_FALSE(sys::CreateFolder(path)) << "a file is not a folder";
    EXPECT_TRUE(sys::IsRegularFile(path));
    EXPECT_FALSE(sys::IsRegularFile(dir / "made"));
    EXPECT_TRUE(sys::RenameFile(path, dir / "moved.bin"));
    EXPECT_TRUE(sys::RemoveFile(dir / "moved.bin"));
    EXPECT_FALSE(sys::RemoveFile(dir / "moved.bin"));
}

// The save files' read touches only a regular file, however it is named: never a
// link, a folder, a pipe (not even waited on) or a device; and it reads no more than
// it was asked for. The atomic write replaces only a regular file or nothing, and
// makes its temporary file anew whatever stood at that name.
TEST(AppData, OnlyRegularFilesAreReadOrReplaced)
{
    TempDir dir;
    WriteFile(dir / "file", std::string(5000, 'r'));
    std::filesystem::create_symlink(dir / "file", dir / "link");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    MakeDirs(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool read;
        bool replaced;
    };
    const Case cases[] = {
        {dir / "file", true, true},     {dir / "link", false, false},   {dir / "dangling", false, false},
        {dir / "folder", false, false}, {dir / "pipe", false, false},   {"/dev/zero", false, false},
        {dir / "missing", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char bytes[100] = {};
        size_t got = 99;
        EXPECT_EQ(sys::ReadPlainFile(c.path, bytes, sizeof bytes, &got), c.read);
        EXPECT_EQ(got, c.read ? sizeof bytes : 0u);
        EXPECT_EQ(std::string(bytes, got), std::string(got, 'r'));
        EXPECT_EQ(sys::IsPlainFile(c.path), c.path == dir / "file");
        if (c.path == "/dev/zero")
            continue; // a device of the system's: not written here
        EXPECT_EQ(sys::WriteFileAtomic(c.path, "new", 3), c.replaced);
        EXPECT_EQ(c.replaced, sys::IsPlainFile(c.path) && ReadFile(c.path) == "new");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(c.path + ".tmp")));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "nowhere")));

    // Whatever stands at the temporary name goes; a folder there fails the write.
    WriteFile(dir / "target", std::string(10, 't'));
    for (const char* kind : {"link", "pipe", "file", "folder"}) {
        SCOPED_TRACE(kind);
        const std::string tmp = dir / "out.tmp";
        RemoveTree(tmp);
        if (std::string(kind) == "link")
            std::filesystem::create_symlink(dir / "target", tmp);
        else if (std::string(kind) == "pipe")
            ASSERT_EQ(mkfifo(tmp.c_str(), 0600), 0);
        else if (std::string(kind) == "file")
            WriteFile(tmp, "stale");
        else
            MakeDirs(tmp + "/inside");
        const bool folder = std::string(kind) == "folder";
        EXPECT_EQ(sys::WriteFileAtomic(dir / "out", "new", 3), !folder);
        EXPECT_EQ(ReadFile(dir / "target"), std::string(10, 't'));
        if (!folder) {
            EXPECT_TRUE(sys::IsPlainFile(dir / "out"));
            EXPECT_EQ(ReadFile(dir / "out"), "new");
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp)));
        }
    }
}
