// Fixtures shared by the archive suites: loose trees packed by the project's own
// packer, and a cache over the tree's archive folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/filecache.h"
#include "files/packer.h"
#include "support/managers.h"
#include "support/support.h"

namespace archive_fixture {

struct LooseFile {
    std::string path; // relative to the tree's root, with slashes
    std::string bytes;
};

// Recognisable non-zero bytes, so zero fill cannot pass for content.
inline std::string Pattern(size_t length, int seed)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>('A' + (i * 7 + seed) % 26);
    return bytes;
}

inline void WriteTree(const std::string& root, const std::vector<LooseFile>& files)
{
    for (const LooseFile& file : files)
        testing_support::WriteFile(root + "/" + file.path, file.bytes);
}

// Packs the tree at root as the build does; false when the packer reported a fault.
inline bool PackTree(const std::string& root)
{
    testing_support::ScopedGameFolder here(root);
    return PackArchives();
}

// The stored form of a file: its bytes, then zeros up to the next multiple of 32.
inline std::string Stored(const std::string& bytes)
{
    return bytes + std::string(RoundUp32(static_cast<uint32_t>(bytes.size())) - bytes.size(), '\0');
}

// A cache over root's data folder, as the game's over its own.
class CacheIn {
public:
    explicit CacheIn(const std::string& root) : m_cache(testing_support::MakeInstalled<CFileCache>(root + "/data")) {}
    CFileCache& Cache() { return *m_cache; }

    // The block for path as bytes; found is false when GetFile gave null.
    std::string Get(const std::string& path, bool* found = nullptr)
    {
        int32_t size = -1;
        unsigned char* block = m_cache->GetFile(path.c_str(), &size);
        if (found)
            *found = block != nullptr;
        if (!block)
            return {};
        std::string bytes(reinterpret_cast<const char*>(block), static_cast<size_t>(size));
        m_cache->FreeFile(block);
        return bytes;
    }

private:
    std::unique_ptr<CFileCache> m_cache;
};

} // namespace archive_fixture
