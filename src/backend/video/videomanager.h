// The video manager: makes and owns the clips of movies and video objects, within a
// budget of memory for all open clips together (a clip past it is refused, and a
// destroyed clip gives its share back), steps their clocks by the game's frame steps,
// and decodes them ahead on worker threads.
// With no worker threads it decodes inside the calls of the main thread (Update,
// creation and Restart), so tests and tools see the same frames every run. Clips are
// made, used and destroyed on the main thread only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/video/videoclip.h"

namespace video {

// The largest picture a caller can show: a clip of a larger one is refused.
struct ClipLimits {
    int maxWidth = kMaxVideoSide;
    int maxHeight = kMaxVideoSide;
};

// What all open clips of a manager may hold together (ClipMemoryBytes of each).
constexpr size_t kDefaultClipBudget = size_t(512) << 20;

class CVideoManager {
public:
    // workerThreads 0 is the synchronous mode. The first manager made is the one
    // Instance returns, until it is deleted.
    explicit CVideoManager(int workerThreads);
    // Stops the workers and destroys the clips left.
    ~CVideoManager();
    CVideoManager(const CVideoManager&) = delete;
    CVideoManager& operator=(const CVideoManager&) = delete;

    static CVideoManager* Instance();
    int GetWorkerThreads() const { return static_cast<int>(m_workers.size()); }

    // A clip of the loose file named by a game path; null, with one warning line,
    // when the file cannot be opened or is no usable Ogg Theora video, its picture
    // passes the limits, or the clip would take the open clips past the budget.
    CVideoClip* CreateVideoClip(const char* gamePath, OutputMode mode, const ClipLimits& limits = {});
    // The same from bytes in memory; name is used in warnings.
    CVideoClip* CreateVideoClipFromMemory(std::vector<uint8_t> bytes, OutputMode mode, const char* name,
                                          const ClipLimits& limits = {});
    // Waits for a worker that is decoding the clip, then frees it and gives its share
    // of the budget back. Null is ignored.
    void DestroyVideoClip(CVideoClip* clip);

    // The bytes all open clips may hold together, and what they hold now.
    void SetMemoryBudget(size_t bytes);
    size_t GetMemoryBudget() const;
    size_t GetMemoryInUse() const;

    // Moves the clock of every playing clip by dt seconds (a step that is negative or
    // not finite is ignored); the synchronous mode then decodes what became due.
    void Update(float dt);
    // Blocks until no clip has room for another decoded frame or anything left to
    // decode; at once in the synchronous mode.
    void WaitForDecoding();

private:
    friend class CVideoClip;
    CVideoClip* Open(std::unique_ptr<CByteSource> source, OutputMode mode, const char* name,
                     const ClipLimits& limits);
    // Whether a clip of the video fits the limits and what is left of the budget.
    bool Admits(const VideoInfo& info, const ClipLimits& limits, std::string* problem) const;
    // Has the clip's queue filled: by the workers, or at once in the synchronous mode.
    // Lock held.
    void DecodeAhead(CVideoClip* clip, std::unique_lock<std::mutex>& lock);
    // Tells the workers that a clip may want decoding. Lock held.
    void WakeWorkers();
    CVideoClip* PickClip() const;
    void WorkerLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_work;   // a clip may want decoding, or the workers must stop
    std::condition_variable m_idle;   // a decoder finished a frame
    std::vector<std::unique_ptr<CVideoClip>> m_clips;
    std::vector<std::thread> m_workers;
    bool m_stopping = false;
    size_t m_budget = kDefaultClipBudget;
    size_t m_inUse = 0; // ClipMemoryBytes of the open clips
};

} // namespace video
