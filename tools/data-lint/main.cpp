// data-lint: checks a game's text tables before they are packed, so that a broken
// table fails the build with a clear message instead of hanging or silently
// misbehaving in the game. It cuts cells, scripts and conditions with the game's own
// routines and checks what the game relies on: no blank line inside a node file, every
// intermediate cell filled, each indexed section once and within the profile's limits,
// known command words and condition keywords, defined names, the engine's own events,
// conversations and tags, and location names that fit the profile. Given the folder of
// the compiled scene files, it also checks that every scene the scripts open exists
// where the game looks for it, and the scripts and conditions inside the scenes: there
// the objects that commands name are looked up as the game finds them. The scripts the
// engine queues itself (the question box's answers, the potion's steps, the bar's) are
// checked the same way, the potion's in the scene of its screen. Given the game folder
// as well (the files by their game paths, before they are packed), it checks that every
// inventory item has its two pictures. A scene's screen must be one the screen table
// has, and the event a solved screen runs must be in the events table.
//
//   data-lint TEXT_FOLDER [SCENE_FOLDER [GAME_FOLDER]]
//                              exit 0 when the data is sound, 1 with one line per problem
//   data-lint --help           the usage line, exit 0
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "objects/gameobject.h"
#include "objects/objanim.h"
#include "objects/objectrecord.h"
#include "objects/objitem.h"
#include "files/datastream.h"
#include "files/helpers.h"
#include "files/texttable.h"
#include "scene/scene.h"
#include "screens/dialogs/uiyesno.h"
#include "screens/hog/puzzlehog.h"
#include "screens/puzzles/potion.h"
#include "screens/screentable.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "script/numbers.h"
#include "state/gamestate.h"
#include "ui/inventorybar.h"

namespace {

struct Row {
    std::string file;
    int line = 0;
    std::vector<std::string> cells; // unquoted
};

struct Tables {
    std::map<std::string, std::vector<Row>> sections; // by section word
    std::vector<Row> subtitles;
};

int g_Problems = 0;

void Problem(const std::string& file, int line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (line > 0)
        std::fprintf(stderr, "data-lint: %s:%d: %s\n", file.c_str(), line, text);
    else
        std::fprintf(stderr, "data-lint: %s: %s\n", file.c_str(), text);
    ++g_Problems;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = LowerAscii(c);
    return text;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

std::vector<std::string> Cells(const std::string& line)
{
    std::vector<std::string> raw;
    SplitNodeCells(line.c_str(), raw);
    std::vector<std::string> cells;
    for (const std::string& cell : raw) {
        std::string text;
        CopyUnquoted(text, cell.c_str());
        cells.push_back(text);
    }
    return cells;
}

// Rows end at the first line without a cell; what follows it is never read.
size_t CheckBlankLines(const std::string& name, const std::vector<std::string>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > kNodeLineSize - 1)
            Problem(name, static_cast<int>(i + 1), "line longer than %d characters is cut", kNodeLineSize - 1);
        if (!Cells(lines[i]).empty())
            continue;
        for (size_t k = i + 1; k < lines.size(); ++k) {
            if (!Cells(lines[k]).empty()) {
                Problem(name, static_cast<int>(i + 1),
                        "empty line ends the file here: the rows after it are never read");
                break;
            }
        }
        return i;
    }
    return lines.size();
}

void ReadNodeFile(const std::string& folder, const char* name, Tables& tables,
                  std::set<std::string>& indexedSeen)
{
    std::vector<std::string> lines;
    if (!ReadLines(folder + "/" + name, lines))
        return; // a missing node file is skipped by the game too
    const size_t end = CheckBlankLines(name, lines);
    std::string section;
    for (size_t i = 0; i < end; ++i) {
        std::vector<std::string> raw;
        SplitNodeCells(lines[i].c_str(), raw);
        const int number = static_cast<int>(i + 1);
        if (IsNodeSectionWord(raw[0])) {
            section = Lower(raw[0]);
            if (section == "inventory" || section == "tags" || section == "journal") {
                if (!indexedSeen.insert(section).second)
                    Problem(name, number, "section \"%s\" appears again: its rows would share profile bytes",
                            section.c_str());
            }
            continue;
        }
        if (section.empty()) {
            Problem(name, number, "row before any section word is ignored");
            continue;
        }
        tables.sections[section].push_back({name, number, Cells(lines[i])});
    }
}

// The rows of a section; none when no file has it.
const std::vector<Row>& Section(const Tables& tables, const char* name)
{
    static const std::vector<Row> none;
    const auto found = tables.sections.find(name);
    return found == tables.sections.end() ? none : found->second;
}

// ---- names -------------------------------------------------------------------------

struct Names {
    std::set<std::string> events, items, tags, tips, conversations, journal;
    std::set<std::string> hogLists; // puzzles rows of the word "hog": find-the-objects lists
    std::map<std::string, int> conversationRows;
    std::set<std::string> scenes; // the scene files found, when a scene folder is given
    bool scenesKnown = false;
};

void AddUnique(std::set<std::string>& names, const Row& row, const char* what)
{
    if (!names.insert(Lower(row.cells[0])).second)
        Problem(row.file, row.line, "%s \"%s\" is defined twice; the first row wins", what, row.cells[0].c_str());
}

Names CollectNames(const Tables& tables)
{
    Names names;
    for (const Row& row : Section(tables, "events"))
        AddUnique(names.events, row, "event");
    for (const Row& row : Section(tables, "inventory"))
        AddUnique(names.items, row, "item");
    for (const Row& row : Section(tables, "tags"))
        AddUnique(names.tags, row, "tag");
    for (const Row& row : Section(tables, "journal"))
        AddUnique(names.journal, row, "journal entry");
    for (const Row& row : Section(tables, "tutorial"))
        names.tips.insert(Lower(row.cells[0]));
    for (const Row& row : Section(tables, "puzzles")) {
        if (row.cells.size() > 1 && EqualsNoCase(row.cells[1], "hog"))
            names.hogLists.insert(Lower(row.cells[0]));
    }
    for (const std::vector<Row>* list : {&Section(tables, "dialogue"), &tables.subtitles}) {
        for (const Row& row : *list) {
            names.conversations.insert(Lower(row.cells[0]));
            ++names.conversationRows[Lower(row.cells[0])];
        }
    }
    return names;
}

