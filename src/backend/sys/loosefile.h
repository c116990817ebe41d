// Loose files: game paths use backslashes and are matched without regard to case,
// so each component is looked up in its folder ignoring ASCII case. Relative game
// paths name files in the game folder: the working directory unless one is set.
#pragma once

#include <cstdio>
#include <string>

namespace sys {

// The folder that relative game paths are read from and written to; empty (the
// default) is the working directory. Tests and tools point it at a folder instead of
// entering it.
void SetGameFolder(const std::string& folder);
const std::string& GameFolder();
// A game path as a host path in the game folder, as named (nothing is matched on disk).
std::string GameFolderPath(const char* gamePath);

// The host path of an existing file or folder named by a game path (backslashes or
// slashes, relative to the game folder or absolute); false when nothing matches.
bool ResolveLoosePath(const char* gamePath, std::string* hostPath);
// fopen through the resolver. For writing, the folder part is resolved and the last
// component kept as given when no file of that name exists yet.
FILE* OpenLooseFile(const char* gamePath, const char* mode);

} // namespace sys
