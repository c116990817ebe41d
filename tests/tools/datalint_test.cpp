// data-lint: the sample's tables pass; each broken copy of them fails with a message
// that names the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "script/eventloop.h"
#include "support/support.h"

using namespace testing_support;

namespace {

// A copy of the sample's tables with one file's text changed.
class SampleCopy {
public:
    SampleCopy()
    {
        std::filesystem::copy(SourceDir() + "/sample/text", m_dir.Path(),
                              std::filesystem::copy_options::recursive);
    }
    std::string Read(const std::string& name) const { return ReadFile(m_dir / name); }
    void Write(const std::string& name, const std::string& text) { WriteFile(m_dir / name, text); }
    void Replace(const std::string& name, const std::string& from, const std::string& to)
    {
        std::string text = Read(name);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        Write(name, text);
    }
    int Lint(std::string* output) const
    {
        return RunCommand(BinPath("data-lint") + " '" + m_dir.Path() + "' 2>&1", output);
    }
    // With the game's compiled scenes as well.
    int LintWithScenes(std::string* output) const
    {
        return RunCommand(BinPath("data-lint") + " '" + m_dir.Path() + "' '" + GameDir() + "/scenes' 2>&1", output);
    }

private:
    TempDir m_dir;
};

} // namespace

TEST(DataLint, TheSampleTablesPass)
{
    SampleCopy copy;
    std::string output;
    EXPECT_EQ(copy.Lint(&output), 0) << output;
    EXPECT_EQ(output, "");
}

// Asked for its usage, data-lint gives it and checks nothing; a wrong number of
// arguments is refused with the same line.
TEST(DataLint, HelpGivesTheUsageLine)
{
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        std::string output;
        EXPECT_EQ(RunCommand(BinPath("data-lint") + " " + option + " 2>&1", &output), 0);
        EXPECT_EQ(output.rfind("usage: data-lint TEXT_FOLDER [SCENE_FOLDER [GAME_FOLDER]]", 0), 0u) << output;
        EXPECT_EQ(output.find("problem"), std::string::npos) << output;
    }
    std::string output;
    EXPECT_EQ(RunCommand(BinPath("data-lint") + " 2>&1", &output), 2);
    EXPECT_NE(output.find("usage: data-lint"), std::string::npos) << output;
}

