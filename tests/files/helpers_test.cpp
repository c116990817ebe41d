// String and file helpers: ASCII-only case folding, substring tests, path stripping,
// the remap of the tweens, bounded copies and the loose-file existence test.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "files/helpers.h"
#include "support/support.h"

using namespace testing_support;

TEST(Helpers, CaseFoldingIsAsciiOnly)
{
    EXPECT_EQ(CompareNoCase("Scenes\\Menu.SLM", "scenes\\menu.slm"), 0);
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(CompareNoCase("abcd", "ABC"), 0);
    // Windows-1252 letters are not folded: E9 and C9 stay different.
    EXPECT_NE(CompareNoCase("caf\xE9", "CAF\xC9"), 0);
    EXPECT_TRUE(EqualsNoCase("Title", "tITLE"));
    EXPECT_FALSE(EqualsNoCase("title", "titles"));
    EXPECT_TRUE(StartsWithNoCase("Interface\\Fonts\\a.ttf", "interface\\"));
    EXPECT_EQ(LowerAscii('Q'), 'q');
    EXPECT_EQ(LowerAscii('['), '[');
}

TEST(Helpers, ContainsNoCase)
{
    EXPECT_TRUE(ContainsNoCase("interface\\fonts\\BODY.TTF", ".ttf"));
    EXPECT_TRUE(ContainsNoCase("anything", ""));
    EXPECT_FALSE(ContainsNoCase("a.tt", ".ttf"));
    EXPECT_TRUE(ContainsNoCase("a.db.txt", ".DB"));
    // Inputs longer than the 1023 characters of a fixed buffer are safe.
    const std::string longText = std::string(5000, 'a') + "NeedLE";
    EXPECT_TRUE(ContainsNoCase(longText.c_str(), "needle"));
    EXPECT_FALSE(ContainsNoCase(longText.c_str(), (std::string(4000, 'a') + "b").c_str()));
}

TEST(Helpers, FindAndStrip)
{
    const char* text = "scenes\\menu\\splash.slm";
    EXPECT_EQ(FindSubstring(text, "menu"), text + 7);
    EXPECT_EQ(FindSubstring(text, "MENU"), nullptr);
    EXPECT_EQ(FindChar(text, '\\'), text + 6);
    EXPECT_EQ(FindChar(text, '/'), nullptr);
    std::string name;
    StripPath(name, text);
    EXPECT_EQ(name, "splash.slm");
    StripPath(name, "plain.txt");
    EXPECT_EQ(name, "plain.txt");
    StripPath(name, "folder\\");
    EXPECT_EQ(name, "");
}

TEST(Helpers, Remap)
{
    EXPECT_EQ(Remap(2.0f, 2.0f, 6.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_EQ(Remap(2.0f, 6.0f, 6.0f, 10.0f, 30.0f), 30.0f);
    EXPECT_EQ(Remap(2.0f, 4.0f, 6.0f, 10.0f, 30.0f), 20.0f);
    EXPECT_EQ(Remap(0.0f, 1.0f, 4.0f, 8.0f, 0.0f), 6.0f);
}

TEST(Helpers, CopyBounded)
{
    char field[5];
    std::memset(field, 'z', sizeof field);
    CopyBounded(field, sizeof field, "abcdefgh");
    EXPECT_STREQ(field, "abcd");
    CopyBounded(field, sizeof field, "ab");
    EXPECT_STREQ(field, "ab");
    CopyBounded(field, 1, "ab");
    EXPECT_STREQ(field, "");
}

TEST(Helpers, FileExists)
{
    TempDir dir;
    WriteFile(dir / "Movies/Intro.OGV", "x");
    MakeDirs(dir / "Movies/folder.ogv");
    ScopedGameFolder here(dir.Path());
    EXPECT_TRUE(FileExists("Movies\\Intro.OGV"));
    EXPECT_TRUE(FileExists("movies\\intro.ogv"));
    EXPECT_TRUE(FileExists("movies/intro.ogv"));
    EXPECT_FALSE(FileExists("movies\\folder.ogv")); // a folder is no file
    EXPECT_FALSE(FileExists("movies"));
    EXPECT_FALSE(FileExists("movies\\outro.ogv"));
    EXPECT_FALSE(FileExists(""));
}

// A data text takes its argument in place of its first "%s" and is never read as a
// format: other directives stay, and the argument itself is taken as it stands.
TEST(Helpers, FormatDataTextIsNoFormat)
{
    struct Case {
        const char* text;
        const char* argument;
        size_t limit;
        const char* expected;
    };
    const Case cases[] = {
        {"Welcome back, %s.", "Ada", 259, "Welcome back, Ada."},
        {"%d %n %x %s %s", "Ada", 259, "%d %n %x Ada %s"},
        {"100%% sure, %s", "Ada", 259, "100% sure, Ada"},
        {"%s", "50%s%n", 259, "50%s%n"},
        {"no place for a name", "Ada", 259, "no place for a name"},
        {"ends in %", "Ada", 259, "ends in %"},
        {"Hello %s!", "Ada", 8, "Hello Ad"},
        {"", "Ada", 259, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDataText(c.text, c.argument, c.limit), c.expected) << c.text;
    const std::string longText(1000, 'w');
    EXPECT_EQ(FormatDataText(longText + "%s", "Ada", 259), std::string(259, 'w'));
}
