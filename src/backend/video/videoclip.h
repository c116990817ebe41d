// A video clip: one Ogg Theora file played by the video manager, and its decoded
// frames. The clip's clock moves only by the manager's Update; a frame is due once
// the clock reaches its time (index / frame rate). Workers decode ahead into a short
// queue; the main thread takes the due frame, copies its pixels and pops it.
#pragma once

#include <cstdint>
#include <new>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend/video/theorastream.h"
#include "backend/video/yuvconvert.h"

namespace video {

class CVideoManager;

// What an open clip of the video holds at most: its queue of decoded frames and its
// decoder's state. The manager's budget for open clips counts this.
size_t ClipMemoryBytes(const VideoInfo& info);

// One decoded picture: width x height pixels of four bytes in the clip's output mode,
// rows top first, no padding.
class CVideoFrame {
public:
    CVideoFrame(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const uint8_t* GetPixels() const { return m_pixels.get(); }
    size_t GetSize() const { return m_size; }
    // The frame's number in the file, from 0.
    int64_t GetIndex() const { return m_index; }
    // When it is due on the clip's clock, in seconds (past the first pass of a clip
    // that restarts by itself, this counts on from the earlier passes).
    double GetTime() const { return m_time; }

private:
    friend class CVideoClip;
    int m_width;
    int m_height;
    // Rows start on whole cache lines where the width allows, so the converter can
    // write them past the cache (the decoder's own frames stay there).
    static constexpr std::align_val_t kAlignment{64};
    struct Free {
        void operator()(uint8_t* p) const { ::operator delete[](p, kAlignment); }
    };
    size_t m_size;
    std::unique_ptr<uint8_t[], Free> m_pixels;
    int64_t m_index = 0;
    double m_time = 0.0;
};

class CVideoClip {
public:
    ~CVideoClip();
    CVideoClip(const CVideoClip&) = delete;
    CVideoClip& operator=(const CVideoClip&) = delete;

    const std::string& GetName() const { return m_name; }
    int GetWidth() const { return m_info.width; }
    int GetHeight() const { return m_info.height; }
    // Frame count over frame rate, from the last granule position of the file; once
    // decoding has reached the end, the end of the last frame the file held, when that
    // comes sooner (a last page that names frames the file lacks). Infinite while the
    // count is unknown: from the start, when the file's end told none, or from the
    // first frame past the count the last page named, until the stream's end.
    float GetDuration() const;
    // The frame count as it is known now: the last page's, or the stream's own once
    // the stream has ended where that was unknown; below 0 while unknown.
    int64_t GetFrameCount() const;
    float GetFps() const { return static_cast<float>(m_info.Fps()); }
    const VideoInfo& GetInfo() const { return m_info; }
    OutputMode GetOutputMode() const { return m_mode; }

    // The due frame: the oldest queued frame whose time has come, once the queued
    // frames that a later due frame has overtaken are dropped. Null when none is due
    // yet (or the decoder is behind). The same frame is returned until PopFrame; it
    // stays valid until PopFrame, Restart, the manager's next Update or the clip's end.
    CVideoFrame* GetNextFrame();
    // Releases the frame GetNextFrame returned (the oldest queued one).
    void PopFrame();

    // True once the last frame has been popped and its time is over. A clip that
    // restarts by itself plays on, and is done from the end of its first pass until
    // Restart.
    bool IsDone() const;
    // Back to time 0: the queue is emptied and decoding starts again from frame 0.
    void Restart();
    // Stops and starts the clip's clock; decoding ahead goes on while paused.
    void Pause();
    void Play();
    bool IsPaused() const;
    // A clip that restarts by itself plays on from frame 0 after its last frame, its
    // clock running on; off by default.
    void SetAutoRestart(bool autoRestart);
    bool GetAutoRestart() const;

private:
    friend class CVideoManager;
    CVideoClip(CVideoManager* manager, std::unique_ptr<CTheoraStream> stream, OutputMode mode, std::string name);

    // These run with the manager's lock held.
    bool WantsDecoding() const;
    // Decodes one frame: the lock is released while the decoder runs.
    void DecodeOne(std::unique_lock<std::mutex>& lock);
    void Advance(double dt);
    void DropOvertaken();
    bool IsDue(double time) const;
    void Recycle(CVideoFrame* frame);
    void EmptyQueue();
    // The time a pass of the clip takes, for one that restarts by itself.
    double PassLength() const;
    // The duration as GetDuration tells it.
    double EndTime() const;
    // The time m_frameCount frames take; infinite while it is unknown.
    double CountedLength() const;
    // A clip that restarts by itself goes back to its start after its last frame.
    void StartNextPass();

    CVideoManager* m_manager;
    std::unique_ptr<CTheoraStream> m_stream; // touched only by the one decoding it
    const VideoInfo m_info;
    const OutputMode m_mode;
    const std::string m_name;
    const size_t m_capacity;                  // frames queued or being decoded, at most
    const double m_dueTolerance;              // how early a frame counts as due
    const size_t m_memoryBytes;               // its share of the manager's budget

    // Guarded by the manager's lock.
    double m_clock = 0.0;
    double m_passStart = 0.0;   // clock time at which the current pass began
    double m_firstPassEnd = -1.0; // clock time at which the first pass ended; < 0 before
    bool m_paused = false;
    bool m_autoRestart = false;
    bool m_busy = false;        // a decoder is working on the stream
    bool m_ended = false;       // the stream's end was reached
    bool m_rewind = false;      // the stream must go back to its start before decoding
    bool m_dying = false;
    uint64_t m_generation = 0;  // counts restarts, so a frame decoded across one is dropped
    int64_t m_passFrames = 0;   // frames decoded in this pass
    int64_t m_passLast = -1;    // the last frame index of this pass
    int64_t m_frameCount;       // as GetFrameCount tells it
    bool m_countExceeded = false; // a frame came past the count the last page named
    bool m_toldShort = false;   // the end before the last page's frame was told
    bool m_toldLong = false;    // frames past the last page's count were told
    std::deque<CVideoFrame*> m_queue;
    std::vector<CVideoFrame*> m_free;
    std::vector<std::unique_ptr<CVideoFrame>> m_frames;
};

} // namespace video