TEST(DataLint, BrokenTablesFailWithAClearMessage)
{
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"events.txt", "keeper_talk", "\nkeeper_talk", "events.txt:3: empty line ends the file here"},
        {"events.txt", "conv shed_again", "cnov shed_again", "unknown command \"cnov\""},
        {"events.txt", "(!tag door_open)", "(!tag door_open", "is never closed"},
        {"events.txt", "(!tag door_open), conv door_locked", "(!tag door_open) conv door_locked",
         "the text after the condition is dropped"},
        {"events.txt", "(!tag door_open), conv door_locked", "conv door_locked (!tag door_open)",
         "the text before the condition is dropped"},
        {"events.txt", "take lantern", "node abc, take lantern", "node numbers are 0 to 5"},
        {"events.txt", "scene change town_hall", "scene change town_hall_upstairs", "keeps only 15 characters"},
        {"events.txt", "scene change town_square", "scene change townsquare", "names are \"folder_rest\""},
        {"events.txt", "tag met_keeper, (", "tag met_keepr, (", "no tag \"met_keepr\""},
        {"events.txt", "\tconv shed_done", "\tsound door loop, conv shed_done", "use sounda"},
        {"events.txt", "take lantern", "wait 0, take lantern", "a time above 0"},
        {"events.txt", "game_start", "game_begin", "no event \"game_start\""},
        {"events.txt", "event end_game", "event end_gam", "no event \"end_gam\""},
        {"events.txt", "conv keeper,", "conv keepr,", "no conversation \"keepr\""},
        {"gen.txt", "gen_wrong\t3\tconstable\tNothing happens.\t0\n", "", "\"gen_wrong\" needs at least 3 rows"},
        {"puzzles.txt", "shed_list\thog\t0\t0", "shed_list\t0\t0", "has 3 cells"},
        {"puzzles.txt", "shed_list\thog\t0\t0", "shed_list\thog\t0\t16", "is not 0 to 15"},
        {"puzzles.txt", "shed_list\thog\t0\t0", "shed_list\thog\t0\t0\nwell_list\thog\t0\t0", "save slot 0 is used twice"},
        {"tasks.txt", "tag door_open\tUse the key", "Use the key", "has 3 cells"},
        {"tasks.txt", "has amulet", "has amulett", "no item \"amulett\""},
        {"journal.txt", "tag met_keeper", "tag met_keeper, (tag a, (tag b))", "groups cannot nest"},
        {"journal.txt", "tag door_open", "  !tag door_open", "two blanks before"},
        {"inventory.txt", "lantern\tLantern", "lamp_10\tLamp", "reads as piece 1"},
        {"inventory.txt", "amulet_3\tAmulet piece\t1\n", "", "has 3 pieces but no \"amulet_3\""},
        {"tags.txt", "tut_map\n", "", "no tag \"tut_map\""},
        {"tutorial.txt", "-1\t-1 -1\tThe map", "9\t-1 -1\tThe map", "the arrow is -1 to 7"},
        {"tutorial.txt", "-1\t-1 -1\tThe map", "-1\t-1 -1", "has a place but no text"},
        {"journal.txt", "tag door_open", "tag door_open >=1", "reads \">=\" as \">\" of 0"},
        {"journal.txt", "tag door_open", "tag door_open <=2", "reads \"<=\" as \"<\" of 0"},
        {"dialogue.txt", "Good.\t0", "Good.", "has 4 cells"},
        {"outro.txt", "2\tkeeper", "2\tconstable", "the narrator"},
        {"interface.txt", "title\t", "name\t", "no key \"title\""},
        {"interface.txt", "confirmquit\t", "confirm_quit\t", "no key \"confirmquit\""},
        {"help.txt", "default\tKeys\t", "\ndefault\tKeys\t", "help.txt:8: empty line ends the file here"},
        {"help.txt", "hogs\tHints\tThe hint", "hogs", "it needs topic, title and body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.message);
        SampleCopy copy;
        copy.Replace(c.file, c.from, c.to);
        std::string output;
        EXPECT_EQ(copy.Lint(&output), 1);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

TEST(DataLint, AHugePieceCountIsToldOnce)
{
    SampleCopy copy;
    copy.Replace("inventory.txt", "amulet\tAmulet\t3", "amulet\tAmulet\t2147483647");
    std::string output;
    EXPECT_EQ(copy.Lint(&output), 1);
    EXPECT_NE(output.find("the piece count is 1 to 4"), std::string::npos) << output;
    EXPECT_EQ(output.find("pieces but no"), std::string::npos) << "no walk over missing pieces";
    EXPECT_LT(output.size(), 2000u);
}

TEST(DataLint, ATipWithoutItsPlaceStandsWhereThePreviousStood)
{
    SampleCopy copy;
    copy.Replace("tutorial.txt", "welcome\t4\t480 420\tWhat you find goes to the bar at the bottom of the screen.",
                 "welcome\t3");
    std::string output;
    EXPECT_EQ(copy.Lint(&output), 0) << output;
}

TEST(DataLint, IndexedSectionsAppearOnceAndWithinTheirLimits)
{
    {
        SampleCopy copy;
        copy.Write("gen.txt", copy.Read("gen.txt") + "tags\nextra_tag\n");
        std::string output;
        EXPECT_EQ(copy.Lint(&output), 1);
        EXPECT_NE(output.find("section \"tags\" appears again"), std::string::npos) << output;
    }
    {
        SampleCopy copy;
        std::string journal = copy.Read("journal.txt");
        for (int i = 0; i < 30; ++i)
            journal += "j_more" + std::to_string(i) + "\t0\n";
        copy.Write("journal.txt", journal);
        std::string output;
        EXPECT_EQ(copy.Lint(&output), 1);
        EXPECT_NE(output.find("more than 32 journal entries"), std::string::npos) << output;
    }
}

// With the compiled scenes: the scenes that scripts open must exist where the game
// looks, and the scripts and conditions inside the scenes are checked too.
TEST(DataLint, ScenesTheScriptsOpenAndTheScriptsInsideThem)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        const char* name;   // a scene to add (compiled from source), or one to remove
        const char* source; // null: remove the scene
        const char* message;
    };
    const Case cases[] = {
        {"a scene the tables open is missing", "town_hall", nullptr, "no scene file scenes\\town\\town_hall.slm"},
        {"the first scene is missing", "menu_splash", nullptr, "no scene \"menu_splash\""},
        {"an object's action names no event", "town_extra",
         "scene \"scenes\\town\\town_extra.slm\"\nobject 2DOB\n  file \"x.png\"\n  position 0 0 0\n"
         "  action \"event nosuch\"\nend\ndone\n",
         "town_extra.slm (object 1, \"x.png\"): \"event nosuch\": no event \"nosuch\""},
        {"a start script opens a scene that does not exist", "town_extra",
         "scene \"scenes\\town\\town_extra.slm\"\nstart \"tag met_keeper\" \"scene open town_cellar\"\ndone\n",
         "no scene file scenes\\town\\town_cellar.slm"},
        {"a visibility condition names no tag", "town_extra",
         "scene \"scenes\\town\\town_extra.slm\"\nobject SPOT\n  file \"\"\n  position 0 0 0\n"
         "  visible \"tag nosuch\"\nend\ndone\n",
         "no tag \"nosuch\""},
        {"a cursor pair gives no cursor number", "town_extra",
         "scene \"scenes\\town\\town_extra.slm\"\nobject SPOT\n  file \"\"\n  position 0 0 0\n"
         "  cursor-when \"\" \"talk\"\nend\ndone\n",
         "cursor \"talk\" is not a cursor number"},
        {"the scene chunk names another file", "town_extra", "scene \"scenes\\town\\town_square.slm\"\ndone\n",
         "so it is \"scenes\\town\\town_extra.slm\""},
        {"a scene lies in another folder", "menu_extra", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir scenes;
        fs::copy(GameDir() + "/scenes", scenes.Path(), fs::copy_options::recursive);
        const std::string folder = std::string(c.name).substr(0, std::string(c.name).find('_'));
        const std::string file = scenes / (folder + "/" + c.name + ".slm");
        std::string expected = c.message ? c.message : "";
        if (!c.message) {
            // The square's file put in the menu folder under a town name.
            fs::copy_file(scenes / "town/town_square.slm", scenes / "menu/town_square2.slm");
            expected = "scene \"town_square2\" lies in \"menu\"; the game looks for it in \"town\"";
        } else if (!c.source) {
            fs::remove(file);
        } else {
            WriteFile(scenes / "extra.scene", c.source);
            ASSERT_EQ(RunCommand(BinPath("scene-tool") + " build '" + (scenes / "extra.scene") + "' '" + file + "'"), 0);
        }
        std::string output;
        EXPECT_EQ(RunCommand(BinPath("data-lint") + " '" + SourceDir() + "/sample/text' '" + scenes.Path() + "' 2>&1",
                             &output),
                  1);
        EXPECT_NE(output.find(expected), std::string::npos) << output;
    }
    std::string output;
    EXPECT_EQ(RunCommand(BinPath("data-lint") + " '" + SourceDir() + "/sample/text' '" + GameDir() + "/scenes' 2>&1",
                         &output),
              0);
    EXPECT_EQ(output, "");
}

