// The per-user application-data folder and the few folder and file operations the
// save files need: create a folder, rename, remove, and an atomic whole-file write.
#pragma once

#include <cstddef>
#include <string>

namespace sys {

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute; created when
// missing. No trailing separator. Empty when no home folder can be found.
std::string GetAppDataFolder();

// Creates one folder; true when it exists afterwards (an existing folder is no error).
bool CreateFolder(const std::string& path);
// True when path names a regular file.
bool IsRegularFile(const std::string& path);
// True when anything (a file, a folder, a link) stands at path.
bool PathExists(const std::string& path);
// Renames a file, replacing the target; false when nothing changed.
bool RenameFile(const std::string& from, const std::string& to);
// Removes a file; false when nothing was removed.
bool RemoveFile(const std::string& path);
// Writes the bytes to "<path>.tmp" in the same folder, flushes them to the disk and
// renames the temporary file over path, so that a crash leaves either the old file or
// the new one, never a short one. False (and no temporary file left) on any failure.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

} // namespace sys
