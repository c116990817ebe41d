// The data archives: the byte layout the packer writes, reading entries back with
// their zero fill, lookups, lazy opening, enumeration, and damaged archives (this
// suite also runs in the sanitizer build, so a read outside the data fails it).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <unistd.h>

#include "archive_fixture.h"
#include "base/warning.h"
#include "files/datastream.h"
#include "files/filecache.h"
#include "support/support.h"

using namespace archive_fixture;
using namespace testing_support;

namespace {

// Gives the index of the first byte that differs, or the shorter length when one string begins the
// other; for equal strings that is their size.
size_t FirstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

// Writes one directory entry: the path at its start, then offset, stored size and length at 256,
// 260 and 264. The path is copied without a terminator, so the archive string must already be
// large enough and zero-filled there. Entry 2 starts at 32 + 2 * 288 = 608.
void PutEntry(std::string& archive, int index, const char* path, uint32_t offset, uint32_t stored, uint32_t length)
{
    const size_t base = kArchiveHeaderSize + static_cast<size_t>(index) * kArchiveEntrySize;
    archive.replace(base, std::strlen(path), path);
    PutU32(archive, base + 256, offset);
    PutU32(archive, base + 260, stored);
    PutU32(archive, base + 264, length);
}

} // namespace

TEST(ArchiveLayout, SmallArchiveIsByteExact)
{
    TempDir root;
    const std::string interfaceText = Pattern(150, 1);
    const std::string credits = Pattern(64, 2);
    WriteTree(root.Path(), {{"text/interface.txt", interfaceText}, {"text/credits.txt", credits}, {"text/empty.txt", ""}});
    ASSERT_TRUE(PackTree(root.Path()));

    // Files in listing order (credits, empty, interface); the data starts after
    // 32 + 3 * 288 = 896 bytes; 150 bytes are stored as 160, 0 bytes take no room.
    std::string expected(1120, '\0');
    PutU32(expected, 0, 3);
    PutEntry(expected, 0, "text\\credits.txt", 896, 64, 64);
    // The empty file has an offset like any other, but as it takes no room the next entry has the
    // same one, 960.
    PutEntry(expected, 1, "text\\empty.txt", 960, 0, 0);
    PutEntry(expected, 2, "text\\interface.txt", 960, 160, 150);
    expected.replace(896, credits.size(), credits);
    expected.replace(960, interfaceText.size(), interfaceText);

    const std::string actual = ReadFile(root / "data/text.dat");
    ASSERT_EQ(actual.size(), expected.size());
    // Comparing the position instead of the strings names the faulty byte without printing 1120
    // bytes of binary data.
    EXPECT_EQ(FirstDifference(actual, expected), expected.size()) << "first differing byte";
    // Written with plain numbers, unlike PutEntry, so a change to the shared layout constants
    // cannot shift the expected and the actual bytes together unnoticed.
    EXPECT_EQ(GetU32(actual, 32 + 2 * 288 + 256), 960u);
    EXPECT_EQ(GetU32(actual, 32 + 2 * 288 + 260), 160u);
    EXPECT_EQ(GetU32(actual, 32 + 2 * 288 + 264), 150u);
}

TEST(ArchiveRead, PackedTreeComesBackWithZeroFill)
{
    TempDir root;
    std::vector<LooseFile> files;
    int seed = 0;
    // Lengths on both sides of a multiple of 32: 31 and 32 are stored as 32, 33 as 64, and 0 as
    // nothing.
    for (size_t length : {0, 1, 31, 32, 33, 64})
        files.push_back({"text/size" + std::to_string(length) + ".txt", Pattern(length, ++seed)});
    files.push_back({"text/one/two/three/deep.txt", Pattern(45, ++seed)});
    // A second first folder, so the one cache must serve two archives.
    files.push_back({"scenes/menu/menu_splash.slm", Pattern(100, ++seed)});
    WriteTree(root.Path(), files);
    ASSERT_TRUE(PackTree(root.Path()));

    CacheIn cache(root.Path());
    for (const LooseFile& file : files) {
        std::string path = file.path;
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        bool found = false;
        const std::string block = cache.Get(path, &found);
        // An empty file and a missing one both give an empty string; only found tells them apart.
        ASSERT_TRUE(found) << path;
        EXPECT_EQ(block.size() % 32, 0u) << path;
        EXPECT_EQ(block, Stored(file.bytes)) << path;
    }
}

