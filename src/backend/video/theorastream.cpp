// The Theora stream of an Ogg file (see theorastream.h). Opening reads the pages up
// to the three Theora headers (within a bounded number of bytes, every byte read
// counted), checks the sizes against the limit and asks the admission before the
// decoder is made, and looks back from the end of the file, a bounded way, for the
// last granule position: a stream whose last page is not its end-of-stream page is
// cut short; a tail without a page of the video leaves the length unknown. Every reader passes
// over damage through the page reader of backend/ogg, whose account of what false
// pages cost makes heavy damage the end of the usable bytes. A second beginning of
// the video's stream (two clips joined end to end under one stream number) ends it.
#include "backend/video/theorastream.h"

#include "backend/ogg/pagereader.h"
#include "base/warning.h"

#include <theora/theoradec.h>

#include <algorithm>
#include <cstring>

namespace video {
namespace {

constexpr size_t kReadBlock = 65536;
// The headers of every stream come first; a file that has not given the three
// Theora headers within this many bytes is not taken for a video.
constexpr uint64_t kHeaderBytesLimit = 1 << 20;

// The last page of the video's stream in the tail of the file, and the last granule
// position it or a page before it gives.
class CVideoTail : public ogg::CTailVisitor {
public:
    explicit CVideoTail(int serial) : m_serial(serial) {}
    bool Visit(const ogg_page& page, uint64_t) override
    {
        if (ogg_page_serialno(&page) != m_serial)
            return false;
        if (!seen)
            lastPageEnds = ogg_page_eos(&page) != 0;
        seen = true;
        lastGranule = ogg_page_granulepos(&page);
        return lastGranule >= 0;
    }

    bool seen = false;
    bool lastPageEnds = false;
    ogg_int64_t lastGranule = -1;

private:
    int m_serial;
};

class CFileSource : public CByteSource {
public:
    explicit CFileSource(FILE* file) : m_file(file)
    {
        if (std::fseek(m_file, 0, SEEK_END) == 0) {
            const long end = std::ftell(m_file);
            m_size = end > 0 ? static_cast<uint64_t>(end) : 0;
        }
        std::fseek(m_file, 0, SEEK_SET);
    }
    ~CFileSource() override { std::fclose(m_file); }
    size_t Read(uint8_t* buffer, size_t size) override { return std::fread(buffer, 1, size, m_file); }
    bool Seek(uint64_t offset) override
    {
        return offset <= m_size && std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0;
    }
    uint64_t Size() const override { return m_size; }

private:
    FILE* m_file;
    uint64_t m_size = 0;
};

class CMemorySource : public CByteSource {
public:
    explicit CMemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    size_t Read(uint8_t* buffer, size_t size) override
    {
        const size_t n = std::min(size, m_bytes.size() - m_at);
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return n;
    }
    bool Seek(uint64_t offset) override
    {
        if (offset > m_bytes.size())
            return false;
        m_at = static_cast<size_t>(offset);
        return true;
    }
    uint64_t Size() const override { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
};

// The format of a Vorbis identification header: "\x01vorbis", version, channels, rate.
bool ReadVorbisFormat(const ogg_packet& packet, int* channels, int* rate)
{
    if (packet.bytes < 16 || std::memcmp(packet.packet, "\x01vorbis", 7) != 0)
        return false;
    const unsigned char* p = packet.packet;
    *channels = p[11];
    *rate = static_cast<int>(static_cast<uint32_t>(p[12]) | (static_cast<uint32_t>(p[13]) << 8) |
                             (static_cast<uint32_t>(p[14]) << 16) | (static_cast<uint32_t>(p[15] & 0x7F) << 24));
    return true;
}

} // namespace

std::unique_ptr<CByteSource> MakeFileSource(FILE* file)
{
    return std::make_unique<CFileSource>(file);
}

std::unique_ptr<CByteSource> MakeMemorySource(std::vector<uint8_t> bytes)
{
    return std::make_unique<CMemorySource>(std::move(bytes));
}

// The library state, kept out of the header.
struct CTheoraStream::Ogg {
    ogg::CPageReader reader;
    ogg_stream_state stream;
    bool streamReady = false;
    bool streamEnded = false; // its end-of-stream page has been read
    int serial = 0;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    bool haveFrame = false;

