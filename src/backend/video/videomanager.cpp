// The video manager (see videomanager.h). One lock guards every clip's queue and
// clock; decoding itself runs outside it. A worker takes the clip whose queue runs
// shortest ahead of its clock, so a movie and a few video objects share two threads.
#include "backend/video/videomanager.h"

#include "backend/sys/loosefile.h"
#include "base/warning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace video {
namespace {

// Opens clips against a size limit and a shared byte budget, keeps them in one list and runs the
// loop that fills their frame queues. Opening checks the budget through a callback before the clip
// exists, then charges its share and starts decoding. An update steps the clocks and asks for more
// frames, which either wakes the workers or decodes on the spot. Two conditions link the threads:
// one tells workers there may be work, the other tells waiting callers that a frame is finished.
CVideoManager* g_instance = nullptr;
constexpr int kMaxWorkers = 8;

} // namespace

CVideoManager::CVideoManager(int workerThreads)
{
    if (!g_instance)
        g_instance = this;
    // A negative count becomes 0, the synchronous mode; 20 becomes 8.
    const int count = std::clamp(workerThreads, 0, kMaxWorkers);
    for (int i = 0; i < count; ++i)
        m_workers.emplace_back(&CVideoManager::WorkerLoop, this);
}

CVideoManager::~CVideoManager()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so a worker cannot test the flag, miss the notification and then
        // sleep for good.
        m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    // Only after the joins: a worker uses its clip outside the lock while decoding.
    m_clips.clear();
    if (g_instance == this)
        g_instance = nullptr;
}

CVideoManager* CVideoManager::Instance()
{
    return g_instance;
}

CVideoClip* CVideoManager::CreateVideoClip(const char* gamePath, OutputMode mode, const ClipLimits& limits)
{
    FILE* file = sys::OpenLooseFile(gamePath, "rb");
    if (!file) {
        Warn(WarnArea::kVideo, "video \"%s\" cannot be opened; not played", gamePath);
        return nullptr;
    }
    return Open(MakeFileSource(file), mode, gamePath, limits);
}

CVideoClip* CVideoManager::CreateVideoClipFromMemory(std::vector<uint8_t> bytes, OutputMode mode, const char* name,
                                                     const ClipLimits& limits)
{
    return Open(MakeMemorySource(std::move(bytes)), mode, name, limits);
}

bool CVideoManager::Admits(const VideoInfo& info, const ClipLimits& limits, std::string* problem) const
{
    char text[200];
    if (info.width > limits.maxWidth || info.height > limits.maxHeight) {
        std::snprintf(text, sizeof text, "is %dx%d, larger than a texture can be (%dx%d)", info.width, info.height,
                      limits.maxWidth, limits.maxHeight);
        *problem = text;
        return false;
    }
    const size_t needs = ClipMemoryBytes(info);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The budget can be set below what is in use; the unsigned difference would then wrap to a
    // huge value.
    const size_t left = m_budget > m_inUse ? m_budget - m_inUse : 0;
    if (needs > left) {
        // Needs round up and what is left rounds down, so the message never shows two equal
        // numbers: 10.2 MB against 10.1 MB reads as 11 and 10.
        std::snprintf(text, sizeof text, "needs %zu MB of frames and decoder state, and %zu MB are left of the %zu MB "
                                         "for open videos",
                      (needs + (1 << 20) - 1) >> 20, left >> 20, m_budget >> 20);
        *problem = text;
        return false;
    }
    return true;
}

CVideoClip* CVideoManager::Open(std::unique_ptr<CByteSource> source, OutputMode mode, const char* name,
                                const ClipLimits& limits)
{
    // The lock must not be held here, since the callback takes it in Admits.
    std::unique_ptr<CTheoraStream> stream =
        CTheoraStream::Open(std::move(source), name, [&](const VideoInfo& info, std::string* problem) {
            return Admits(info, limits, problem);
        });
    if (!stream)
        return nullptr;
    std::unique_ptr<CVideoClip> owned(new CVideoClip(this, std::move(stream), mode, name));
    CVideoClip* clip = owned.get();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_inUse += clip->m_memoryBytes;
    m_clips.push_back(std::move(owned));
    DecodeAhead(clip, lock);
    return clip;
}

