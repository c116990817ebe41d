// Shared by the tools that read an archive through the game's own reader: an empty
// scratch folder, or one whose only entry is a link to the archive asked for, named
// <name>.dat as the game's lookup expects. Given to the cache as its archive folder,
// no other archive can answer and the archive's own file name does not matter; made
// the game folder, no loose file is found.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// An entry path begins with its archive's folder name, as the game asks for it; one
// that begins with a separator names no archive. False, with a message, for such a path.
inline bool CheckEntryPath(const char* tool, const char* entryPath)
{
    if (entryPath && *entryPath && *entryPath != '\\' && *entryPath != '/')
        return true;
    std::fprintf(stderr, "%s: \"%s\": an entry path begins with its folder name, as in text\\interface.txt\n",
                 tool, entryPath ? entryPath : "");
    return false;
}

class CScratchFolder {
public:
    // tool names the messages ("archive-tool", "scene-tool").
    explicit CScratchFolder(const char* tool) : m_tool(tool) {}
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // Makes the empty folder.
    bool Make()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + m_tool + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "%s: cannot make a scratch folder: %s\n", m_tool, std::strerror(errno));
            return false;
        }
        m_path = pattern;
        return true;
    }

    // Makes the folder with archivePath linked as <name>.dat.
    bool MakeWithArchive(const char* archivePath, const std::string& name)
    {
        char real[PATH_MAX];
        struct stat info;
        if (!realpath(archivePath, real) || stat(real, &info) != 0 || !S_ISREG(info.st_mode)) {
            std::fprintf(stderr, "%s: %s: no such archive file\n", m_tool, archivePath);
            return false;
        }
        if (name.empty() || !Make())
            return false;
        m_link = m_path + "/" + name + ".dat";
        if (symlink(real, m_link.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot prepare %s: %s\n", m_tool, archivePath, std::strerror(errno));
            return false;
        }
        return true;
    }

    const std::string& Path() const { return m_path; }

    ~CScratchFolder()
    {
        if (m_path.empty())
            return;
        if (!m_link.empty())
            unlink(m_link.c_str());
        rmdir(m_path.c_str());
    }

private:
    const char* m_tool;
    std::string m_path;
    std::string m_link;
};
