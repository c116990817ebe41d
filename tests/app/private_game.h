// The packed sample game with a window title of this test process's own. The real
// program's single-instance guard is keyed by the title and holds for the whole
// user, so a copy started on the sample itself would meet any other copy on the
// machine (a player's, another test run's); under its own title it meets only the
// copies this test starts. Everything but the text archive is the sample's.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "files/packer.h"
#include "support/support.h"

namespace private_game {

class CPrivateGame {
public:
    CPrivateGame()
    {
        namespace fs = std::filesystem;
        const fs::path sample = testing_support::GameDir();
        const fs::path root = m_root.Path();
        for (const fs::directory_entry& entry : fs::directory_iterator(sample)) {
            const std::string name = entry.path().filename().string();
            if (name != "data" && name != "text")
                fs::create_symlink(entry.path(), root / name);
        }
        fs::create_directories(root / "data");
        for (const fs::directory_entry& entry : fs::directory_iterator(sample / "data")) {
            if (entry.path().filename() != "text.dat")
                fs::create_symlink(entry.path(), root / "data" / entry.path().filename());
        }
        fs::create_directories(root / "text");
        for (const fs::directory_entry& entry : fs::directory_iterator(sample / "text")) {
            std::string bytes = testing_support::ReadFile(entry.path().string());
            if (entry.path().filename() == "interface.txt")
                bytes = Retitled(bytes);
            testing_support::WriteFile((root / "text" / entry.path().filename()).string(), bytes);
        }
        testing_support::ScopedGameFolder here(m_root.Path());
        m_packed = PackFolder("text");
    }

    // The game folder to start the program in; false when its text could not be packed.
    const std::string& Path() const { return m_root.Path(); }
    bool IsReady() const { return m_packed && !m_title.empty(); }
    // The window title, and so the guard's name and the save folder's.
    const std::string& Title() const { return m_title; }

private:
    // The interface table with its "title" row's text made this process's own.
    std::string Retitled(const std::string& table)
    {
        std::istringstream lines(table);
        std::string result;
        std::string line;
        while (std::getline(lines, line)) {
            const size_t tab = line.find('\t');
            if (m_title.empty() && line.compare(0, tab, "title") == 0 && tab != std::string::npos) {
                m_title = line.substr(tab + 1, line.find_first_of("\t\r", tab + 1) - tab - 1) + " test " +
                          std::to_string(getpid());
                line = "title\t" + m_title + (line.back() == '\r' ? "\r" : "");
            }
            result += line + "\n";
        }
        return result;
    }

    testing_support::TempDir m_root;
    std::string m_title;
    bool m_packed = false;
};

} // namespace private_game
