// The sample's closing movie decoded apart from the game, for telling which of its
// frames a picture shows: a few points of every frame, away from the movie's bands.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "backend/video/videomanager.h"
#include "support/drawing.h"

namespace outro_frames {

constexpr int kFps = 15;
constexpr std::array<std::array<int, 2>, 6> kProbes = {{{100, 200}, {512, 384}, {700, 500},
                                                         {900, 650}, {300, 600}, {40, 90}}};
using Probes = std::array<uint32_t, kProbes.size()>; // 0xRRGGBB each

// The probes of every frame of "movies\outro.ogg" in the game folder, on a video
// manager of its own; empty when the file cannot be read.
inline std::vector<Probes> ReferenceProbes()
{
    video::CVideoManager manager(0);
    video::CVideoClip* clip = manager.CreateVideoClip("movies\\outro.ogg", video::OutputMode::Argb);
    std::vector<Probes> frames;
    if (!clip)
        return frames;
    while (!clip->IsDone()) {
        if (const video::CVideoFrame* frame = clip->GetNextFrame()) {
            Probes probes;
            for (size_t i = 0; i < kProbes.size(); ++i) {
                const uint8_t* p = frame->GetPixels() + (size_t(kProbes[i][1]) * frame->GetWidth() + kProbes[i][0]) * 4;
                probes[i] = uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            }
            frames.push_back(probes);
            clip->PopFrame();
        }
        manager.Update(1.0f / kFps);
    }
    manager.DestroyVideoClip(clip);
    return frames;
}

// The frame, within one of the one due at the time, whose probes the image shows
// (image.At(x, y) gives 0xRRGGBB in its low bytes); -1 when none.
template <class Image>
int FrameShown(const Image& image, const std::vector<Probes>& reference, float time)
{
    const int due = static_cast<int>(time * kFps);
    for (int index = due > 0 ? due - 1 : 0; index <= due + 1 && index < int(reference.size()); ++index) {
        bool all = true;
        for (size_t i = 0; i < kProbes.size(); ++i)
            all = all && testing_support::ColourNear(image.At(kProbes[i][0], kProbes[i][1]), reference[index][i], 2);
        if (all)
            return index;
    }
    return -1;
}

} // namespace outro_frames