bool Has(const std::set<std::string>& names, const std::string& name)
{
    return names.count(Lower(name)) != 0;
}

// ---- conditions --------------------------------------------------------------------

void CheckTerm(const Row& row, const std::string& term, const Names& names)
{
    std::string rest = term;
    if (rest.size() >= 2 && rest[0] == ' ' && rest[1] == ' ' && rest.find_first_not_of(' ') != std::string::npos &&
        rest[rest.find_first_not_of(' ')] == '!') {
        Problem(row.file, row.line, "term \"%s\": two blanks before \"!\" make \"!...\" an unknown keyword",
                term.c_str());
        return;
    }
    if (!rest.empty() && rest[0] == '!')
        rest.erase(0, 1);
    else if (rest.size() >= 2 && rest[0] == ' ' && rest[1] == '!')
        rest.erase(0, 2);
    std::string keyword, a, b;
    SplitTokens(rest.c_str(), " ", &keyword, &a, &b);
    const std::string k = Lower(keyword);
    if (k.empty()) {
        Problem(row.file, row.line, "empty term in a condition (a blank between separators is a false term)");
    } else if (k == "has" || k == "used" || k == "using") {
        if (!Has(names.items, a))
            Problem(row.file, row.line, "condition \"%s\": no item \"%s\"", term.c_str(), a.c_str());
    } else if (k == "tag") {
        if (!Has(names.tags, a))
            Problem(row.file, row.line, "condition \"%s\": no tag \"%s\" (unknown tags read -1)", term.c_str(), a.c_str());
        if (b.size() >= 2 && (b[0] == '<' || b[0] == '>') && b[1] == '=')
            Problem(row.file, row.line, "condition \"%s\": the game reads \"%c=\" as \"%c\" of 0 (write \"%c\" of a bound one step out)",
                    term.c_str(), b[0], b[0], b[0]);
    } else if (k == "event") {
        if (!Has(names.events, a))
            Problem(row.file, row.line, "condition \"%s\": no event \"%s\" (an unknown event holds)", term.c_str(), a.c_str());
    } else if (k == "rand") {
        int n = 0;
        if (!ParseWholeNumber(a, &n) || n < 1)
            Problem(row.file, row.line, "condition \"%s\": rand needs a number of 1 or more", term.c_str());
    } else if (k == "node") {
        int n = 0;
        if (!ParseWholeNumber(a, &n) || n < 0 || n > kMaxNode)
            Problem(row.file, row.line, "condition \"%s\": node needs a number 0 to 5", term.c_str());
    } else if (k != "0" && k != "1" && k != "action" && k != "pcver" && k != "scene" && k != "tutorial" &&
               k != "cheat" && k != "debug" && k != "dsver" && k != "macver" && k != "survey" && k != "wiiver") {
        Problem(row.file, row.line, "condition \"%s\": unknown keyword \"%s\"", term.c_str(), keyword.c_str());
    }
}

void CheckTerms(const Row& row, const std::string& text, const Names& names)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ',' || text[i] == '|'))
            ++i;
        if (i == text.size())
            break;
        size_t end = text.find_first_of(",|", i);
        if (end == std::string::npos)
            end = text.size();
        CheckTerm(row, text.substr(i, end - i), names);
        i = end;
    }
}

void CheckCondition(const Row& row, const std::string& text, const Names& names)
{
    if (text.empty() || text == "1")
        return;
    // One level of groups, each read as a condition of its own and replaced by a digit;
    // the evaluator has no nesting and no lone ")".
    std::string flat;
    std::string group;
    bool open = false;
    for (char c : text) {
        if (c == '(') {
            if (open)
                Problem(row.file, row.line, "condition \"%s\": groups cannot nest", text.c_str());
            open = true;
            group.clear();
        } else if (c == ')') {
            if (!open) {
                Problem(row.file, row.line, "condition \"%s\": \")\" without \"(\"", text.c_str());
                continue;
            }
            CheckTerms(row, group, names);
            flat += '1';
            open = false;
        } else if (open) {
            group += c;
        } else {
            flat += c;
        }
    }
    if (open)
        Problem(row.file, row.line, "condition \"%s\": unclosed \"(\" drops the rest", text.c_str());
    CheckTerms(row, flat, names);
}

// ---- scripts -----------------------------------------------------------------------

bool IsNodeNumber(const std::string& text)
{
    int n = 0;
    return ParseWholeNumber(text, &n) && n >= 0 && n <= kMaxNode;
}

void CheckSceneName(const Row& row, const std::string& name, bool location)
{
    if (EqualsNoCase(name, "last_location"))
        return;
    if (name.find('_') == std::string::npos || name.front() == '_')
        Problem(row.file, row.line, "scene \"%s\": names are \"folder_rest\"", name.c_str());
    if (name.size() > 31)
        Problem(row.file, row.line, "scene \"%s\": names have at most 31 characters", name.c_str());
    if (location && name.size() > kProfileTextSize - 1)
        Problem(row.file, row.line, "location \"%s\": the profile keeps only 15 characters of it", name.c_str());
}

// ---- objects and sounds the free commands name -------------------------------------

constexpr float kDaySeconds = 24.0f * 60.0f * 60.0f;

// What a command of the free kind does with an empty name.
enum class EmptyName : uint8_t {
    Screen, // the screen fade
    This,   // the "this" object
    First,  // the scene's first object, or the first sound playing
    None,   // nothing is found: the command does nothing
};

// How a command of the free kind names what it acts on: the object (or sound) in
// argument 1 or 2, found by the scene's object search with the index in the argument
// after it (or 0).
struct FreeCommand {
    const char* word;
    int argument;     // 1 or 2
    bool sound;       // a sound's name, not an object's
    EmptyName empty;
    const char* word1; // words that name no object there ("this", "null", "hog")
    const char* word2;
    bool indexed;
    bool animation;   // only an animation plays
};

