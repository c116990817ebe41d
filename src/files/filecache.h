// The data archives: one "<archive folder>/<folder>.dat" per top-level data folder
// (the archive folder is "data" in the game), opened the first time a path under that
// folder is asked for, kept open, and served as heap blocks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One directory record, exactly as stored (288 bytes on disk).
struct ArchiveEntry {
    char path[256];          // zero-terminated, backslash separators
    uint32_t offset;         // absolute, a multiple of 32
    uint32_t storedSize;     // length rounded up to 32
    uint32_t length;         // true length (written, never read by the game)
    unsigned char reserved[20];
};

constexpr int kArchiveHeaderSize = 32;
constexpr int kArchiveEntrySize = 288;

struct CachedArchive {
    char name[256] = {};
    FILE* file = nullptr;
    int32_t count = 0;
    std::vector<ArchiveEntry> entries;
    // Case-folded hash of each entry's path, parallel to entries: the directory scan
    // compares these before the paths.
    std::vector<uint32_t> keys;
    ~CachedArchive();
};

class CFileCache {
public:
    // archiveFolder holds the archives: a host path, or a game path in the game folder
    // (sys::SetGameFolder), matched without regard to case like any loose path.
    explicit CFileCache(std::string archiveFolder = "data");
    virtual ~CFileCache();
    CFileCache(const CFileCache&) = delete;
    CFileCache& operator=(const CFileCache&) = delete;

    // The entry's stored bytes (with its zero fill) on the heap, size set to the stored
    // size; null when no archive holds the path. Release with FreeFile. What the lookup
    // finds wrong (a damaged archive opened for it, a short read) goes to the warning
    // channel; a caller that tells it later holds it back with a capture.
    unsigned char* GetFile(const char* path, int32_t* size);
    void FreeFile(unsigned char* block);
    bool HasFile(const char* path);
    // Opens "<archive folder>/<name>.dat"; null when it is open already or cannot be opened.
    CachedArchive* CacheFile(const char* name);
    bool BeginEnum(const char* path);
    // The next entry of the chosen archive whose path contains both a and b.
    bool GetNextEntry(const char* a, char* path, size_t pathSize, const char* b);

private:
    bool MatchesArchive(const char* path, const char* archiveName) const;
    const ArchiveEntry* HasEntry(const char* path, const CachedArchive* archive) const;
    unsigned char* ReadEntry(const char* path, CachedArchive* archive, int32_t* size);
    CachedArchive* ArchiveForPath(const char* path);
    // CacheFile for the path's first folder, without a word when it cannot be an archive name.
    CachedArchive* CacheFirstFolder(const std::string& path);

    std::string m_folder; // where the archives lie
    std::vector<std::unique_ptr<CachedArchive>> m_archives; // in the order opened
    CachedArchive* m_enumArchive = nullptr;
    int32_t m_enumIndex = 0;
};

// The name of the archive that holds a path: its first folder, slashes read as backslashes.
std::string ArchiveNameOf(const char* path);

extern CFileCache* g_FileCache;
