// The per-user application-data folder and the few folder and file operations the
// save files need: create a folder, rename, remove, a read and an atomic whole-file
// write that touch only regular files (never through a link, never waiting on a pipe).
#pragma once

#include <cstddef>
#include <string>

namespace sys {

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute; created when
// missing. No trailing separator. Empty when no home folder can be found.
std::string GetAppDataFolder();

// Creates one folder; true when it exists afterwards (an existing folder is no error).
bool CreateFolder(const std::string& path);
// True when path names a regular file (a link to one counts: the loose files' test).
bool IsRegularFile(const std::string& path);
// True when a regular file itself stands at path, not a link to one (the save folder's test).
bool IsPlainFile(const std::string& path);
// True when anything (a file, a folder, a link) stands at path.
bool PathExists(const std::string& path);
// Renames a file, replacing the target; false when nothing changed.
bool RenameFile(const std::string& from, const std::string& to);
// Removes a file; false when nothing was removed.
bool RemoveFile(const std::string& path);
// Reads up to size bytes from the start of the regular file at path into data and
// tells how many came. False, reading nothing, when no regular file could be opened
// there: nothing, a link, a folder, a pipe or a device (a pipe is never waited on).
bool ReadPlainFile(const std::string& path, void* data, size_t size, size_t* got);
// Writes the bytes to "<path>.tmp" in the same folder, flushes them to the disk and
// renames the temporary file over path, so that a crash leaves either the old file or
// the new one, never a short one. Only a regular file, or nothing, at path is replaced;
// whatever stands at the temporary name is removed first and the file made anew there,
// so no link is written through. False (and no temporary file left) on any failure.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

} // namespace sys