constexpr FreeCommand kFreeCommands[] = {
    {"fade", 2, false, EmptyName::Screen, "this", "null", false, false},
    {"fadea", 2, false, EmptyName::Screen, "this", "null", false, false},
    {"zoom", 2, false, EmptyName::None, nullptr, nullptr, false, false},
    {"zooma", 2, false, EmptyName::None, nullptr, nullptr, false, false},
    {"play", 1, false, EmptyName::This, nullptr, nullptr, false, true},
    {"playa", 1, false, EmptyName::This, nullptr, nullptr, false, true},
    {"hide", 1, false, EmptyName::First, "this", nullptr, true, false},
    {"show", 1, false, EmptyName::First, nullptr, nullptr, true, false},
    {"pause", 1, false, EmptyName::First, nullptr, nullptr, false, false},
    {"resume", 1, false, EmptyName::First, nullptr, nullptr, false, false},
    {"hint", 1, false, EmptyName::First, "hog", nullptr, false, false},
    {"stop", 1, true, EmptyName::First, nullptr, nullptr, false, false},
};

const FreeCommand* FindFreeCommand(const char* word)
{
    for (const FreeCommand& command : kFreeCommands) {
        if (EqualsNoCase(word, command.word))
            return &command;
    }
    return nullptr;
}

// The least time one start of the animation plays before it reports "play": a frame
// step for each frame it must pass (at least one a pass); 0 when it does not animate,
// as such a start ends at once.
float LeastPassSeconds(const CObjAnim& animation)
{
    const float fps = animation.m_framesPerSecond;
    if (!(fps > 0.0f) || !std::isfinite(fps))
        return 0.0f;
    int steps = 1;
    if (animation.m_flags & kAnimPlayIncrementally)
        steps = std::max<int>(1, animation.m_framesPerIncrement);
    else if (animation.m_flags & kAnimLoop)
        steps = std::max<int>(1, animation.m_loops);
    return static_cast<float>(steps) / fps;
}

// A command of the free kind: the name it acts on, and, where the scene is known, the
// object that name finds there and what the command can wait for from it.
void CheckFreeCommand(const Row& row, const std::string& item, const ScriptCommand& command,
                      const std::string (&arguments)[4], CScene* scene)
{
    const FreeCommand* free = FindFreeCommand(command.word);
    if (!free)
        return;
    const std::string& name = arguments[free->argument - 1];
    if (name.empty()) {
        if (free->empty == EmptyName::First)
            Problem(row.file, row.line, "\"%s\" names nothing, so it takes the %s", item.c_str(),
                    free->sound ? "first sound playing" : "scene's first object");
        else if (free->empty == EmptyName::None)
            Problem(row.file, row.line, "\"%s\" names no object: it does nothing", item.c_str());
        return;
    }
    for (const char* word : {free->word1, free->word2}) {
        if (word && EqualsNoCase(name, word))
            return;
    }
    if (free->sound || !scene)
        return;
    const int index = free->indexed ? ReadInteger(arguments[free->argument]) : 0;
    CGameObject* object = scene->FindObject(name.c_str(), index, 0);
    if (!object) {
        Problem(row.file, row.line, "\"%s\": no object \"%s\"%s in the scene", item.c_str(), name.c_str(),
                index == 0 ? "" : (" of index " + std::to_string(index)).c_str());
        return;
    }
    if (free->animation) {
        const CObjAnim* animation = dynamic_cast<const CObjAnim*>(object);
        if (!animation)
            Problem(row.file, row.line, "\"%s\": \"%s\" finds \"%s\", which is no animation", item.c_str(),
                    name.c_str(), object->m_fileName.c_str());
        else if (command.waits && LeastPassSeconds(*animation) > kDaySeconds)
            Problem(row.file, row.line, "\"%s\" waits longer than a day for the animation to end", item.c_str());
        return;
    }
    if (command.waits && object->GetTypeTag() == kTagPART)
        Problem(row.file, row.line, "\"%s\" waits on a particle object, which never reports its %s; use \"%sa\"",
                item.c_str(), command.word, command.word, command.word);
}

