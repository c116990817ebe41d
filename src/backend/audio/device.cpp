// The software mixer behind the sound buffers: each buffer resampled from its rate to
// the mix rate (or copied when it is at that rate), mono sent unchanged to both sides,
// the sum clamped to 16 bits.
#include "backend/audio/device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace audio {

static_assert(std::endian::native == std::endian::little,
              "sound buffers hold little-endian samples and are copied as they stand");

// Both ends are settled before the power is taken, so the silent limit gives exactly 0 rather than
// a tiny gain, and nothing above full volume amplifies.
float GainFromVolume(long hundredths)
{
    if (hundredths <= kVolumeSilent)
        return 0.0f;
    if (hundredths >= kVolumeFull)
        return 1.0f;
    // Hundredths of a decibel to an amplitude factor: -600 gives 10 to the power -0.3, about half.
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths) / 2000.0));
}

namespace {

// Blocks this large are pages of their own, grown and trimmed by remapping them.
constexpr size_t kMappedBytes = size_t(1) << 20;

size_t PageRounded(size_t bytes)
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192 and 4096 stays 4096.
    return (bytes + page - 1) / page * page;
}

} // namespace

CSampleBlock::~CSampleBlock()
{
    Free();
}

// The source is left with a null pointer and zero sizes, so its destructor releases nothing.
CSampleBlock::CSampleBlock(CSampleBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)), m_mappedBytes(std::exchange(other.m_mappedBytes, 0))
{
}

CSampleBlock& CSampleBlock::operator=(CSampleBlock&& other) noexcept
{
    // Without this test a self-move would free the very samples it is meant to keep.
    if (this != &other) {
        Free();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mappedBytes = std::exchange(other.m_mappedBytes, 0);
    }
    return *this;
}

CSampleBlock CSampleBlock::Zeroed(size_t count)
{
    // New memory is zero, and not touched until it is written.
    CSampleBlock block;
    if (count > 0 && block.Reserve(count)) {
        // A block from the heap comes with undefined contents, so it is the one that needs
        // clearing. When the reservation fails the block goes back with size 0, which CreateBuffer
        // takes as failure.
        if (block.m_mappedBytes == 0)
            std::memset(block.m_data, 0, count * sizeof(int16_t));
        block.m_size = count;
    }
    return block;
}

// Grows the capacity and leaves m_size alone. On failure the old data, size and capacity all still
// hold.
bool CSampleBlock::Reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return true;
    // Keeps the byte count within half of SIZE_MAX, so neither the multiplication nor the rounding
    // up to pages can wrap.
    if (capacity > SIZE_MAX / sizeof(int16_t) / 2)
        return false;
    const size_t bytes = capacity * sizeof(int16_t);
    void* grown = nullptr;
    // A nonzero m_mappedBytes marks memory from mmap, zero marks the heap. Each kind must be grown
    // and released by its own calls, and a mapped block stays mapped even when trimmed below
    // kMappedBytes.
    if (m_mappedBytes > 0) {
        // The pages move without being copied, whatever the allocator would do.
        grown = mremap(m_data, m_mappedBytes, PageRounded(bytes), MREMAP_MAYMOVE);
        if (grown == MAP_FAILED)
            return false;
        m_mappedBytes = PageRounded(bytes);
    } else if (bytes >= kMappedBytes) {
        grown = mmap(nullptr, PageRounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED)
            return false;
        if (m_data)
            std::memcpy(grown, m_data, m_size * sizeof(int16_t)); // under kMappedBytes
        std::free(m_data);
        m_mappedBytes = PageRounded(bytes);
    } else {
        grown = std::realloc(m_data, bytes);
        if (!grown)
            return false;
    }
    m_data = static_cast<int16_t*>(grown);
    m_capacity = capacity;
    return true;
}

void CSampleBlock::Trim()
{
    if (m_size == m_capacity)
        return;
    // Neither mremap nor realloc can be relied on for a length of zero, so an empty block is freed
    // instead.
    if (m_size == 0) {
        Free();
        return;
    }
    const size_t bytes = m_size * sizeof(int16_t);
    if (m_mappedBytes > 0) {
        // Without MREMAP_MAYMOVE the block shrinks where it lies. If that fails, the block stays
        // valid with its larger capacity.
        void* trimmed = mremap(m_data, m_mappedBytes, PageRounded(bytes), 0);
        if (trimmed == MAP_FAILED)
            return;
        m_mappedBytes = PageRounded(bytes);
    } else if (auto* trimmed = static_cast<int16_t*>(std::realloc(m_data, bytes))) {
        m_data = trimmed;
    } else {
        return;
    }
    m_capacity = m_size;
}

