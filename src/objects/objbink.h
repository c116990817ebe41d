// The video object (type tag BINK): an Ogg Theora video drawn as a one-tile sprite,
// optionally cut out by a mask video. This holds the BNKX chunk and the playing state;
// until the video is decoded it loads no picture and draws nothing.
#pragma once

#include <cstdint>

#include "objects/objsprite.h"

class CObjBink : public CObjSprite {
public:
    CObjBink();
    ~CObjBink() override;

    // The base fields, SPRT, then BNKX; true.
    bool LoadRecord(CDataStream* stream) override;
    // No video is decoded yet: the object has no picture.
    bool LoadImage(const char* path) override;

    // True while the object will still report the end of its video: it does not
    // loop and its clip plays on. "waitfor bink" waits only for such an object.
    bool CanReport() const;

    virtual void Pause();
    virtual void Resume();
    virtual void Restart();

    float m_playTime = 0.0f; // seconds since the start or the last restart
    uint8_t m_loop = 1;      // BNKX: 1 restarts at the end, 0 pauses and reports
    uint8_t m_paused = 0;
};
