// archive-tool: packs a loose data tree into its data archives and lists or extracts
// an archive's entries. Listing and extracting go through the game's own reader
// (CFileCache and the data streams), so what the tool shows is what the game reads.
//
//   archive-tool pack ROOT               packs ROOT's five data folders into ROOT/data/*.dat
//   archive-tool list ARCHIVE            one line per entry: path, offset, stored size, true length
//   archive-tool extract ARCHIVE PATH    the entry's stored bytes to standard output
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "backend/sys/loosefile.h"
#include "files/datastream.h"
#include "files/filecache.h"
#include "files/helpers.h"
#include "files/packer.h"

#include "common/scratchfolder.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: archive-tool pack ROOT\n"
                 "       archive-tool list ARCHIVE\n"
                 "       archive-tool extract ARCHIVE PATH\n");
    return 2;
}

int Pack(const char* root)
{
    struct stat info;
    if (stat(root, &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "archive-tool: %s: no such folder\n", root);
        return 1;
    }
    sys::SetGameFolder(root);
    if (!PackArchives()) {
        std::fprintf(stderr, "archive-tool: packing %s failed\n", root);
        return 1;
    }
    return 0;
}

// The archive asked for, opened by the game's cache over a scratch folder. The link is
// named after the first folder of the entry to extract, as the game's lookup expects,
// else after the file.
class CArchiveView {
public:
    bool Open(const char* archivePath, const char* entryPath = nullptr)
    {
        if (entryPath && !CheckEntryPath("archive-tool", entryPath))
            return false;
        const std::string name = entryPath ? ArchiveNameOf(entryPath) : FileStem(archivePath);
        if (!m_scratch.MakeWithArchive(archivePath, name))
            return false;
        m_cache = std::make_unique<CFileCache>(m_scratch.Path());
        g_FileCache = m_cache.get();
        m_archive = m_cache->CacheFile(name.c_str());
        if (!m_archive) {
            std::fprintf(stderr, "archive-tool: %s cannot be opened as an archive\n", archivePath);
            return false;
        }
        return true;
    }

    const CachedArchive* Archive() const { return m_archive; }

private:
    // The archive's file name less ".dat".
    static std::string FileStem(const char* archivePath)
    {
        const char* slash = std::strrchr(archivePath, '/');
        std::string base = slash ? slash + 1 : archivePath;
        if (base.size() > 4 && EqualsNoCase(std::string_view(base).substr(base.size() - 4), ".dat"))
            base.resize(base.size() - 4);
        return base;
    }

    CScratchFolder m_scratch{"archive-tool"};
    std::unique_ptr<CFileCache> m_cache; // closes the archive before the link goes
    CachedArchive* m_archive = nullptr;
};

int List(const char* archivePath)
{
    CArchiveView view;
    if (!view.Open(archivePath))
        return 1;
    for (const ArchiveEntry& entry : view.Archive()->entries)
        std::printf("%s\t%u\t%u\t%u\n", entry.path, entry.offset, entry.storedSize, entry.length);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Extract(const char* archivePath, const char* path)
{
    CArchiveView view;
    if (!view.Open(archivePath, path))
        return 1;
    CDataStream* stream = OpenDataStream(path, "rb");
    if (!stream) {
        std::fprintf(stderr, "archive-tool: %s: no entry %s\n", archivePath, path);
        return 1;
    }
    unsigned char buffer[65536];
    bool good = true;
    size_t n;
    while (good && (n = ReadDataStream(buffer, 1, sizeof buffer, stream)) > 0)
        good = std::fwrite(buffer, 1, n, stdout) == n;
    CloseDataStream(stream);
    good = std::fflush(stdout) == 0 && good;
    if (!good) {
        std::fprintf(stderr, "archive-tool: cannot write to standard output\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "pack") == 0)
        return Pack(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return List(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "extract") == 0)
        return Extract(argv[2], argv[3]);
    return Usage();
}
