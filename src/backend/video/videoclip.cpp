// A video clip (see videoclip.h). All state but the stream is guarded by the
// manager's lock; the stream belongs to whoever holds the busy mark, so at most one
// thread decodes a clip, outside the lock. Frame buffers are made once and reused.
#include "backend/video/videoclip.h"

#include "backend/video/videomanager.h"
#include "base/warning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace video {
namespace {

// A frame counts as due this close before its time, so a clock summed from float
// steps of exactly one frame period does not show each frame a step late; never more
// than a quarter of the period, so a step of one period makes one frame due, however
// high the frame rate.
constexpr double kDueTolerance = 0.0005;
constexpr double kMostDueTolerance = 0.25;
// Decoded frames held per clip: as many as fit in this many bytes, within bounds.
constexpr size_t kQueueBytes = 12u << 20;
constexpr size_t kMinQueued = 2;
constexpr size_t kMaxQueued = 8;

size_t FrameBytes(const VideoInfo& info)
{
    return static_cast<size_t>(info.width) * info.height * 4;
}

size_t QueueCapacity(const VideoInfo& info)
{
    return std::clamp(kQueueBytes / std::max<size_t>(FrameBytes(info), 1), kMinQueued, kMaxQueued);
}

double DueTolerance(const VideoInfo& info)
{
    return std::min(kDueTolerance, kMostDueTolerance * info.FrameTime(1));
}

} // namespace

size_t ClipMemoryBytes(const VideoInfo& info)
{
    return QueueCapacity(info) * FrameBytes(info) + DecoderStateBytes(info);
}

CVideoFrame::CVideoFrame(int width, int height)
    : m_width(width), m_height(height), m_size(static_cast<size_t>(width) * height * 4),
      m_pixels(static_cast<uint8_t*>(::operator new[](m_size, kAlignment)))
{
}

CVideoClip::CVideoClip(CVideoManager* manager, std::unique_ptr<CTheoraStream> stream, OutputMode mode,
                       std::string name)
    : m_manager(manager), m_stream(std::move(stream)), m_info(m_stream->Info()), m_mode(mode),
      m_name(std::move(name)), m_capacity(QueueCapacity(m_info)), m_dueTolerance(DueTolerance(m_info)),
      m_memoryBytes(ClipMemoryBytes(m_info)), m_frameCount(m_info.frameCount)
{
}

CVideoClip::~CVideoClip() = default;

bool CVideoClip::IsDue(double time) const
{
    return time <= m_clock + m_dueTolerance;
}

void CVideoClip::Recycle(CVideoFrame* frame)
{
    m_free.push_back(frame);
}

void CVideoClip::EmptyQueue()
{
    for (CVideoFrame* frame : m_queue)
        Recycle(frame);
    m_queue.clear();
}

void CVideoClip::DropOvertaken()
{
    while (m_queue.size() >= 2 && IsDue(m_queue[1]->m_time)) {
        Recycle(m_queue.front());
        m_queue.pop_front();
    }
}

double CVideoClip::PassLength() const
{
    return m_info.FrameTime(std::max(m_frameCount, m_passLast + 1));
}

void CVideoClip::StartNextPass()
{
    // The next pass follows the last frame's time; passes the clock has already left
    // behind are skipped whole.
    const double length = PassLength();
    const double behind = std::floor((m_clock - m_passStart) / length);
    if (m_firstPassEnd < 0.0)
        m_firstPassEnd = m_passStart + length;
    m_passStart += length * std::max(1.0, behind);
    m_passFrames = 0;
    m_passLast = -1;
    m_ended = false;
    m_rewind = true;
}

bool CVideoClip::WantsDecoding() const
{
    return !m_busy && !m_dying && !m_ended && m_queue.size() < m_capacity;
}

void CVideoClip::Advance(double dt)
{
    if (m_paused)
        return;
    m_clock += dt;
    DropOvertaken();
}

