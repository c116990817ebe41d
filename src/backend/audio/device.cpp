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
    m_lockArea.resize(length);
    {
        std::lock_guard<std::mutex> lock(m_device->m_mutex);
        std::memcpy(m_lockArea.data(), reinterpret_cast<const unsigned char*>(m_samples.data()) + offset, length);
    }
    m_lockOffset = offset;
    m_locked = true;
    *data = m_lockArea.data();
    return true;
}

void CBuffer::Unlock()
{
    if (!m_locked)
        return;
    {
        std::lock_guard<std::mutex> lock(m_device->m_mutex);
        std::memcpy(reinterpret_cast<unsigned char*>(m_samples.data()) + m_lockOffset, m_lockArea.data(),
                    m_lockArea.size());
    }
    m_locked = false;
}

void CBuffer::Play(bool looping)
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    m_playing = true;
    m_looping = looping;
}

void CBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(m_device->m_mutex);
    m_playing = false;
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
    return m_playing;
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

void CBuffer::MixInto(float* accumulator, int frames)
{
    if (!m_playing || m_frames == 0)
        return;
    const int16_t* samples = m_samples.data();
    const int channels = m_format.channels;
    const uint64_t end = static_cast<uint64_t>(m_frames) << 32;
    const float gain = m_gain;
    uint64_t position = m_position;

    for (int out = 0; out < frames; ++out) {
        if (position >= end) {
            if (!m_looping) {
                m_playing = false;
                m_position = 0;
                return;
            }
            position %= end;
        }
        const uint32_t index = static_cast<uint32_t>(position >> 32);
        uint32_t next = index + 1;
        if (next >= m_frames)
            next = m_looping ? 0 : index;
        const float fraction = static_cast<float>(position & (kOne - 1)) * kFraction;
        const int16_t* a = samples + static_cast<size_t>(index) * channels;
        const int16_t* b = samples + static_cast<size_t>(next) * channels;
        const float left = a[0] + (b[0] - a[0]) * fraction;
        const float right = channels == 2 ? a[1] + (b[1] - a[1]) * fraction : left;
        accumulator[2 * out] += left * gain;
        accumulator[2 * out + 1] += right * gain;
        position += m_step;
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
        const float value = std::nearbyint(m_accumulator[i]);
        output[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
}

} // namespace audio
