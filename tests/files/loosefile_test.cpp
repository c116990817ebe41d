// The loose-file resolver: backslash game paths on a case-sensitive file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "backend/sys/loosefile.h"
#include "base/warning.h"
#include "support/support.h"

using namespace testing_support;

namespace {

// The host path, relative to the game folder when it lies there.
std::string Resolve(const char* gamePath)
{
    std::string host;
    if (!sys::ResolveLoosePath(gamePath, &host))
        return "<none>";
    const std::string folder = sys::GameFolder() + "/";
    if (folder.size() > 1 && host.compare(0, folder.size(), folder) == 0)
        host.erase(0, folder.size());
    return host;
}

} // namespace

TEST(LooseFile, ComponentsMatchWithoutRegardToCase)
{
    TempDir dir;
    WriteFile(dir / "Sounds/Music/Track01.OGG", "ogg");
    ScopedGameFolder here(dir.Path());
    struct Case {
        const char* game;
        const char* host;
    };
    const Case cases[] = {
        {"Sounds\\Music\\Track01.OGG", "Sounds/Music/Track01.OGG"}, // as given
        {"sounds\\music\\track01.ogg", "Sounds/Music/Track01.OGG"},
        {"SOUNDS/MUSIC/TRACK01.OGG", "Sounds/Music/Track01.OGG"},
        {"sounds\\\\music\\track01.ogg", "Sounds/Music/Track01.OGG"},
        {"sounds\\music", "Sounds/Music"},
        {"sounds\\music\\track02.ogg", "<none>"},
        {"sound\\music\\track01.ogg", "<none>"},
        {"", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.game), c.host) << c.game;
}

TEST(LooseFile, ExactMatchComesFirstAndTiesAreStable)
{
    TempDir dir;
    WriteFile(dir / "a.txt", "lower");
    WriteFile(dir / "A.txt", "upper");
    ScopedGameFolder here(dir.Path());
    EXPECT_EQ(Resolve("a.txt"), "a.txt");
    EXPECT_EQ(Resolve("A.txt"), "A.txt");
    // No exact match: the byte-wise first of the names that match.
    EXPECT_EQ(Resolve("A.TXT"), "A.txt");
}

// Data names files in the game folder only; a path the program was given (a tool's
// argument, a test's folder) may lie anywhere.
TEST(LooseFile, DataPathsStayInTheGameFolder)
{
    TempDir outside;
    WriteFile(outside / "Secret.txt", "secret");
    TempDir game;
    WriteFile(game / "Scenes/A/pic.png", "pic");
    ScopedGameFolder here(game.Path());
    const std::string climb = "scenes\\..\\..\\" + outside.Path().substr(outside.Path().rfind('/') + 1) +
                              "\\secret.txt";
    const std::string absolute = outside / "secret.txt";
    std::string backslashed = absolute;
    for (char& c : backslashed)
        c = c == '/' ? '\\' : c;
    for (const std::string& path : {climb, absolute, backslashed, std::string("..\\x"), std::string("a/../b")}) {
        SCOPED_TRACE(path);
        CWarningCapture capture;
        std::string host;
        EXPECT_FALSE(sys::ResolveLoosePath(path.c_str(), &host));
        EXPECT_EQ(sys::OpenLooseFile(path.c_str(), "rb"), nullptr);
        EXPECT_EQ(sys::OpenLooseFile(path.c_str(), "wb"), nullptr);
        // One warning per refused lookup, naming the path.
        const std::string warning = "data path \"" + path + "\" leads outside the game folder; refused";
        EXPECT_EQ(capture.Warnings(WarnArea::kFiles), (std::vector<std::string>{warning, warning, warning}))
            << capture.Lines();
    }
    EXPECT_FALSE(PathExists(game / "b"));

    // Names that only look like climbing are names.
    WriteFile(game / "Scenes/A/...png", "dots");
    EXPECT_EQ(Resolve("scenes\\A\\...png"), "Scenes/A/...png");
    EXPECT_EQ(Resolve(".\\scenes\\a\\pic.png"), "./Scenes/A/pic.png");

    // The same paths as host paths.
    std::string host;
    ASSERT_TRUE(sys::ResolveHostPath(climb.c_str(), &host));
    EXPECT_EQ(ReadFile(host), "secret");
    ASSERT_TRUE(sys::ResolveHostPath(absolute.c_str(), &host));
    EXPECT_EQ(host, outside / "Secret.txt");
    FILE* file = sys::OpenHostFile(absolute.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST(LooseFile, OpenForReadingAndWriting)
{
    TempDir dir;
    WriteFile(dir / "Data/Old.dat", "old");
    ScopedGameFolder here(dir.Path());
    EXPECT_EQ(sys::OpenLooseFile("data\\missing.dat", "rb"), nullptr);

    FILE* read = sys::OpenLooseFile("DATA\\OLD.DAT", "rb");
    ASSERT_NE(read, nullptr);
    std::fclose(read);

    // A new file goes into the folder that exists, under the name given.
    FILE* write = sys::OpenLooseFile("data\\New.dat", "wb");
    ASSERT_NE(write, nullptr);
    std::fputs("new", write);
    std::fclose(write);
    EXPECT_EQ(ReadFile(dir / "Data/New.dat"), "new");

    // An existing file is replaced, not joined by a second spelling.
    write = sys::OpenLooseFile("data\\old.dat", "wb");
    ASSERT_NE(write, nullptr);
    std::fclose(write);
    EXPECT_EQ(ReadFile(dir / "Data/Old.dat"), "");
    EXPECT_FALSE(PathExists(dir / "Data/old.dat"));

    EXPECT_EQ(sys::OpenLooseFile("nowhere\\x.dat", "wb"), nullptr);
}

TEST(LooseFile, GameFolderHoldsRelativePathsOnly)
{
    TempDir game;
    TempDir elsewhere;
    WriteFile(game / "Text/Title.txt", "game");
    WriteFile(elsewhere / "text/title.txt", "elsewhere");
    {
        ScopedGameFolder here(game.Path());
        std::string host;
        ASSERT_TRUE(sys::ResolveLoosePath("text\\title.txt", &host));
        EXPECT_EQ(host, game / "Text/Title.txt");
        ASSERT_TRUE(sys::ResolveHostPath((elsewhere / "TEXT/TITLE.TXT").c_str(), &host));
        EXPECT_EQ(host, elsewhere / "text/title.txt");

        // A new file without a folder part goes into the game folder too.
        FILE* write = sys::OpenLooseFile("top.txt", "wb");
        ASSERT_NE(write, nullptr);
        std::fclose(write);
        EXPECT_TRUE(PathExists(game / "top.txt"));
    }
    EXPECT_EQ(sys::GameFolder(), "");
}