    Ogg()
    {
        th_info_init(&info);
        th_comment_init(&comment);
    }
    ~Ogg()
    {
        if (decoder)
            th_decode_free(decoder);
        if (setup)
            th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        if (streamReady)
            ogg_stream_clear(&stream);
    }
};

CTheoraStream::~CTheoraStream() = default;

std::unique_ptr<CTheoraStream> CTheoraStream::Open(std::unique_ptr<CByteSource> source, const std::string& name,
                                                   const StreamAdmission& admission)
{
    std::unique_ptr<CTheoraStream> stream(new CTheoraStream);
    stream->m_name = name;
    stream->m_source = std::move(source);
    stream->m_ogg = std::make_unique<Ogg>();
    std::string problem;
    const auto admitted = [&] { return !admission || admission(stream->m_info, &problem); };
    if (!stream->ReadHeaders(&problem) || !stream->CheckLimits(&problem) || !admitted() ||
        !stream->MakeDecoder(&problem) || !stream->ReadEnd(name, &problem)) {
        Warn(WarnArea::kVideo, "video \"%s\" %s; not played", name.c_str(), problem.c_str());
        return nullptr;
    }
    stream->Rewind();
    if (!stream->m_ogg->decoder) {
        Warn(WarnArea::kVideo, "video \"%s\" cannot be decoded; not played", name.c_str());
        return nullptr;
    }
    return stream;
}

bool CTheoraStream::ReadPage(ogg_page* page, uint64_t byteLimit)
{
    ogg::CPageReader& reader = m_ogg->reader;
    for (;;) {
        const ogg::PageResult result = reader.Next(page);
        if (result == ogg::PageResult::Page)
            return true;
        if (result == ogg::PageResult::Damaged) {
            m_damaged = true;
            return false;
        }
        if (m_bytesRead >= byteLimit)
            return false;
        const size_t block = static_cast<size_t>(std::min<uint64_t>(kReadBlock, byteLimit - m_bytesRead));
        const size_t n = m_source->Read(reader.Buffer(block), block);
        reader.Wrote(n);
        m_bytesRead += n;
        // At the end, a false page start that claims more bytes than are left hides
        // no page: the search goes on past it.
        if (n == 0 && !reader.SkipUnfinished())
            return false;
    }
}

bool CTheoraStream::ReadHeaders(std::string* problem)
{
    Ogg& ogg = *m_ogg;
    int headers = 0;
    while (headers < 3) {
        if (ogg.streamReady) {
            ogg_packet packet;
            int result;
            while (headers < 3 && (result = ogg_stream_packetout(&ogg.stream, &packet)) != 0) {
                if (result < 0 || th_decode_headerin(&ogg.info, &ogg.comment, &ogg.setup, &packet) <= 0) {
                    *problem = "has damaged Theora headers";
                    return false;
                }
                ++headers;
            }
            if (headers == 3)
                break;
        }
        ogg_page page;
        if (!ReadPage(&page, kHeaderBytesLimit)) {
            if (m_bytesRead >= kHeaderBytesLimit || m_damaged)
                *problem = ogg.streamReady ? "has damaged Theora headers" : "is not an Ogg Theora video";
            else
                *problem = ogg.streamReady ? "is cut short" : "is not an Ogg Theora video";
            return false;
        }
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page)) {
            // The first packet of each stream tells what it holds.
            ogg_stream_state probe;
            ogg_stream_init(&probe, serial);
            ogg_stream_pagein(&probe, &page);
            ogg_packet packet;
            bool taken = false;
            if (ogg_stream_packetout(&probe, &packet) == 1) {
                if (!ogg.streamReady && th_decode_headerin(&ogg.info, &ogg.comment, &ogg.setup, &packet) > 0) {
                    ogg.stream = probe; // the probe's buffers now belong to the stream
                    ogg.streamReady = true;
                    ogg.serial = serial;
                    headers = 1;
                    taken = true;
                } else if (m_info.audioChannels == 0) {
                    ReadVorbisFormat(packet, &m_info.audioChannels, &m_info.audioRate);
                }
            }
            if (!taken)
                ogg_stream_clear(&probe);
        } else if (!ogg.streamReady) {
            // The streams' first pages are over and none was Theora.
            *problem = "is not an Ogg Theora video";
            return false;
        } else if (serial == ogg.serial) {
            ogg_stream_pagein(&ogg.stream, &page);
        }
    }
    return true;
}

