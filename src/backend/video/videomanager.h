// The video manager: decodes the Ogg Theora clips of movies and video objects on
// worker threads, handing frames to the main thread. (Not built yet: the shell's
// calls only.)
#pragma once

namespace video {

class CVideoManager {
public:
    explicit CVideoManager(int workerThreads);
    ~CVideoManager();
    CVideoManager(const CVideoManager&) = delete;
    CVideoManager& operator=(const CVideoManager&) = delete;

    // One frame step of every clip (seconds).
    void Update(float dt);
};

} // namespace video
