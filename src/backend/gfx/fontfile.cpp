// Font registration and the sfnt tables that describe a face (see fontfile.h).
// The tables come from archive data, so every offset is checked against the size.
#include "backend/gfx/fontfile.h"

#include <cstdlib>

#include "backend/sys/ascii.h"

namespace gfx {

namespace {

std::vector<RegisteredFont>& Registry()
{
    // One list shared by registration, lookup and clearing. Being local to the function, it is
    // built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static std::vector<RegisteredFont> fonts;
    return fonts;
}

uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t U32(const unsigned char* p)
{
    // Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The offset and length of a table, checked to lie inside the file.
bool FindTable(const unsigned char* data, size_t size, const char* tag, size_t* offset,
               size_t* length)
{
    if (size < 12)
        return false;
    const uint32_t version = U32(data);
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565)
        return false;
    const size_t tables = U16(data + 4);
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * i;
        // The table count comes from the file, so each record is checked before it is read; a
        // directory cut short still yields the tables listed before the cut.
        if (record + 16 > size)
            return false;
        const unsigned char* r = data + record;
        if (r[0] == tag[0] && r[1] == tag[1] && r[2] == tag[2] && r[3] == tag[3]) {
            const size_t at = U32(r + 8);
            const size_t len = U32(r + 12);
            // The offset is tested first so that the subtraction cannot wrap. With size 100 and
            // offset 90, a length of 20 exceeds the 10 bytes left and is refused.
            if (at > size || len > size - at)
                return false;
            *offset = at;
            *length = len;
            return true;
        }
    }
    return false;
}

// A name record's text: UTF-16BE (Windows) or 8-bit (Macintosh Roman), kept as
// ASCII, since family names are compared as ASCII anyway.
std::string NameText(const unsigned char* p, size_t length, bool utf16)
{
    std::string text;
    if (utf16) {
        // An odd last byte is ignored, as it makes no whole UTF-16 unit.
        for (size_t i = 0; i + 1 < length; i += 2) {
            const uint16_t c = U16(p + i);
            text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
    } else {
        for (size_t i = 0; i < length; ++i)
            text.push_back(p[i] < 0x80 ? static_cast<char>(p[i]) : '?');
    }
    return text;
}

bool ReadFamilyName(const unsigned char* data, size_t size, std::string* family)
{
    size_t at, length;
    if (!FindTable(data, size, "name", &at, &length) || length < 6)
        return false;
    const unsigned char* table = data + at;
    const size_t count = U16(table + 2);
    const size_t strings = U16(table + 4);
    int bestRank = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t record = 6 + 12 * i;
        if (record + 12 > length)
            break;
        const unsigned char* r = table + record;
        const uint16_t platform = U16(r), encoding = U16(r + 2), language = U16(r + 4);
        const uint16_t nameId = U16(r + 6);
        const size_t textLength = U16(r + 8), textOffset = U16(r + 10);
        if (nameId != 1)
            continue;
        // Windows US English first, then any Windows Unicode record, then Macintosh Roman.
        int rank = 0;
        if (platform == 3 && (encoding == 1 || encoding == 0))
            rank = language == 0x409 ? 3 : 2;
        else if (platform == 1 && encoding == 0)
            rank = 1;
        // Only a strictly better rank goes on, so the first of equal records wins, and a record of
        // rank 0 never gets past the initial bestRank.
        if (rank <= bestRank)
            continue;
        // A record whose text leaves the table is passed over without raising bestRank, so a
        // lower-ranked one can still supply the name.
        if (strings + textOffset > length || textLength > length - strings - textOffset)
            continue;
        *family = NameText(table + strings + textOffset, textLength, platform == 3);
        bestRank = rank;
    }
    return bestRank > 0 && !family->empty();
}

} // namespace

bool ReadFontFaceInfo(const unsigned char* data, size_t size, FontFaceInfo* info)
{
    if (!data)
        return false;
    FontFaceInfo face;
    if (!ReadFamilyName(data, size, &face.family))
        return false;
    size_t at, length;
    // The table is optional: without it the face keeps its default weight and slant. The 64 bytes
    // cover the last field read, two bytes at offset 62, whose lowest bit marks italic.
    if (FindTable(data, size, "OS/2", &at, &length) && length >= 64) {
        face.weight = U16(data + at + 4);
        face.italic = (U16(data + at + 62) & 1) != 0;
    }
    *info = face;
    return true;
}

bool RegisterFontMemory(const unsigned char* data, size_t size)
{
    RegisteredFont font;
    if (!ReadFontFaceInfo(data, size, &font.face))
        return false;
    // The registry keeps its own copy because CFont::Create opens the font over these bytes in
    // place.
    font.bytes.assign(data, data + size);
    // Growing the vector may move its entries, so a pointer from ChooseRegisteredFont must not be
    // held across a registration.
    Registry().push_back(std::move(font));
    return true;
}

const std::vector<RegisteredFont>& RegisteredFonts()
{
    return Registry();
}

const RegisteredFont* ChooseRegisteredFont(const std::string& family, int weight, bool italic,
                                           bool* matched)
{
    const std::vector<RegisteredFont>& fonts = Registry();
    const RegisteredFont* best = nullptr;
    int bestScore = 0;
    for (const RegisteredFont& font : fonts) {
        if (!sys::EqualsNoCaseAscii(font.face.family, family))
            continue;
        // Slant outweighs any difference between usual weights. For 700 italic, an italic 400
        // scores 300 and beats an upright 700, which scores 1000.
        const int score = std::abs(font.face.weight - weight) + (font.face.italic != italic ? 1000 : 0);
        if (!best || score < bestScore) {
            best = &font;
            bestScore = score;
        }
    }
    if (matched)
        *matched = best != nullptr;
    // An unknown family falls back to the first font registered, with *matched left false; null
    // means that the registry is empty.
    if (!best && !fonts.empty())
        best = &fonts.front();
    return best;
}

void ClearRegisteredFonts()
{
    // This frees the bytes that open fonts read from, so every CFont must be destroyed first.
    Registry().clear();
}

} // namespace gfx