// A command checked by what its row in the game's command table says its arguments
// name, in the scene when it is known. The scene the next command runs in: none once
// this one may have left it (a scene change, a movie, a named event's script).
CScene* CheckCommand(const Row& row, const std::string& text, const Names& names, CScene* scene)
{
    const size_t start = text.find_first_not_of(' ');
    const std::string item = start == std::string::npos ? std::string() : text.substr(start);
    std::string word, arguments[4];
    SplitTokens(item.c_str(), " ", &word, &arguments[0], &arguments[1], &arguments[2], &arguments[3]);
    const std::string& a = arguments[0];
    const std::string& b = arguments[1];
    if (word.empty())
        return scene;
    const ScriptCommand* command = CEventLoop::FindCommand(word);
    if (!command) {
        Problem(row.file, row.line, "unknown command \"%s\"", word.c_str());
        return scene;
    }
    switch (command->arguments) {
    case CommandArguments::Event:
        if (EqualsNoCase(a, "scene"))
            break;
        if (!Has(names.events, a))
            Problem(row.file, row.line, "\"%s\": no event \"%s\"", item.c_str(), a.c_str());
        scene = nullptr;
        break;
    case CommandArguments::Conversation: {
        if (!Has(names.conversations, a))
            Problem(row.file, row.line, "\"%s\": no conversation \"%s\"", item.c_str(), a.c_str());
        int line = 0;
        if (!b.empty() && (!ParseWholeNumber(b, &line) || line < 1))
            Problem(row.file, row.line, "\"%s\": conversation lines count from 1", item.c_str());
        break;
    }
    case CommandArguments::Tag: {
        if (!Has(names.tags, a))
            Problem(row.file, row.line, "\"%s\": no tag \"%s\"", item.c_str(), a.c_str());
        int value = 0;
        const std::string number = (!b.empty() && (b[0] == '+' || b[0] == '-')) ? b.substr(1) : b;
        if (!b.empty() && !ParseWholeNumber(number, &value))
            Problem(row.file, row.line, "\"%s\": the value is a number, +n or -n", item.c_str());
        break;
    }
    case CommandArguments::ItemOrThis:
        if (a.empty() || EqualsNoCase(a, "this"))
            break;
        [[fallthrough]];
    case CommandArguments::Item:
        if (!Has(names.items, a))
            Problem(row.file, row.line, "\"%s\": no item \"%s\"", item.c_str(), a.c_str());
        break;
    case CommandArguments::Tip:
        if (!Has(names.tips, a))
            Problem(row.file, row.line, "\"%s\": no tip \"%s\"", item.c_str(), a.c_str());
        break;
    case CommandArguments::Scene: {
        const std::string how = Lower(a);
        if (how == "open" || how == "change") {
            CheckSceneName(row, b, how == "change");
            if (names.scenesKnown && !EqualsNoCase(b, "last_location") && !Has(names.scenes, b))
                Problem(row.file, row.line, "\"%s\": no scene file scenes\\%s\\%s.slm", item.c_str(),
                        b.substr(0, b.find('_')).c_str(), b.c_str());
        } else if (how != "close") {
            Problem(row.file, row.line, "\"%s\": scene takes close, open or change", item.c_str());
        }
        scene = nullptr;
        break;
    }
    case CommandArguments::Sound:
        // Only the waiting form holds the queue until the sound ends.
        if (command->waits && IsLoopingSoundWord(b))
            Problem(row.file, row.line, "\"%s\": %s", item.c_str(), kLoopingSoundNeverEnds);
        break;
    case CommandArguments::Wait:
        if (!(ReadFloat(a) > 0.0f) && !EqualsNoCase(b, "click"))
            Problem(row.file, row.line, "\"%s\": wait needs a time above 0 or the word click", item.c_str());
        else if (ReadFloat(a) > kDaySeconds)
            Problem(row.file, row.line, "\"%s\" waits longer than a day", item.c_str());
        break;
    case CommandArguments::WaitFor: {
        const std::string what = Lower(a);
        if (what == "tutorial")
            Problem(row.file, row.line, "\"%s\": nothing reports to it; the tutorial command waits itself", item.c_str());
        else if (what != "movie" && what != "bink" && what != "take")
            Problem(row.file, row.line, "\"%s\": waitfor takes movie, bink or take", item.c_str());
        break;
    }
    case CommandArguments::Node: {
        const bool ok = a.empty() || (EqualsNoCase(a, "set") ? IsNodeNumber(b) : IsNodeNumber(a));
        if (!ok)
            Problem(row.file, row.line, "\"%s\": node numbers are 0 to 5", item.c_str());
        break;
    }
    case CommandArguments::Free:
        CheckFreeCommand(row, item, *command, arguments, scene);
        break;
    case CommandArguments::Movie:
        scene = nullptr;
        break;
    }
    return scene;
}

// Text before a condition's "(" or after its ")" within one comma-separated item is
// dropped when the script is queued: "(tag a) show x" never shows x.
void CheckDroppedText(const Row& row, const std::string& script)
{
    size_t start = 0;
    while (start <= script.size()) {
        size_t end = script.find(',', start);
        if (end == std::string::npos)
            end = script.size();
        const std::string item = script.substr(start, end - start);
        const size_t open = item.find('('), close = item.rfind(')');
        const bool before = open != std::string::npos && item.find_first_not_of(' ') < open;
        const bool after = close != std::string::npos && item.find_first_not_of(' ', close + 1) != std::string::npos;
        if (before || after)
            Problem(row.file, row.line, "script item \"%s\": the text %s the condition is dropped; put a comma there",
                    item.c_str(), before ? "before" : "after");
        start = end + 1;
    }
}

// A command list; with the scene it runs in, its objects are looked up there.
void CheckScript(const Row& row, const std::string& script, const Names& names, CScene* scene = nullptr)
{
    CheckDroppedText(row, script);
    std::vector<ScriptPiece> pieces;
    SplitCommandList(script.c_str(), pieces);
    for (const ScriptPiece& piece : pieces) {
        if (!piece.isCondition) {
            scene = CheckCommand(row, piece.text, names, scene);
        } else if (!piece.isClosed) {
            Problem(row.file, row.line, "script condition \"(%s\" is never closed: the rest of the script is lost",
                    piece.text.c_str());
        } else {
            if (piece.text.find('(') != std::string::npos)
                Problem(row.file, row.line, "script condition \"%s\": a gate has no groups", piece.text.c_str());
            CheckCondition(row, piece.text, names);
        }
    }
}

// The events that conditions name ("event NAME" terms): their texts are conditions.
void AddConditionEvents(const std::string& text, std::set<std::string>& events)
{
    std::string flat = text;
    for (char& c : flat) {
        if (c == '(' || c == ')' || c == '|')
            c = ',';
    }
    size_t i = 0;
    while (i <= flat.size()) {
        size_t end = flat.find(',', i);
        if (end == std::string::npos)
            end = flat.size();
        std::string term = flat.substr(i, end - i);
        const size_t bang = term.find_first_not_of(' ');
        if (bang != std::string::npos && term[bang] == '!')
            term.erase(0, bang + 1);
        std::string keyword, name;
        SplitTokens(term.c_str(), " ", &keyword, &name);
        if (EqualsNoCase(keyword, "event"))
            events.insert(Lower(name));
        i = end + 1;
    }
}

