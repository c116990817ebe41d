// The frame animation object (type tag 2DAN): a sprite whose 2DSP chunk gives a flag
// word and timing for a numbered sequence of frames. This holds the chunk and the
// playing state; until the frame sequence and its clock are built it shows its first
// frame (the record's image) as a sprite does.
#pragma once

#include <cstdint>

#include "objects/objsprite.h"

// The 2DSP flag word.
constexpr uint32_t kAnimPlayWhenClicked = 0x001;
constexpr uint32_t kAnimPlayContinuously = 0x002;
constexpr uint32_t kAnimPlayAtInterval = 0x004;
constexpr uint32_t kAnimPlayIncrementally = 0x008;
constexpr uint32_t kAnimStartOff = 0x010;
constexpr uint32_t kAnimLoop = 0x020;
constexpr uint32_t kAnimReverseWhenDone = 0x040;
constexpr uint32_t kAnimOnlyPlayOnce = 0x080;
constexpr uint32_t kAnimHideWhenDone = 0x100;
constexpr uint32_t kAnimStayOnLastFrame = 0x200;

class CObjAnim : public CObjSprite {
public:
    CObjAnim();
    ~CObjAnim() override;

    // The base fields, SPRT, then 2DSP (and Reset when it is there); true.
    bool LoadRecord(CDataStream* stream) override;

    // Plays from the current frame; reports "play" to the waiter at the end.
    void Start();
    // Back to the start frame, stopped (or playing, for a continuous animation).
    void Reset();

    // Playing state.
    int16_t m_frameCount = 0;
    int16_t m_currentFrame = 0;
    float m_frameTimer = 0.0f;
    float m_intervalTimer = 0.0f;
    int16_t m_incrementCounter = 0;
    int16_t m_loopsDone = 0;
    // 2DSP.
    uint32_t m_flags = kAnimPlayWhenClicked;
    float m_framesPerSecond = 10.0f;
    float m_interval = 5.0f;
    int16_t m_loops = 1;
    int16_t m_framesPerIncrement = 1;
    int16_t m_startFrame = 0;
    int16_t m_state = 0;     // 0 stopped, 1 forward, 2 backward, 3 finished
    int16_t m_direction = 1; // the direction to resume in
    int16_t m_soundDirection = 0;
};
