// The packing routine: which files go in, the order they go in, the paths it refuses,
// files it cannot read, and the data folder it creates.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "archive_fixture.h"
#include "files/packer.h"
#include "support/support.h"

using namespace archive_fixture;
using namespace testing_support;

namespace {

// The entry paths of an archive file, in directory order, as the header counts them.
std::vector<std::string> EntryPaths(const std::string& archive)
{
    // The count comes from the header, so directory slots that were reserved but not filled are
    // not listed. Each path is read as a C string and ends at its first zero byte, whatever
    // follows in the entry.
    std::vector<std::string> paths;
    const unsigned int count = GetU32(archive, 0);
    for (unsigned int i = 0; i < count; ++i)
        paths.push_back(archive.c_str() + kArchiveHeaderSize + i * kArchiveEntrySize);
    return paths;
}

} // namespace

// Sizes round up to the next multiple of 32, and exact multiples stay as they are: 32 gives 32, 33
// gives 64. The result has to be wider than 32 bits, since 0xFFFFFFE1 and above round to
// 0x100000000, which would wrap to 0 in a uint32_t.
TEST(Packer, RoundUp32)
{
    const std::pair<uint32_t, uint64_t> cases[] = {{0, 0},
                                                   {1, 32},
                                                   {31, 32},
                                                   {32, 32},
                                                   {33, 64},
                                                   {64, 64},
                                                   {65, 96},
                                                   {0x7FFFFFE0u, 0x7FFFFFE0u},
                                                   {0x7FFFFFE1u, 0x80000000u},
                                                   {0xFFFFFFE1u, 0x100000000u},
                                                   {0xFFFFFFFFu, 0x100000000u}};
    for (const auto& [length, stored] : cases)
        EXPECT_EQ(RoundUp32(length), stored) << length;
}

TEST(Packer, WorkingFilesAndPsdFoldersStayOut)
{
    TempDir root;
    // The tree mixes letter cases and depths on purpose. "a.db.txt" stays out although it ends in
    // .txt, so ".db" counts anywhere in the name, and a psd folder hides its contents at any
    // depth, even a .png that would otherwise be packed.
    WriteTree(root.Path(), {{"scenes/keep.slm", "k"},
                            {"scenes/x.psd", "w"},
                            {"scenes/y.WAV", "w"},
                            {"scenes/z.Mp3", "w"},
                            {"scenes/thumbs.db", "w"},
                            {"scenes/a.db.txt", "w"},
                            {"scenes/notes.XLS", "w"},
                            {"scenes/s.scc", "w"},
                            {"scenes/f.sfl", "w"},
                            {"scenes/psd/art.png", "w"},
                            {"scenes/one/two/PSD/art.png", "w"},
                            {"scenes/one/two/deep.png", "d"},
                            {"sounds/only.psd", "w"},
                            {"sounds/only.wav", "w"},
                            {"sounds/psd/hidden.ogg", "w"}});
    ASSERT_TRUE(PackTree(root.Path()));
    EXPECT_EQ(EntryPaths(ReadFile(root / "data/scenes.dat")),
              (std::vector<std::string>{"scenes\\keep.slm", "scenes\\one\\two\\deep.png"}));
    // Everything under sounds is filtered out, and a folder with nothing to pack gets no archive
    // rather than an empty one.
    EXPECT_FALSE(PathExists(root / "data/sounds.dat"));
    // CountPackFiles is given only a folder name, so the game folder must point at the tree first.
    // Its counts have to agree with the entries packed above.
    ScopedGameFolder here(root.Path());
    EXPECT_EQ(CountPackFiles("scenes"), 2);
    EXPECT_EQ(CountPackFiles("sounds"), 0);
    // Neither file is in the tree: the verdict rests on the name alone.
    EXPECT_TRUE(IsPackedFile("body.ttf"));
    EXPECT_FALSE(IsPackedFile("voice.Wav"));
}

