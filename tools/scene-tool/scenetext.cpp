// Cells, quoting and numbers of the scene tool's text form (see scenetext.h).
#include "scenetext.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace scenetext {

namespace {

// Turns lines of the text form into cells and cells into values, and writes values back so that
// they can be read again. SplitLine undoes the quoting that Quote applies, and the float and
// scroll functions come in similar pairs of writer and parser. The functions keep no state between
// calls. Parsers report bad input by returning false, and the number and scroll parsers then leave
// the caller's value untouched. The digit helper here serves both the escapes and the integers,
// giving -1 for a character that is no hex digit.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The index is the stored direction number, so reordering the words would change what both scroll
// functions mean.
const char* const kScrollWords[] = {"none", "left", "right", "up", "down"};

} // namespace

bool SplitLine(const std::string& line, std::vector<Cell>* cells, std::string* error)
{
    // Cells from an earlier line are dropped first; after a failure the list holds the cells
    // completed before the error.
    cells->clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // Tested only where a cell could begin, so a '#' inside an unquoted cell, as in a#b, stays
        // part of it.
        if (c == '#')
            return true;
        Cell cell;
        if (c != '"') {
            // An unquoted cell runs to the next blank, with quotes and '^' taken literally.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
                cell.text.push_back(line[i++]);
            cells->push_back(cell);
            continue;
        }
        // The flag and the unconditional push below let "" yield an empty cell instead of
        // vanishing.
        cell.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
            const char d = line[i];
            if (d == '"') {
                // A doubled quote must be recognised before a closing one: "a""b" gives the single
                // cell a"b.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    cell.text.push_back('"');
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            if (d == '^') {
                if (i + 1 < line.size() && line[i + 1] == '^') {
                    cell.text.push_back('^');
                    i += 2;
                    continue;
                }
                // A missing character counts as a bad digit, so an escape cut off by the line's
                // end is an error and nothing is read past it.
                const int high = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                const int low = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
                if (high < 0 || low < 0) {
                    *error = "'^' is followed by two hex digits (or '^' for itself)";
                    return false;
                }
                // For example, ^0A gives 0 * 16 + 10 = 10, a line feed.
                cell.text.push_back(static_cast<char>(high * 16 + low));
                i += 3;
                continue;
            }
            cell.text.push_back(d);
            ++i;
        }
        if (!closed) {
            *error = "a quoted text is not closed";
            return false;
        }
        cells->push_back(cell);
    }
    return true;
}

std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 128 up could compare as below 32
        // and be escaped.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"') {
            out += "\"\"";
        } else if (c == '^') {
            out += "^^";
        } else if (u < 32 || u == 127) {
            // Four bytes hold '^', two digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "^%02X", u);
            out += hex;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string FormatFloat(float value)
{
    char text[64] = "";
    // The range comes first: converting a float outside long long's range (or NaN) is undefined.
    if (value > -1e9f && value < 1e9f && value == static_cast<float>(static_cast<long long>(value))) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        return text;
    }
    // Tries more digits until the text reads back equal: 1234.5 first gives 1e+03 and stops at
    // five digits. Nine are enough for any finite float; NaN never compares equal and simply
    // leaves the loop with its last text.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

bool ParseFloat(const std::string& text, float* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtof sets errno on a range error but never clears it, so an old value would be mistaken
    // for a new failure.
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    // Rejects trailing characters, and also text with no number at all, where end stays at the
    // start.
    if (*end != '\0')
        return false;
    // A range error is an overflow, or an underflow: to zero, which loses the value, or
    // to a subnormal, which is the nearest float (and what the dump prints for one).
    if (errno == ERANGE && (v == 0.0f || std::isinf(v)))
        return false;
    *value = v;
    return true;
}

bool ParseInteger(const std::string& text, long long min, long long max, long long* value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int base = 10;
    // The prefix is looked for after the sign, so -0x10 is -16.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches empty text, a lone sign and a bare 0x.
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || digit >= base)
            return false;
        v = v * base + digit;
        // Checked after every digit, so the next multiplication by at most 16 cannot overflow,
        // however long the text is.
        if (v > (1LL << 40))
            return false;
    }
    if (negative)
        v = -v;
    if (v < min || v > max)
        return false;
    *value = v;
    return true;
}

std::string ScrollWord(int direction)
{
    if (direction >= 0 && direction <= 4)
        return kScrollWords[direction];
    // A number outside the words is kept as digits, which ParseScroll accepts within the 16-bit
    // range.
    return std::to_string(direction);
}

bool ParseScroll(const std::string& text, int16_t* direction)
{
    for (int i = 0; i <= 4; ++i) {
        if (text == kScrollWords[i]) {
            *direction = static_cast<int16_t>(i);
            return true;
        }
    }
    // Numbers work for the named directions too: "2" and "right" both give 2.
    long long v = 0;
    if (!ParseInteger(text, -32768, 32767, &v))
        return false;
    *direction = static_cast<int16_t>(v);
    return true;
}

} // namespace scenetext