TEST(ArchiveRead, LookupIgnoresCaseAndAcceptsSlashes)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/Credits.txt", "thanks"}});
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());
    for (const char* path : {"text\\Credits.txt", "TEXT\\CREDITS.TXT", "text\\credits.txt", "text/credits.txt"}) {
        bool found = false;
        EXPECT_EQ(cache.Get(path, &found), Stored("thanks")) << path;
        EXPECT_TRUE(found) << path;
        EXPECT_TRUE(cache.Cache().HasFile(path)) << path;
    }
}

TEST(ArchiveRead, ArchiveFileNameMatchedWithoutRegardToCase)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "a"}});
    ASSERT_TRUE(PackTree(root.Path()));
    // The cache is still given root/data, so on a file system that minds case both the folder and
    // the archive must be found by a search that does not.
    ASSERT_EQ(rename((root / "data").c_str(), (root / "Data").c_str()), 0);
    ASSERT_EQ(rename((root / "Data/text.dat").c_str(), (root / "Data/TEXT.DAT").c_str()), 0);
    CacheIn cache(root.Path());
    EXPECT_EQ(cache.Get("text\\a.txt"), Stored("a"));
}

TEST(ArchiveRead, OpenArchiveLackingTheFileIsNotOpenedAgain)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "a"}});
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());
    // Opens the archive before it is packed again; opening is lazy, so without this lookup the
    // cache would read the new directory and find b.txt.
    EXPECT_EQ(cache.Get("text\\a.txt"), Stored("a"));

    // A new archive on disk that holds the file: only a reopening would find it.
    WriteTree(root.Path(), {{"text/b.txt", "b"}});
    ASSERT_TRUE(PackTree(root.Path()));
    bool found = true;
    cache.Get("text\\b.txt", &found);
    // The cache answers from the directory it read at opening, whatever now lies on the disk.
    EXPECT_FALSE(found);
    EXPECT_FALSE(cache.Cache().HasFile("text\\b.txt"));
    // Asking for an archive that is already open gives null rather than a second opening, in
    // whatever case the name is written.
    EXPECT_EQ(cache.Cache().CacheFile("text"), nullptr);
    EXPECT_EQ(cache.Cache().CacheFile("TEXT"), nullptr);
}

TEST(ArchiveRead, MissingArchiveIsTriedAgain)
{
    TempDir root;
    // There is no data folder yet, so the first lookups fail for want of an archive.
    CacheIn cache(root.Path());
    bool found = true;
    cache.Get("scenes\\x.slm", &found);
    EXPECT_FALSE(found);
    EXPECT_FALSE(cache.Cache().HasFile("scenes\\x.slm"));

    WriteTree(root.Path(), {{"scenes/x.slm", "scene"}});
    ASSERT_TRUE(PackTree(root.Path()));
    // The failure was not remembered: the same cache opens the archive as soon as it exists.
    EXPECT_EQ(cache.Get("scenes\\x.slm", &found), Stored("scene"));
    EXPECT_TRUE(found);
}

TEST(ArchiveRead, FirstOpenArchivePassingThePrefixAnswersHasFile)
{
    // "scenes" passes for "scene\..." (its name less the last letter): HasFile asks it
    // alone, while GetFile goes on to the path's own archive.
    TempDir root;
    WriteTree(root.Path(), {{"scenes/s.slm", "s"}, {"scene/x.txt", "x"}});
    {
        // Both pack calls work on the game folder set here, so the scope must cover the two of
        // them.
        ScopedGameFolder here(root.Path());
        ASSERT_TRUE(PackArchives());
        ASSERT_TRUE(PackFolder("scene"));
    }
    CacheIn cache(root.Path());
    // Opening scenes first makes it the archive that HasFile meets. Its directory lacks
    // scene\x.txt, so the answer is false although the file exists, and the Get after it still
    // finds the content.
    EXPECT_EQ(cache.Get("scenes\\s.slm"), Stored("s"));
    EXPECT_FALSE(cache.Cache().HasFile("scene\\x.txt"));
    EXPECT_EQ(cache.Get("scene\\x.txt"), Stored("x"));
}

