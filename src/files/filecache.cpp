// The data archives: one per top-level data folder, opened lazily by the first
// path under it, kept open for the life of the cache, and served as heap blocks.
// A directory is checked once when its archive opens, so a damaged archive is cut
// to what its file holds and no later lookup reads outside the file.
#include "files/filecache.h"

#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "backend/sys/loosefile.h"
#include "base/warning.h"
#include "files/binaryfile.h"
#include "files/helpers.h"

CFileCache* g_FileCache = nullptr;

CachedArchive::~CachedArchive()
{
    if (file)
        std::fclose(file);
}

namespace {

uint32_t GetU32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// FNV-1a over the ASCII-lowered path: equal without regard to case gives equal keys.
uint32_t FoldedKey(const char* path)
{
    uint32_t key = 2166136261u;
    for (; *path; ++path)
        key = (key ^ static_cast<unsigned char>(LowerAscii(*path))) * 16777619u;
    return key;
}

// Game paths use backslashes; code that writes a slash still finds its entry.
std::string NormalisePath(const char* path)
{
    std::string normal(path ? path : "");
    for (char& c : normal) {
        if (c == '/')
            c = '\\';
    }
    return normal;
}

std::string FirstFolder(const std::string& path)
{
    const size_t slash = path.find('\\');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

// A first-folder name must name a file inside the data folder.
bool IsSafeArchiveName(const char* name)
{
    return name && *name && std::strlen(name) < sizeof(CachedArchive::name) && !std::strchr(name, '/') &&
           !std::strchr(name, '\\') && !std::strstr(name, "..");
}

long FileLength(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(file);
    std::rewind(file);
    return length;
}

void DecodeEntry(const unsigned char* record, ArchiveEntry* entry)
{
    std::memcpy(entry->path, record, sizeof entry->path);
    entry->offset = GetU32(record + 256);
    entry->storedSize = GetU32(record + 260);
    entry->length = GetU32(record + 264);
    std::memcpy(entry->reserved, record + 268, sizeof entry->reserved);
}

// Reads the directory, cutting it to what the file holds; one warning per kind of damage.
void ReadDirectory(CachedArchive* archive, const char* fileName, long fileLength)
{
    if (fileLength < kArchiveHeaderSize)
        Warn(WarnArea::kArchive, "%s: shorter than its header; read as empty", fileName);
    const long long directoryRoom =
        fileLength > kArchiveHeaderSize ? (fileLength - kArchiveHeaderSize) / kArchiveEntrySize : 0;
    if (archive->count < 0) {
        Warn(WarnArea::kArchive, "%s: entry count %d is negative; read as empty", fileName, archive->count);
        archive->count = 0;
    } else if (archive->count > directoryRoom) {
        Warn(WarnArea::kArchive, "%s: entry count %d does not fit the file; cut to %lld", fileName, archive->count,
             directoryRoom);
        archive->count = static_cast<int32_t>(directoryRoom);
    }
    std::vector<unsigned char> records(static_cast<size_t>(archive->count) * kArchiveEntrySize);
    size_t read = 0;
    if (!records.empty() && std::fseek(archive->file, kArchiveHeaderSize, SEEK_SET) == 0)
        read = std::fread(records.data(), kArchiveEntrySize, static_cast<size_t>(archive->count), archive->file);
    if (read < static_cast<size_t>(archive->count)) {
        Warn(WarnArea::kArchive, "%s: directory cut short after %zu of %d entries", fileName, read, archive->count);
        archive->count = static_cast<int32_t>(read);
    }

    int unterminated = 0;
    int outside = 0;
    int cut = 0;
    archive->entries.reserve(read);
    archive->keys.reserve(read);
    for (size_t i = 0; i < read; ++i) {
        ArchiveEntry entry;
        DecodeEntry(records.data() + i * kArchiveEntrySize, &entry);
        if (entry.path[sizeof entry.path - 1] != '\0') {
            entry.path[sizeof entry.path - 1] = '\0';
            ++unterminated;
        }
        if (static_cast<long long>(entry.offset) > fileLength) {
            ++outside;
            continue;
        }
        const long long room = fileLength - static_cast<long long>(entry.offset);
        if (static_cast<long long>(entry.storedSize) > room || entry.storedSize > INT32_MAX) {
            entry.storedSize = static_cast<uint32_t>(room < INT32_MAX ? room : INT32_MAX);
            ++cut;
        }
        archive->entries.push_back(entry);
        archive->keys.push_back(FoldedKey(entry.path));
    }
    archive->count = static_cast<int32_t>(archive->entries.size());
    if (unterminated)
        Warn(WarnArea::kArchive, "%s: %d entry paths lack their terminating zero; cut to 255 characters", fileName,
             unterminated);
    if (outside)
        Warn(WarnArea::kArchive, "%s: %d entries start past the end of the file; left out", fileName, outside);
    if (cut)
        Warn(WarnArea::kArchive, "%s: %d entries run past the end of the file; cut to what is there", fileName,
             cut);
}

} // namespace

std::string ArchiveNameOf(const char* path)
{
    return FirstFolder(NormalisePath(path));
}

CFileCache::CFileCache(std::string archiveFolder) : m_folder(std::move(archiveFolder))
{
}

CFileCache::~CFileCache()
{
    m_enumArchive = nullptr;
    m_archives.clear();
    if (g_FileCache == this)
        g_FileCache = nullptr;
}

bool CFileCache::MatchesArchive(const char* path, const char* archiveName) const
{
    // "scenes" passes for every path that begins "scene": the name less its last letter.
    const size_t nameLength = std::strlen(archiveName);
    if (nameLength < 2)
        return false;
    if (*path == '\\')
        ++path;
    const size_t prefixLength = nameLength - 1;
    for (size_t i = 0; i < prefixLength; ++i) {
        if (path[i] == '\0' || LowerAscii(path[i]) != LowerAscii(archiveName[i]))
            return false;
    }
    return true;
}

const ArchiveEntry* CFileCache::HasEntry(const char* path, const CachedArchive* archive) const
{
    // The first entry from index 0 whose path equals the asked one without regard to case.
    const uint32_t key = FoldedKey(path);
    const size_t count = archive->entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (archive->keys[i] == key && CompareNoCase(archive->entries[i].path, path) == 0)
            return &archive->entries[i];
    }
    return nullptr;
}