std::set<std::string> FindConditionEvents(const Tables& tables)
{
    std::map<std::string, std::string> texts;
    std::set<std::string> events;
    for (const Row& row : Section(tables, "events")) {
        const std::string script = row.cells.size() > 1 ? row.cells[1] : std::string();
        texts.emplace(Lower(row.cells[0]), script);
        std::vector<ScriptPiece> pieces;
        SplitCommandList(script.c_str(), pieces);
        for (const ScriptPiece& piece : pieces) {
            if (piece.isCondition)
                AddConditionEvents(piece.text, events);
        }
    }
    for (const Row& row : Section(tables, "journal")) {
        if (row.cells.size() > 1)
            AddConditionEvents(row.cells[1], events);
    }
    for (const Row& row : Section(tables, "tasks")) {
        for (size_t k = 1; k < 3 && k < row.cells.size(); ++k)
            AddConditionEvents(row.cells[k], events);
    }
    // A condition event may name further events.
    for (size_t before = 0; before != events.size();) {
        before = events.size();
        for (const std::string& name : std::set<std::string>(events)) {
            const auto text = texts.find(name);
            if (text != texts.end())
                AddConditionEvents(text->second, events);
        }
    }
    return events;
}

void FindMovies(const Tables& tables, std::set<std::string>& movies)
{
    for (const Row& row : Section(tables, "events")) {
        std::vector<ScriptPiece> pieces;
        SplitCommandList(row.cells.size() > 1 ? row.cells[1].c_str() : "", pieces);
        for (const ScriptPiece& piece : pieces) {
            std::string word, name;
            SplitTokens(piece.text.c_str(), " ", &word, &name);
            const ScriptCommand* command = piece.isCondition ? nullptr : CEventLoop::FindCommand(word);
            if (command && command->arguments == CommandArguments::Movie && !name.empty())
                movies.insert(name);
        }
    }
}

// ---- tables ------------------------------------------------------------------------

void CheckShape(const Row& row, size_t least, size_t most, const char* columns)
{
    if (row.cells.size() < least || row.cells.size() > most)
        Problem(row.file, row.line, "row \"%s\" has %zu cells; it needs %s", row.cells[0].c_str(), row.cells.size(), columns);
}

void CheckLimit(const std::vector<Row>& rows, size_t limit, const char* what)
{
    if (rows.size() > limit)
        Problem(rows[limit].file, rows[limit].line, "more than %zu %s: the profile has no byte for this row", limit, what);
}

void CheckInventory(const Tables& tables, const Names& names)
{
    const std::vector<Row>& rows = Section(tables, "inventory");
    CheckLimit(rows, kItemSlots, "inventory items");
    std::map<std::string, int> counts;
    for (const Row& row : rows) {
        CheckShape(row, 2, 3, "name, text and an optional piece count");
        int count = 1;
        if (row.cells.size() > 2 && (!ParseWholeNumber(row.cells[2], &count) || count < 1 || count > 4)) {
            Problem(row.file, row.line, "item \"%s\": the piece count is 1 to 4", row.cells[0].c_str());
            count = 1; // told once; its pieces are not looked for
        }
        counts[Lower(row.cells[0])] = count;
    }
    for (const Row& row : rows) {
        const std::string name = Lower(row.cells[0]);
        const int piece = PieceNumberOf(name);
        if (piece > 0) {
            const bool shaped = name.size() > 2 && name[name.size() - 2] == '_' && name.back() == '0' + piece;
            const auto whole = counts.find(name.substr(0, name.size() - 2));
            if (!shaped || whole == counts.end() || whole->second < piece)
                Problem(row.file, row.line,
                        "item \"%s\" reads as piece %d, but no whole of %d or more pieces is named \"%s\"",
                        row.cells[0].c_str(), piece, piece, name.substr(0, name.size() - 2).c_str());
        }
        const int count = counts[name];
        for (int k = 1; count > 1 && k <= count; ++k) {
            if (!Has(names.items, name + "_" + std::to_string(k)))
                Problem(row.file, row.line, "item \"%s\" has %d pieces but no \"%s_%d\"", row.cells[0].c_str(),
                        count, row.cells[0].c_str(), k);
        }
    }
}

void CheckPuzzles(const Tables& tables, const Names& names)
{
    std::map<std::string, std::set<int>> slots; // hog records and puzzle blocks are separate arrays
    for (const Row& row : Section(tables, "puzzles")) {
        CheckShape(row, 4, 5, "name, word, number and save slot (0 to 15)");
        if (row.cells.size() < 4)
            continue;
        int slot = -1;
        if (!ParseWholeNumber(row.cells[3], &slot) || slot < 0 || slot >= kSaveSlots) {
            Problem(row.file, row.line, "puzzle \"%s\": save slot \"%s\" is not 0 to 15", row.cells[0].c_str(),
                    row.cells[3].c_str());
            continue;
        }
        const bool hog = EqualsNoCase(row.cells[1], "hog");
        if (!slots[hog ? "hog" : "puzzle"].insert(slot).second)
            Problem(row.file, row.line, "puzzle \"%s\": save slot %d is used twice", row.cells[0].c_str(), slot);
        if (hog) {
            // The find-the-objects screen counts completions in a tag of the list's name
            // and runs the list's events with 1 (first time) and 2 (later).
            if (!Has(names.tags, row.cells[0]))
                Problem(row.file, row.line, "list \"%s\" needs a tag of its name", row.cells[0].c_str());
            for (const char* n : {"1", "2"}) {
                if (!Has(names.events, row.cells[0] + n))
                    Problem(row.file, row.line, "list \"%s\" needs the event \"%s%s\"", row.cells[0].c_str(),
                            row.cells[0].c_str(), n);
            }
        }
    }
}

void CheckTutorial(const Tables& tables)
{
    for (const Row& row : Section(tables, "tutorial")) {
        // Without its third cell a tip stands where the tip before it stood.
        CheckShape(row, 2, 4, "tag, arrow (-1 to 7), \"x y\" and text");
        if (row.cells.size() == 3)
            Problem(row.file, row.line, "tip \"%s\" has a place but no text", row.cells[0].c_str());
        int arrow = 0;
        if (row.cells.size() > 1 && (!ParseWholeNumber(row.cells[1], &arrow) || arrow < -1 || arrow > 7))
            Problem(row.file, row.line, "tip \"%s\": the arrow is -1 to 7", row.cells[0].c_str());
        if (row.cells.size() > 2) {
            std::string x, y, more;
            SplitTokens(row.cells[2].c_str(), " ", &x, &y, &more);
            int value = 0;
            if (!ParseWholeNumber(x, &value) || !ParseWholeNumber(y, &value) || !more.empty())
                Problem(row.file, row.line, "tip \"%s\": the place is two numbers, \"x y\"", row.cells[0].c_str());
        }
    }
}

