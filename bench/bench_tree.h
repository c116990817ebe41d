// A scratch data tree for the benchmarks: written once, packed with the project's
// packer, and removed at exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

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
    // Packs the tree and makes it the working directory, as the game's folder is.
    void PackAndEnter() const
    {
        if (chdir(m_root.c_str()) != 0 || !PackArchives())
            std::abort();
    }
    const std::string& Root() const { return m_root; }

private:
    std::string m_root;
};
