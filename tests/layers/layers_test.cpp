// The layers of src/, read from the #include lines of every source file: each folder
// includes only the folders below it, and the script and the parts it drives (the
// scene and the interface) may also reach each other. Any other need that points up
// goes through a face in src/base. The includes that still point the wrong way are
// listed one by one, and the list must match the tree exactly, so it only shrinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A folder of src/ (its first path component; main.cpp counts as app) and the folders
// whose headers its files may include, its own aside. From the bottom: backend, base,
// files; sound, state; objects; scene; ui; script; screens; app.
struct CFolderRule {
    const char* folder;
    std::vector<std::string> mayInclude;
};

const std::vector<CFolderRule> kFolderRules = {
    {"backend", {"base"}},
    {"base", {}},
    {"files", {"backend", "base"}},
    {"sound", {"backend", "base", "files"}},
    {"state", {"backend", "base", "files"}},
    {"objects", {"backend", "base", "files", "sound", "state"}},
    {"scene", {"backend", "base", "files", "sound", "state", "objects", "ui", "script"}},
    {"ui", {"backend", "base", "files", "sound", "state", "objects", "scene", "script"}},
    {"script", {"backend", "base", "files", "sound", "state", "objects", "scene", "ui"}},
    {"screens", {"backend", "base", "files", "sound", "state", "objects", "scene", "ui", "script"}},
    {"app", {"backend", "base", "files", "sound", "state", "objects", "scene", "ui", "script", "screens"}},
};

// Single headers a folder may include beyond its rule.
struct CHeaderException {
    const char* folder;
    const char* header;
};

const std::vector<CHeaderException> kHeaderExceptions = {
    // Objects evaluate the conditions their records carry.
    {"objects", "script/condition.h"},
};

// An include that still points the wrong way: the including file (under src/) and
// the header as its #include names it.
struct CPendingEdge {
    const char* file;
    const char* header;
};

const std::vector<CPendingEdge> kPendingEdges = {
    // None stands now; a move that needs a wrong-way include for a while names it here.
};

const CFolderRule* FindRule(const std::string& folder)
{
    for (const CFolderRule& rule : kFolderRules) {
        if (folder == rule.folder)
            return &rule;
    }
    return nullptr;
}

bool IsException(const std::string& folder, const std::string& header)
{
    return std::any_of(kHeaderExceptions.begin(), kHeaderExceptions.end(), [&](const CHeaderException& e) {
        return folder == e.folder && header == e.header;
    });
}

// The folder a path under src/ belongs to.
std::string FolderOf(const std::string& relative)
{
    const size_t slash = relative.find('/');
    return slash == std::string::npos ? "app" : relative.substr(0, slash);
}

std::string DescribeRule(const CFolderRule& rule)
{
    std::string text = std::string(rule.folder) + " may include ";
    if (rule.mayInclude.empty())
        text += "no other folder";
    for (size_t i = 0; i < rule.mayInclude.size(); ++i)
        text += (i ? ", " : "") + rule.mayInclude[i];
    for (const CHeaderException& e : kHeaderExceptions) {
        if (std::string(e.folder) == rule.folder)
            text += std::string(", and the header ") + e.header;
    }
    return text;
}

// The path under srcRoot that an include names, or empty when it names no file there.
// A quoted name is looked for beside the including file first, as the compiler does.
std::string ResolveInclude(const fs::path& srcRoot, const fs::path& includer, const std::string& name, bool quoted)
{
    std::vector<fs::path> candidates;
    if (quoted)
        candidates.push_back(includer.parent_path() / name);
    candidates.push_back(srcRoot / name);
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (!fs::is_regular_file(candidate, error))
            continue;
        const fs::path relative = candidate.lexically_normal().lexically_relative(srcRoot.lexically_normal());
        const std::string text = relative.generic_string();
        if (!text.empty() && text.rfind("..", 0) != 0)
            return text;
    }
    return {};
}

// Every break of the layers under srcRoot, one message each ("src/FILE:LINE: ..."),
// and every pending edge that no longer occurs. Empty when the tree keeps the layers.
std::vector<std::string> CheckLayers(const fs::path& srcRoot, const std::vector<CPendingEdge>& pending)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(srcRoot)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> problems;
    std::set<size_t> pendingSeen;
    for (const fs::path& path : files) {
        const std::string file = path.lexically_relative(srcRoot).generic_string();
        const std::string folder = FolderOf(file);
        const CFolderRule* rule = FindRule(folder);
        if (!rule) {
            problems.push_back("src/" + file + ": the folder " + folder + " has no place in the layers");
            continue;
        }
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, kInclude))
                continue;
            const bool quoted = match[1] == "\"";
            const std::string name = match[2];
            const std::string at = "src/" + file + ":" + std::to_string(number) + ": #include " +
                                   (quoted ? "\"" + name + "\"" : "<" + name + ">");
            const std::string header = ResolveInclude(srcRoot, path, name, quoted);
            if (header.empty()) {
                // Angle brackets name the system's and the libraries' headers.
                if (quoted)
                    problems.push_back(at + ": names no file of src/");
                continue;
            }
            const std::string target = FolderOf(header);
            if (target == folder || IsException(folder, header) ||
                std::find(rule->mayInclude.begin(), rule->mayInclude.end(), target) != rule->mayInclude.end())
                continue;
            bool listed = false;
            for (size_t i = 0; i < pending.size(); ++i) {
                if (file == pending[i].file && header == pending[i].header) {
                    pendingSeen.insert(i);
                    listed = true;
                }
            }
            if (listed)
                continue;
            if (!FindRule(target))
                problems.push_back(at + ": the folder " + target + " has no place in the layers");
            else
                problems.push_back(at + ": " + folder + " may not include " + target + " (" + DescribeRule(*rule) +
                                   ")");
        }
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!pendingSeen.count(i))
            problems.push_back(std::string("src/") + pending[i].file + " no longer includes " + pending[i].header +
                               " against the layers: remove it from the list of edges still to be removed");
    }
    return problems;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