void CVideoManager::DestroyVideoClip(CVideoClip* clip)
{
    if (!clip)
        return;
    // Declared outside the locked block, so the clip is freed after the lock is released.
    std::unique_ptr<CVideoClip> owned;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto found = std::find_if(m_clips.begin(), m_clips.end(),
                                        [clip](const std::unique_ptr<CVideoClip>& c) { return c.get() == clip; });
        if (found == m_clips.end())
            return;
        // Keeps workers from picking the clip again while the wait below has the lock released.
        // Workers never change the list, so the iterator found stays valid across the wait.
        clip->m_dying = true;
        m_idle.wait(lock, [clip] { return !clip->m_busy; });
        owned = std::move(*found);
        m_clips.erase(found);
        m_inUse -= clip->m_memoryBytes;
    }
}

void CVideoManager::SetMemoryBudget(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_budget = bytes;
}

size_t CVideoManager::GetMemoryBudget() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_budget;
}

size_t CVideoManager::GetMemoryInUse() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inUse;
}

void CVideoManager::Update(float dt)
{
    if (!std::isfinite(dt) || dt < 0.0f)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (const std::unique_ptr<CVideoClip>& clip : m_clips)
        clip->Advance(dt);
    for (const std::unique_ptr<CVideoClip>& clip : m_clips)
        DecodeAhead(clip.get(), lock);
}

void CVideoManager::WaitForDecoding()
{
    // With no workers, a clip that PopFrame gave room would want decoding with nobody to do it,
    // and the wait would never end.
    if (m_workers.empty())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] {
        return std::none_of(m_clips.begin(), m_clips.end(), [](const std::unique_ptr<CVideoClip>& clip) {
            // A busy clip does not count as wanting decoding, so both tests are needed to cover a
            // frame still in work.
            return clip->m_busy || clip->WantsDecoding();
        });
    });
}

void CVideoManager::DecodeAhead(CVideoClip* clip, std::unique_lock<std::mutex>& lock)
{
    if (!m_workers.empty()) {
        WakeWorkers();
        return;
    }
    // This can decode more frames than the queue holds, as frames the clock has overtaken are not
    // queued.
    while (clip->WantsDecoding())
        clip->DecodeOne(lock);
}

void CVideoManager::WakeWorkers()
{
    if (!m_workers.empty())
        m_work.notify_all();
}

CVideoClip* CVideoManager::PickClip() const
{
    CVideoClip* best = nullptr;
    double bestLead = std::numeric_limits<double>::infinity();
    for (const std::unique_ptr<CVideoClip>& clip : m_clips) {
        if (!clip->WantsDecoding())
            continue;
        // The lead is the newest queued frame's time less the clock: 2.0 at clock 1.9 gives 0.1
        // and goes before a lead of 0.3. An empty queue goes before both; on a tie the earlier
        // clip in the list wins.
        const double lead = clip->m_queue.empty() ? -std::numeric_limits<double>::infinity()
                                                  : clip->m_queue.back()->GetTime() - clip->m_clock;
        if (!best || lead < bestLead) {
            best = clip.get();
            bestLead = lead;
        }
    }
    return best;
}

void CVideoManager::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        CVideoClip* clip = PickClip();
        if (!clip) {
            // The lock is held from the pick to the wait, so no wake-up is lost; a spurious one
            // just repeats the checks.
            m_work.wait(lock);
            continue;
        }
        // Marks the clip busy before it releases the lock, so two workers never take the same one.
        clip->DecodeOne(lock);
        m_idle.notify_all();
    }
}

} // namespace video
