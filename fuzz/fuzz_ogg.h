// Ogg pages for the fuzz targets that read Ogg files: mutated bytes mostly fail the
// page checksum, so a target also runs each input with every whole page's checksum
// made right, to get past the page layer into the codec.
#pragma once

#include <ogg/ogg.h>

#include <cstring>
#include <vector>

// Sets the checksum of every whole page found in the bytes.
inline void RepairPages(std::vector<unsigned char>& bytes)
{
    size_t at = 0;
    while (at + 27 <= bytes.size()) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size())
            break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += bytes[at + 27 + i];
        if (at + 27 + segments + body > bytes.size())
            break;
        ogg_page page;
        page.header = &bytes[at];
        page.header_len = static_cast<long>(27 + segments);
        page.body = &bytes[at] + page.header_len;
        page.body_len = static_cast<long>(body);
        ogg_page_checksum_set(&page);
        at += 27 + segments + body;
    }
}