TEST(Layers, EveryIncludeOfTheSourceTreeKeepsTheLayers)
{
    const fs::path src = fs::path(SourceDir()) / "src";
    ASSERT_TRUE(fs::is_regular_file(src / "main.cpp")) << src;
    for (const std::string& problem : CheckLayers(src, kPendingEdges))
        ADD_FAILURE() << problem;
}

TEST(Layers, EveryFolderOfTheSourceTreeHasARule)
{
    const fs::path src = fs::path(SourceDir()) / "src";
    std::set<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(src)) {
        if (entry.is_directory())
            folders.insert(entry.path().filename().string());
    }
    std::set<std::string> ruled;
    for (const CFolderRule& rule : kFolderRules)
        ruled.insert(rule.folder);
    EXPECT_EQ(folders, ruled);
}

// The checker on small trees: what it lets pass and how it names what it does not.
TEST(Layers, CheckerNamesTheFileTheLineAndTheRule)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // path under src/, text
        std::vector<CPendingEdge> pending;
        std::vector<std::string> expected;
    };
    const std::string objectsRule = "objects may include backend, base, files, sound, state, and the header "
                                    "script/condition.h";
    const std::vector<Case> cases = {
        {"includes down and within the folder",
         {{"objects/a.cpp", "#include \"objects/a.h\"\n#include \"files/f.h\"\n#include <vector>\n"},
          {"objects/a.h", ""},
          {"files/f.h", "#include \"base/b.h\"\n"},
          {"base/b.h", ""}},
         {},
         {}},
        {"an include up names the file, the line and the rule",
         {{"objects/a.cpp", "// objects\n\n  #  include \"app/shell.h\" // why\n"}, {"app/shell.h", ""}},
         {},
         {"src/objects/a.cpp:3: #include \"app/shell.h\": objects may not include app (" + objectsRule + ")"}},
        {"angle brackets naming a header of src/ count as well",
         {{"files/f.cpp", "#include <scene/s.h>\n"}, {"scene/s.h", ""}},
         {},
         {"src/files/f.cpp:1: #include <scene/s.h>: files may not include scene (files may include backend, base)"}},
        {"main.cpp belongs to app; base includes nothing",
         {{"main.cpp", "#include \"screens/x.h\"\n"}, {"screens/x.h", ""}, {"base/b.h", "#include \"backend/k.h\"\n"},
          {"backend/k.h", ""}},
         {},
         {"src/base/b.h:1: #include \"backend/k.h\": base may not include backend (base may include no other "
          "folder)"}},
        {"the single-header exception is that header only",
         {{"objects/a.cpp", "#include \"script/condition.h\"\n#include \"script/eventloop.h\"\n"},
          {"script/condition.h", ""},
          {"script/eventloop.h", ""}},
         {},
         {"src/objects/a.cpp:2: #include \"script/eventloop.h\": objects may not include script (" + objectsRule +
          ")"}},
        {"the script, the scene and the interface reach each other",
         {{"scene/s.cpp", "#include \"ui/u.h\"\n#include \"script/e.h\"\n"},
          {"ui/u.h", "#include \"scene/s.h\"\n"},
          {"script/e.h", "#include \"ui/u.h\"\n"},
          {"scene/s.h", ""}},
         {},
         {}},
        {"a quoted name beside the including file resolves there",
         {{"screens/puzzles/p.cpp", "#include \"p.h\"\n"}, {"screens/puzzles/p.h", "#include \"../../app/a.h\"\n"},
          {"app/a.h", ""}},
         {},
         {"src/screens/puzzles/p.h:1: #include \"../../app/a.h\": screens may not include app (screens may include "
          "backend, base, files, sound, state, objects, scene, ui, script)"}},
        {"a quoted name that is no file of src/, and a folder without a rule",
         {{"ui/u.cpp", "#include \"missing.h\"\n"}, {"extra/e.cpp", "#include \"app/a.h\"\n"}, {"app/a.h", ""}},
         {},
         {"src/extra/e.cpp: the folder extra has no place in the layers",
          "src/ui/u.cpp:1: #include \"missing.h\": names no file of src/"}},
        {"a listed edge passes; a listed edge that is gone must leave the list",
         {{"state/g.cpp", "#include \"ui/bar.h\"\n"}, {"ui/bar.h", ""}, {"ui/t.cpp", "#include \"ui/bar.h\"\n"}},
         {{"state/g.cpp", "ui/bar.h"}, {"ui/t.cpp", "app/shell.h"}, {"state/g.cpp", "base/b.h"}},
         {"src/ui/t.cpp no longer includes app/shell.h against the layers: remove it from the list of edges still "
          "to be removed",
          "src/state/g.cpp no longer includes base/b.h against the layers: remove it from the list of edges still "
          "to be removed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path src = dir / "src";
        for (const auto& [path, text] : c.files)
            WriteFile((src / path).string(), text);
        EXPECT_EQ(JoinLines(CheckLayers(src, c.pending)), JoinLines(c.expected));
    }
}
