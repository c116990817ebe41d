// A scratch data tree for the benchmarks: written once, packed with the project's
// packer into its data folder, and removed at exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "backend/sys/loosefile.h"
#include "files/packer.h"

class CBenchTree {
public:
    CBenchTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "marrowick-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
    }
    ~CBenchTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    void Write(const std::string& path, const std::string& bytes) const
    {
        const std::filesystem::path full = std::filesystem::path(m_root) / path;
        std::filesystem::create_directories(full.parent_path());
        FILE* file = std::fopen(full.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            std::abort();
        std::fclose(file);
    }
    // Packs the tree, made the game folder for the packer's walk.
    void Pack() const
    {
        const std::string previous = sys::GameFolder();
        sys::SetGameFolder(m_root);
        const bool packed = PackArchives();
        sys::SetGameFolder(previous);
        if (!packed)
            std::abort();
    }
    const std::string& Root() const { return m_root; }
    // The folder of the packed archives, for the cache.
    std::string DataFolder() const { return m_root + "/data"; }

private:
    std::string m_root;
};