// The names are picked so that a plain byte order would fail. By bytes "B2.txt" and "C" come
// before "_x.txt"; folded to lower case, '_' (5F) sorts before 'a' (61), and "b.txt" precedes
// "B2.txt" because '.' (2E) is below '2' (32).
TEST(Packer, OrderIsCaseInsensitiveWithTiesByteWise)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/b.txt", "1"}, {"text/a.txt", "2"}, {"text/C/in.txt", "3"}, {"text/_x.txt", "4"},
                            {"text/B2.txt", "5"}});
    ASSERT_TRUE(PackTree(root.Path()));
    const std::string first = ReadFile(root / "data/text.dat");
    EXPECT_EQ(EntryPaths(first), (std::vector<std::string>{"text\\_x.txt", "text\\a.txt", "text\\b.txt",
                                                            "text\\B2.txt", "text\\C\\in.txt"}));
    // Packing an unchanged tree again must give the same bytes, so nothing such as a time stamp or
    // the listing order of the file system may leak into the archive.
    ASSERT_TRUE(PackTree(root.Path()));
    EXPECT_EQ(ReadFile(root / "data/text.dat"), first);
}

TEST(Packer, RefusedPathsWriteNoArchive)
{
    // The message is a fragment to look for in stderr, not the full text.
    struct Case {
        const char* name;
        std::vector<LooseFile> files;
        const char* message;
    };
    // "text\" plus 251 characters is 256: one too many for the path field.
    const std::string tooLong(251, 'n');
    // One bad path refuses the whole folder, even where a good "ok.txt" lies beside it. Case
    // clashes are judged on the full path: "Sub\a.txt" and "sub\A.txt" clash although both the
    // folder and the file are spelled differently.
    const Case cases[] = {
        {"path of 256 characters", {{"text/ok.txt", "o"}, {"text/" + tooLong, "x"}}, "longer than 255"},
        {"names differing in case", {{"text/Menu.txt", "1"}, {"text/menu.txt", "2"}}, "differ only in letter case"},
        {"folders differing in case", {{"text/Sub/a.txt", "1"}, {"text/sub/A.txt", "2"}}, "differ only in letter case"},
        {"backslash in a name", {{"text/ok.txt", "o"}, {"text/bad\\name.txt", "x"}}, "backslash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so an archive found at the end can only come from this
        // case's pack.
        TempDir root;
        WriteTree(root.Path(), c.files);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(PackTree(root.Path()));
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        EXPECT_FALSE(PathExists(root / "data/text.dat"));
    }
}

TEST(Packer, PathOf255CharactersIsKept)
{
    TempDir root;
    // "text\" plus 250 characters is 255, which with its closing zero just fills the 256-byte path
    // field. The lookup through the cache shows that the reader copes with the full length too.
    const std::string name(250, 'n');
    WriteTree(root.Path(), {{"text/" + name, "x"}});
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());
    EXPECT_EQ(cache.Get("text\\" + name), Stored("x"));
}

TEST(Packer, UnreadableFileIsReportedAndLeftOut)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", Pattern(40, 1)}, {"text/c.txt", Pattern(5, 2)}});
    // A link that leads nowhere lists as a file but cannot be opened (root can read anything else).
    ASSERT_EQ(symlink("nowhere.txt", (root / "text/b.txt").c_str()), 0);
    testing::internal::CaptureStderr();
    // Unlike a refused path, an unreadable file does not stop the archive: the result is false,
    // yet the other files are written.
    EXPECT_FALSE(PackTree(root.Path()));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("cannot read"), std::string::npos) << messages;
    EXPECT_NE(messages.find("b.txt"), std::string::npos) << messages;

    // The header counts the two entries present; the third slot stays unused.
    const std::string archive = ReadFile(root / "data/text.dat");
    EXPECT_EQ(EntryPaths(archive), (std::vector<std::string>{"text\\a.txt", "text\\c.txt"}));
    // The field after the first entry's 256-byte path holds 32 + 3 * 288 = 896, the end of a
    // directory with three slots. Space is laid out for the files listed, before it is known that
    // one cannot be read.
    EXPECT_EQ(GetU32(archive, 32 + 256), 32u + 3 * 288);
    CacheIn cache(root.Path());
    EXPECT_EQ(cache.Get("text\\c.txt"), Stored(Pattern(5, 2)));
    // Starts as true, so the check passes only if Get itself reports the miss.
    bool found = true;
    cache.Get("text\\b.txt", &found);
    EXPECT_FALSE(found);
}