unsigned char* CFileCache::ReadEntry(const char* path, CachedArchive* archive, int32_t* size)
{
    const ArchiveEntry* entry = HasEntry(path, archive);
    if (!entry)
        return nullptr;
    const size_t stored = entry->storedSize;
    unsigned char* block = new unsigned char[stored];
    if (stored > 0) {
        const bool read = std::fseek(archive->file, static_cast<long>(entry->offset), SEEK_SET) == 0 &&
                          std::fread(block, stored, 1, archive->file) == 1;
        if (!read) {
            Warn(WarnArea::kArchive, "%s\\%s.dat: short read of %s; refused", m_folder.c_str(), archive->name,
                 entry->path);
            delete[] block;
            return nullptr;
        }
    }
    if (size)
        *size = static_cast<int32_t>(stored);
    return block;
}

CachedArchive* CFileCache::CacheFile(const char* name)
{
    if (!IsSafeArchiveName(name)) {
        Warn(WarnArea::kArchive, "archive name \"%s\" is not a folder name; refused", name ? name : "");
        return nullptr;
    }
    for (const auto& archive : m_archives) {
        if (CompareNoCase(archive->name, name) == 0)
            return nullptr;
    }
    const std::string fileName = m_folder + "\\" + name + ".dat";
    // The folder is the one this cache was given (a host path in the tools and tests);
    // the name was checked above.
    FILE* file = sys::OpenHostFile(fileName.c_str(), "rb");
    if (!file)
        return nullptr;

    DebugNote(WarnArea::kArchive, "%s opened", fileName.c_str());
    auto archive = std::make_unique<CachedArchive>();
    CopyBounded(archive->name, sizeof archive->name, name);
    archive->file = file;
    const long fileLength = FileLength(file);
    ReadInt32(&archive->count, file);
    ReadDirectory(archive.get(), fileName.c_str(), fileLength < 0 ? 0 : fileLength);
    m_archives.push_back(std::move(archive));
    return m_archives.back().get();
}

CachedArchive* CFileCache::CacheFirstFolder(const std::string& path)
{
    // A path whose first folder could name no archive (empty, as after a leading
    // backslash, or climbing with "..") is simply not in one: a sprite or sound then
    // tries its loose file, whose resolver says what is wrong with the path.
    const std::string name = FirstFolder(path);
    return IsSafeArchiveName(name.c_str()) ? CacheFile(name.c_str()) : nullptr;
}

CachedArchive* CFileCache::ArchiveForPath(const char* path)
{
    for (const auto& archive : m_archives) {
        if (MatchesArchive(path, archive->name))
            return archive.get();
    }
    return CacheFirstFolder(path);
}

unsigned char* CFileCache::GetFile(const char* path, int32_t* size)
{
    const std::string normal = NormalisePath(path);
    for (const auto& archive : m_archives) {
        if (!MatchesArchive(normal.c_str(), archive->name))
            continue;
        if (unsigned char* block = ReadEntry(normal.c_str(), archive.get(), size))
            return block;
    }
    CachedArchive* archive = CacheFirstFolder(normal);
    return archive ? ReadEntry(normal.c_str(), archive, size) : nullptr;
}

void CFileCache::FreeFile(unsigned char* block)
{
    delete[] block;
}

bool CFileCache::HasFile(const char* path)
{
    const std::string normal = NormalisePath(path);
    const CachedArchive* archive = ArchiveForPath(normal.c_str());
    return archive && HasEntry(normal.c_str(), archive);
}

bool CFileCache::BeginEnum(const char* path)
{
    m_enumIndex = 0;
    m_enumArchive = ArchiveForPath(NormalisePath(path).c_str());
    return m_enumArchive != nullptr;
}

bool CFileCache::GetNextEntry(const char* a, char* path, size_t pathSize, const char* b)
{
    if (!m_enumArchive)
        return false;
    const std::string partA = NormalisePath(a);
    const std::string partB = NormalisePath(b);
    const int32_t count = static_cast<int32_t>(m_enumArchive->entries.size());
    while (m_enumIndex < count) {
        const ArchiveEntry& entry = m_enumArchive->entries[m_enumIndex++];
        if (ContainsNoCase(entry.path, partB.c_str()) && ContainsNoCase(entry.path, partA.c_str())) {
            CopyBounded(path, pathSize, entry.path);
            return true;
        }
    }
    return false;
}
