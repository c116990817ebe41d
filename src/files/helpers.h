// String and file helpers used across the program. Case folding is ASCII only,
// never the locale's.
#pragma once

#include <string>
#include <string_view>

char LowerAscii(char c);
// Whole-string comparison without regard to ASCII case (the _stricmp of the data).
int CompareNoCase(const char* a, const char* b);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// True when part occurs in text, letters compared after lower-casing both.
bool ContainsNoCase(const char* text, const char* part);
const char* FindSubstring(const char* text, const char* part);
const char* FindChar(const char* text, char character);
// The part after the last backslash, or the whole path.
void StripPath(std::string& destination, const char* path);
// True when a regular file of that (backslash) path can be opened on disk; archives are not consulted.
bool FileExists(const char* path);
// d + (b - a) * (e - d) / (c - a).
float Remap(float a, float b, float c, float d, float e);

// Copies at most size - 1 characters and terminates (for the fixed fields of stored formats).
void CopyBounded(char* destination, size_t size, std::string_view source);
// A data text with its first "%s" replaced by the argument and "%%" made "%", at most
// limit characters. Every other '%' stays as it stands: a data text is never a format.
std::string FormatDataText(std::string_view text, std::string_view argument, size_t limit);
