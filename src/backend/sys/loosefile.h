// Loose files: game paths use backslashes and are matched without regard to case,
// so each component is looked up in its folder ignoring ASCII case. Relative game
// paths name files in the game folder: the working directory unless one is set.
// Paths that come from game data (sprites, streamed sounds, movies) go through the
// loose-path functions, which keep them inside the game folder; the host-path
// functions serve the paths a tool, a test or the archive cache is given.
#pragma once

#include <cstdio>
#include <string>

namespace sys {

// The folder that relative game paths are read from and written to; empty (the
// default) is the working directory. Tests and tools point it at a folder instead of
// entering it.
void SetGameFolder(const std::string& folder);
const std::string& GameFolder();
// Without a game folder set, the working directory's absolute path becomes it, so
// that game paths are found by name from then on: a folder removed and made again
// while the game runs (as a build remakes it) is read again, where the working
// directory would stay the removed one. True when it was set here.
bool NameGameFolderByPath();
// A game path as a host path in the game folder, as named (nothing is matched on disk).
std::string GameFolderPath(const char* gamePath);

// The host path of an existing file or folder named by a game path from data
// (backslashes or slashes, relative to the game folder); false when nothing matches.
// A path that is absolute or holds a ".." component could name any file on the
// machine: it is refused with one warning.
bool ResolveLoosePath(const char* gamePath, std::string* hostPath);
// fopen through ResolveLoosePath. For writing, the folder part is resolved and the
// last component kept as given when no file of that name exists yet.
FILE* OpenLooseFile(const char* gamePath, const char* mode);

// The same lookups for a path the program was given rather than read from data: it
// may be absolute or climb with "..", and is matched without regard to case like a
// game path (relative ones in the game folder).
bool ResolveHostPath(const char* path, std::string* hostPath);
FILE* OpenHostFile(const char* path, const char* mode);

} // namespace sys
