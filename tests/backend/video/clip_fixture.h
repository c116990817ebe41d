// Test clips made by video-gen, and edits to their Ogg pages that keep each page's
// checksum right, so that a crafted header or granule reaches the reader.
#pragma once

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/oggdamage.h"
#include "support/support.h"

namespace clip_fixture {

inline std::vector<uint8_t> ToBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A clip made by "video-gen clip" with the given keys; made once per set of keys.
inline const std::vector<uint8_t>& Clip(const std::string& keys)
{
    static std::map<std::string, std::vector<uint8_t>> made;
    static testing_support::TempDir dir;
    auto found = made.find(keys);
    if (found != made.end())
        return found->second;
    const std::string path = dir / ("clip" + std::to_string(made.size()) + ".ogg");
    const int status = testing_support::RunCommand(testing_support::BinPath("video-gen") + " clip '" + path + "' " + keys);
    EXPECT_EQ(status, 0) << keys;
    return made[keys] = ToBytes(testing_support::ReadFile(path));
}

// The offsets of the Ogg pages in the bytes.
inline std::vector<size_t> PageStarts(const std::vector<uint8_t>& bytes)
{
    return testing_support::PageStartsIn(bytes.data(), bytes.size());
}

// Sets the checksum of the page at the offset again, after an edit.
inline void SetChecksum(std::vector<uint8_t>& bytes, size_t at)
{
    testing_support::SetChecksumAt(bytes.data() + at);
}

// Applies an edit to the first packet of the file (the Theora identification header).
inline std::vector<uint8_t> EditIdentification(std::vector<uint8_t> bytes, const std::function<void(uint8_t*)>& edit)
{
    edit(&bytes[27 + bytes[26]]);
    SetChecksum(bytes, 0);
    return bytes;
}

// Sets the granule position of the last page of the video's stream (the file's first).
inline std::vector<uint8_t> WithLastVideoGranule(std::vector<uint8_t> bytes, int64_t granule)
{
    size_t last = 0;
    for (size_t at : PageStarts(bytes)) {
        if (std::memcmp(&bytes[at + 14], &bytes[14], 4) == 0)
            last = at;
    }
    std::memcpy(&bytes[last + 6], &granule, sizeof granule);
    SetChecksum(bytes, last);
    return bytes;
}

} // namespace clip_fixture
