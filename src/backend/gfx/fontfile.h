// Private font files, registered from memory for the life of the process (the
// stand-in for registering font resources from memory), and the face description
// by which a font is chosen: the family name, weight and italic flag that the file's
// own name and OS/2 tables give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

struct FontFaceInfo {
    std::string family; // the legacy family name (name ID 1), e.g. "DejaVu Serif"
    int weight = 400;   // OS/2 usWeightClass
    bool italic = false;
};

// Reads the face description of a TrueType or OpenType file; false when the bytes
// are not such a file or lack a usable family name.
bool ReadFontFaceInfo(const unsigned char* data, size_t size, FontFaceInfo* info);

struct RegisteredFont {
    std::vector<unsigned char> bytes; // kept alive: fonts are opened over them lazily
    FontFaceInfo face;
};

// Copies the bytes and registers the face; false when they are not a font file.
bool RegisterFontMemory(const unsigned char* data, size_t size);
// In the order registered.
const std::vector<RegisteredFont>& RegisteredFonts();

// The registered face that best matches a family, weight and italic flag: the same
// family (ASCII case ignored), then the nearest weight, then the same slant. Without
// a family match, the first registered face (matched is then false). Null when no
// font is registered.
const RegisteredFont* ChooseRegisteredFont(const std::string& family, int weight, bool italic,
                                           bool* matched);

// Forgets every registration, for a program that starts over within one process
// (tests); no font may be open then.
void ClearRegisteredFonts();

} // namespace gfx
