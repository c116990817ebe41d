// The video object (type tag BINK): an Ogg Theora video from disk drawn as a one-tile
// sprite, optionally cut out by a mask video (the same name ending in "msk") whose red
// channel gives the alpha. It counts its own play time: at the video's duration it
// restarts (loop 1) or pauses on its last frame and reports "waitfor" "bink" to the
// event loop (loop 0). It is created paused; showing it plays it, hiding it pauses it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/gfx/texture.h"
#include "objects/objsprite.h"

namespace video {
class CVideoClip;
class CVideoManager;
} // namespace video

class CObjBink : public CObjSprite {
public:
    // Takes the process-wide video manager; without one the object never loads.
    CObjBink();
    ~CObjBink() override;

    void Draw() override;
    void Update(float dt) override;
    // The box from the position over the video's size; no pixel test, no scaling.
    bool HitTestPixels(int x, int y, bool pixelTest, bool onlyVisible) override;
    // The base fields, SPRT, then BNKX; true.
    bool LoadRecord(CDataStream* stream) override;
    void Hide() override;
    void Show() override;
    // The video and its mask as clips, a frame texture of the video's size and the
    // pixel buffers; the object starts paused. False when the file is missing or no
    // playable video (told once on stderr), or without a video manager.
    bool LoadImage(const char* path) override;
    // Both clips go back to the manager; the texture and the buffers are freed.
    void FreeImage() override;

    virtual void Pause();
    virtual void Resume();
    virtual void Restart();

    // The last frame copied into the pixels (bytes R, G, B, A) becomes A8R8G8B8, its
    // alpha taken from the mask frame's red byte when there is a mask. Every size is
    // converted; false only when the buffers do not hold width x height pixels.
    bool ColorCorrection(int width, int height);

    // True while the object will still report the end of its video: it has a clip,
    // does not loop, is shown and plays. "waitfor bink" waits only for such an object.
    bool CanReport() const;

    video::CVideoClip* GetClip() const { return m_clip; }
    video::CVideoClip* GetMaskClip() const { return m_maskClip; }
    const gfx::CTexture* GetFrameTexture() const { return m_frameTexture.get(); }

    float m_playTime = 0.0f; // seconds since the start or the last restart
    uint8_t m_loop = 1;      // BNKX: 1 restarts at the end, 0 pauses and reports
    uint8_t m_paused = 0;

private:
    // Copies the due frames of the video and its mask into the buffers; false when a
    // needed frame is not there yet (nothing is copied or popped then).
    bool TakeFrames();

    video::CVideoManager* m_videoManager = nullptr; // not owned
    video::CVideoClip* m_clip = nullptr;            // owned through the manager
    video::CVideoClip* m_maskClip = nullptr;
    std::unique_ptr<gfx::CTexture> m_frameTexture;
    std::vector<uint32_t> m_pixels;     // the last frame, converted
    std::vector<uint32_t> m_maskPixels; // the last mask frame (with a mask clip)
};
