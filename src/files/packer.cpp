// The packing routine. It collects a folder's files first and then writes the
// archive, so the directory holds exactly the files walked; it refuses paths the
// reader could not serve (too long, a backslash inside a name, two names that differ
// only in letter case) and reports files it cannot read. The order of the files is
// fixed (ASCII case-insensitive, ties byte-wise), so an archive is the same on every machine.
#include "files/packer.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backend/sys/appdata.h"
#include "backend/sys/loosefile.h"
#include "files/helpers.h"

namespace {

const char* const kPackedFolders[] = {"interface", "inventory", "scenes", "sounds", "text"};
const char* const kWorkingFileMarks[] = {".scc", ".psd", ".db", ".xls", ".wav", ".mp3", ".sfl"};
constexpr size_t kMaxPathLength = sizeof(ArchiveEntry::path) - 1;
// The reader holds an entry's stored size in an int32 and cuts larger ones, so the
// longest file it serves whole is the largest multiple of 32 below 2 GiB.
constexpr uint64_t kMaxEntryLength = 0x7FFFFFE0u;

// One line of the packer's report on standard error: the archive tool's own output
// (each fault it met, as "pack: ..."), not an engine warning.
__attribute__((format(printf, 1, 2))) void Report(const char* format, ...)
{
    va_list values, copy;
    va_start(values, format);
    va_copy(copy, values);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, values);
    va_end(values);
    std::fprintf(stderr, "pack: %s\n", text.c_str());
}

void PutU32(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

void EncodeEntry(const ArchiveEntry& entry, unsigned char* record)
{
    std::memset(record, 0, kArchiveEntrySize);
    std::memcpy(record, entry.path, sizeof entry.path);
    PutU32(record + 256, entry.offset);
    PutU32(record + 260, entry.storedSize);
    PutU32(record + 264, entry.length);
    std::memcpy(record + 268, entry.reserved, sizeof entry.reserved);
}

bool ListingOrder(const std::string& a, const std::string& b)
{
    const int folded = CompareNoCase(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
}

std::vector<std::string> ListFolder(const std::string& hostPath)
{
    std::vector<std::string> names;
    DIR* dir = opendir(hostPath.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), ListingOrder);
    return names;
}

enum class EntryKind { File, Folder, Skipped };

// Folders are entered, but never through a link (a loop would never end); a link to
// a file, or one that leads nowhere, counts as a file (the latter is then unreadable).
EntryKind Classify(const std::string& hostPath)
{
    struct stat info;
    if (lstat(hostPath.c_str(), &info) != 0)
        return EntryKind::File;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    if (S_ISREG(info.st_mode))
        return EntryKind::File;
    if (S_ISLNK(info.st_mode)) {
        struct stat target;
        if (stat(hostPath.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
            Report("%s is a link to a folder; not followed", hostPath.c_str());
            return EntryKind::Skipped;
        }
        return EntryKind::File;
    }
    Report("%s is not a regular file; left out", hostPath.c_str());
    return EntryKind::Skipped;
}

// A file the reader would serve cut short.
bool TooLong(uint64_t length, const std::string& hostPath)
{
    if (length <= kMaxEntryLength)
        return false;
    Report("%s: %llu bytes, more than an archive entry holds (%llu)", hostPath.c_str(),
           static_cast<unsigned long long>(length), static_cast<unsigned long long>(kMaxEntryLength));
    return true;
}

// Checks the collected paths and the sizes of the files; prints each refusal.
bool CheckFiles(const std::vector<PackFile>& files)
{
    bool good = true;
    for (const PackFile& file : files) {
        if (file.path.size() > kMaxPathLength) {
            Report("%s: path longer than %zu characters", file.path.c_str(), kMaxPathLength);
            good = false;
        }
        struct stat info;
        if (stat(file.hostPath.c_str(), &info) == 0 && TooLong(static_cast<uint64_t>(info.st_size), file.hostPath))
            good = false;
    }
    std::vector<const PackFile*> sorted;
    for (const PackFile& file : files)
        sorted.push_back(&file);
    std::sort(sorted.begin(), sorted.end(), [](const PackFile* a, const PackFile* b) {
        return ListingOrder(a->path, b->path);
    });
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (EqualsNoCase(sorted[i - 1]->path, sorted[i]->path)) {
            Report("%s and %s differ only in letter case; one could never be read",
                   sorted[i - 1]->path.c_str(), sorted[i]->path.c_str());
            good = false;
        }
    }
    return good;
}

bool MakeDataFolder()
{
    std::string existing;
    if (sys::ResolveLoosePath("data", &existing))
        return true;
    if (mkdir(sys::GameFolderPath("data").c_str(), 0777) == 0 || errno == EEXIST)
        return true;
    Report("cannot create the folder data: %s", std::strerror(errno));
    return false;
}

bool WriteZeros(FILE* archive, size_t count)
{
    static const unsigned char zeros[4096] = {};
    while (count > 0) {
        const size_t n = count < sizeof zeros ? count : sizeof zeros;
        if (std::fwrite(zeros, 1, n, archive) != n)
            return false;
        count -= n;
    }
    return true;
}

bool WriteHeader(FILE* archive, int32_t count)
{
    unsigned char header[kArchiveHeaderSize] = {};
    PutU32(header, static_cast<uint32_t>(count));
    return std::fwrite(header, sizeof header, 1, archive) == 1;
}

bool WriteDirectory(FILE* archive, const std::vector<ArchiveEntry>& directory)
{
    if (std::fseek(archive, kArchiveHeaderSize, SEEK_SET) != 0)
        return false;
    unsigned char record[kArchiveEntrySize];
    for (const ArchiveEntry& entry : directory) {
        EncodeEntry(entry, record);
        if (std::fwrite(record, sizeof record, 1, archive) != 1)
            return false;
    }
    return true;
}

} // namespace