TEST(ArchiveRead, FirstFolderOutsideTheDataFolderIsRefused)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "a"}});
    ASSERT_TRUE(PackTree(root.Path()));
    // data/../escape.dat exists, but no path may name it.
    WriteFile(root / "escape.dat", ReadFile(root / "data/text.dat"));
    // A sound archive at each refused place, so a null below comes from the name being refused and
    // not from a missing file.
    WriteFile(root / "data/sub/text.dat", ReadFile(root / "data/text.dat"));
    CacheIn cache(root.Path());
    CWarningCapture capture;
    // CacheFile takes a bare archive name: either kind of separator, or the parent folder itself,
    // is refused with one warning each.
    EXPECT_EQ(cache.Cache().CacheFile("../escape"), nullptr);
    EXPECT_EQ(cache.Cache().CacheFile("sub/text"), nullptr);
    EXPECT_EQ(cache.Cache().CacheFile("sub\\text"), nullptr);
    EXPECT_EQ(cache.Cache().CacheFile(".."), nullptr);
    bool found = true;
    // The same climbing folder inside a lookup path adds no fifth warning to the list compared
    // below.
    cache.Get("../escape/a.txt", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(capture.Warnings(WarnArea::kArchive),
              (std::vector<std::string>{"archive name \"../escape\" is not a folder name; refused",
                                        "archive name \"sub/text\" is not a folder name; refused",
                                        "archive name \"sub\\text\" is not a folder name; refused",
                                        "archive name \"..\" is not a folder name; refused"}))
        << "a lookup's climbing path is no archive name: it finds nothing without a word";
}

