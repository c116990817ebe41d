// scene-tool: build then dump gives the source back (every sample scene, and a scene
// with every chunk and every class's fields set apart from the defaults), from disk
// and from the packed game; broken sources fail with their line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "support/drawing.h"
#include "support/support.h"

using namespace testing_support;

namespace {

// The source without its comment lines, as the dump writes it.
std::string WithoutComments(const std::string& source)
{
    // Drops a line when its first character other than a space is '#'; a '#' later in a line
    // stays, and so do blank lines. Each kept line gets a newline, even a last one that had none,
    // to match the way a dump ends.
    std::istringstream in(source);
    std::string line, out;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line[first] == '#')
            continue;
        out += line + "\n";
    }
    return out;
}

// Only standard output is captured unless the arguments themselves redirect the error stream.
// Callers that compare a dump with its source leave errors out, while those that look for a
// message add 2>&1. The status may be left null when the text alone decides.
std::string Tool(const std::string& arguments, int* status = nullptr)
{
    std::string output;
    const int rc = RunCommand(BinPath("scene-tool") + " " + arguments, &output);
    if (status)
        *status = rc;
    return output;
}

// This text must be exactly what dump prints, since the round trip compares the two character by
// character: the order of the fields, the indentation and the number format all count. Fields are
// given values other than their defaults because dump leaves some defaults out, such as a scale of
// 1, and such a line would not come back. Inside quotes, "" stands for one quote and ^^ for one
// caret.
const char kEverything[] = R"(scene "scenes\test\test_room.slm"
screen "puzzle_hog shed_list"
previous "town_square"
show 0
dim 2
scroll 3
ambient "" "streams\ambient\village.ogg"
ambient "tag a" "streams\ambient\hall.ogg"
start "!tag met_keeper" "conv keeper, tag met_keeper"
hint "" "hint keeper glow"
skip "tag a >1" "tag b 1"

object 2DOB
  file "scenes\test\back.png"
  name "back ""quoted"" ^^ ^09"
  position 1.5 -2.25 -5000
  rotation 0.25 -0.5 1.5
  rect 1 2 3 4
  scale 0.5 0.75 2
  action "conv keeper"
  description "1" "a thing"
  when "using key" "use key"
  when "" "conv gen_nothing"
  visible "!tag door_open"
  cursor 3
  cursor-when "tag a" "4"
  polygon -5 0 10 0 10 10 0 10
  locked 1
  ignore-clicks 1
  sound "sounds\creak.ogg"
  sound-flag 1
  sound-frame 7
  reserved1 0
  reserved2 1
  scrolling left 1500
end

object 2DAN
  file "scenes\test\door01.png"
  position 10.5 20 30
  scale 0.5
  flags 0x241
  fps 12
  interval 2.5
  loops 3
  increment 2
  start-frame 1
  sound-direction 1
end

object BINK
  file "video\fire.ogg"
  position 1 2 3
  scrolling down 10
  loop 0
end

object SPOT
  file ""
  name "door"
  position 400 300 5000
  over "door_over"
  over-sound "sounds\hover.ogg"
  click-sound "sounds\click.ogg"
end

object ITEM
  file "scenes\test\rake.png"
  position 5 6 7
  set 1
  bonus 2
  required 3
end

object PATH
  file ""
  position 400 300 5000
  polygon 1 1 2 2 3 1
  path-type 4
end

object PART
  file "scenes\test\spark.png"
  position 100 200 300
  rotation 0 0 0.5
  colour 0.5 0.25 0.125
  velocity 1 2 3
  density 7
  frequency 0.2
  intensity 2
  radius 3
  bounce 0.5 2
  size 1.5
  lifespan 4
  type 2
  cycle 1 1.5 2.5
  glow 1
  preload 0
  wiggle 3 4
  gravity 1.25
  fade-times 0.5 0.75
  variance 1 2 3
end

done
)";

} // namespace

