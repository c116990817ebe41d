// Ogg pages as the generators make them: a logical stream's pages kept in order with
// their granule positions (so streams can be interleaved by time), the Vorbis
// encoder the sound and video generators share, and writing pages as a file.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/generated.h"

struct OggPage {
    std::vector<unsigned char> bytes;
    ogg_int64_t granule = -1;
    bool header = false; // one of the stream's header pages
};

// Moves the stream's finished pages into pages; with flush, the page under way too.
inline void TakePages(ogg_stream_state* stream, bool flush, bool header, std::vector<OggPage>& pages)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        OggPage taken;
        taken.bytes.assign(page.header, page.header + page.header_len);
        taken.bytes.insert(taken.bytes.end(), page.body, page.body + page.body_len);
        taken.granule = ogg_page_granulepos(&page);
        taken.header = header;
        pages.push_back(std::move(taken));
    }
}

// Writes the pages as the file at path, making its folders; false after a message.
inline bool WritePageFile(const std::string& path, const std::vector<OggPage>& pages, const char* tool)
{
    if (!MakeParentFolders(path, tool))
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    for (const OggPage& page : pages)
        ok = ok && std::fwrite(page.bytes.data(), 1, page.bytes.size(), file) == page.bytes.size();
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "%s: writing %s failed\n", tool, path.c_str());
    return ok;
}

// Encodes interleaved samples in -1..1 as one Vorbis stream of the given serial
// number: its identification header alone on the first page, the other two headers
// on the next, then the audio. The decoder gets back exactly the frame count. A
// comment of commentBytes letters makes the headers that much longer.
inline bool EncodeVorbis(int channels, int rate, float quality, const char* encoderName, int serial,
                         const std::vector<float>& samples, std::vector<OggPage>& pages, size_t commentBytes = 0)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        std::fprintf(stderr, "%s: no encoder for %d channels at %d Hz\n", encoderName, channels, rate);
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", encoderName);
    if (commentBytes > 0)
        vorbis_comment_add_tag(&comment, "PADDING", std::string(commentBytes, 'x').c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, commentHeader, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codebooks);
    TakePages(&stream, true, true, pages);

    const size_t frames = samples.size() / static_cast<size_t>(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        const size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
            ended = true;
        } else {
            float** input = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    input[c][i] = samples[(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                TakePages(&stream, false, false, pages);
            }
        }
    }
    TakePages(&stream, true, false, pages);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}