void CheckConversations(const Tables& tables, const Names& names)
{
    for (const Row& row : Section(tables, "dialogue"))
        CheckShape(row, 5, 7, "conversation, line, speaker, text, 0 and optional times");
    // The engine picks row 1, 2 or 3 of these at random.
    for (const char* name : {"gen_nothing", "gen_wrong", "gen_usewrong"}) {
        const auto found = names.conversationRows.find(name);
        if (found == names.conversationRows.end() || found->second < 3)
            Problem("dialogue", 0, "conversation \"%s\" needs at least 3 rows", name);
    }
}

void CheckRequiredNames(const Names& names)
{
    if (!Has(names.events, "game_start"))
        Problem("events", 0, "no event \"game_start\": a new game would start nothing");
    for (const char* tag : {"journal_page", "tut_hint", "tut_skip", "tut_part", "tut_com", "tut_map", "tut_tasks"}) {
        if (!Has(names.tags, tag))
            Problem("tags", 0, "no tag \"%s\": the engine tests it", tag);
    }
    for (const char* tip : {"hint", "skip", "partial", "complete", "map", "tasklist"}) {
        if (!Has(names.tips, tip))
            Problem("tutorial", 0, "no tip \"%s\": the engine starts it", tip);
    }
}

void CheckSubtitles(const std::string& folder, const std::set<std::string>& movies, Tables& tables)
{
    for (const std::string& movie : movies) {
        const std::string name = movie + ".txt";
        std::vector<std::string> lines;
        if (!ReadLines(folder + "/" + name, lines))
            continue; // a movie without subtitles
        const size_t end = CheckBlankLines(name, lines);
        for (size_t i = 0; i < end; ++i) {
            Row row{name, static_cast<int>(i + 1), Cells(lines[i])};
            CheckShape(row, 7, 7, "conversation, line, speaker, text, 0, start and end");
            if (row.cells.size() > 2 && EqualsNoCase(row.cells[2], "constable"))
                Problem(name, row.line, "the narrator \"constable\" shows one line only; use another speaker");
            tables.subtitles.push_back(row);
        }
    }
}

void CheckInterfaceKeys(const std::string& folder)
{
    std::vector<std::string> lines;
    if (!ReadLines(folder + "/interface.txt", lines)) {
        Problem("interface.txt", 0, "missing");
        return;
    }
    std::set<std::string> keys;
    for (size_t i = 1; i < lines.size() && lines[i].size() > 4; ++i) {
        const std::vector<std::string> cells = Cells(lines[i]);
        if (!cells.empty())
            keys.insert(Lower(cells[0]));
    }
    for (const char* key : {"title", "error1", "error2", "error5", "error6", "resolution1", "resolution2", "welcome",
                            "nosound", "corrupt2", "corrupt3", "savefail", "taken", "confirmquit", "confirmdel", "confirmreset",
                            "nohintskip"}) {
        if (!keys.count(key))
            Problem("interface.txt", 0, "no key \"%s\": the game names it", key);
    }
}

// The help screen's rows: topic, title and an optional body; a row without a title
// is skipped by the game.
void CheckHelp(const std::string& folder)
{
    std::vector<std::string> lines;
    if (!ReadLines(folder + "/help.txt", lines))
        return; // without it the help screen is empty
    const size_t end = CheckBlankLines("help.txt", lines);
    for (size_t i = 0; i < end; ++i) {
        Row row{"help.txt", static_cast<int>(i + 1), Cells(lines[i])};
        CheckShape(row, 2, 3, "topic, title and body");
    }
}

// ---- scene files -------------------------------------------------------------------

struct SceneFile {
    std::string name;   // the scene name: the file's name less ".slm"
    std::string folder; // the folder it lies in
    std::string path;   // on disk
};

// The scene files under the folder (scenes/FOLDER/NAME.slm), and their names.
void CollectScenes(const std::string& root, std::vector<SceneFile>& scenes, Names& names)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator it(root, error);
    if (error) {
        Problem(root, 0, "cannot read the scene folder");
        return;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        if (!it->is_regular_file() || !EqualsNoCase(it->path().extension().string(), ".slm"))
            continue;
        SceneFile file{it->path().stem().string(), it->path().parent_path().filename().string(),
                       it->path().string()};
        const std::string prefix = file.name.substr(0, file.name.find('_'));
        if (!EqualsNoCase(prefix, file.folder))
            Problem(file.path, 0, "scene \"%s\" lies in \"%s\"; the game looks for it in \"%s\"", file.name.c_str(),
                    file.folder.c_str(), prefix.c_str());
        names.scenes.insert(Lower(file.name));
        scenes.push_back(file);
    }
    names.scenesKnown = true;
}

void CheckPairs(const Row& row, const std::vector<ConditionPair>& pairs, const Names& names, CScene* scripts)
{
    for (const ConditionPair& pair : pairs) {
        CheckCondition(row, pair.condition, names);
        if (scripts)
            CheckScript(row, pair.value, names, scripts);
    }
}

