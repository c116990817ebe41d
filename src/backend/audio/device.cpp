// The software mixer behind the sound buffers: linear resampling from each buffer's
// rate to 22050 Hz, mono sent unchanged to both sides, the sum clamped to 16 bits.
#include "backend/audio/device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace audio {

static_assert(std::endian::native == std::endian::little,
              "sound buffers hold little-endian samples and are copied as they stand");

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32;
constexpr float kFraction = 1.0f / 4294967296.0f;

} // namespace

float GainFromVolume(long hundredths)
{
    if (hundredths <= kVolumeSilent)
        return 0.0f;
    if (hundredths >= kVolumeFull)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths) / 2000.0));
}

CBuffer::CBuffer(CDevice* device, const BufferFormat& format, uint32_t size)
    : m_device(device),
      m_format(format),
      m_size(size),
      m_frames(size / static_cast<uint32_t>(format.BlockAlign())),
      m_samples((size + 1) / 2, 0),
      m_step((static_cast<uint64_t>(format.rate) << 32) / kMixRate)
{
}

CBuffer::~CBuffer()
{
    m_device->Remove(this);
}

bool CBuffer::Lock(uint32_t offset, uint32_t length, void** data)
{
    if (m_locked || length == 0 || offset >= m_size || length > m_size - offset)
        return false;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(m_samples.data()) + offset;
    {
        std::lock_guard<std::mutex> lock(m_device->m_mutex);
        m_lockedInPlace = !m_playing;
        if (!m_lockedInPlace) {
            m_lockArea.resize(length);
            std::memcpy(m_lockArea.data(), bytes, length);
        }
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
    if (!m_lockedInPlace)
        std::memcpy(reinterpret_cast<unsigned char*>(m_samples.data()) + m_lockOffset, m_lockArea.data(),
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
    if (m_lockedInPlace) {
        m_playPending = true;
        m_playPendingLoops = looping;
        return;
    }
    m_playing = true;
    m_looping = looping;
}

void CBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    m_playing = false;
    m_playPending = false;
}

bool CBuffer::SetCurrentPosition(uint32_t bytes)
{
    const uint32_t frame = bytes / static_cast<uint32_t>(m_format.BlockAlign());
    if (frame >= m_frames)
        return false;
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    m_position = static_cast<uint64_t>(frame) << 32;
    return true;
}

uint32_t CBuffer::GetCurrentPosition() const
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    return static_cast<uint32_t>(m_position >> 32) * static_cast<uint32_t>(m_format.BlockAlign());
}

bool CBuffer::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    return m_playing || m_playPending;
}

void CBuffer::SetVolume(long hundredths)
{
    hundredths = std::clamp(hundredths, kVolumeSilent, kVolumeFull);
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

// Adds count frames that all have their successor inside the buffer: the common case,
// kept free of end checks.
template <int Channels, bool Interpolate>
uint64_t MixRun(const int16_t* samples, uint64_t position, uint64_t step, float gain, float* accumulator, int count)
{
    for (int i = 0; i < count; ++i) {
        const int16_t* a = samples + static_cast<size_t>(position >> 32) * Channels;
        float left = a[0];
        float right = Channels == 2 ? a[1] : a[0];
        if constexpr (Interpolate) {
            const float fraction = static_cast<float>(position & (kOne - 1)) * kFraction;
            left += (a[Channels] - a[0]) * fraction;
            right = Channels == 2 ? right + (a[Channels + 1] - a[1]) * fraction : left;
        }
        accumulator[2 * i] += left * gain;
        accumulator[2 * i + 1] += right * gain;
        position += step;
    }
    return position;
}

void CBuffer::MixInto(float* accumulator, int frames)
{
    if (!m_playing || m_frames == 0)
        return;
    const int16_t* samples = m_samples.data();
    const int channels = m_format.channels;
    const uint64_t end = static_cast<uint64_t>(m_frames) << 32;
    const uint64_t lastFrame = static_cast<uint64_t>(m_frames - 1) << 32;
    const bool wholeSteps = (m_step & (kOne - 1)) == 0;
    const float gain = m_gain;
    uint64_t position = m_position;

    int out = 0;
    while (out < frames) {
        if (position >= end) {
            if (!m_looping) {
                m_playing = false;
                m_position = 0;
                return;
            }
            position %= end;
        }
        if (position < lastFrame) {
            const uint64_t run = (lastFrame - position + m_step - 1) / m_step;
            const int count = static_cast<int>(std::min<uint64_t>(run, static_cast<uint64_t>(frames - out)));
            float* target = accumulator + 2 * out;
            const bool interpolate = !wholeSteps || (position & (kOne - 1)) != 0;
            if (channels == 2)
                position = interpolate ? MixRun<2, true>(samples, position, m_step, gain, target, count)
                                       : MixRun<2, false>(samples, position, m_step, gain, target, count);
            else
                position = interpolate ? MixRun<1, true>(samples, position, m_step, gain, target, count)
                                       : MixRun<1, false>(samples, position, m_step, gain, target, count);
            out += count;
            continue;
        }
        // The last frame: it leads to the first when looping, and to itself otherwise.
        const uint32_t index = static_cast<uint32_t>(position >> 32);
        const uint32_t next = m_looping ? 0 : index;
        const float fraction = static_cast<float>(position & (kOne - 1)) * kFraction;
        const int16_t* a = samples + static_cast<size_t>(index) * channels;
        const int16_t* b = samples + static_cast<size_t>(next) * channels;
        const float left = a[0] + (b[0] - a[0]) * fraction;
        const float right = channels == 2 ? a[1] + (b[1] - a[1]) * fraction : left;
        accumulator[2 * out] += left * gain;
        accumulator[2 * out + 1] += right * gain;
        position += m_step;
        ++out;
    }

    // A buffer whose last frame went out in this block reads as stopped at once.
    if (position >= end && !m_looping) {
        m_playing = false;
        m_position = 0;
        return;
    }
    m_position = m_looping ? position % end : position;
}

CDevice::CDevice() = default;

CDevice::~CDevice() = default;

std::unique_ptr<CBuffer> CDevice::CreateBuffer(const BufferFormat& format, uint32_t size)
{
    if (format.channels < 1 || format.channels > 2)
        return nullptr;
    if (format.rate < kMinRate || format.rate > kMaxRate)
        return nullptr;
    if (size == 0 || size > kMaxBufferBytes || size < static_cast<uint32_t>(format.BlockAlign()))
        return nullptr;
    std::unique_ptr<CBuffer> buffer(new CBuffer(this, format, size));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.push_back(buffer.get());
    return buffer;
}

void CDevice::Remove(CBuffer* buffer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

void CDevice::Render(int16_t* output, int frames)
{
    if (frames <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accumulator.assign(static_cast<size_t>(frames) * kMixChannels, 0.0f);
    for (CBuffer* buffer : m_buffers)
        buffer->MixInto(m_accumulator.data(), frames);
    for (size_t i = 0; i < m_accumulator.size(); ++i) {
        const float value = std::clamp(m_accumulator[i], -32768.0f, 32767.0f);
        output[i] = static_cast<int16_t>(std::lrint(value));
    }
}

} // namespace audio