namespace {

// data-lint over the sample's tables and a copy of the game's scenes in which one
// scene is added or replaced (compiled from its source); the status and the output.
int LintWithScene(const std::string& name, const std::string& source, std::string* output)
{
    TempDir scenes;
    std::filesystem::copy(GameDir() + "/scenes", scenes.Path(), std::filesystem::copy_options::recursive);
    const std::string folder = name.substr(0, name.find('_'));
    WriteFile(scenes / "extra.scene", source);
    if (RunCommand(BinPath("scene-tool") + " build '" + (scenes / "extra.scene") + "' '" +
                   (scenes / (folder + "/" + name + ".slm")) + "'") != 0)
        return -1;
    return RunCommand(BinPath("data-lint") + " '" + SourceDir() + "/sample/text' '" + scenes.Path() + "' 2>&1",
                      output);
}

} // namespace

// A scene's screen is a word of the screen table, and what a solved screen runs is in
// the events table: the event of its own name for the screens that post it, the fixed
// solve script for the others. Without it the puzzle can be solved but never counts.
TEST(DataLint, AScreensSolvedEventExists)
{
    // The screens that post their own name, then those with a fixed solve script; each
    // case renames its event's row, so that only the report names it.
    for (const char* screen : {"puz_mill", "puz_mine", "puz_statue", "puz_witch1", "puz_apothlock", "puz_cave",
                               "puz_school", "puz_shed", "puz_witch2"}) {
        SCOPED_TRACE(screen);
        SampleCopy copy;
        copy.Replace("events.txt", std::string("\n") + screen + "\t", std::string("\nold_") + screen + "\t");
        std::string output;
        EXPECT_EQ(copy.LintWithScenes(&output), 1);
        const std::string message = std::string(screen) + ".slm (the screen's report when solved): \"event " +
                                    screen + "\": no event \"" + screen + "\"";
        EXPECT_NE(output.find(message), std::string::npos) << output;
    }
    SampleCopy copy;
    std::string output;
    EXPECT_EQ(copy.LintWithScenes(&output), 0) << output;
    EXPECT_EQ(output, "");
}

