// Helpers shared by every test suite: temporary folders, files, the game folder,
// running the project's tools, and where the packed sample game lives.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Makes path the game folder of loose files (and so of the default archive folder,
// "data" in it) for the life of the object; the working directory stays as it is.
class ScopedGameFolder {
public:
    explicit ScopedGameFolder(const std::string& path);
    ~ScopedGameFolder();
    ScopedGameFolder(const ScopedGameFolder&) = delete;
    ScopedGameFolder& operator=(const ScopedGameFolder&) = delete;

private:
    std::string m_previous;
};

// Writes bytes to a file, creating the folders on its path.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);
void RemoveTree(const std::string& path);
void MakeDirs(const std::string& path);

// A small tmpfs mounted over a folder (made when missing) for the life of the object,
// so that writes there can be made to fail for real: as root a read-only mode bit
// stops no write, a read-only or full file system does. Mounting needs the right to
// mount; without it Mounted() is false and Why() says why, for the test's skip.
class CScratchMount {
public:
    CScratchMount(const std::string& folder, size_t bytes);
    ~CScratchMount();
    CScratchMount(const CScratchMount&) = delete;
    CScratchMount& operator=(const CScratchMount&) = delete;
    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    // Every write on the mount fails from now on (EROFS).
    bool MakeReadOnly();
    // Every free block taken by one file, "filler" in the folder: the next write that
    // needs a block fails (ENOSPC); making an empty file still works.
    bool Fill();

private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_why;
};

// Runs a shell command; returns its exit status (or -1) and fills its standard output.
int RunCommand(const std::string& command, std::string* output = nullptr);
// For a forked child: becomes binary, started in folder by the shell, as a player
// starts the game in its folder; returns only when that fails.
void ExecInFolder(const std::string& folder, const std::string& binary);

// A binary of build/bin, and the packed sample game's folder.
std::string BinPath(const std::string& name);
std::string GameDir();
std::string SourceDir();

// Whether a thread may have a standard error of its own here (a sandbox may refuse
// it): without one, no picture worker decodes and the main thread decodes them all.
bool PictureWorkersDecode();

// Built with the address checker, a process's resident memory holds the checker's
// shadow and its quarantine of freed blocks, which grow with every block freed: bounds
// on the game's own memory are not measured there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kResidentMemoryIsTheCheckers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kResidentMemoryIsTheCheckers = true;
#else
inline constexpr bool kResidentMemoryIsTheCheckers = false;
#endif
#else
inline constexpr bool kResidentMemoryIsTheCheckers = false;
#endif

// This process's open file descriptors and resident memory in bytes, from /proc.
int OpenDescriptorCount();
long long ResidentBytes();
// Runs body in a forked child process and gives the child's peak resident memory
// above what it held when body began (bytes), or -1 when the child failed: a test
// failure inside body, or an end other than returning. The child's failures are
// printed there as they happen.
long long PeakResidentGrowthInChild(const std::function<void()>& body);

// Little-endian field writers for hand-built fixtures.
void PutU32(std::string& bytes, size_t offset, unsigned int value);
void PutI16(std::string& bytes, size_t offset, int value);
unsigned int GetU32(const std::string& bytes, size_t offset);

} // namespace testing_support