TEST(SceneTool, EverySampleSceneDumpsBackToItsSource)
{
    TempDir dir;
    // Counted so that an empty or moved sample folder fails the test instead of passing with
    // nothing compared.
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/sample/scenes")) {
        if (entry.path().extension() != ".scene")
            continue;
        ++found;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const std::string source = WithoutComments(ReadFile(entry.path().string()));
        int status = 0;
        const std::string built = Tool("build '" + entry.path().string() + "' '" + (dir / (name + ".slm")) + "' 2>&1",
                                       &status);
        ASSERT_EQ(status, 0) << built;
        // Comments do not survive the build, so the dump is compared with the source stripped of
        // them.
        EXPECT_EQ(Tool("dump '" + (dir / (name + ".slm")) + "'"), source);
        // The packed game holds the same file.
        const std::string entryPath = "scenes\\" + name.substr(0, name.find('_')) + "\\" + name + ".slm";
        // The folder inside the archive is the part of the name before the first underscore:
        // town_square is looked up as scenes\town\town_square.slm. A name without an underscore
        // would serve as its own folder.
        EXPECT_EQ(Tool("dump '" + GameDir() + "/data/scenes.dat' '" + entryPath + "'", &status), source);
        EXPECT_EQ(status, 0);
    }
    EXPECT_GE(found, 4);
}

TEST(SceneTool, EveryChunkAndClassFieldRoundTrips)
{
    TempDir dir;
    WriteFile(dir / "all.scene", kEverything);
    int status = 0;
    // A successful build prints nothing, neither output nor warnings, so any text here is a
    // failure even when the status is 0.
    EXPECT_EQ(Tool("build '" + (dir / "all.scene") + "' '" + (dir / "all.slm") + "' 2>&1", &status), "");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Tool("dump '" + (dir / "all.slm") + "'"), kEverything);
}

