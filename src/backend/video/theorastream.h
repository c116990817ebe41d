// The Theora stream of an Ogg file: finds it among the file's logical streams, reads
// and checks its headers, takes the duration from its last granule position and
// decodes its frames one at a time. Every other stream (a Vorbis soundtrack) is
// skipped; only its format is noted. One thread at a time uses a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <ogg/ogg.h>

#include "backend/video/yuvconvert.h"

namespace video {

// Bytes to read a video from: a file or a block of memory.
class CByteSource {
public:
    virtual ~CByteSource() = default;
    // Up to size bytes from the current position; 0 at the end or on a read error.
    virtual size_t Read(uint8_t* buffer, size_t size) = 0;
    virtual bool Seek(uint64_t offset) = 0;
    virtual uint64_t Size() const = 0;
};

// Takes the open file over (it is closed with the source).
std::unique_ptr<CByteSource> MakeFileSource(FILE* file);
std::unique_ptr<CByteSource> MakeMemorySource(std::vector<uint8_t> bytes);

// Larger pictures (or coded frames) are refused before anything is decoded.
constexpr int kMaxVideoSide = 4096;

enum class ChromaLayout { Yuv420, Yuv422, Yuv444 };

struct VideoInfo {
    int width = 0;          // the shown picture
    int height = 0;
    int frameWidth = 0;     // the coded frame around it
    int frameHeight = 0;
    int pictureX = 0;       // the picture's offset in the coded frame, from the top left
    int pictureY = 0;
    ChromaLayout chroma = ChromaLayout::Yuv420;
    int fpsNumerator = 0;
    int fpsDenominator = 0;
    int64_t frameCount = 0; // from the last granule position
    int audioChannels = 0;  // the Vorbis stream beside the video; 0 when there is none
    int audioRate = 0;

    double Fps() const { return static_cast<double>(fpsNumerator) / fpsDenominator; }
    // The time at which frame `index` is due.
    double FrameTime(int64_t index) const
    {
        return static_cast<double>(index) * fpsDenominator / fpsNumerator;
    }
    double Duration() const { return FrameTime(frameCount); }
};

class CTheoraStream {
public:
    // Null, after one warning line naming the video, when the bytes are not an Ogg
    // Theora video, are cut short, or exceed the size limit.
    static std::unique_ptr<CTheoraStream> Open(std::unique_ptr<CByteSource> source, const std::string& name);
    ~CTheoraStream();
    CTheoraStream(const CTheoraStream&) = delete;
    CTheoraStream& operator=(const CTheoraStream&) = delete;

    const VideoInfo& Info() const { return m_info; }
    // Decodes the next frame and gives its index; false at the end of the stream. A
    // damaged packet is passed over.
    bool NextFrame(int64_t* index);
    // Converts the frame last decoded into width x height x 4 bytes.
    void ConvertFrame(OutputMode mode, uint8_t* out);
    // Back to the first frame.
    void Rewind();

private:
    CTheoraStream() = default;
    bool ReadPage(ogg_page* page);
    bool ReadHeaders(std::string* problem);
    bool CheckLimits(std::string* problem);
    bool ReadEnd(std::string* problem);
    // The decoder's planes for the frame last decoded; false before the first.
    bool DecodedPlanes(Plane planes[3]);
    PictureLayout Layout() const;

    struct Ogg;
    std::unique_ptr<CByteSource> m_source;
    std::unique_ptr<Ogg> m_ogg;
    VideoInfo m_info;
    uint64_t m_bytesRead = 0;
};

} // namespace video