// A screen word the screen table lacks leaves the scene without its screen, silently in
// the game; data-lint names it.
TEST(DataLint, AScreenWordIsInTheScreenTable)
{
    std::string source = ReadFile(SourceDir() + "/sample/scenes/puz_statue.scene");
    const std::string word = "screen \"puz_statue\"";
    const size_t at = source.find(word);
    ASSERT_NE(at, std::string::npos);
    source.replace(at, word.size(), "screen \"puz_statu\"");
    std::string output;
    EXPECT_EQ(LintWithScene("puz_statue", source, &output), 1);
    EXPECT_NE(output.find("puz_statue.slm: screen \"puz_statu\" is in no row of the screen table: the scene opens "
                          "with no screen"),
              std::string::npos)
        << output;
    source.replace(at, std::string("screen \"puz_statu\"").size(), "screen \"PUZ_STATUE 1\"");
    EXPECT_EQ(LintWithScene("puz_statue", source, &output), 0) << output;
}

// The commands of the free kind in a scene's scripts: the objects they name are found
// as the game finds them (a part of a file name, a hot spot's name, an index), and what
// a waiting one waits for can end; an empty name that takes the first object or sound
// is told. After a scene change or a named event the scene is no longer known.
TEST(DataLint, FreeCommandsNameWhatTheirSceneHolds)
{
    const std::string objects =
        "object 2DOB\n  file \"scenes\\x\\x_door.png\"\n  position 0 0 0\nend\n"
        "object PART\n  file \"scenes\\x\\dust.tga\"\n  position 0 0 0\nend\n"
        "object 2DAN\n  file \"scenes\\x\\walk01.png\"\n  position 0 0 0\n  fps 0.000001\nend\n"
        "object 2DAN\n  file \"scenes\\x\\bell01.png\"\n  position 0 0 0\n  fps 8\nend\n"
        "object SPOT\n  file \"\"\n  name \"gate\"\n  position 0 0 0\n  rect 0 0 10 10\n"
        "  action \"show nosuch_in_action\"\nend\n";
    struct Case {
        const char* script;
        const char* message; // null: it passes
    };
    const Case cases[] = {
        {"show x_door, hide gate, playa bell, play bell, fadea out dust, pause x_door, hint gate", nullptr},
        {"hide this, fade out this, fade in, fade out null, fade in x_door 200, hint hog, zoom in x_door", nullptr},
        {"show x_door 0, wait 86400", nullptr},
        {"scene close, show elsewhere", nullptr},
        {"event keeper_talk, show elsewhere", nullptr},
        {"show nosuch", "\"show nosuch\": no object \"nosuch\" in the scene"},
        {"show x_door 1", "\"show x_door 1\": no object \"x_door\" of index 1 in the scene"},
        {"tag met_keeper, fadea out ghost", "\"fadea out ghost\": no object \"ghost\""},
        {"hide", "\"hide\" names nothing, so it takes the scene's first object"},
        {"show", "\"show\" names nothing, so it takes the scene's first object"},
        {"hint", "\"hint\" names nothing, so it takes the scene's first object"},
        {"pause", "\"pause\" names nothing, so it takes the scene's first object"},
        {"stop", "\"stop\" names nothing, so it takes the first sound playing"},
        {"zoom in", "\"zoom in\" names no object: it does nothing"},
        {"fade out dust", "\"fade out dust\" waits on a particle object, which never reports its fade; use \"fadea\""},
        {"zoom in dust", "\"zoom in dust\" waits on a particle object, which never reports its zoom; use \"zooma\""},
        {"play x_door", "\"play x_door\": \"x_door\" finds \"scenes\\x\\x_door.png\", which is no animation"},
        {"play walk", "\"play walk\" waits longer than a day for the animation to end"},
        {"wait 86401", "\"wait 86401\" waits longer than a day"},
        {"", "(object 5, \"\"): \"show nosuch_in_action\": no object \"nosuch_in_action\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string source = std::string("scene \"scenes\\town\\town_extra.slm\"\nstart \"\" \"") + c.script +
                                   "\"\n" + objects + "done\n";
        std::string output;
        const int status = LintWithScene("town_extra", source, &output);
        // The hot spot's own action is told in every case.
        const std::string action = "\"show nosuch_in_action\": no object";
        EXPECT_NE(output.find(action), std::string::npos) << output;
        EXPECT_EQ(status, 1);
        if (!c.message) {
            EXPECT_EQ(output.find("town_extra.slm (start)"), std::string::npos) << output;
        } else {
            EXPECT_NE(output.find(c.message), std::string::npos) << output;
        }
    }
}

