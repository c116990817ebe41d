// The application-data folder and the atomic write under the save files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
