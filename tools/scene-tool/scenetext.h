// The scene tool's text form: one directive a line, cells separated by blanks, texts
// in double quotes (see the usage text in main.cpp for the directives).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scenetext {

// A cell of a line, and whether it was quoted.
struct Cell {
    std::string text;
    bool quoted = false;
};

// Cuts a line into cells; '#' outside quotes starts a comment. False (with a reason)
// for an unclosed quote or a bad escape.
bool SplitLine(const std::string& line, std::vector<Cell>* cells, std::string* error);

// A text as a quoted cell: '"' doubled, '^' doubled, bytes below 32 and 127 as ^HH.
std::string Quote(const std::string& text);
// The shortest decimal form that reads back as the same float.
std::string FormatFloat(float value);

// False for no number or one outside a float's range; a subnormal is kept.
bool ParseFloat(const std::string& text, float* value);
// Decimal, or hexadecimal after "0x"; false outside [min, max].
bool ParseInteger(const std::string& text, long long min, long long max, long long* value);

// The word of a scroll direction (0 to 4), or its number.
std::string ScrollWord(int direction);
bool ParseScroll(const std::string& text, int16_t* direction);

} // namespace scenetext
