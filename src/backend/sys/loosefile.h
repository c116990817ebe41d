// Loose files: game paths use backslashes and are matched without regard to case,
// so each component is looked up in its folder ignoring ASCII case.
#pragma once

#include <cstdio>
#include <string>

namespace sys {

// The host path of an existing file or folder named by a game path (backslashes or
// slashes, relative to the working directory or absolute); false when nothing matches.
bool ResolveLoosePath(const char* gamePath, std::string* hostPath);
// fopen through the resolver. For writing, the folder part is resolved and the last
// component kept as given when no file of that name exists yet.
FILE* OpenLooseFile(const char* gamePath, const char* mode);

} // namespace sys
