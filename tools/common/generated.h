// What the sample generators share: reading a recipe file (one recipe a line, '#'
// starting a comment, blank lines skipped) and making the folders of a file to write.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

inline bool MakeParentFolders(const std::string& path, const char* tool)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error)
        std::fprintf(stderr, "%s: cannot make the folders of %s: %s\n", tool, path.c_str(), error.message().c_str());
    return !error;
}

// Hands every recipe line, with its line number, to make; 0 when every line was made,
// 1 otherwise (the file unreadable, or a line that make refused).
inline int MakeRecipes(const char* recipes, const char* tool,
                       const std::function<bool(const std::string& line, int lineNumber)>& make)
{
    std::ifstream in(recipes);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, recipes);
        return 1;
    }
    std::string line;
    int lineNumber = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        ok = make(line, lineNumber) && ok;
    }
    return ok ? 0 : 1;
}
