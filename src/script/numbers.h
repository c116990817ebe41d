// Numbers in script and table text, read as the C runtime's atoi and atof read them
// (leading blanks, a sign, digits up to the first other character, 0 when there are
// none), but without the locale and without overflow: values are clamped.
#pragma once

#include <string_view>

int ReadInteger(std::string_view text);
float ReadFloat(std::string_view text);
// True only for an optional sign followed by decimal digits and nothing else; the
// value is clamped to the int range.
bool ParseWholeNumber(std::string_view text, int* value);
