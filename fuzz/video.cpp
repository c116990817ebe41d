// Ogg pages into a video clip: the input opened from memory by the synchronous video
// manager, both output modes, and played for a bounded number of steps through
// pauses, a restart and looping, every frame's pixels read. Each input runs twice: as
// it stands, and with its page checksums made right, so that mutations reach the
// Theora headers and packets. Memory is bounded by the picture limit; fuzz/run.sh
// gives the limits for this target in video.options.
#include "backend/video/videomanager.h"
#include "fuzz_ogg.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Reads every byte of the frame, so that a short buffer shows.
unsigned Touch(const video::CVideoFrame& frame)
{
    unsigned sum = 0;
    for (size_t i = 0; i < frame.GetSize(); ++i)
        sum += frame.GetPixels()[i];
    return sum;
}

void Play(video::CVideoManager& manager, video::CVideoClip* clip, const float* steps, int count)
{
    volatile unsigned sink = 0;
    for (int i = 0; i < count; ++i) {
        if (const video::CVideoFrame* frame = clip->GetNextFrame()) {
            if (frame->GetSize() != static_cast<size_t>(clip->GetWidth()) * clip->GetHeight() * 4)
                __builtin_trap();
            sink = sink + Touch(*frame);
            clip->PopFrame();
        }
        manager.Update(steps[i % 4]);
        clip->IsDone();
    }
}

void Run(const std::vector<uint8_t>& bytes)
{
    static const float kSteps[4] = {0.04f, 0.0f, 0.3f, 0.01f};
    video::CVideoManager manager(0);
    for (video::OutputMode mode : {video::OutputMode::Rgba, video::OutputMode::Argb}) {
        video::CVideoClip* clip = manager.CreateVideoClipFromMemory(bytes, mode, "fuzz");
        if (!clip)
            return;
        Play(manager, clip, kSteps, 6);
        clip->Pause();
        Play(manager, clip, kSteps, 2);
        clip->Play();
        clip->Restart();
        clip->SetAutoRestart(true);
        Play(manager, clip, kSteps, 8);
        manager.DestroyVideoClip(clip);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    Run(bytes);
    RepairPages(bytes);
    if (!std::equal(bytes.begin(), bytes.end(), data))
        Run(bytes);
    return 0;
}