TEST(SceneTool, BrokenSourcesFailWithTheirLine)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // Lines count from 1, and blank lines and comments count too: in the case with "show" after
    // "done", the two lines between them put the error at 4. An object that is never closed is
    // reported at the line that opened it. For numbers, 1e-50 would vanish to zero in a float and
    // 1e39 is above its largest value, about 3.4e38, so both are refused rather than changed. Two
    // of the messages are checked without their line.
    const Case cases[] = {
        {"show 0\nfrobnicate 1\n", ":2: unknown directive \"frobnicate\""},
        {"object WXYZ\nend\n", ":1: \"WXYZ\" is not an object type"},
        {"object 2DOB\n  loop 1\nend\n", ":2: \"loop\" belongs to another object class"},
        {"object PART\n  scrolling left 10\nend\n", ":2: a particle system has no SPRT chunk"},
        {"object 2DOB\n  position 1 2\nend\n", ":2: \"position\" takes 3 values"},
        {"object 2DOB\n  cursor x\nend\n", ":2: \"x\" is not a whole number"},
        {"object 2DOB\n  file \"open\nend\n", ":2: a quoted text is not closed"},
        {"object 2DOB\n", ":1: object without \"end\""},
        {"show 70000\n", ":1: \"70000\" is not a whole number from -32768 to 32767"},
        {"screen \"a screen word far longer than thirty-one\"\n", "longer than its field's 31 characters"},
        {"raw 4E4\n", "hex bytes come in pairs"},
        {"object 2DOB\n  position 1e-50 0 0\nend\n", ":2: \"1e-50\" is not a number a float holds"},
        {"object 2DOB\n  scale 1e39\nend\n", ":2: \"1e39\" is not a number a float holds"},
        // The reader stops at DONE: nothing after it would ever be read.
        {"done\n\n# a comment\nshow 0\n", ":4: \"show\" after \"done\""},
        {"done\nraw 00\n", ":2: \"raw\" after \"done\""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        WriteFile(dir / "bad.scene", c.source);
        int status = 0;
        const std::string output = Tool("build '" + (dir / "bad.scene") + "' '" + (dir / "bad.slm") + "' 2>&1",
                                        &status);
        EXPECT_NE(status, 0);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    int status = 0;
    Tool("dump '" + (dir / "nowhere.slm") + "' 2>/dev/null", &status);
    EXPECT_NE(status, 0);
    // Here the archive exists and only the entry is missing, unlike the call above, where the file
    // itself is missing.
    Tool("dump '" + GameDir() + "/data/scenes.dat' 'scenes\\town\\town_nowhere.slm' 2>/dev/null", &status);
    EXPECT_NE(status, 0);
}

// Texts longer than the game's reader keeps would be cut when the scene is read, so
// build refuses them with their line; texts of the longest length kept come back whole.
TEST(SceneTool, TextsLongerThanTheReaderKeepsAreRefused)
{
    // Each limit pairs the longest text a field accepts with a function that writes a source
    // fragment holding a given text in that field. The test calls it with a text of exactly that
    // length, with one a character longer, and with an empty one to see which kind of fragment it
    // is.
    struct Limit {
        const char* what;
        size_t longest;
        std::function<std::string(const std::string&)> line;
    };
    const auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    // The functions hold the quoting helper by reference, so they are usable only while this test
    // runs.
    const Limit limits[] = {
        {"start condition", 255, [&](const std::string& t) { return "start " + quoted(t) + " \"x\"\n"; }},
        {"ambient path", 259, [&](const std::string& t) { return "ambient \"\" " + quoted(t) + "\n"; }},
        {"start script", 515, [&](const std::string& t) { return "start \"\" " + quoted(t) + "\n"; }},
        {"hint script", 515, [&](const std::string& t) { return "hint \"\" " + quoted(t) + "\n"; }},
        {"skip script", 515, [&](const std::string& t) { return "skip \"\" " + quoted(t) + "\n"; }},
        {"object name", 32766,
         [&](const std::string& t) { return "object 2DOB\n  file \"\"\n  name " + quoted(t) + "\nend\n"; }},
        {"object condition", 32766,
         [&](const std::string& t) {
             return "object SPOT\n  file \"\"\n  when " + quoted(t) + " \"x\"\nend\n";
         }},
        {"hot spot sound", 32766,
         [&](const std::string& t) { return "object SPOT\n  file \"\"\n  click-sound " + quoted(t) + "\nend\n"; }},
    };
    TempDir dir;
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.what);
        const std::string kept = limit.line(std::string(limit.longest, 'k'));
        WriteFile(dir / "kept.scene", kept + "done\n");
        int status = 0;
        EXPECT_EQ(Tool("build '" + (dir / "kept.scene") + "' '" + (dir / "kept.slm") + "' 2>&1", &status), "");
        ASSERT_EQ(status, 0);
        const std::string dumped = Tool("dump '" + (dir / "kept.slm") + "'");
        // The closing quote is part of the search, so a text cut short by even one character would
        // not be found.
        EXPECT_NE(dumped.find(std::string(limit.longest, 'k') + "\""), std::string::npos);

        WriteFile(dir / "long.scene", "show 0\n" + limit.line(std::string(limit.longest + 1, 'k')) + "done\n");
        const std::string output =
            Tool("build '" + (dir / "long.scene") + "' '" + (dir / "long.slm") + "' 2>&1", &status);
        EXPECT_NE(status, 0);
        const std::string message = "is longer than its field's " + std::to_string(limit.longest) + " characters";
        // The quoted text can be over 32,000 characters long, so only the start of the output is
        // shown on failure.
        EXPECT_NE(output.find(message), std::string::npos) << output.substr(0, 300);
        EXPECT_NE(output.find("long.scene:" + std::to_string(limit.line("").find("object") == 0 ? 4 : 2) + ":"),
                  std::string::npos)
            << output.substr(0, 300);
    }
}

// Subnormal floats are what the dump prints for the smallest values: they build again.
TEST(SceneTool, SubnormalNumbersRoundTrip)
{
    // The values span the subnormal range: 1e-45 is the short form of the smallest float above
    // zero, and 1.1754942e-38 lies just below the smallest normal one. Common conversion functions
    // may report a range error for such values, so build cannot treat every such report as a
    // refusal. The 1e-50 among the broken sources differs because it becomes zero.
    const char source[] = "object 2DOB\n  file \"a.png\"\n  position 1e-45 -5.877472e-39 1.1754942e-38\nend\n\ndone\n";
    TempDir dir;
    WriteFile(dir / "tiny.scene", source);
    int status = 0;
    EXPECT_EQ(Tool("build '" + (dir / "tiny.scene") + "' '" + (dir / "tiny.slm") + "' 2>&1", &status), "");
    ASSERT_EQ(status, 0);
    // Dump puts a blank line before each object, even the first one with no scene settings above
    // it, so the source needs a newline in front to match.
    EXPECT_EQ(Tool("dump '" + (dir / "tiny.slm") + "'"), std::string("\n") + source);
}

