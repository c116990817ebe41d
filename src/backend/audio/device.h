// The sound device: sound buffers of 16-bit PCM in their own channel count and rate,
// mixed in software into one 16-bit stereo stream at the output's own rate, each buffer
// resampled band-limited (resampler.h) unless it is at that rate already. The mixer
// core knows no output; COutput (output.h) feeds a real device from it on the device's
// thread and sets the device's rate to the one the device runs at; tests and
// benchmarks name a rate and call Render themselves.
//
// Every buffer operation and Render take the device's mutex, so the main thread and
// the output thread never see a half-changed buffer. Locking hands out a staging area;
// its bytes reach the buffer at Unlock, under the mutex.
#pragma once

#include "backend/audio/resampler.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace audio {

// The rate asked of an output device, which may run at its own instead.
constexpr int kDefaultMixRate = 48000;
constexpr int kMinMixRate = 8000;
constexpr int kMixChannels = 2;

// Volumes are attenuations in hundredths of a decibel: 0 is full, kVolumeSilent silent.
constexpr long kVolumeFull = 0;
constexpr long kVolumeSilent = -10000;

// Limits of a buffer the device accepts.
constexpr int kMinRate = 100;
constexpr int kMaxRate = 200000;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// 16-bit signed PCM; a frame is channels * 2 bytes.
struct BufferFormat {
    int channels = 0; // 1 or 2
    int rate = 0;     // frames per second
    int BlockAlign() const { return channels * 2; }
};

// The amplitude factor of a volume: 10^(v / 2000), exactly 0 at kVolumeSilent or below.
float GainFromVolume(long hundredths);

// Interleaved 16-bit samples in one block of memory. A large block is pages of its
// own that grow and shrink by being remapped, never copied: a long sound decoded into
// it in steps is not held twice while it grows, nor when it is trimmed to its length.
class CSampleBlock {
public:
    CSampleBlock() = default;
    ~CSampleBlock();
    CSampleBlock(CSampleBlock&& other) noexcept;
    CSampleBlock& operator=(CSampleBlock&& other) noexcept;
    CSampleBlock(const CSampleBlock&) = delete;
    CSampleBlock& operator=(const CSampleBlock&) = delete;

    // count zeroed samples; empty when the memory cannot be had.
    static CSampleBlock Zeroed(size_t count);
    // Room for capacity samples; false (and nothing changed) when it cannot be had.
    bool Reserve(size_t capacity);
    // Within the capacity: samples added are not cleared.
    void Resize(size_t count) { m_size = count < m_capacity ? count : m_capacity; }
    // Gives the room past the samples back.
    void Trim();
    void Free();

    int16_t* Data() { return m_data; }
    const int16_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    size_t Capacity() const { return m_capacity; }

private:
    int16_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_mappedBytes = 0; // the pages of a large block; 0 for one from the allocator
};

class CDevice;

class CBuffer {
public:
    ~CBuffer();
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;

    uint32_t GetSize() const { return m_size; }
    const BufferFormat& GetFormat() const { return m_format; }

    // A writable area for bytes [offset, offset + length); false when the range is
    // empty or leaves the buffer, or a lock is held already. The area starts with the
    // buffer's current bytes. A stopped buffer is not mixed, so its area is the buffer
    // itself (a Play before Unlock takes effect at Unlock); a playing buffer's area is a
    // copy that Unlock stores under the mutex.
    bool Lock(uint32_t offset, uint32_t length, void** data);
    void Unlock();

    // Starts from the current position; on a playing buffer only the looping flag changes.
    void Play(bool looping);
    // Stops where it is: the next Play goes on from the frame that follows.
    void Stop();
    // Moves the play cursor (bytes, rounded down to a frame); false past the end.
    bool SetCurrentPosition(uint32_t bytes);
    // The play cursor in bytes of the buffer's own format, frame aligned: the frame
    // the mix has reached, whatever the mix rate.
    uint32_t GetCurrentPosition() const;
    // The frames the play cursor has passed since the buffer was made, every loop
    // counted (a move by SetCurrentPosition is not): unlike the position it never wraps,
    // however long nobody looked.
    uint64_t GetPlayedFrames() const;
    // A non-looping buffer stops by itself after its last frame and rewinds to 0.
    bool IsPlaying() const;
    // Clamped to kVolumeSilent..kVolumeFull; applies from the next mixed block.
    void SetVolume(long hundredths);
    long GetVolume() const;

private:
    friend class CDevice;
    CBuffer(CDevice* device, const BufferFormat& format, uint32_t size, CSampleBlock samples);
    // Adds this buffer's next frames to the accumulator; called with the mutex held.
    void MixInto(float* accumulator, int frames);
    // Rewinds to frame 0 and reads as stopped; called with the mutex held.
    void Finish();

    CDevice* m_device;
    const BufferFormat m_format;
    const uint32_t m_size;
    const uint32_t m_frames;
    CSampleBlock m_samples; // interleaved; guarded by the device mutex

    std::vector<unsigned char> m_lockArea; // main thread only
    uint32_t m_lockOffset = 0;
    uint32_t m_lockLength = 0;
    bool m_locked = false;
    bool m_lockedInPlace = false;
    bool m_playPending = false; // Play asked for while locked in place
    bool m_playPendingLoops = false;

    // Guarded by the device mutex.
    bool m_playing = false;
    bool m_looping = false;
    CResampler m_cursor; // the position, in frames of the buffer's own rate
    long m_volume = kVolumeFull;
    float m_gain = 1.0f;
};

class CDevice {
public:
    explicit CDevice(int mixRate = kDefaultMixRate);
    ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    // A new buffer of size bytes, zero-filled, stopped at position 0, full volume; null
    // for 0 bytes, more than kMaxBufferBytes, a channel count other than 1 or 2 or a
    // rate outside kMinRate..kMaxRate.
    std::unique_ptr<CBuffer> CreateBuffer(const BufferFormat& format, uint32_t size);
    // A buffer that holds the given interleaved samples, taken over without a copy (so
    // a long sound decoded into them never exists twice); refused as above, and then
    // the samples are left to the caller.
    std::unique_ptr<CBuffer> CreateBuffer(const BufferFormat& format, CSampleBlock&& samples);

    // Mixes the next frames of every playing buffer into interleaved stereo samples at
    // the mix rate, the sum clamped to 16 bits; silence when nothing plays.
    void Render(int16_t* output, int frames);

    int GetMixRate() const;
    // Changes the rate Render produces (clamped to kMinMixRate..kMaxRate); every
    // buffer keeps its position.
    void SetMixRate(int rate);

private:
    friend class CBuffer;
    void Remove(CBuffer* buffer);
    static bool Accepts(const BufferFormat& format, uint64_t size);
    std::unique_ptr<CBuffer> Add(std::unique_ptr<CBuffer> buffer);
    // The filter from rate to mixRate, shared by the buffers of that rate; called with
    // m_filterMutex held. Filters are made without the mix mutex, so that the output
    // thread never waits for their design.
    std::shared_ptr<const CResampleFilter> FilterFor(int rate, int mixRate);

    mutable std::mutex m_mutex;
    int m_mixRate; // changed with both mutexes held
    std::vector<CBuffer*> m_buffers; // every live buffer, in creation order
    std::vector<float> m_accumulator;
    std::mutex m_filterMutex; // taken before m_mutex
    std::vector<std::shared_ptr<const CResampleFilter>> m_filters; // for m_mixRate, one per source rate
};

} // namespace audio
