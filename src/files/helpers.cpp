// String and file helpers used across the program: ASCII-only case folding (the data
// is compared this way, never by the locale), substring tests, path stripping, the
// loose-file existence test and the linear remap of the tweens.
#include "files/helpers.h"

#include <cstring>

#include "backend/sys/appdata.h"
#include "backend/sys/ascii.h"
#include "backend/sys/loosefile.h"

char LowerAscii(char c)
{
    return sys::LowerAscii(c);
}

// The sign gives the order, which the packer sorts by: "Scene" against "scenes" differs at index
// 5, 0 - 115, so the shorter comes first. Bytes are compared unsigned, so those above 127 sort
// after ASCII.
int CompareNoCase(const char* a, const char* b)
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        const int ca = static_cast<unsigned char>(LowerAscii(static_cast<char>(*pa)));
        const int cb = static_cast<unsigned char>(LowerAscii(static_cast<char>(*pb)));
        // Stopping at the first difference also stops at the end of the shorter string, before
        // either pointer runs past its terminator.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return sys::EqualsNoCaseAscii(a, b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// An empty part is found in every text, so an empty filter given to GetNextEntry excludes nothing.
// Neither pointer may be null.
bool ContainsNoCase(const char* text, const char* part)
{
    // Compared in place, so inputs of any length are safe.
    const size_t textLength = std::strlen(text);
    const size_t partLength = std::strlen(part);
    if (partLength > textLength)
        return false;
    const std::string_view haystack(text, textLength);
    const std::string_view needle(part, partLength);
    for (size_t i = 0; i + partLength <= textLength; ++i) {
        if (EqualsNoCase(haystack.substr(i, partLength), needle))
            return true;
    }
    return false;
}

const char* FindSubstring(const char* text, const char* part)
{
    return std::strstr(text, part);
}

const char* FindChar(const char* text, char character)
{
    return std::strchr(text, character);
}

void StripPath(std::string& destination, const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    // A path ending in a backslash gives an empty string.
    destination = slash ? slash + 1 : path;
}

bool FileExists(const char* path)
{
    std::string hostPath;
    if (!path || !sys::ResolveLoosePath(path, &hostPath))
        return false;
    // A folder opens on Linux but is no file; only regular files count.
    return sys::IsRegularFile(hostPath);
}

// Maps b from the range a..c onto d..e without clamping: with a 0, c 10, d 100 and e 200, b 5
// gives 150 and b 15 gives 250. c must differ from a, since their difference is the divisor.
float Remap(float a, float b, float c, float d, float e)
{
    const double value = static_cast<double>(d) +
                         (static_cast<double>(b) - a) * (static_cast<double>(e) - d) / (static_cast<double>(c) - a);
    return static_cast<float>(value);
}

// Bytes after the terminator keep their old contents, so a field stored whole must be zeroed
// first, as AddPackedFile does.
void CopyBounded(char* destination, size_t size, std::string_view source)
{
    if (!destination || size == 0)
        return;
    const size_t length = source.size() < size - 1 ? source.size() : size - 1;
    std::memcpy(destination, source.data(), length);
    destination[length] = '\0';
}

// With argument "Key", "%s: 100%% %s" becomes "Key: 100% %s". The argument is appended without
// being scanned, so a '%' inside it stays.
std::string FormatDataText(std::string_view text, std::string_view argument, size_t limit)
{
    std::string out;
    bool substituted = false;
    for (size_t i = 0; i < text.size() && out.size() < limit; ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (text[i + 1] == 's' && !substituted) {
                out.append(argument);
                substituted = true;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    // The loop tests the limit only before each step, so an appended argument can overshoot it.
    if (out.size() > limit)
        out.resize(limit);
    return out;
}