// The scripts the engine queues itself are held to the same rules: the potion's in
// the scene of its screen, the bar's and the question box's against the tables.
TEST(DataLint, TheEnginesOwnScriptsAreCheckedInTheirScenes)
{
    std::string source = ReadFile(SourceDir() + "/sample/scenes/puz_potion.scene");
    const std::string tool = "scenes\\puz\\potion\\pestle_01.png";
    const size_t at = source.find(tool);
    ASSERT_NE(at, std::string::npos);
    source.replace(at, tool.size(), "scenes\\puz\\potion\\mortar_01.png");
    std::string output;
    EXPECT_EQ(LintWithScene("puz_potion", source, &output), 1);
    EXPECT_NE(output.find("puz_potion.slm (the potion's step with the pestle): \"fade out pestle_01\": no object "
                          "\"pestle_01\" in the scene"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("(the potion's wrong use of the pestle): \"fadea out pestle_01\": no object"),
              std::string::npos)
        << output;

    SampleCopy copy;
    copy.Replace("tags.txt", "tut_com\n", "");
    EXPECT_EQ(copy.Lint(&output), 1);
    EXPECT_NE(output.find("the bar's first whole of pieces: \"tag tut_com\": no tag \"tut_com\""), std::string::npos)
        << output;
}

// With the game folder: every item has its icon and its large picture, found by its
// game path without regard to case.
TEST(DataLint, EveryItemHasItsTwoPictures)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* remove; // a picture taken away (null: none)
        const char* rename; // ... or given another letter case
        const char* message;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr},
        {"key_ico.png", nullptr, "inventory.txt:2: item \"key\" has no picture inventory\\key_ico.png"},
        {"amulet_2_inv.png", nullptr, "item \"amulet_2\" has no picture inventory\\amulet_2_inv.png"},
        {"fish_inv.png", nullptr, "item \"fish\" has no picture inventory\\fish_inv.png"},
        {nullptr, "egg_ico.png", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove ? c.remove : c.rename ? c.rename : "all there");
        TempDir game;
        fs::create_directories(game / "Inventory");
        for (const fs::directory_entry& file : fs::directory_iterator(GameDir() + "/inventory"))
            fs::copy_file(file.path(), game / ("Inventory/" + file.path().filename().string()));
        if (c.remove) {
            ASSERT_TRUE(fs::remove(game / (std::string("Inventory/") + c.remove)));
        }
        if (c.rename)
            fs::rename(game / (std::string("Inventory/") + c.rename), game / "Inventory/EGG_Ico.PNG");
        std::string output;
        const int status = RunCommand(BinPath("data-lint") + " '" + SourceDir() + "/sample/text' '" + GameDir() +
                                          "/scenes' '" + game.Path() + "' 2>&1",
                                      &output);
        if (!c.message) {
            EXPECT_EQ(status, 0) << output;
            EXPECT_EQ(output, "");
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NE(output.find(c.message), std::string::npos) << output;
        }
    }
}