uint64_t RoundUp32(uint32_t length)
{
    return (static_cast<uint64_t>(length) + 31u) & ~uint64_t{31};
}

bool IsPackedFile(const char* name)
{
    for (const char* mark : kWorkingFileMarks) {
        if (ContainsNoCase(name, mark))
            return false;
    }
    return true;
}

bool PackSubfolder(const std::string& folderPath, const std::string& hostPath, std::vector<PackFile>& files)
{
    bool good = true;
    for (const std::string& name : ListFolder(hostPath)) {
        const std::string entryHost = hostPath + "/" + name;
        const EntryKind kind = Classify(entryHost);
        if (kind == EntryKind::Skipped)
            continue;
        if (kind == EntryKind::Folder && EqualsNoCase(name, "psd"))
            continue;
        if (kind == EntryKind::File && !IsPackedFile(name.c_str()))
            continue;
        if (name.find('\\') != std::string::npos) {
            Report("%s: a backslash inside a name would split the path", entryHost.c_str());
            good = false;
            continue;
        }
        const std::string entryPath = folderPath + "\\" + name;
        if (kind == EntryKind::Folder)
            good = PackSubfolder(entryPath, entryHost, files) && good;
        else
            files.push_back(PackFile{entryPath, entryHost});
    }
    return good;
}

int CountPackFiles(const char* folderPath)
{
    std::string hostPath;
    if (!sys::ResolveLoosePath(folderPath, &hostPath))
        return 0;
    std::vector<PackFile> files;
    PackSubfolder(folderPath, hostPath, files);
    return static_cast<int>(files.size());
}

bool AddPackedFile(FILE* archive, std::vector<ArchiveEntry>& directory, const PackFile& file, uint32_t& dataOffset)
{
    FILE* input = std::fopen(file.hostPath.c_str(), "rb");
    if (!input) {
        Report("cannot read %s: %s; left out", file.hostPath.c_str(), std::strerror(errno));
        return false;
    }
    long length = -1;
    if (std::fseek(input, 0, SEEK_END) == 0)
        length = std::ftell(input);
    std::rewind(input);
    if (length < 0) {
        Report("cannot read %s; left out", file.hostPath.c_str());
        std::fclose(input);
        return false;
    }
    // The size was checked when the folder was walked; a file that grew since is left out.
    if (TooLong(static_cast<uint64_t>(length), file.hostPath)) {
        std::fclose(input);
        return false;
    }
    const uint64_t stored = RoundUp32(static_cast<uint32_t>(length));
    if (dataOffset + stored > UINT32_MAX) {
        Report("%s does not fit a 32-bit archive; left out", file.hostPath.c_str());
        std::fclose(input);
        return false;
    }
    std::vector<unsigned char> buffer(static_cast<size_t>(stored), 0);
    const size_t read = length > 0 ? std::fread(buffer.data(), 1, static_cast<size_t>(length), input) : 0;
    const bool readError = std::ferror(input) != 0;
    std::fclose(input);
    if (readError || read != static_cast<size_t>(length)) {
        Report("cannot read %s whole; left out", file.hostPath.c_str());
        return false;
    }
    if (!buffer.empty() && std::fwrite(buffer.data(), buffer.size(), 1, archive) != 1) {
        Report("cannot write the data of %s", file.path.c_str());
        return false;
    }
    ArchiveEntry entry;
    std::memset(&entry, 0, sizeof entry);
    CopyBounded(entry.path, sizeof entry.path, file.path);
    entry.offset = dataOffset;
    entry.storedSize = static_cast<uint32_t>(stored);
    entry.length = static_cast<uint32_t>(length);
    directory.push_back(entry);
    dataOffset += static_cast<uint32_t>(stored);
    return true;
}