TEST(Packer, PacksTheFiveFoldersAndCreatesTheDataFolder)
{
    TempDir root;
    WriteTree(root.Path(), {{"interface/i.png", "i"}, {"inventory/v.png", "v"}, {"scenes/s.slm", "s"},
                            {"sounds/o.ogg", "o"}, {"text/t.txt", "t"}, {"movies/m.ogv", "m"}});
    ASSERT_FALSE(PathExists(root / "data"));
    ASSERT_TRUE(PackTree(root.Path()));
    for (const char* name : {"interface", "inventory", "scenes", "sounds", "text"})
        EXPECT_TRUE(PathExists(root / (std::string("data/") + name + ".dat"))) << name;
    // The movies folder is passed over without making the pack fail.
    EXPECT_FALSE(PathExists(root / "data/movies.dat"));
}

TEST(Packer, FolderLinksAreNotFollowed)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "a"}});
    // The link points at its own folder, so following it would find a.txt again as loop\a.txt,
    // loop\loop\a.txt and so on. Skipping it is no failure, and PackTree still returns true.
    ASSERT_EQ(symlink(".", (root / "text/loop").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PackTree(root.Path()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(EntryPaths(ReadFile(root / "data/text.dat")), (std::vector<std::string>{"text\\a.txt"}));
}

// The archive is written under another name and renamed into place whole: a pack that
// cannot finish (here the file-size limit stops its writes) leaves the previous
// archive as it was and no temporary file.
TEST(Packer, FailedWriteLeavesThePreviousArchive)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "small"}});
    ASSERT_TRUE(PackTree(root.Path()));
    const std::string before = ReadFile(root / "data/text.dat");
    WriteTree(root.Path(), {{"text/b.txt", Pattern(256 * 1024, 3)}});
    std::string messages;
    // Writes past 64 KiB fail (the signal that would end the tool is ignored).
    EXPECT_NE(RunCommand("trap '' XFSZ; ulimit -f 128; " + BinPath("archive-tool") + " pack '" + root.Path() +
                             "' 2>&1",
                         &messages),
              0);
    EXPECT_NE(messages.find("cannot write data\\text.dat"), std::string::npos) << messages;
    EXPECT_EQ(ReadFile(root / "data/text.dat"), before);
    EXPECT_FALSE(PathExists(root / "data/text.dat.tmp"));
    // Without the limit the same tree packs.
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());
    EXPECT_EQ(cache.Get("text\\b.txt"), Stored(Pattern(256 * 1024, 3)));
}

TEST(Packer, FolderWithoutFilesRemovesItsOldArchive)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "a"}, {"sounds/s.ogg", "s"}});
    ASSERT_TRUE(PackTree(root.Path()));
    ASSERT_TRUE(PathExists(root / "data/text.dat"));
    ASSERT_EQ(unlink((root / "text/a.txt").c_str()), 0);
    // The folder still exists and is not empty, but its one file is of a kind that is not packed,
    // which counts as having no files.
    WriteTree(root.Path(), {{"text/notes.xls", "working file"}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PackTree(root.Path()));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("text has no files to pack; data\\text.dat removed"), std::string::npos) << messages;
    // A stale archive would go on serving the deleted a.txt, which the lookup below rules out. The
    // sounds archive is not affected.
    EXPECT_FALSE(PathExists(root / "data/text.dat"));
    EXPECT_TRUE(PathExists(root / "data/sounds.dat"));
    CacheIn cache(root.Path());
    bool found = true;
    cache.Get("text\\a.txt", &found);
    EXPECT_FALSE(found);
}

// The reader holds a stored size in an int32, so a file whose stored size would pass
// 2 GiB less one is refused before anything is read or written (a sparse file
// stands in for a large one).
TEST(Packer, FilesTheReaderWouldCutAreRefused)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "a"}});
    ASSERT_TRUE(PackTree(root.Path()));
    const std::string before = ReadFile(root / "data/text.dat");
    WriteTree(root.Path(), {{"text/huge.bin", ""}});
    // 0x7FFFFFE1 is the smallest size refused: it rounds up to 0x80000000, one more than an int32
    // holds, while 0x7FFFFFE0 is already a multiple of 32 and fits. truncate needs an existing
    // file, hence the empty one written first.
    ASSERT_EQ(truncate((root / "text/huge.bin").c_str(), 0x7FFFFFE1), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PackTree(root.Path()));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("huge.bin: 2147483617 bytes, more than an archive entry holds"), std::string::npos)
        << messages;
    EXPECT_NE(messages.find("data\\text.dat not written"), std::string::npos) << messages;
    EXPECT_EQ(ReadFile(root / "data/text.dat"), before);
}