bool CTheoraStream::CheckLimits(std::string* problem)
{
    const th_info& info = m_ogg->info;
    char text[160];
    if (info.frame_width > static_cast<unsigned>(kMaxVideoSide) || info.frame_height > static_cast<unsigned>(kMaxVideoSide) ||
        info.pic_width > static_cast<unsigned>(kMaxVideoSide) || info.pic_height > static_cast<unsigned>(kMaxVideoSide)) {
        std::snprintf(text, sizeof text, "is %ux%u (coded %ux%u), larger than %d on a side", info.pic_width,
                      info.pic_height, info.frame_width, info.frame_height, kMaxVideoSide);
        *problem = text;
        return false;
    }
    if (info.pic_width == 0 || info.pic_height == 0 || info.pic_x + info.pic_width > info.frame_width ||
        info.pic_y + info.pic_height > info.frame_height) {
        *problem = "has no picture inside its frame";
        return false;
    }
    if (info.fps_numerator == 0 || info.fps_denominator == 0 || info.fps_numerator > 0x7FFFFFFF ||
        info.fps_denominator > 0x7FFFFFFF) {
        *problem = "has no frame rate";
        return false;
    }
    switch (info.pixel_fmt) {
    case TH_PF_420: m_info.chroma = ChromaLayout::Yuv420; break;
    case TH_PF_422: m_info.chroma = ChromaLayout::Yuv422; break;
    case TH_PF_444: m_info.chroma = ChromaLayout::Yuv444; break;
    default: *problem = "has an unknown chroma layout"; return false;
    }
    m_info.width = static_cast<int>(info.pic_width);
    m_info.height = static_cast<int>(info.pic_height);
    m_info.frameWidth = static_cast<int>(info.frame_width);
    m_info.frameHeight = static_cast<int>(info.frame_height);
    m_info.pictureX = static_cast<int>(info.pic_x);
    m_info.pictureY = static_cast<int>(info.pic_y);
    m_info.fpsNumerator = static_cast<int>(info.fps_numerator);
    m_info.fpsDenominator = static_cast<int>(info.fps_denominator);
    return true;
}

bool CTheoraStream::MakeDecoder(std::string* problem)
{
    // Granule positions are read through a decoder, so it is made before the tail is.
    m_ogg->decoder = th_decode_alloc(&m_ogg->info, m_ogg->setup);
    if (!m_ogg->decoder) {
        *problem = "has headers the decoder refuses";
        return false;
    }
    return true;
}

bool CTheoraStream::ReadEnd(const std::string& name, std::string* problem)
{
    CVideoTail tail(m_ogg->serial);
    const ogg::TailScan scan = ogg::ScanTail(
        [this](uint64_t offset, uint8_t* buffer, size_t size) -> size_t {
            if (!m_source->Seek(offset))
                return 0;
            const size_t n = m_source->Read(buffer, size);
            m_bytesRead += n;
            return n;
        },
        m_source->Size(), tail);
    if (!scan.found && scan.damaged) {
        // What lies before the damage is not looked at: the length is known at the end.
        Warn(WarnArea::kVideo, "video \"%s\" has damaged data near its end; its length is unknown until it ends",
             name.c_str());
        m_info.frameCount = VideoInfo::kUnknownFrames;
        return true;
    }
    if (!tail.seen && scan.start > 0) {
        // No page of the video near the end: the length is known once decoding gets there.
        Warn(WarnArea::kVideo, "video \"%s\" has no page of its video in its last %zu MiB; its length is "
                     "unknown until it ends",
             name.c_str(), ogg::kTailLimit >> 20);
        m_info.frameCount = VideoInfo::kUnknownFrames;
        return true;
    }
    // A stream whose last page is its end-of-stream page is whole, whatever follows it.
    if (!tail.seen || !tail.lastPageEnds) {
        *problem = "is cut short";
        return false;
    }
    const ogg_int64_t lastFrame = scan.found ? th_granule_frame(m_ogg->decoder, tail.lastGranule) : -1;
    if (lastFrame < 0) {
        *problem = "holds no frames";
        return false;
    }
    // One past the last frame must still be a number.
    if (lastFrame == std::numeric_limits<ogg_int64_t>::max()) {
        *problem = "names its last frame at the end of the frame numbers";
        return false;
    }
    m_info.frameCount = lastFrame + 1;
    return true;
}