// A find-the-objects scene in place of the shed: its list has its row and a tag's
// length, and it offers sixteen named things (a set once), at most two required, no
// set of more than eight parts.
TEST(DataLint, AFindTheObjectsSceneOffersSixteenNamedThings)
{
    // The screen, then things: a name (empty: none), "!" for required, "*" for a set
    // part, "~" for a set part that is never visible, "-" for an item never visible,
    // "=" for a picture (no item) of that name.
    auto scene = [](const char* list, const std::vector<std::string>& things) {
        std::string source = std::string("scene \"scenes\\town\\town_shed.slm\"\nscreen \"puzzle_hog ") + list + "\"\n";
        for (const std::string& thing : things) {
            std::string name = thing;
            const char kind = name.empty() ? ' ' : name[0];
            const bool required = kind == '!';
            const bool part = kind == '*' || kind == '~';
            const bool hidden = kind == '~' || kind == '-';
            const bool picture = kind == '=';
            if (required || part || hidden || picture)
                name.erase(0, 1);
            source += std::string("object ") + (picture ? "2DOB" : "ITEM") +
                      "\n  file \"scenes\\village\\village_shed_key.png\"\n";
            if (!name.empty())
                source += "  name \"" + name + "\"\n";
            source += std::string(required ? "  required 1\n" : "") + (part ? "  set 1\n" : "") +
                      (hidden ? "  visible \"0\"\n" : "") + "end\n";
        }
        return source + "done\n";
    };
    auto things = [](int count, std::vector<std::string> more = {}) {
        for (int i = 0; i < count; ++i)
            more.push_back("thing" + std::to_string(i));
        return more;
    };
    struct Case {
        const char* what;
        std::string source;
        const char* message; // null: it passes
    };
    const Case cases[] = {
        {"sixteen things, a set of three counting once", scene("shed_list", things(15, {"*coin", "*coin", "*coin"})),
         nullptr},
        {"fifteen things and a set", scene("shed_list", things(14, {"*coin", "*coin"})),
         "list \"shed_list\" has only 15 different things to list of 16"},
        {"a list without its row", scene("cellar_list", things(16)), "list \"cellar_list\" has no puzzles row"},
        {"a list name no tag can hold", scene("shed_list_of_old", things(16)), "is longer than 15 characters"},
        {"an item without a name", scene("shed_list", things(16, {""})), "has no name to show in the list"},
        {"three required items", scene("shed_list", things(16, {"!a", "!b", "!c"})), "3 required items"},
        {"a set of nine parts", scene("shed_list", things(16, std::vector<std::string>(9, "*coin"))),
         "the set \"coin\" has more than 8 parts"},
        {"a set with a part that is a picture", scene("shed_list", things(15, {"*coin", "*coin", "=coin"})),
         "the set \"coin\" has a part that is no ITEM object (\"scenes\\village\\village_shed_key.png\"): no click "
         "finds it"},
        {"a picture of a single item's name", scene("shed_list", things(16, {"=thing3"})), nullptr},
        {"a set with a part that is never visible", scene("shed_list", things(16, {"*coin", "~coin", "*coin"})),
         "the set \"coin\" has a part that is never visible (its visibility is \"0\"): the set can never be "
         "completed"},
        {"a single item that is never visible", scene("shed_list", things(16, {"-spare"})), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir scenes;
        std::filesystem::copy(GameDir() + "/scenes", scenes.Path(), std::filesystem::copy_options::recursive);
        WriteFile(scenes / "extra.scene", c.source);
        ASSERT_EQ(RunCommand(BinPath("scene-tool") + " build '" + (scenes / "extra.scene") + "' '" +
                             (scenes / "town/town_shed.slm") + "'"),
                  0);
        std::string output;
        const int status = RunCommand(
            BinPath("data-lint") + " '" + SourceDir() + "/sample/text' '" + scenes.Path() + "' 2>&1", &output);
        if (!c.message) {
            EXPECT_EQ(status, 0) << output;
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NE(output.find(c.message), std::string::npos) << output;
        }
    }
}

// data-lint knows a command word exactly when the event loop's table runs it: every
// row's word passes (in any letter case) and finds its own row; words that only begin
// or end like one are unknown to both.
TEST(DataLint, KnowsTheCommandWordsOfTheEventLoop)
{
    std::string script;
    std::set<std::string> seen;
    std::vector<std::string> known;
    for (const ScriptCommand& command : CEventLoop::Commands()) {
        EXPECT_TRUE(seen.insert(command.word).second) << command.word << " has two rows";
        std::string upper = command.word;
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        EXPECT_EQ(CEventLoop::FindCommand(upper), &command) << upper;
        known.push_back(upper);
        script += upper + ", ";
    }
    const std::vector<std::string> unknown = {"fad", "fadeb", "soundaa", "wai", "waitforr", "zoomaa", "events"};
    for (const std::string& word : unknown) {
        EXPECT_EQ(CEventLoop::FindCommand(word), nullptr) << word;
        script += word + ", ";
    }

    SampleCopy copy;
    copy.Write("events.txt", copy.Read("events.txt") + "every_word\t" + script + "\n");
    std::string output;
    EXPECT_EQ(copy.Lint(&output), 1);
    for (const std::string& word : known)
        EXPECT_EQ(output.find("unknown command \"" + word + "\""), std::string::npos) << output;
    for (const std::string& word : unknown)
        EXPECT_NE(output.find("unknown command \"" + word + "\""), std::string::npos) << output;
}

// A start script that changes to its own scene, or opens it over itself, would start
// again in the scene it opens; one that goes to another scene is sound.
TEST(DataLint, AStartScriptThatOpensItsOwnSceneIsTold)
{
    const struct {
        const char* start;
        bool told;
    } cases[] = {
        {"scene change town_extra", true},
        {"fade out, scene change Town_Extra, fade in", true},
        {"(tag met_keeper), scene open town_extra", true},
        {"scene change town_square", false},
        {"scene open town_well", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        std::string output;
        const int status = LintWithScene(
            "town_extra", std::string("scene \"scenes\\town\\town_extra.slm\"\nstart \"\" \"") + c.start + "\"\ndone\n",
            &output);
        EXPECT_EQ(status, c.told ? 1 : 0) << output;
        EXPECT_EQ(output.find("the start script opens its own scene") != std::string::npos, c.told) << output;
        if (c.told) {
            EXPECT_NE(output.find("town_extra.slm (start)"), std::string::npos) << output;
        }
    }
}
