// The pictures of a scene load (see pictureload.h). Each worker gives itself a
// standard error of its own before it decodes anything, so that what the decoder's
// libraries tell about a damaged picture is kept with the picture, and a warning
// capture for what the engine warns; a worker that cannot have the first does not
// decode, and the main thread decodes each picture in its turn instead.
#include "objects/pictureload.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <system_error>

#include "backend/sys/errorcapture.h"
#include "base/warning.h"
#include "files/filecache.h"
#include "files/helpers.h"
#include "objects/objanim.h"
#include "objects/objectrecord.h"

namespace {

constexpr int kMostWorkers = 16;

int DefaultWorkers()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? static_cast<int>(std::min(cores - 1, 4u)) : 0;
}

std::atomic<int> g_workers{DefaultWorkers()};
// Set once a worker was refused a standard error of its own: no more are started.
std::atomic<bool> g_captureRefused{false};
std::atomic<int> g_decodedAhead{0};
CPictureLoad* g_current = nullptr;

// The path as the archives compare it: without regard to case, slashes as backslashes.
std::string ArchiveKey(const char* path)
{
    std::string key(path);
    for (char& c : key)
        c = c == '/' ? '\\' : LowerAscii(c);
    return key;
}

void WriteOut(const std::string& text)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stderr);
}

struct TypeUse {
    uint32_t tag;
    PictureUse use;
};

// Hot spots, paths and video objects keep their sprite without an image; particle
// systems have none.
constexpr TypeUse kPictureUses[] = {
    {kTag2DOB, PictureUse::kFile},
    {kTagITEM, PictureUse::kFile},
    {kTag2DAN, PictureUse::kFrames},
};

} // namespace

PictureUse PictureUseOfType(uint32_t typeTag)
{
    for (const TypeUse& entry : kPictureUses) {
        if (entry.tag == typeTag)
            return entry.use;
    }
    return PictureUse::kNone;
}

void SetPictureWorkers(int count)
{
    g_workers = std::clamp(count, 0, kMostWorkers);
}

int PictureWorkers()
{
    return g_workers;
}

int PicturesDecodedAhead()
{
    return g_decodedAhead;
}

struct CPictureLoad::Job {
    enum State { kQueued, kRunning, kDone };

    std::vector<unsigned char> bytes; // the archive entry, until decoded
    std::vector<WarningRecord> told;  // what the archive read warned, for the first take
    bool inArchives = false;
    int uses = 0;                     // takes it serves
    // Under the mutex once queued.
    State state = kDone;
    bool decoded = false;
    gfx::ImageData image;
    std::vector<WarningRecord> warned; // what a worker's decode warned
    std::string output;               // what the libraries wrote while a worker decoded it
};

CPictureLoad::CPictureLoad(int workers)
    : m_workers(std::clamp(workers, 0, kMostWorkers)), m_previous(g_current)
{
    if (m_workers > 0)
        gfx::PrepareImageDecoders();
    g_current = this;
}

CPictureLoad::~CPictureLoad()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true; // pictures nobody took are not decoded
    }
    m_queued.notify_all();
    for (std::thread& worker : m_threads)
        worker.join();
    g_current = m_previous;
}

CPictureLoad* CPictureLoad::Current()
{
    return g_current;
}

void CPictureLoad::Learn(const PictureRequest& request)
{
    // A ".bmp" is read whole from disk by the sprite loader itself.
    if (request.path.empty() || ContainsNoCase(request.path.c_str(), ".bmp"))
        return;
    std::string name = request.path;
    do {
        Job* job = LearnOne(name);
        ++job->uses;
        // The frames that follow are the archives' while they hold them; the sprite
        // loader goes on from disk by itself.
        if (!job->inArchives)
            break;
    } while (request.frames && CObjAnim::NextFrameName(&name));
}

