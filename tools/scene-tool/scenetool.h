// The scene tool's two commands (see main.cpp for the text form).
#pragma once

// Compiles a text source into a scene file; 0 on success, 1 with messages on stderr.
int BuildScene(const char* sourcePath, const char* outPath);
// Prints a scene file (on disk, or the entry path of an archive when archivePath is
// given) in the text form, read by the game's own scene reader.
int DumpScene(const char* filePath, const char* archivePath, const char* entryPath);
