// The packing routine: builds the data archives that CFileCache reads, one
// "data/<folder>.dat" per top-level folder of the loose data tree in the game folder
// (sys::SetGameFolder; the working directory by default). The game never runs it; the
// archive tool and the build do.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/filecache.h"

// One file to pack: its game path (backslashes, beginning with the top-level folder)
// and where it lies on disk.
struct PackFile {
    std::string path;
    std::string hostPath;
};

// Packs "interface", "inventory", "scenes", "sounds" and "text", in this order;
// false when any folder reported a fault (each is printed on stderr).
bool PackArchives();
// Writes "data/<name>.dat" for one top-level folder, through a temporary file renamed
// into place, so the archive is whole or as it was. A folder with no file to pack
// removes its old archive. False when a path or a file over 2 GiB is refused or the
// archive cannot be written (the old archive stays), or a file could not be read
// (left out of the archive written).
bool PackFolder(const char* name);
// The number of files to pack under a folder.
int CountPackFiles(const char* folderPath);
// Collects the files to pack of folderPath (on disk at hostPath) and its subfolders, in
// a stable order: ASCII case-insensitive, ties byte-wise. False when a name is refused.
bool PackSubfolder(const std::string& folderPath, const std::string& hostPath, std::vector<PackFile>& files);
// Appends one file's bytes, zero-filled to its stored size, at dataOffset and adds its
// entry; false (nothing written) when the file cannot be read.
bool AddPackedFile(FILE* archive, std::vector<ArchiveEntry>& directory, const PackFile& file, uint32_t& dataOffset);
// Whether a file of that name is packed (working files are not).
bool IsPackedFile(const char* name);
// The length rounded up to a multiple of 32 (0 stays 0); wide enough for every length.
uint64_t RoundUp32(uint32_t length);