// Sprites and sounds ask the cache first for paths it can never hold (a leading
// backslash, an absolute or climbing path); such a lookup simply finds nothing, and
// the loose-file resolver that comes next is the one to warn.
TEST(ArchiveRead, PathsNoArchiveCanHoldAreQuietlyAbsent)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", "a"}});
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());
    // With the text archive open, the paths below are also held against a loaded directory, not
    // only against archives still to be opened.
    ASSERT_EQ(cache.Get("text\\a.txt"), Stored("a"));
    for (const char* path : {"\\text\\a.txt", "/etc/passwd", "..\\escape\\a.txt", "\\\\host\\share\\a"}) {
        SCOPED_TRACE(path);
        // Started and ended in each round, because GoogleTest allows one capture of standard error
        // at a time.
        testing::internal::CaptureStderr();
        bool found = true;
        cache.Get(path, &found);
        EXPECT_FALSE(found);
        EXPECT_FALSE(cache.Cache().HasFile(path));
        // The result is left aside, since here an enumeration only has to be silent.
        cache.Cache().BeginEnum(path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(ArchiveRead, ShortReadIsRefused)
{
    TempDir root;
    // Larger than the stdio buffer, so the read goes to the file.
    WriteTree(root.Path(), {{"text/a.txt", Pattern(100000, 1)}, {"text/b.txt", Pattern(10, 2)}});
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());
    // This lookup opens the archive while the file is still whole. Opened after the cut, the entry
    // would be shortened to what is left instead of failing as it is read.
    EXPECT_TRUE(cache.Cache().HasFile("text\\b.txt"));
    // The file shrinks under the open archive.
    ASSERT_EQ(truncate((root / "data/text.dat").c_str(), 32 + 2 * 288 + 50000), 0);
    CWarningCapture capture;
    bool found = true;
    cache.Get("text\\a.txt", &found);
    EXPECT_FALSE(found);
    const std::vector<std::string> warnings = capture.Warnings(WarnArea::kArchive);
    ASSERT_EQ(warnings.size(), 1u);
    // Searched for rather than compared whole, so that anything ahead of the file name, such as a
    // folder, does not matter.
    EXPECT_NE(warnings[0].find("text.dat: short read of text\\a.txt; refused"), std::string::npos) << warnings[0];
}

TEST(ArchiveEnum, ListsMatchingEntriesInDirectoryOrder)
{
    TempDir root;
    WriteTree(root.Path(), {{"interface/fonts/body.ttf", "1"},
                            {"interface/fonts/readme.txt", "2"},
                            {"interface/fonts/TITLE.TTF", "3"},
                            {"interface/other.ttf", "4"}});
    ASSERT_TRUE(PackTree(root.Path()));
    CacheIn cache(root.Path());
    // BeginEnum sets the start that GetNextEntry goes on from, so it has to come first and
    // succeed.
    ASSERT_TRUE(cache.Cache().BeginEnum("interface\\fonts"));
    char path[256];
    std::vector<std::string> found;
    // The suffix is matched without regard to case, so TITLE.TTF counts; readme.txt fails on its
    // suffix and other.ttf lies outside the folder.
    while (cache.Cache().GetNextEntry("interface\\fonts", path, sizeof path, ".ttf"))
        found.push_back(path);
    // In plain byte order TITLE would come before body; the directory is sorted without regard to
    // letter case.
    EXPECT_EQ(found, (std::vector<std::string>{"interface\\fonts\\body.ttf", "interface\\fonts\\TITLE.TTF"}));
    // An enumeration that has run out keeps answering false instead of starting over.
    EXPECT_FALSE(cache.Cache().GetNextEntry("interface\\fonts", path, sizeof path, ".ttf"));

    // No sounds archive was packed, so there is nothing to begin; the empty prefix and suffix
    // after it, which would exclude nothing, yield no entry either.
    EXPECT_FALSE(cache.Cache().BeginEnum("sounds\\x"));
    EXPECT_FALSE(cache.Cache().GetNextEntry("", path, sizeof path, ""));
}

namespace {

// Base archive: text\a.txt (40 bytes at 608, stored 64) and text\b.txt (10 bytes at
// 672, stored 32); the file is 704 bytes long.
constexpr size_t kEntryA = 32;
// The second entry follows the header and one whole entry, at 320.
constexpr size_t kEntryB = 32 + 288;

// One way to damage the base archive and what the cache must still give: the block size for each
// file, and whether opening warns.
struct CorruptCase {
    const char* name;
    // Edits a copy of the intact bytes in place, and may shorten it.
    std::function<void(std::string&)> damage;
    int sizeA; // -1: not found
    int sizeB;
    bool warns;
};

} // namespace

TEST(ArchiveCorrupt, DamagedArchivesAreCutToWhatTheFileHolds)
{
    // The sizes follow from the 704 bytes of the file. A count too large is cut to (704 - 32) /
    // 288, two whole entries. Cut at 650, a.txt keeps 650 - 608 = 42 bytes and b.txt, at 672, is
    // gone. A huge stored size for a.txt is cut to 704 - 608 = 96, and 33 for b.txt to 32. Cut at
    // 420, one entry survives, but its data at 608 lies past the end.
    const std::vector<CorruptCase> cases = {
        {"intact", [](std::string&) {}, 64, 32, false},
        {"count negative", [](std::string& a) { PutU32(a, 0, 0xFFFFFFFFu); }, -1, -1, true},
        {"count huge", [](std::string& a) { PutU32(a, 0, 0x7FFFFFFFu); }, 64, 32, true},
        {"count one more than the file holds", [](std::string& a) { PutU32(a, 0, 3); }, 64, 32, true},
        {"file cut inside the directory", [](std::string& a) { a.resize(32 + 288 + 100); }, -1, -1, true},
        {"file cut inside the data", [](std::string& a) { a.resize(650); }, 42, -1, true},
        {"offset past the end", [](std::string& a) { PutU32(a, kEntryA + 256, 0xFFFFFFF0u); }, -1, 32, true},
        {"offset just past the end", [](std::string& a) { PutU32(a, kEntryB + 256, 705); }, 64, -1, true},
        {"stored size past the end", [](std::string& a) { PutU32(a, kEntryA + 260, 0xFFFFFFFFu); }, 96, 32, true},
        {"stored size one past the end", [](std::string& a) { PutU32(a, kEntryB + 260, 33); }, 64, 32, true},
        {"path without terminator",
         [](std::string& a) { a.replace(kEntryA, 256, "text\\" + std::string(251, 'x')); }, -1, 32, true},
        {"header cut short", [](std::string& a) { a.resize(2); }, -1, -1, true},
        {"empty file", [](std::string& a) { a.clear(); }, -1, -1, true},
    };

    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", Pattern(40, 1)}, {"text/b.txt", Pattern(10, 2)}});
    ASSERT_TRUE(PackTree(root.Path()));
    const std::string intact = ReadFile(root / "data/text.dat");
    // 608 + 64 + 32; the offsets and sizes in the cases hold only for this layout.
    ASSERT_EQ(intact.size(), 704u);

    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = intact;
        c.damage(damaged);
        WriteFile(root / "data/text.dat", damaged);
        // A new cache for each case, since an open archive keeps the directory it has read.
        CacheIn cache(root.Path());

        // In place before the first Get, because that is where the archive opens and the damage is
        // told.
        CWarningCapture capture;
        bool foundA = false;
        bool foundB = false;
        const std::string a = cache.Get("text\\a.txt", &foundA);
        const std::string b = cache.Get("text\\b.txt", &foundB);
        const std::string warnings = capture.Lines();

        // A missing file is turned into -1, which keeps it apart from a block of size 0.
        EXPECT_EQ(foundA ? static_cast<int>(a.size()) : -1, c.sizeA);
        EXPECT_EQ(foundB ? static_cast<int>(b.size()) : -1, c.sizeB);
        if (foundA) {
            // Whatever its size, the block must be the file's own bytes from offset 608. With the
            // stored size past the end, the 96 bytes run on through the data of b.txt.
            EXPECT_EQ(a, damaged.substr(608, a.size()));
        }
        if (foundB) {
            EXPECT_EQ(b, damaged.substr(672, b.size()));
        }
        // Checked both ways: damage must be told, and the intact archive must stay quiet.
        EXPECT_EQ(!capture.Warnings().empty(), c.warns) << warnings;
        EXPECT_EQ(capture.Warnings(WarnArea::kArchive), capture.Warnings()) << "all of them the archive's";

        // Damage is reported once, when the archive opens.
        capture.Take();
        // Take has emptied the capture, so a line here could only come from these repeated
        // lookups; they stay quiet for the empty file as well.
        cache.Get("text\\a.txt");
        cache.Get("text\\b.txt");
        EXPECT_EQ(capture.Lines(), "");
    }
}

TEST(ArchiveCorrupt, UnterminatedPathIsCutAt255Characters)
{
    TempDir root;
    WriteTree(root.Path(), {{"text/a.txt", Pattern(40, 1)}});
    ASSERT_TRUE(PackTree(root.Path()));
    std::string archive = ReadFile(root / "data/text.dat");
    // 5 + 251 = 256 characters fill the whole path field and leave no room for a terminating zero.
    const std::string longPath = "text\\" + std::string(251, 'x');
    // Only the path is replaced; offset and sizes behind it stay valid, so the entry can still
    // deliver its data.
    archive.replace(kEntryA, 256, longPath);
    WriteFile(root / "data/text.dat", archive);

    CacheIn cache(root.Path());
    CWarningCapture capture; // the cut is told; that it is told is the case above
    bool found = false;
    // The last of the 256 characters is given up, so the entry answers to the first 255, and its
    // 40 bytes come back stored as 64.
    const std::string block = cache.Get(longPath.substr(0, 255), &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(block, Stored(Pattern(40, 1)));
}
