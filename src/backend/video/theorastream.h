// The Theora stream of an Ogg file: finds it among the file's logical streams, reads
// and checks its headers, takes the duration from its last granule position and
// decodes its frames one at a time. Every other stream (a Vorbis soundtrack) is
// skipped; only its format is noted. One thread at a time uses a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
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
    // From the last granule position; kUnknownFrames when the end of the file held no
    // page of the video, so the length is known only once decoding reaches the end.
    int64_t frameCount = 0;
    int audioChannels = 0;  // the Vorbis stream beside the video; 0 when there is none
    int audioRate = 0;

    double Fps() const { return static_cast<double>(fpsNumerator) / fpsDenominator; }
    // The time at which frame `index` is due.
    double FrameTime(int64_t index) const
    {
        return static_cast<double>(index) * fpsDenominator / fpsNumerator;
    }
    bool FrameCountKnown() const { return frameCount >= 0; }
    // The length of that many frames; infinite for kUnknownFrames.
    double DurationOf(int64_t frames) const
    {
        return frames >= 0 ? FrameTime(frames) : std::numeric_limits<double>::infinity();
    }
    // Infinite while the frame count is unknown.
    double Duration() const { return DurationOf(frameCount); }
    static constexpr int64_t kUnknownFrames = -1;
};

// The bytes a decoder of the video holds: its reference frames and the per-block
// state of one frame, from the coded frame's size and chroma layout.
size_t DecoderStateBytes(const VideoInfo& info);

// Asked once the headers are read and the sizes checked, before the decoder is made:
// true admits the video; false refuses it, *problem saying why (as "is 4096x4096,
// larger than ...", to follow the video's name).
using StreamAdmission = std::function<bool(const VideoInfo& info, std::string* problem)>;

class CTheoraStream {
public:
    // Null, after one warning line naming the video, when the bytes are not an Ogg
    // Theora video, are cut short, exceed the size limit or are not admitted.
    static std::unique_ptr<CTheoraStream> Open(std::unique_ptr<CByteSource> source, const std::string& name,
                                               const StreamAdmission& admission = {});
    ~CTheoraStream();
    CTheoraStream(const CTheoraStream&) = delete;
    CTheoraStream& operator=(const CTheoraStream&) = delete;

    const VideoInfo& Info() const { return m_info; }
    // Decodes the next frame and gives its index; false at the end of the stream, at
    // damage beyond use and at a second beginning of the stream (each told once). A
    // damaged packet is passed over.
    bool NextFrame(int64_t* index);
    // Whether the end NextFrame last met was damage or a second beginning, told by a
    // warning already.
    bool ToldItsEnd() const { return m_damaged || m_secondStart; }
    // Converts the frame last decoded into width x height x 4 bytes.
    void ConvertFrame(OutputMode mode, uint8_t* out);
    // Back to the first frame.
    void Rewind();

private:
    CTheoraStream() = default;
    // Reads until a page comes out; false at the end of the bytes, once byteLimit
    // bytes have been read in all, or once false page starts have cost more than the
    // good pages allow (the bytes are damaged; it stays false until a rewind).
    bool ReadPage(ogg_page* page, uint64_t byteLimit = std::numeric_limits<uint64_t>::max());
    bool ReadHeaders(std::string* problem);
    bool CheckLimits(std::string* problem);
    bool MakeDecoder(std::string* problem);
    bool ReadEnd(const std::string& name, std::string* problem);
    // The decoder's planes for the frame last decoded; false before the first.
    bool DecodedPlanes(Plane planes[3]);
    PictureLayout Layout() const;

    struct Ogg;
    std::unique_ptr<CByteSource> m_source;
    std::unique_ptr<Ogg> m_ogg;
    VideoInfo m_info;
    uint64_t m_bytesRead = 0; // every byte read from the source
    std::string m_name;
    bool m_damaged = false;
    bool m_readFrames = false; // a page of the video past its headers was read since the rewind
    bool m_toldDamage = false; // once per stream, however often it is played
    bool m_secondStart = false; // the last end met was a second beginning of the stream
    bool m_toldSecondStart = false;
    int64_t m_lastFrame = -1;
};

} // namespace video
