// Shared by the tools that read an archive through the game's own reader: the cache
// opens "data/<name>.dat" in the working directory, so a tool works in an empty
// scratch folder whose data/ holds only a link to the archive asked for. No other
// archive can then answer, and the archive's own file name does not matter.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class CScratchFolder {
public:
    // tool names the messages ("archive-tool", "scene-tool").
    explicit CScratchFolder(const char* tool) : m_tool(tool) {}
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // Makes the folder and enters it.
    bool Enter()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + m_tool + "-XXXXXX";
        if (!mkdtemp(pattern.data()) || !getcwd(m_previous, sizeof m_previous) || chdir(pattern.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot make a scratch folder: %s\n", m_tool, std::strerror(errno));
            return false;
        }
        m_path = pattern;
        return true;
    }

    // Enters the folder with archivePath linked as data/<name>.dat.
    bool EnterWithArchive(const char* archivePath, const std::string& name)
    {
        char real[PATH_MAX];
        struct stat info;
        if (!realpath(archivePath, real) || stat(real, &info) != 0 || !S_ISREG(info.st_mode)) {
            std::fprintf(stderr, "%s: %s: no such archive file\n", m_tool, archivePath);
            return false;
        }
        if (name.empty() || !Enter())
            return false;
        m_link = m_path + "/data/" + name + ".dat";
        if (mkdir((m_path + "/data").c_str(), 0700) != 0 || symlink(real, m_link.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot prepare %s: %s\n", m_tool, archivePath, std::strerror(errno));
            return false;
        }
        return true;
    }

    ~CScratchFolder()
    {
        if (m_path.empty())
            return;
        if (chdir(m_previous) != 0)
            std::fprintf(stderr, "%s: cannot return to %s\n", m_tool, m_previous);
        if (!m_link.empty())
            unlink(m_link.c_str());
        rmdir((m_path + "/data").c_str());
        rmdir(m_path.c_str());
    }

private:
    const char* m_tool;
    std::string m_path;
    std::string m_link;
    char m_previous[PATH_MAX] = {};
};