void CVideoClip::DecodeOne(std::unique_lock<std::mutex>& lock)
{
    m_busy = true;
    const bool rewind = std::exchange(m_rewind, false);
    const uint64_t generation = m_generation;
    const double passStart = m_passStart;
    const double passClock = m_clock - m_passStart + m_dueTolerance;
    const int64_t frameCount = m_frameCount;
    CVideoFrame* target = nullptr;
    if (!m_free.empty()) {
        target = m_free.back();
        m_free.pop_back();
    }
    lock.unlock();

    if (rewind)
        m_stream->Rewind();
    int64_t index = -1;
    const bool decoded = m_stream->NextFrame(&index);
    const bool streamToldEnd = !decoded && m_stream->ToldItsEnd();
    // A frame whose successor is due already would never be shown: it is decoded, as
    // the frames after it need it, but not converted. The last frame always is.
    const bool late = decoded && index + 1 < frameCount && m_info.FrameTime(index + 1) <= passClock;
    std::unique_ptr<CVideoFrame> made;
    if (decoded && !late) {
        if (!target) {
            made = std::make_unique<CVideoFrame>(m_info.width, m_info.height);
            target = made.get();
        }
        m_stream->ConvertFrame(m_mode, target->m_pixels.get());
        target->m_index = index;
        target->m_time = passStart + m_info.FrameTime(index);
    }

    lock.lock();
    m_busy = false;
    if (made)
        m_frames.push_back(std::move(made));
    if (generation != m_generation) {
        // Restarted meanwhile: this frame belongs to the old run.
        if (target)
            Recycle(target);
        return;
    }
    if (decoded) {
        ++m_passFrames;
        m_passLast = std::max(m_passLast, index);
        // The last page named fewer frames than the stream holds (or belongs to
        // another clip joined to this one): the length is the stream's, known at its end.
        if (m_frameCount >= 0 && index >= m_frameCount) {
            m_frameCount = VideoInfo::kUnknownFrames;
            m_countExceeded = true;
        }
        if (late) {
            if (target)
                Recycle(target);
        } else {
            m_queue.push_back(target);
        }
        return;
    }
    if (target)
        Recycle(target);
    if (m_countExceeded && !m_toldLong && !streamToldEnd && m_passLast >= 0) {
        m_toldLong = true;
        Warn(WarnArea::kVideo, "video \"%s\" holds %lld frames, its last page names frame %lld; it plays them all",
             m_name.c_str(), static_cast<long long>(m_passLast + 1), static_cast<long long>(m_info.frameCount - 1));
    }
    // A length not known before is known now, for the passes that follow.
    if (m_frameCount < 0 && m_passLast >= 0)
        m_frameCount = m_passLast + 1;
    if (m_autoRestart && m_passFrames > 0) {
        StartNextPass();
        return;
    }
    m_ended = true;
    if (m_passLast >= 0 && m_passLast + 1 < m_frameCount && !m_toldShort && !streamToldEnd) {
        m_toldShort = true;
        Warn(WarnArea::kVideo, "video \"%s\" holds %lld frames, its last page names frame %lld; it ends "
                     "with its frames",
             m_name.c_str(), static_cast<long long>(m_passLast + 1), static_cast<long long>(m_frameCount - 1));
    }
}

CVideoFrame* CVideoClip::GetNextFrame()
{
    std::lock_guard<std::mutex> lock(m_manager->m_mutex);
    const size_t queued = m_queue.size();
    DropOvertaken();
    if (m_queue.size() != queued)
        m_manager->WakeWorkers();
    if (!m_queue.empty() && IsDue(m_queue.front()->m_time))
        return m_queue.front();
    return nullptr;
}

void CVideoClip::PopFrame()
{
    std::lock_guard<std::mutex> lock(m_manager->m_mutex);
    if (m_queue.empty())
        return;
    Recycle(m_queue.front());
    m_queue.pop_front();
    m_manager->WakeWorkers();
}

double CVideoClip::CountedLength() const
{
    return m_info.DurationOf(m_frameCount);
}

int64_t CVideoClip::GetFrameCount() const
{
    std::lock_guard<std::mutex> lock(m_manager->m_mutex);
    return m_frameCount;
}

double CVideoClip::EndTime() const
{
    // A wait for the clip's end must not last as long as a lying last page says.
    if (m_ended && m_passLast >= 0)
        return std::min(CountedLength(), m_info.FrameTime(m_passLast + 1));
    return CountedLength();
}

float CVideoClip::GetDuration() const
{
    std::lock_guard<std::mutex> lock(m_manager->m_mutex);
    return static_cast<float>(EndTime());
}

bool CVideoClip::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_manager->m_mutex);
    if (m_autoRestart)
        return m_firstPassEnd >= 0.0 && IsDue(m_firstPassEnd);
    return m_ended && m_queue.empty() && IsDue(m_passStart + EndTime());
}

void CVideoClip::Restart()
{
    std::unique_lock<std::mutex> lock(m_manager->m_mutex);
    m_clock = 0.0;
    m_passStart = 0.0;
    m_firstPassEnd = -1.0;
    m_passFrames = 0;
    m_passLast = -1;
    m_ended = false;
    m_rewind = true;
    ++m_generation;
    EmptyQueue();
    m_manager->DecodeAhead(this, lock);
}

void CVideoClip::Pause()
{
    std::lock_guard<std::mutex> lock(m_manager->m_mutex);
    m_paused = true;
}

void CVideoClip::Play()
{
    std::lock_guard<std::mutex> lock(m_manager->m_mutex);
    m_paused = false;
}

bool CVideoClip::IsPaused() const
{
    std::lock_guard<std::mutex> lock(m_manager->m_mutex);
    return m_paused;
}

void CVideoClip::SetAutoRestart(bool autoRestart)
{
    std::unique_lock<std::mutex> lock(m_manager->m_mutex);
    m_autoRestart = autoRestart;
    if (autoRestart && m_ended && m_passFrames > 0) {
        // It had ended: it plays on with the next pass.
        StartNextPass();
        m_manager->DecodeAhead(this, lock);
    }
}

bool CVideoClip::GetAutoRestart() const
{
    std::lock_guard<std::mutex> lock(m_manager->m_mutex);
    return m_autoRestart;
}

} // namespace video
