// Damage for Ogg files as an attacker lays it, for the tests of the video and sound
// readers: false page starts that each claim the longest page (so a reader must
// checksum 64 KiB before it can pass one over), with a valid empty page of a stream
// nobody knows after every 255 of them; a false page start whose page would run past
// the end of the file; and a reader's bytes counted. Also the page walk and checksum
// the tests' edits of Ogg files share.
#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

// The length of the Ogg page whose header starts there: header, lacing values, body.
inline size_t PageLengthAt(const uint8_t* header)
{
    size_t length = 27 + header[26];
    for (int i = 0; i < header[26]; ++i)
        length += header[27 + i];
    return length;
}

// The offsets of the Ogg pages at the start of the bytes, up to the first that is none.
inline std::vector<size_t> PageStartsIn(const uint8_t* bytes, size_t size)
{
    std::vector<size_t> starts;
    for (size_t at = 0; at + 27 <= size && std::memcmp(bytes + at, "OggS", 4) == 0; at += PageLengthAt(bytes + at))
        starts.push_back(at);
    return starts;
}

// Sets the checksum of the page whose header starts there again, after an edit.
inline void SetChecksumAt(uint8_t* header)
{
    const long headerBytes = 27 + header[26];
    ogg_page page{header, headerBytes, header + headerBytes, static_cast<long>(PageLengthAt(header)) - headerBytes};
    ogg_page_checksum_set(&page);
}

// A valid page of no packets of the given stream.
inline std::string EmptyPage(uint32_t serial, uint32_t sequence)
{
    unsigned char header[27] = {'O', 'g', 'g', 'S'};
    std::memcpy(header + 6, "\xff\xff\xff\xff\xff\xff\xff\xff", 8); // no packet ends here
    for (int i = 0; i < 4; ++i) {
        header[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
        header[18 + i] = static_cast<unsigned char>(sequence >> (8 * i));
    }
    SetChecksumAt(header);
    return std::string(reinterpret_cast<const char*>(header), 27);
}

// A page start whose header claims the longest page (255 segments of 255 bytes) and
// whose checksum cannot hold: 283 bytes.
inline std::string ClaimOfTheLongestPage()
{
    return std::string("OggS") + std::string(22, '\0') + std::string(256, '\xff') + '\x01';
}

// About `bytes` bytes of false page starts ("OggS" and then 0xff where the segment
// count and the lacing values fall, eight bytes each), with an empty page of an
// unknown stream after every 255 of them.
inline std::string FalseStartsWithResets(size_t bytes)
{
    const std::string falseStart = std::string("OggS") + std::string(4, '\xff');
    std::string run;
    for (int i = 0; i < 255; ++i)
        run += falseStart;
    std::string damage;
    for (uint32_t sequence = 0; damage.size() < bytes; ++sequence)
        damage += run + EmptyPage(0x7e57da7a, sequence);
    return damage;
}

} // namespace testing_support