void CSampleBlock::Free()
{
    if (m_mappedBytes > 0)
        munmap(m_data, m_mappedBytes);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = m_capacity = m_mappedBytes = 0;
}

// The division drops an incomplete last frame: 10 bytes of 4-byte frames give 2 frames.
CBuffer::CBuffer(CDevice* device, const BufferFormat& format, uint32_t size, CSampleBlock samples)
    : m_device(device),
      m_format(format),
      m_size(size),
      m_frames(size / static_cast<uint32_t>(format.BlockAlign())),
      m_samples(std::move(samples))
{
}

CBuffer::~CBuffer()
{
    // Waits for a running Render to finish, then leaves the list, so the mixer never meets a
    // deleted buffer. The device must therefore outlive its buffers.
    m_device->Remove(this);
}

bool CBuffer::Lock(uint32_t offset, uint32_t length, void** data)
{
    // The offset is tested first, so the subtraction cannot wrap. With a size of 1000 and an
    // offset of 900, a length of 100 passes and 101 is refused.
    if (m_locked || length == 0 || offset >= m_size || length > m_size - offset)
        return false;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(m_samples.Data()) + offset;
    {
        std::lock_guard<std::mutex> lock(m_device->m_mutex);
        // A stopped buffer hands out its own memory; a playing one hands out a copy, so that the
        // mixer does not read half-written samples. The choice is made under the mutex because a
        // non-looping buffer can stop during a mix.
        m_lockedInPlace = !m_playing;
        if (!m_lockedInPlace)
            m_lockArea.assign(bytes, bytes + length);
    }
    m_lockOffset = offset;
    m_lockLength = length;
    m_locked = true;
    *data = m_lockedInPlace ? bytes : m_lockArea.data();
    return true;
}

void CBuffer::Unlock()
{
    if (!m_locked)
        return;
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    // The copy goes back while the mix is held off, so a block is mixed from either the old
    // samples or the new ones.
    if (!m_lockedInPlace)
        std::memcpy(reinterpret_cast<unsigned char*>(m_samples.Data()) + m_lockOffset, m_lockArea.data(),
                    m_lockLength);
    m_locked = false;
    m_lockedInPlace = false;
    if (m_playPending) {
        m_playPending = false;
        m_playing = true;
        m_looping = m_playPendingLoops;
    }
}

void CBuffer::Play(bool looping)
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    // The caller is still writing into the buffer's own memory, so the start waits for Unlock. A
    // second Play before then only replaces the looping choice.
    if (m_lockedInPlace) {
        m_playPending = true;
        m_playPendingLoops = looping;
        return;
    }
    m_playing = true;
    m_looping = looping;
}

// Also cancels a start that waits for Unlock. The cursor is not moved, so a later Play goes on
// from the same place.
void CBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    m_playing = false;
    m_playPending = false;
}

bool CBuffer::SetCurrentPosition(uint32_t bytes)
{
    // Rounds down to a whole frame; a position at or past the last whole frame's end is refused
    // and the cursor stays.
    const uint32_t frame = bytes / static_cast<uint32_t>(m_format.BlockAlign());
    if (frame >= m_frames)
        return false;
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    m_cursor.SetFrame(frame);
    return true;
}

uint32_t CBuffer::GetCurrentPosition() const
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    return m_cursor.GetFrame() * static_cast<uint32_t>(m_format.BlockAlign());
}

uint64_t CBuffer::GetPlayedFrames() const
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    return m_cursor.GetAdvanced();
}

bool CBuffer::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    // A start waiting for Unlock already counts as playing.
    return m_playing || m_playPending;
}

void CBuffer::SetVolume(long hundredths)
{
    hundredths = std::clamp(hundredths, kVolumeSilent, kVolumeFull);
    // Worked out before the lock, to keep the mixer's wait short.
    const float gain = GainFromVolume(hundredths);
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    m_volume = hundredths;
    m_gain = gain;
}

long CBuffer::GetVolume() const
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    return m_volume;
}

// Rewinds, so the next Play starts from the beginning. It runs inside Render, which already holds
// the device mutex; locking here would deadlock.
void CBuffer::Finish()
{
    m_playing = false;
    m_cursor.SetFrame(0);
}

void CBuffer::MixInto(float* accumulator, int frames)
{
    if (!m_playing)
        return;
    const SourceFrames source{m_samples.Data(), m_frames, m_format.channels, m_looping};
    m_cursor.Mix(source, m_gain, accumulator, frames);
    // A buffer whose last frame went out in this block reads as stopped at once.
    if (!m_looping && m_cursor.GetFrame() >= m_frames)
        Finish();
}

