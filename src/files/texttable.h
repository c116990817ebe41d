// Tab-separated text tables from the text archive: open, read a line, unquote a
// cell, split a line. Each table's columns belong to the part that reads it.
#pragma once

#include <string>
#include <vector>

#include "files/datastream.h"

// Line buffer sizes of the readers: a longer line is cut and the rest skipped.
constexpr int kInterfaceLineSize = 512; // interface texts, title, error boxes, fonts, credits
constexpr int kNodeLineSize = 1024;     // game-data tables, subtitles, help pages
constexpr int kPuzzleLineSize = 256;    // find-the-objects and puzzle data files

// The whole file from the archives, or null when they lack it. Close with CloseDataStream.
CDataStream* OpenTextFile(const char* path);
// One line without its LF and a CR before it; null at the end of the stream.
char* ReadTextLine(char* buffer, int size, CDataStream* stream);
// The cell without enclosing quotes, every run of doubled quotes made one; null stores "".
void CopyUnquoted(std::string& destination, const char* cell);
// Splits at runs of separators into up to five outputs; the fifth takes every further
// token run together. Outputs given are cleared first; filling stops at the first missing one.
void SplitTokens(const char* text, const char* separators, std::string* out1 = nullptr,
                 std::string* out2 = nullptr, std::string* out3 = nullptr,
                 std::string* out4 = nullptr, std::string* out5 = nullptr);

// Interface-style tables: header skipped, rows of key, text and an optional third
// cell that replaces the text when longer than one character and not "0"; the table
// ends at the first line of four characters or fewer. Both texts are unquoted.
struct InterfaceRow {
    std::string key;
    std::string text;
};
// The rows in file order; false when the archives lack the file.
bool ReadInterfaceTable(const char* path, std::vector<InterfaceRow>& rows);