// dump shows the stored fields: no picture loads, so a background smaller than the
// screen moves nothing, even when its path names a picture on the disk directly.
TEST(SceneTool, DumpLoadsNoPicture)
{
    TempDir dir;
    std::vector<uint32_t> pixels(600 * 400, 0xFF336699);
    ASSERT_TRUE(SavePng(dir / "back.png", 600, 400, pixels, false));
    // The last part of the temporary folder's path, used to build a relative path with
    // backslashes. It relies on the path not ending in a slash, or the name would be empty.
    const std::string name = dir.Path().substr(dir.Path().rfind('/') + 1);
    // The same picture is named by its full path and by a relative one in the game's backslash
    // style, since either could lead a loader to the file.
    for (const std::string& file : {dir / "back.png", "..\\" + name + "\\back.png"}) {
        SCOPED_TRACE(file);
        std::string escaped;
        // A caret starts an escape in a quoted text, so one in the folder's name is doubled, or
        // the dump would not equal the source.
        for (char c : file)
            escaped += c == '^' ? std::string("^^") : std::string(1, c);
        const std::string source = "\nobject 2DOB\n  file \"" + escaped + "\"\n  position 0 0 -5000\nend\n\ndone\n";
        WriteFile(dir / "popup.scene", source);
        int status = 0;
        Tool("build '" + (dir / "popup.scene") + "' '" + (dir / "popup.slm") + "' 2>&1", &status);
        ASSERT_EQ(status, 0);
        // The position must come back as 0 0 -5000. Had the 600 by 400 picture been loaded, its
        // size could have shifted the object and the dump would show the moved position.
        EXPECT_EQ(Tool("dump '" + (dir / "popup.slm") + "' 2>/dev/null"), source);
    }
}

// An entry path names its archive by its first folder; one with a leading backslash
// names none, and the tool says so.
TEST(SceneTool, EntryPathWithALeadingBackslashIsExplained)
{
    std::string output;
    // The order of the redirections matters: errors first go to where the output went, then the
    // output is discarded. Only the error text is captured, so the explanation cannot be mistaken
    // for something in a dump.
    EXPECT_NE(RunCommand(BinPath("scene-tool") + " dump '" + GameDir() +
                             "/data/scenes.dat' '\\scenes\\town\\town_square.slm' 2>&1 >/dev/null",
                         &output),
              0);
    EXPECT_NE(output.find("an entry path begins with its folder name"), std::string::npos) << output;
}

// Numbers far outside the screen, and ones that are no number at all, print back as
// they were written (the dump once converted them to an integer first, which is
// undefined for them). A position, scale or rotation that is no number is read by
// the game as 0 (a scale as 1), and the dump shows what the game read.
TEST(SceneTool, HugeAndNonFiniteNumbersRoundTrip)
{
    // Numbers are written the way dump prints them, as 1e+20 and not 1e20, because the texts are
    // compared. The particle system's frequency and gravity keep nan and -inf, unlike a position
    // or scale.
    const char source[] = "object 2DOB\n  file \"a.png\"\n  position 1e+20 0 0\n  scale 3e+38\nend\n\n"
                          "object PART\n  file \"p.png\"\n  position 0 0 0\n  frequency nan\n  gravity -inf\nend\n\n"
                          "done\n";
    TempDir dir;
    WriteFile(dir / "far.scene", source);
    int status = 0;
    Tool("build '" + (dir / "far.scene") + "' '" + (dir / "far.slm") + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Tool("dump '" + (dir / "far.slm") + "'"), std::string("\n") + source);

    WriteFile(dir / "nan.scene", "object 2DOB\n  file \"a.png\"\n  position 1e+20 -inf nan\n  scale nan\nend\n\ndone\n");
    Tool("build '" + (dir / "nan.scene") + "' '" + (dir / "nan.slm") + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    // Errors are captured along with the dump here, since the remark about a number that is not
    // finite is looked for in the same text as the fields.
    const std::string dumped = Tool("dump '" + (dir / "nan.slm") + "' 2>&1");
    // Only the two coordinates that are no finite number turn into 0; the huge but finite 1e+20
    // beside them is kept.
    EXPECT_NE(dumped.find("  position 1e+20 0 0\n"), std::string::npos) << dumped;
    EXPECT_EQ(dumped.find("  scale"), std::string::npos) << "a scale of 1 is the default: " << dumped;
    EXPECT_NE(dumped.find("not a finite number"), std::string::npos) << dumped;
}