// A find-the-objects scene: its list has its row, a name that can be a tag, and the
// scene offers sixteen different things (a set once) with names for the panel, at most
// two of them required and no set of more than eight parts. Visibility conditions are
// not evaluated: only the condition "0" counts as never visible.
void CheckHogScene(const SceneFile& file, CScene& scene, const Names& names)
{
    std::vector<std::string> words;
    std::istringstream spec(scene.screenSpec);
    for (std::string word; spec >> word;)
        words.push_back(word);
    if (words.empty() || !EqualsNoCase(words[0], "puzzle_hog"))
        return;
    if (words.size() < 2) {
        Problem(file.path, 0, "its screen \"puzzle_hog\" names no list");
        return;
    }
    const std::string& list = words[1];
    if (!names.hogLists.count(Lower(list)))
        Problem(file.path, 0, "list \"%s\" has no puzzles row of the word \"hog\" (its save slot)", list.c_str());
    if (list.size() >= static_cast<size_t>(kProfileTextSize))
        Problem(file.path, 0, "list \"%s\" is longer than 15 characters, so it cannot be a tag", list.c_str());

    for (const std::unique_ptr<CGameObject>& object : scene.Objects()) {
        const bool never = object->m_visibilityCondition && *object->m_visibilityCondition == "0";
        object->m_visible = never ? 0 : 1;
        if (object->GetTypeTag() == kTagITEM && !object->GetObjectName())
            Problem(file.path, 0, "item \"%s\" has no name to show in the list", object->m_fileName.c_str());
    }
    // Only an item is ever picked, and a part whose visibility is "0" is never drawn, so a
    // set with another part, or with a part never visible, can never be completed.
    std::set<std::string> setsTold;
    for (const std::unique_ptr<CGameObject>& object : scene.Objects()) {
        const auto* item = dynamic_cast<const CObjItem*>(object.get());
        const char* set = item && item->m_partOfSet != 0 ? item->GetObjectName() : nullptr;
        if (!set || !setsTold.insert(Lower(set)).second)
            continue;
        for (int n = 0; const CGameObject* part = scene.FindObjectByName(set, n); ++n) {
            if (part->GetTypeTag() != kTagITEM) {
                Problem(file.path, 0, "the set \"%s\" has a part that is no ITEM object (\"%s\"): no click finds it",
                        set, part->m_fileName.c_str());
                break;
            }
            if (part->m_visibilityCondition && *part->m_visibilityCondition == "0") {
                Problem(file.path, 0,
                        "the set \"%s\" has a part that is never visible (its visibility is \"0\"): the set can "
                        "never be completed",
                        set);
                break;
            }
        }
    }
    HogSceneItems read = ReadHogItems(scene);
    if (read.visibleRequired > kHogRequiredItems)
        Problem(file.path, 0, "%d required items; at most %d are placed by force", read.visibleRequired,
                kHogRequiredItems);
    for (const std::string& set : read.oversizedSets)
        Problem(file.path, 0, "the set \"%s\" has more than %d parts", set.c_str(), kHogSetParts);
    if (read.items.size() > static_cast<size_t>(kHogDrawableItems))
        Problem(file.path, 0, "%zu items; at most %d can be listed", read.items.size(), kHogDrawableItems);
    CHogList choices;
    HogRecord record{};
    choices.Build(read.items, [] { return 0; }, &record);
    if (choices.FilledPositions() < kHogPositions)
        Problem(file.path, 0, "list \"%s\" has only %d different things to list of %d", list.c_str(),
                choices.FilledPositions(), kHogPositions);
}

// The scripts the engine queues itself; those of a screen run in the scene that
// carries it (null: no scene is known to them).
struct EngineScripts {
    const char* screen;
    std::vector<FixedScript> (*scripts)();
};

const EngineScripts kEngineScripts[] = {
    {"puz_potion", &CPuzzlePotion::FixedScripts},
    {nullptr, &CUiYesNo::YesScripts},
    {nullptr, &CInventoryBar::FixedScripts},
};

void CheckEngineScripts(const EngineScripts& source, const std::string& where, const Names& names, CScene* scene)
{
    for (const FixedScript& fixed : source.scripts()) {
        const Row row{where.empty() ? fixed.what : where + " (" + fixed.what + ")", 0, {}};
        CheckScript(row, fixed.script, names, scene);
    }
}

// The first word of a scene's screen text: the screen's name.
std::string ScreenWord(const CScene& scene)
{
    std::istringstream spec(scene.screenSpec);
    std::string word;
    spec >> word;
    return word;
}

// The scene's screen, named by the first word of its screen text: a word of the screen
// table (an unknown one leaves the scene without a screen, and the game says nothing),
// whose report when solved runs an event of the events table.
void CheckScreen(const SceneFile& file, const std::string& word, const Names& names)
{
    if (word.empty())
        return;
    if (!IsScreenWord(word)) {
        Problem(file.path, 0, "screen \"%s\" is in no row of the screen table: the scene opens with no screen",
                word.c_str());
        return;
    }
    const std::string solved = SolvedScript(word);
    if (!solved.empty())
        CheckScript(Row{file.path + " (the screen's report when solved)", 0, {}}, solved, names);
}

// A start script that opens its own scene, or changes to it, starts again in the scene
// it opens: the queue never empties, and the player never acts (the game stops it
// after a bound of scenes).
void CheckStartOpensItself(const Row& row, const std::string& script, const std::string& scene)
{
    std::vector<ScriptPiece> pieces;
    SplitCommandList(script.c_str(), pieces);
    for (const ScriptPiece& piece : pieces) {
        std::string word, how, name;
        SplitTokens(piece.text.c_str(), " ", &word, &how, &name);
        const bool opens = EqualsNoCase(how, "open") || EqualsNoCase(how, "change");
        if (!piece.isCondition && EqualsNoCase(word, "scene") && opens && EqualsNoCase(name, scene))
            Problem(row.file, row.line,
                    "\"%s\": the start script opens its own scene, which starts it again without end",
                    piece.text.c_str());
    }
}

