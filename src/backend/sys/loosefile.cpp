// Loose-file paths: the game names files with backslashes and without regard to
// letter case. Each component is looked up in its folder: an exact match first,
// else the byte-wise first entry that equals it ignoring ASCII case, so the answer
// does not depend on the order of the listing. Relative paths start in the game
// folder, so a caller names a tree without changing the working directory. Paths
// from data never leave that folder: an absolute path or a ".." component is refused.
#include "backend/sys/loosefile.h"

#include "backend/sys/ascii.h"
#include "base/warning.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace sys {
namespace {

std::string g_gameFolder; // empty: the working directory

// A link counts as there even when it leads nowhere.
bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string HostForm(const char* gamePath)
{
    std::string path(gamePath);
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The name of the entry of folder that matches name ignoring case; false when none does.
bool MatchInFolder(const std::string& folder, const std::string& name, std::string* match)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        if (!sys::EqualsNoCaseAscii(candidate, name))
            continue;
        if (!found || candidate < std::string_view(*match)) {
            *match = std::string(candidate);
            found = true;
        }
    }
    closedir(dir);
    return found;
}

// Resolves each component of the relative or absolute host path in turn.
bool ResolveComponents(const std::string& path, std::string* hostPath)
{
    std::string resolved;
    if (!path.empty() && path[0] == '/')
        resolved.push_back('/');
    for (const std::string& part : SplitComponents(path)) {
        std::string next = Join(resolved, part);
        if (part != "." && part != ".." && !Exists(next)) {
            std::string match;
            if (!MatchInFolder(resolved, part, &match))
                return false;
            next = Join(resolved, match);
        }
        resolved = next;
    }
    *hostPath = resolved.empty() ? std::string(1, '.') : resolved;
    return true;
}

// A relative host path as it lies in the game folder.
std::string InGameFolder(const std::string& path)
{
    if (g_gameFolder.empty() || (!path.empty() && path[0] == '/'))
        return path;
    return Join(g_gameFolder, path);
}

bool IsWriteMode(const char* mode)
{
    return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a'));
}

// Whether a path from data stays in the game folder; warns when it does not. A
// leading backslash counts as absolute too: it is one after the slashes are put in.
bool StaysInGameFolder(const char* gamePath)
{
    const std::string path = HostForm(gamePath);
    bool stays = path.empty() || path[0] != '/';
    for (const std::string& part : SplitComponents(path))
        stays = stays && part != "..";
    if (!stays)
        Warn(WarnArea::kFiles, "data path \"%s\" leads outside the game folder; refused", gamePath);
    return stays;
}

bool Resolve(const char* path, std::string* hostPath)
{
    if (!path || !*path)
        return false;
    const std::string inFolder = InGameFolder(HostForm(path));
    if (Exists(inFolder)) {
        // Fast path: the file is there as named.
        if (hostPath)
            *hostPath = inFolder;
        return true;
    }
    std::string resolved;
    if (!ResolveComponents(inFolder, &resolved))
        return false;
    if (hostPath)
        *hostPath = resolved;
    return true;
}

FILE* Open(const char* path, const char* mode)
{
    if (!path || !*path || !mode)
        return nullptr;
    std::string hostPath;
    if (Resolve(path, &hostPath))
        return std::fopen(hostPath.c_str(), mode);
    if (!IsWriteMode(mode)) {
        errno = ENOENT;
        return nullptr;
    }
    // A new file: resolve its folder and keep the file name as given.
    const std::string hostForm = HostForm(path);
    const size_t slash = hostForm.rfind('/');
    if (slash == std::string::npos)
        return std::fopen(InGameFolder(hostForm).c_str(), mode);
    const std::string folderPart = slash == 0 ? "/" : hostForm.substr(0, slash);
    std::string folder;
    if (!Resolve(folderPart.c_str(), &folder)) {
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(Join(folder, hostForm.substr(slash + 1)).c_str(), mode);
}

} // namespace

void SetGameFolder(const std::string& folder)
{
    g_gameFolder = folder;
}

bool NameGameFolderByPath()
{
    if (!g_gameFolder.empty())
        return false;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error || here.empty())
        return false;
    g_gameFolder = here.string();
    return true;
}

const std::string& GameFolder()
{
    return g_gameFolder;
}

std::string GameFolderPath(const char* gamePath)
{
    return InGameFolder(HostForm(gamePath ? gamePath : ""));
}

bool ResolveLoosePath(const char* gamePath, std::string* hostPath)
{
    if (!gamePath || !*gamePath || !StaysInGameFolder(gamePath))
        return false;
    return Resolve(gamePath, hostPath);
}

FILE* OpenLooseFile(const char* gamePath, const char* mode)
{
    if (!gamePath || !*gamePath)
        return nullptr;
    if (!StaysInGameFolder(gamePath)) {
        errno = EACCES;
        return nullptr;
    }
    return Open(gamePath, mode);
}

bool ResolveHostPath(const char* path, std::string* hostPath)
{
    return Resolve(path, hostPath);
}

FILE* OpenHostFile(const char* path, const char* mode)
{
    return Open(path, mode);
}

} // namespace sys