size_t DecoderStateBytes(const VideoInfo& info)
{
    // Per coded luma sample of 4:2:0: three reference frames and the one being made
    // with their borders, and the coefficient tokens of a frame, about 12 bytes; the
    // chroma of 4:2:2 and 4:4:4 adds in proportion.
    const double planes = info.chroma == ChromaLayout::Yuv444 ? 3.0 : info.chroma == ChromaLayout::Yuv422 ? 2.0 : 1.5;
    const double samples = static_cast<double>(info.frameWidth + 32) * (info.frameHeight + 32);
    return static_cast<size_t>(samples * planes * 8.0);
}

bool CTheoraStream::NextFrame(int64_t* index)
{
    Ogg& ogg = *m_ogg;
    if (!ogg.decoder)
        return false;
    for (;;) {
        ogg_packet packet;
        const int result = ogg_stream_packetout(&ogg.stream, &packet);
        if (result < 0)
            continue; // a gap in the stream: what was lost is skipped
        if (result == 0) {
            if (ogg.streamEnded)
                return false;
            ogg_page page;
            if (!ReadPage(&page)) {
                if (m_damaged && !m_toldDamage) {
                    m_toldDamage = true;
                    Warn(WarnArea::kVideo, "video \"%s\" is damaged past frame %lld; it ends there",
                         m_name.c_str(), static_cast<long long>(m_lastFrame));
                }
                return false;
            }
            if (ogg_page_serialno(&page) != ogg.serial)
                continue;
            if (ogg_page_bos(&page) && m_readFrames) {
                // Another clip begins under the same stream number: its frames would
                // be numbered from 0 again, so the video ends with the first.
                ogg.streamEnded = true;
                m_secondStart = true;
                if (!m_toldSecondStart) {
                    m_toldSecondStart = true;
                    Warn(WarnArea::kVideo, "video \"%s\" starts a second stream of the same number after frame "
                                 "%lld; it ends there",
                         m_name.c_str(), static_cast<long long>(m_lastFrame));
                }
                return false;
            }
            m_readFrames = m_readFrames || !ogg_page_bos(&page);
            ogg_stream_pagein(&ogg.stream, &page);
            ogg.streamEnded = ogg_page_eos(&page) != 0;
            continue;
        }
        if (th_packet_isheader(&packet))
            continue;
        ogg_int64_t granule = -1;
        if (th_decode_packetin(ogg.decoder, &packet, &granule) < 0)
            continue;
        const ogg_int64_t frame = th_granule_frame(ogg.decoder, granule);
        if (frame < 0)
            continue;
        ogg.haveFrame = true;
        m_lastFrame = frame;
        *index = frame;
        return true;
    }
}

bool CTheoraStream::DecodedPlanes(Plane planes[3])
{
    th_ycbcr_buffer buffer;
    if (!m_ogg->haveFrame || th_decode_ycbcr_out(m_ogg->decoder, buffer) != 0)
        return false;
    for (int p = 0; p < 3; ++p)
        planes[p] = {buffer[p].data, buffer[p].stride};
    return true;
}

PictureLayout CTheoraStream::Layout() const
{
    PictureLayout layout;
    layout.x = m_info.pictureX;
    layout.y = m_info.pictureY;
    layout.width = m_info.width;
    layout.height = m_info.height;
    layout.chromaShiftX = m_info.chroma == ChromaLayout::Yuv444 ? 0 : 1;
    layout.chromaShiftY = m_info.chroma == ChromaLayout::Yuv420 ? 1 : 0;
    return layout;
}

void CTheoraStream::ConvertFrame(OutputMode mode, uint8_t* out)
{
    Plane planes[3];
    if (DecodedPlanes(planes))
        ConvertPicture(planes, Layout(), mode, out);
}

void CTheoraStream::Rewind()
{
    Ogg& ogg = *m_ogg;
    m_source->Seek(0);
    ogg.reader.Reset();
    m_damaged = false;
    m_secondStart = false;
    m_readFrames = false;
    m_lastFrame = -1;
    ogg_stream_reset(&ogg.stream);
    ogg.streamEnded = false;
    ogg.haveFrame = false;
    // A fresh decoder forgets the reference frames and counts granules from the start.
    if (ogg.decoder)
        th_decode_free(ogg.decoder);
    ogg.decoder = th_decode_alloc(&ogg.info, ogg.setup);
}

} // namespace video