CDevice::CDevice(int mixRate) : m_mixRate(std::clamp(mixRate, kMinMixRate, kMaxRate)) {}

CDevice::~CDevice() = default;

bool CDevice::Accepts(const BufferFormat& format, uint64_t size)
{
    if (format.channels < 1 || format.channels > 2)
        return false;
    if (format.rate < kMinRate || format.rate > kMaxRate)
        return false;
    // Takes 64 bits so that a size too large for uint32_t is refused before it is narrowed. The
    // last test guarantees at least one whole frame.
    return size > 0 && size <= kMaxBufferBytes && size >= static_cast<uint64_t>(format.BlockAlign());
}

std::unique_ptr<CBuffer> CDevice::CreateBuffer(const BufferFormat& format, uint32_t size)
{
    if (!Accepts(format, size))
        return nullptr;
    // An odd byte size gets a whole last sample: 5 bytes take 3 samples.
    CSampleBlock samples = CSampleBlock::Zeroed((size + 1) / 2);
    if (samples.Size() == 0)
        return nullptr;
    return Add(std::unique_ptr<CBuffer>(new CBuffer(this, format, size, std::move(samples))));
}

std::unique_ptr<CBuffer> CDevice::CreateBuffer(const BufferFormat& format, CSampleBlock&& samples)
{
    const uint64_t size = 2 * static_cast<uint64_t>(samples.Size());
    // On refusal nothing has been moved yet, so the caller keeps its samples.
    if (!Accepts(format, size))
        return nullptr;
    return Add(std::unique_ptr<CBuffer>(new CBuffer(this, format, static_cast<uint32_t>(size), std::move(samples))));
}

// Takes the filter mutex before the mix mutex, as SetMixRate does; the opposite order could
// deadlock. Holding the first until the buffer is listed keeps the mix rate from changing between
// the choice of filter and the listing.
std::unique_ptr<CBuffer> CDevice::Add(std::unique_ptr<CBuffer> buffer)
{
    const BufferFormat& format = buffer->m_format;
    // Not mixed before it is in the list, so its cursor is set up outside the mix.
    std::lock_guard<std::mutex> filters(m_filterMutex);
    buffer->m_cursor.SetFilter(FilterFor(format.rate, m_mixRate));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.push_back(buffer.get());
    return buffer;
}

// Matches by source rate alone, so m_filters may hold filters for one mix rate at a time. The
// caller must hold m_filterMutex.
std::shared_ptr<const CResampleFilter> CDevice::FilterFor(int rate, int mixRate)
{
    for (const auto& filter : m_filters) {
        if (filter->GetRate() == rate)
            return filter;
    }
    m_filters.push_back(std::make_shared<const CResampleFilter>(rate, mixRate));
    return m_filters.back();
}

int CDevice::GetMixRate() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mixRate;
}

void CDevice::SetMixRate(int rate)
{
    rate = std::clamp(rate, kMinMixRate, kMaxRate);
    std::lock_guard<std::mutex> filters(m_filterMutex);
    // m_mixRate is written with both mutexes held, so holding either one is enough to read it.
    if (rate == m_mixRate)
        return;
    // The new filters are made first, outside the mix; no buffer is created meanwhile.
    std::vector<int> rates;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (CBuffer* buffer : m_buffers)
            rates.push_back(buffer->m_format.rate);
    }
    m_filters.clear();
    for (int source : rates)
        FilterFor(source, rate);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mixRate = rate;
    // Buffers may have gone since the rates were gathered, but none can have come, so each lookup
    // finds a filter already made and the mixer is not kept waiting.
    for (CBuffer* buffer : m_buffers)
        buffer->m_cursor.SetFilter(FilterFor(buffer->m_format.rate, rate));
}

void CDevice::Remove(CBuffer* buffer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

// The output must have room for frames times kMixChannels samples; a count of zero or less leaves
// it untouched.
void CDevice::Render(int16_t* output, int frames)
{
    if (frames <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accumulator.assign(static_cast<size_t>(frames) * kMixChannels, 0.0f);
    for (CBuffer* buffer : m_buffers)
        buffer->MixInto(m_accumulator.data(), frames);
    for (size_t i = 0; i < m_accumulator.size(); ++i) {
        // Buffers add up past 16 bits: two samples of 30000 make 60000, which is held at 32767
        // instead of overflowing the conversion.
        const float value = std::clamp(m_accumulator[i], -32768.0f, 32767.0f);
        output[i] = static_cast<int16_t>(std::lrint(value));
    }
}

} // namespace audio
