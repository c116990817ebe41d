/*
 * Gives tests their surroundings on Linux: scratch folders and files, a small file system whose
 * writes can be made to fail, shell commands, process measurements from /proc, and byte fields for
 * fixtures. The temporary folder, game folder and mount are guard objects that undo in their
 * destructor what their constructor did. The memory measurement runs its body in a forked child
 * and carries one number back through a pipe, so the parent's own peak does not count.
 */
#include "support/support.h"

#include <gtest/gtest.h>

#include "backend/sys/errorcapture.h"
#include "backend/sys/loosefile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "marrowick-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp writes the chosen name over the X's in place, hence the writable, null-terminated
    // copy.
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    // The error code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

// The old folder is saved before the body replaces it, so nested guards restore correctly when
// destroyed in reverse order.
ScopedGameFolder::ScopedGameFolder(const std::string& path) : m_previous(sys::GameFolder())
{
    sys::SetGameFolder(path);
}

ScopedGameFolder::~ScopedGameFolder()
{
    sys::SetGameFolder(m_previous);
}

bool PictureWorkersDecode()
{
    bool began = false;
    std::thread probe([&began] { began = sys::CThreadErrorCapture().Begin(); });
    // Joining first makes the thread's write to began visible here.
    probe.join();
    return began;
}

void MakeDirs(const std::string& path)
{
    fs::create_directories(path);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::path p(path);
    // A bare file name has an empty parent, which create_directories would reject.
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PathExists(const std::string& path)
{
    return fs::exists(path);
}

void RemoveTree(const std::string& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

CScratchMount::CScratchMount(const std::string& folder, size_t bytes) : m_folder(folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string size = "size=" + std::to_string(bytes) + ",mode=0700";
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0)
        m_mounted = true;
    else
        m_why = "cannot mount a tmpfs over " + folder + ": " + std::strerror(errno);
}

CScratchMount::~CScratchMount()
{
    // MNT_DETACH unmounts even while a file there is still open.
    if (m_mounted)
        umount2(m_folder.c_str(), MNT_DETACH);
}

bool CScratchMount::MakeReadOnly()
{
    // A remount replaces the flags, so nosuid and nodev are given again. It fails while a file on
    // the mount is open for writing.
    return m_mounted && mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                              nullptr) == 0;
}

bool CScratchMount::Fill()
{
    if (!m_mounted)
        return false;
    const int fd = open((m_folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string block(4096, 'f');
    int error = 0;
    // Short writes just continue; the loop ends only on an error other than EINTR, and only ENOSPC
    // counts as full.
    for (;;) {
        const ssize_t written = write(fd, block.data(), block.size());
        if (written < 0) {
            error = errno;
            if (error == EINTR)
                continue;
            break;
        }
    }
    close(fd);
    return error == ENOSPC;
}

int RunCommand(const std::string& command, std::string* output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    // Reading to the end before pclose keeps a command with much output from blocking on a full
    // pipe.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    int status = pclose(pipe);
    if (output)
        *output = text;
    // A shell ended by a signal has no exit status and gives -1, though its output is still handed
    // over.
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int OpenDescriptorCount()
{
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error))
        ++count;
    return count - 1; // the listing's own
}

namespace {

// A "Vm..." line of /proc/self/status, in bytes.
long long StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        // The colon makes the whole field name match. atoll skips the blanks and stops at the
        // unit: "VmRSS:  2048 kB" gives 2048 * 1024 = 2097152.
        if (line.compare(0, key.size(), key) == 0)
            return std::atoll(line.c_str() + key.size()) * 1024;
    }
    return -1;
}

} // namespace

long long ResidentBytes()
{
    return StatusBytes("VmRSS");
}

long long PeakResidentGrowthInChild(const std::function<void()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    // Unflushed output would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        close(channel[0]);
        // Resets the peak to what the child holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long long before = ResidentBytes();
        body();
        long long growth = StatusBytes("VmHWM") - before;
        // The child inherits the test's state, so a failure recorded before the fork also gives
        // -1.
        if (::testing::Test::HasFailure())
            growth = -1;
        const ssize_t written = write(channel[1], &growth, sizeof growth);
        std::fflush(nullptr);
        // _exit skips the exit handlers inherited from the parent, and does not flush, hence the
        // flush above.
        _exit(written == sizeof growth ? 0 : 1);
    }
    // With this end left open, the read below would wait forever if the child died before writing.
    close(channel[1]);
    long long growth = -1;
    if (read(channel[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return growth;
}

void ExecInFolder(const std::string& folder, const std::string& binary)
{
    // The paths travel as arguments, so blanks or quotes in them are not parsed as shell text.
    // exec keeps the child's process id.
    execl("/bin/sh", "sh", "-c", "cd \"$0\" && exec \"$1\"", folder.c_str(), binary.c_str(),
          static_cast<char*>(nullptr));
}

std::string BinPath(const std::string& name)
{
    return std::string(MARROWICK_BIN_DIR) + "/" + name;
}

std::string GameDir()
{
    return MARROWICK_GAME_DIR;
}

std::string SourceDir()
{
    return MARROWICK_SOURCE_DIR;
}

void PutU32(std::string& bytes, size_t offset, unsigned int value)
{
    if (bytes.size() < offset + 4)
        bytes.resize(offset + 4, '\0');
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutI16(std::string& bytes, size_t offset, int value)
{
    if (bytes.size() < offset + 2)
        bytes.resize(offset + 2, '\0');
    // Only the low 16 bits are kept: -2 is stored as FE FF.
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

unsigned int GetU32(const std::string& bytes, size_t offset)
{
    unsigned int value = 0;
    // Without the unsigned char step a byte such as 0x80 could sign-extend over the higher bytes.
    // at() throws when the field runs past the end.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<unsigned int>(static_cast<unsigned char>(bytes.at(offset + i))) << (8 * i);
    return value;
}

} // namespace testing_support
