// The frame animation object (type tag 2DAN): a sprite that shows a numbered sequence
// of image files (door07.png, door08.png, ...) as frames. Its 2DSP chunk gives a flag
// word and timing: it plays when clicked, continuously, again at an interval or a few
// frames per start; it loops, bounces back, stays on its last frame or vanishes. It
// plays its frame sound when it reaches the sound frame and reports "play" to the
// event loop that started it when a start ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/eventlistener.h"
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

enum AnimState : int16_t {
    kAnimStopped = 0,
    kAnimForward = 1,
    kAnimBackward = 2,
    kAnimFinished = 3,
};

// Frame numbers are two decimal digits.
constexpr int kMaxAnimFrameNumber = 99;

class CObjAnim : public CObjSprite {
public:
    CObjAnim();
    ~CObjAnim() override;

    void Update(float dt) override;
    void OnClick() override;
    // The base fields, SPRT, then 2DSP (and Reset when it is there); true.
    bool LoadRecord(CDataStream* stream) override;
    // The frame files from the path on, while they load; true when one did.
    bool LoadImage(const char* path) override;
    void FreeImage() override;

    // Plays from the current frame (the script, a click, the interval, a puzzle);
    // the end of this start is reported as "play" to the play waiter, if one is set.
    void Start();
    // Back to the start frame, stopped (or playing, for a continuous animation).
    void Reset();
    // Shows the frame whose index is the current frame; none has it: unchanged.
    void SelectFrame();

    // The file of the frame after the one named: the two digits before a three-letter
    // extension count up (door07.png, door08.png); false for a name without them and
    // after 99.
    static bool NextFrameName(std::string* name);

    // The frames loaded; the one shown is lent to the sprite as its image.
    int16_t FrameCount() const { return m_frameCount; }
    // The index of the frame the sprite shows, -1 when it shows none.
    int ShownFrame() const { return m_shownFrame; }

    // Playing state.
    int16_t m_frameCount = 0;
    int16_t m_currentFrame = 0; // -1 after hide-when-done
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
    int16_t m_state = kAnimStopped;
    int16_t m_direction = kAnimForward; // the direction to resume in
    int16_t m_soundDirection = 0;       // 0 both, 1 only forward, 2 only backward
    // Where the end of this start is reported as "play", once; its own, so that a fade
    // or zoom of the playing animation keeps the object's waiter for its report.
    CEventListener* m_playWaiter = nullptr; // not owned

private:
    bool Has(uint32_t flag) const { return (m_flags & flag) != 0; }
    // A frame rate that is not a positive number does not animate.
    bool Animates() const;
    float FrameStep() const;
    void AdvanceFrame();
    // Whether the current frame is the sound frame of an object with a frame sound.
    bool AtSoundFrame() const;
    void PlayFrameSound();
    void ReportPlay();
    // Lends the frame's image to the sprite, taking back the one shown before.
    void ShowFrame(int index);
    // Takes the shown image back: the sprite shows nothing.
    void ClearShownImage();

    // Every frame's image, by index; the shown one's slot is empty while the sprite
    // holds it.
    std::vector<std::unique_ptr<SpriteImage>> m_frames;
    int m_shownFrame = -1;
};