namespace {

// Where the folder's archive goes: the existing file when there is one (whatever its
// letter case), else "<name>.dat" in the data folder.
std::string ArchiveHostPath(const char* name)
{
    const std::string gamePath = std::string("data\\") + name + ".dat";
    std::string hostPath;
    if (sys::ResolveLoosePath(gamePath.c_str(), &hostPath))
        return hostPath;
    std::string folder;
    if (!sys::ResolveLoosePath("data", &folder))
        folder = sys::GameFolderPath("data");
    return folder + "/" + name + ".dat";
}

// A folder that once had files and has none now must not leave its old archive for
// the game to read.
void RemoveStaleArchive(const char* name)
{
    const std::string gamePath = std::string("data\\") + name + ".dat";
    std::string hostPath;
    if (!sys::ResolveLoosePath(gamePath.c_str(), &hostPath))
        return;
    if (sys::RemoveFile(hostPath))
        Report("%s has no files to pack; %s removed", name, gamePath.c_str());
    else
        Report("%s has no files to pack, but %s cannot be removed: %s", name,
               gamePath.c_str(), std::strerror(errno));
}

// Writes the archive of files into an open file; false when the file could not be
// written. allAdded is false when a file was left out.
bool WriteArchive(FILE* archive, const std::vector<PackFile>& files, uint32_t directoryEnd, bool* allAdded)
{
    const int32_t count = static_cast<int32_t>(files.size());
    bool good = WriteHeader(archive, count) &&
                WriteZeros(archive, static_cast<size_t>(count) * kArchiveEntrySize);
    std::vector<ArchiveEntry> directory;
    directory.reserve(files.size());
    uint32_t dataOffset = directoryEnd;
    *allAdded = true;
    for (size_t i = 0; good && i < files.size(); ++i) {
        *allAdded = AddPackedFile(archive, directory, files[i], dataOffset) && *allAdded;
        good = std::ferror(archive) == 0;
    }
    good = good && WriteDirectory(archive, directory);
    // Files left out: the header counts the entries present; their slots stay unread.
    if (good && directory.size() < files.size()) {
        good = std::fseek(archive, 0, SEEK_SET) == 0 &&
               WriteHeader(archive, static_cast<int32_t>(directory.size()));
    }
    return good && std::fflush(archive) == 0 && fsync(fileno(archive)) == 0;
}

} // namespace

bool PackFolder(const char* name)
{
    std::string hostPath;
    if (!sys::ResolveLoosePath(name, &hostPath))
        return true;
    std::vector<PackFile> files;
    const bool walked = PackSubfolder(name, hostPath, files);
    if (!walked || !CheckFiles(files)) {
        Report("data\\%s.dat not written", name);
        return false;
    }
    if (files.empty()) {
        RemoveStaleArchive(name);
        return true;
    }
    const uint64_t directoryEnd = kArchiveHeaderSize + static_cast<uint64_t>(files.size()) * kArchiveEntrySize;
    if (files.size() > INT32_MAX || directoryEnd > UINT32_MAX) {
        Report("%s holds too many files; data\\%s.dat not written", name, name);
        return false;
    }
    if (!MakeDataFolder())
        return false;
    // The archive is written beside its place and renamed into it only when whole, so
    // a failure leaves the previous archive as it was and never a partial one.
    const std::string archiveName = std::string("data\\") + name + ".dat";
    const std::string finalPath = ArchiveHostPath(name);
    const std::string temporary = finalPath + ".tmp";
    FILE* archive = std::fopen(temporary.c_str(), "wb");
    if (!archive) {
        Report("cannot create %s: %s", temporary.c_str(), std::strerror(errno));
        return false;
    }
    bool allAdded = true;
    bool good = WriteArchive(archive, files, static_cast<uint32_t>(directoryEnd), &allAdded);
    good = std::fclose(archive) == 0 && good;
    if (good && !sys::RenameFile(temporary, finalPath)) {
        Report("cannot replace %s: %s", finalPath.c_str(), std::strerror(errno));
        sys::RemoveFile(temporary);
        return false;
    }
    if (!good) {
        Report("cannot write %s; left as it was", archiveName.c_str());
        sys::RemoveFile(temporary);
        return false;
    }
    return allAdded;
}

bool PackArchives()
{
    bool good = true;
    for (const char* folder : kPackedFolders)
        good = PackFolder(folder) && good;
    return good;
}
