// The pictures of one scene load, decoded ahead on a small pool of worker threads
// while the scene's objects read their records, then handed to the objects as they
// ask for them, in file order. Only the CPU side runs on the workers: the archive
// bytes are read on the main thread (the archive cache is its alone) and textures are
// made by the object that takes the picture. What a read or a decode warns (and what
// the decoder's libraries write on stderr) is kept and told when the picture is
// taken, so the scene, its textures and its messages are those of a load one picture
// at a time. A picture named twice is decoded once; a picture no archive holds is
// read from disk when it is asked for.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "backend/gfx/texture.h"

// How an object of a type reads pictures through the sprite loader: not at all, its
// file, or its file as the first of a numbered sequence of frames.
enum class PictureUse { kNone, kFile, kFrames };
PictureUse PictureUseOfType(uint32_t typeTag);

// A picture an object names (for frames: the first of them).
struct PictureRequest {
    std::string path;
    bool frames = false;
};

// The worker threads a scene load decodes its pictures on (by default one fewer than
// the cores, at most 4; at most 16); 0 reads and decodes each picture when its object
// asks, as a single picture is loaded. A run-time setting.
void SetPictureWorkers(int count);
int PictureWorkers();
// Pictures the workers of every load so far decoded (the main thread's are not counted).
int PicturesDecodedAhead();

enum class PictureTake {
    kNotLearned,    // not decoded ahead: the caller loads it itself
    kNotInArchives, // no archive holds it: the caller reads it from disk
    kDecoded,       // *image holds it
    kNotAPicture,   // the archive's bytes are no picture the decoder reads
};

class CPictureLoad {
public:
    // While it lives, the load is the one the sprite loader takes from (Current).
    explicit CPictureLoad(int workers);
    ~CPictureLoad();
    CPictureLoad(const CPictureLoad&) = delete;
    CPictureLoad& operator=(const CPictureLoad&) = delete;

    // Reads the picture's archive bytes (and, for frames, those of the frames after it
    // while the archives hold them) and queues the decoding. On the main thread.
    void Learn(const PictureRequest& request);
    // The picture of path, when it was learned: first what its read and its decode
    // told goes out, then the outcome. Decoded here when no worker has
    // begun it yet. On the main thread.
    PictureTake Take(const char* path, gfx::ImageData* image);

    // Pictures decoded so far.
    int Decoded() const;
    // Worker threads started so far.
    int WorkersStarted() const;

    // The load that the sprite loader takes from; null when none lives.
    static CPictureLoad* Current();

private:
    struct Job;

    Job* LearnOne(const std::string& path);
    void Queue(Job* job);
    void RunWorker();
    static void Decode(Job* job);

    const int m_workers;
    CPictureLoad* m_previous;
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::unordered_map<std::string, Job*> m_byKey; // by the path as the archives compare it
    mutable std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_finished;
    std::deque<Job*> m_queue; // in the order learned
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
    int m_decoded = 0;
};