CPictureLoad::Job* CPictureLoad::LearnOne(const std::string& path)
{
    const std::string key = ArchiveKey(path.c_str());
    if (const auto found = m_byKey.find(key); found != m_byKey.end())
        return found->second;
    auto job = std::make_unique<Job>();
    int32_t size = 0;
    unsigned char* block = nullptr;
    if (g_FileCache) {
        CWarningCapture capture;
        block = g_FileCache->GetFile(path.c_str(), &size);
        job->told = capture.Take();
    }
    if (block) {
        job->inArchives = true;
        job->bytes.assign(block, block + size);
        g_FileCache->FreeFile(block);
    }
    Job* learned = job.get();
    m_jobs.push_back(std::move(job));
    m_byKey.emplace(key, learned);
    if (learned->inArchives)
        Queue(learned);
    return learned;
}

void CPictureLoad::Queue(Job* job)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    job->state = Job::kQueued;
    m_queue.push_back(job);
    if (static_cast<int>(m_threads.size()) < m_workers && !g_captureRefused) {
        try {
            m_threads.emplace_back(&CPictureLoad::RunWorker, this);
        } catch (const std::system_error&) {
            // No thread to be had: the workers there are, or the main thread, decode it.
        }
    }
    m_queued.notify_one();
}

void CPictureLoad::Decode(Job* job)
{
    job->decoded = gfx::LoadImageFromMemory(job->bytes.data(), job->bytes.size(), &job->image);
    job->bytes = std::vector<unsigned char>();
}

void CPictureLoad::RunWorker()
{
    // Last of all, on every way out: the decoders' thread state in SDL.
    struct ThreadEnd {
        ~ThreadEnd() { gfx::ReleaseDecoderThread(); }
    } threadEnd;
    sys::CThreadErrorCapture capture;
    CWarningCapture warnings;
    if (!capture.Begin()) {
        g_captureRefused = true;
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        Job* job = m_queue.front();
        m_queue.pop_front();
        job->state = Job::kRunning;
        lock.unlock();
        Decode(job);
        std::vector<WarningRecord> warned = warnings.Take();
        std::string output = capture.Take();
        lock.lock();
        job->warned = std::move(warned);
        job->output = std::move(output);
        job->state = Job::kDone;
        ++m_decoded;
        ++g_decodedAhead;
        m_finished.notify_all();
    }
}

PictureTake CPictureLoad::Take(const char* path, gfx::ImageData* image)
{
    const auto found = m_byKey.find(ArchiveKey(path));
    if (found == m_byKey.end() || found->second->uses <= 0)
        return PictureTake::kNotLearned;
    Job* job = found->second;
    if (!job->told.empty()) {
        // A second read may tell it again or not (a damaged archive is told once, when
        // it opens): such a picture serves this take only, and later takes read it.
        for (const WarningRecord& record : job->told)
            Retell(record);
        job->told.clear();
        job->uses = 1;
    }
    --job->uses;
    if (!job->inArchives)
        return PictureTake::kNotInArchives;

    std::unique_lock<std::mutex> lock(m_mutex);
    if (job->state == Job::kQueued) {
        // No worker has begun it: it is decoded here, in its turn, and what it tells
        // goes out at once. That is not kept, so a later take decodes it again.
        m_queue.erase(std::find(m_queue.begin(), m_queue.end(), job));
        job->state = Job::kRunning;
        lock.unlock();
        Decode(job);
        lock.lock();
        job->state = Job::kDone;
        ++m_decoded;
        job->uses = 0;
    }
    m_finished.wait(lock, [job] { return job->state == Job::kDone; });
    lock.unlock();
    // The engine's own warning of a decode comes before the decoder runs (a picture
    // too large is refused unread), so it goes out first.
    for (const WarningRecord& record : job->warned)
        Retell(record);
    WriteOut(job->output);
    if (!job->decoded)
        return PictureTake::kNotAPicture;
    if (job->uses > 0)
        *image = job->image;
    else
        *image = std::move(job->image);
    return PictureTake::kDecoded;
}

int CPictureLoad::Decoded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_decoded;
}

int CPictureLoad::WorkersStarted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_threads.size());
}