// A scene file read by the game's own reader: its identifier, its lists' conditions
// and scripts, and every object's actions and conditions; the engine's scripts for its
// screen. The screens whose scripts were checked are added to the set.
void CheckSceneFile(const SceneFile& file, const Names& names, std::set<std::string>& screensChecked)
{
    std::ifstream in(file.path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CDataStream* stream = OpenDataStreamOverCopy(bytes.data(), bytes.size());
    CScene scene;
    scene.ReadSceneData(stream, file.path.c_str());
    CloseDataStream(stream);

    const std::string expected = "scenes\\" + file.folder + "\\" + file.name + ".slm";
    if (!EqualsNoCase(scene.identifier, expected))
        Problem(file.path, 0, "its scene chunk says \"%s\"; the profile's last location is taken from it, so it is \"%s\"",
                scene.identifier.c_str(), expected.c_str());
    const struct {
        const char* what;
        const std::vector<ScenePair>* list;
        bool scripts;
    } lists[] = {{"ambient", &scene.ambientList, false}, {"start", &scene.startList, true},
                 {"hint", &scene.hintList, true}, {"skip", &scene.skipList, true}};
    for (const auto& list : lists) {
        const Row row{file.path + " (" + list.what + ")", 0, {}};
        for (const ScenePair& pair : *list.list) {
            CheckCondition(row, pair.condition, names);
            if (list.scripts)
                CheckScript(row, pair.text, names, &scene);
            if (list.list == &scene.startList)
                CheckStartOpensItself(row, pair.text, file.name);
        }
    }
    int index = 0;
    for (const std::unique_ptr<CGameObject>& object : scene.Objects()) {
        ++index;
        const Row row{file.path + " (object " + std::to_string(index) + ", \"" + object->m_fileName + "\")", 0, {}};
        if (object->m_defaultAction)
            CheckScript(row, *object->m_defaultAction, names, &scene);
        CheckPairs(row, object->m_actionPairs, names, &scene);
        CheckPairs(row, object->m_descriptionPairs, names, nullptr);
        CheckPairs(row, object->m_cursorPairs, names, nullptr);
        if (object->m_visibilityCondition)
            CheckCondition(row, *object->m_visibilityCondition, names);
        for (const ConditionPair& pair : object->m_cursorPairs) {
            int cursor = 0;
            if (!ParseWholeNumber(pair.value, &cursor) || cursor < 0 || cursor > 13)
                Problem(row.file, 0, "cursor \"%s\" is not a cursor number (0 to 13)", pair.value.c_str());
        }
        if (object->m_defaultCursor < 0 || object->m_defaultCursor > 13)
            Problem(row.file, 0, "cursor %d is not a cursor number (0 to 13)", object->m_defaultCursor);
    }
    CheckHogScene(file, scene, names);
    const std::string screen = ScreenWord(scene);
    CheckScreen(file, screen, names);
    for (const EngineScripts& source : kEngineScripts) {
        if (source.screen && EqualsNoCase(screen, source.screen)) {
            CheckEngineScripts(source, file.path, names, &scene);
            screensChecked.insert(Lower(screen));
        }
    }
}

// Every item's icon and large picture, by their game paths under the game folder (the
// folder and file names match without regard to case, as the game's paths do).
void CheckInventoryPictures(const Tables& tables, const std::string& root)
{
    namespace fs = std::filesystem;
    std::set<std::string> files;
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory() || Lower(it->path().filename().string()) != "inventory")
            continue;
        for (fs::directory_iterator file(it->path(), error); !error && file != end; file.increment(error))
            files.insert(Lower(file->path().filename().string()));
    }
    const struct {
        const char* suffix;
        const char* missing;
    } pictures[] = {{"_ico.png", "the bar and the cursor show nothing of it"},
                    {"_inv.png", "its take shows nothing"}};
    for (const Row& row : Section(tables, "inventory")) {
        for (const auto& picture : pictures) {
            const std::string name = row.cells[0] + picture.suffix;
            if (!files.count(Lower(name)))
                Problem(row.file, row.line, "item \"%s\" has no picture inventory\\%s: %s", row.cells[0].c_str(),
                        name.c_str(), picture.missing);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage = "usage: data-lint TEXT_FOLDER [SCENE_FOLDER [GAME_FOLDER]]\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2 || argc > 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string folder = argv[1];
    Tables tables;
    std::set<std::string> indexedSeen;
    for (const char* path : kNodeFiles) {
        const std::string name = std::string(path).substr(5); // after "text\"
        ReadNodeFile(folder, name.c_str(), tables, indexedSeen);
    }

    // Subtitle files are found through the movies that the scripts play.
    std::set<std::string> movies;
    FindMovies(tables, movies);
    CheckSubtitles(folder, movies, tables);
    Names names = CollectNames(tables);
    std::vector<SceneFile> scenes;
    if (argc >= 3) {
        CollectScenes(argv[2], scenes, names);
        if (!Has(names.scenes, "menu_splash"))
            Problem(argv[2], 0, "no scene \"menu_splash\": the game opens it first");
    }
    const std::set<std::string> conditionEvents = FindConditionEvents(tables);
    for (const Row& row : Section(tables, "events")) {
        const std::string text = row.cells.size() > 1 ? row.cells[1] : std::string();
        if (conditionEvents.count(Lower(row.cells[0])))
            CheckCondition(row, text, names);
        else
            CheckScript(row, text, names);
    }
    for (const Row& row : Section(tables, "journal")) {
        CheckShape(row, 1, 2, "name and an optional unlock condition");
        if (row.cells.size() > 1)
            CheckCondition(row, row.cells[1], names);
    }
    for (const Row& row : Section(tables, "tasks")) {
        CheckShape(row, 4, 4, "title, show condition, done condition and detail");
        for (size_t k = 1; k < 3 && k < row.cells.size(); ++k)
            CheckCondition(row, row.cells[k], names);
    }
    CheckLimit(Section(tables, "tags"), kTagSlots, "tags");
    CheckLimit(Section(tables, "journal"), kJournalSlots, "journal entries");
    CheckInventory(tables, names);
    CheckPuzzles(tables, names);
    CheckTutorial(tables);
    CheckConversations(tables, names);
    CheckRequiredNames(names);
    CheckInterfaceKeys(folder);
    CheckHelp(folder);
    std::set<std::string> screensChecked;
    for (const SceneFile& scene : scenes)
        CheckSceneFile(scene, names, screensChecked);
    for (const EngineScripts& source : kEngineScripts) {
        if (!source.screen || !screensChecked.count(source.screen))
            CheckEngineScripts(source, "", names, nullptr);
    }
    if (argc == 4)
        CheckInventoryPictures(tables, argv[3]);

    if (g_Problems > 0) {
        std::fprintf(stderr, "data-lint: %d problem%s in %s\n", g_Problems, g_Problems == 1 ? "" : "s",
                     folder.c_str());
        return 1;
    }
    return 0;
}
