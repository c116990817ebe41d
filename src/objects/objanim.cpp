// The animation object: the frame sequence, its clock, the advance through the flag
// rules, the click rules, the frame sound and the "play" report (see objanim.h).
#include "objects/objanim.h"

#include <cmath>
#include <string>

#include "base/timer.h"
#include "base/warning.h"
#include "sound/soundmanager.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

CObjAnim::CObjAnim()
{
    m_typeTag = kTag2DAN;
}

CObjAnim::~CObjAnim()
{
    FreeImage();
}

bool CObjAnim::LoadRecord(CDataStream* stream)
{
    CObjSprite::LoadRecord(stream);
    CRecordReader in(stream);
    if (!in.BeginChunk(kTag2DSP))
        return true;
    if (in.HasChunkField(1)) in.ReadU32(&m_flags);
    if (in.HasChunkField(2)) in.ReadF32(&m_framesPerSecond);
    if (in.HasChunkField(3)) in.ReadF32(&m_interval);
    if (in.HasChunkField(4)) in.ReadI16(&m_loops);
    if (in.HasChunkField(5)) in.ReadI16(&m_framesPerIncrement);
    if (in.HasChunkField(6)) in.ReadI16(&m_startFrame);
    if (in.HasChunkField(7)) in.ReadI16(&m_soundDirection);
    if (m_framesPerSecond > 0.0f && !Animates())
        Warn(WarnArea::kObject, "animation \"%s\": frame rate %g has no frame step; it does not animate",
             GetFileName(), static_cast<double>(m_framesPerSecond));
    Reset();
    return true;
}

bool CObjAnim::NextFrameName(std::string* name)
{
    if (name->size() < 6)
        return false;
    char* digits = name->data() + name->size() - 6;
    if (!IsDigit(digits[0]) || !IsDigit(digits[1]))
        return false;
    // The sequence ends at 99 rather than running on into three digits.
    const int number = (digits[0] - '0') * 10 + (digits[1] - '0') + 1;
    if (number > kMaxAnimFrameNumber)
        return false;
    digits[0] = static_cast<char>('0' + number / 10);
    digits[1] = static_cast<char>('0' + number % 10);
    return true;
}

bool CObjAnim::LoadImage(const char* path)
{
    if (!path)
        return false;
    // A name without frame digits is an animation of its one file.
    std::string name = path;
    do {
        auto image = std::make_unique<SpriteImage>();
        if (!LoadTiles(image.get(), name.c_str()) || image->count < 1)
            break;
        m_frames.push_back(std::move(image));
        ++m_frameCount;
        if (m_frameCount == 1)
            ShowFrame(0);
    } while (NextFrameName(&name));
    return m_frameCount >= 1;
}

void CObjAnim::FreeImage()
{
    ClearShownImage();
    m_frames.clear();
    m_frameCount = 0;
    CObjSprite::FreeImage();
}

void CObjAnim::ShowFrame(int index)
{
    if (index == m_shownFrame)
        return;
    ClearShownImage();
    m_image = std::move(m_frames[static_cast<size_t>(index)]);
    m_shownFrame = index;
}

void CObjAnim::ClearShownImage()
{
    if (m_shownFrame >= 0)
        m_frames[static_cast<size_t>(m_shownFrame)] = std::move(m_image);
    m_image.reset();
    m_shownFrame = -1;
}

void CObjAnim::SelectFrame()
{
    if (m_currentFrame >= 0 && m_currentFrame < m_frameCount)
        ShowFrame(m_currentFrame);
}

bool CObjAnim::Animates() const
{
    // A rate so small that its step is no time a frame timer counts down (1e-39 gives
    // infinity, 1e-6 a million seconds that a frame step no longer moves) would never
    // show the next frame.
    return m_framesPerSecond > 0.0f && std::isfinite(m_framesPerSecond) && 1.0f / m_framesPerSecond <= kLongestTimer;
}

float CObjAnim::FrameStep() const
{
    return Animates() ? 1.0f / m_framesPerSecond : 0.0f;
}

void CObjAnim::Reset()
{
    m_currentFrame = m_startFrame > 0 ? m_startFrame : 0;
    m_frameTimer = FrameStep();
    m_intervalTimer = m_interval;
    m_incrementCounter = 0;
    m_loopsDone = 0;
    m_state = kAnimStopped;
    SelectFrame();
    if (Has(kAnimPlayContinuously)) {
        if (Has(kAnimStartOff))
            ClearShownImage();
        else
            m_state = kAnimForward;
    }
}

bool CObjAnim::AtSoundFrame() const
{
    return g_SoundManager && m_currentFrame == m_soundStartFrame && m_sound && !m_sound->empty();
}

void CObjAnim::PlayFrameSound()
{
    // Streamed from disk with the sound flag, else whole from the archives.
    g_SoundManager->Play(m_sound->c_str(), 0, m_soundFlag != 0, false, false);
}

void CObjAnim::Start()
{
    m_intervalTimer = m_interval;
    m_incrementCounter = 0;
    m_loopsDone = 0;
    m_state = Has(kAnimPlayIncrementally) ? m_direction : int16_t(kAnimForward);
    if (AtSoundFrame()) {
        g_SoundManager->StopByName(m_sound->c_str());
        PlayFrameSound();
    }
}

void CObjAnim::Update(float dt)
{
    CObjSprite::Update(dt);
    if (m_state == kAnimForward || m_state == kAnimBackward) {
        if (!Animates()) {
            // Without a frame clock a start ends at once, so "play" never waits for it.
            m_state = kAnimFinished;
            m_direction = kAnimForward;
            ReportPlay();
            return;
        }
        if (m_frameTimer > 0.0f)
            m_frameTimer -= dt;
        if (m_frameTimer <= 0.0f) {
            m_frameTimer = FrameStep();
            AdvanceFrame();
        }
    } else if (Has(kAnimPlayAtInterval)) {
        if (m_intervalTimer > 0.0f)
            m_intervalTimer -= dt;
        if (m_intervalTimer <= 0.0f)
            Start();
    }
}

void CObjAnim::AdvanceFrame()
{
    m_currentFrame = static_cast<int16_t>(m_currentFrame + (m_state == kAnimBackward ? -1 : 1));

    if (AtSoundFrame()) {
        // A whole sound starts over; a streamed one is left to play out.
        if (!m_soundFlag)
            g_SoundManager->StopByName(m_sound->c_str());
        if ((m_soundDirection == 0 || m_soundDirection == m_state) && !g_SoundManager->IsPlaying(m_sound->c_str()))
            PlayFrameSound();
    }

    if (Has(kAnimPlayIncrementally)) {
        ++m_incrementCounter;
        if (m_incrementCounter == m_framesPerIncrement) {
            m_direction = m_state;
            m_state = kAnimStopped;
            ReportPlay();
        }
    }

    // Past the last frame, or beyond it (a start frame past the count, no frames at
    // all): the frames have run out.
    if (m_currentFrame >= m_frameCount) {
        if (Has(kAnimReverseWhenDone)) {
            m_currentFrame = static_cast<int16_t>(m_frameCount - 2);
            if (m_state == kAnimStopped)
                m_direction = kAnimBackward;
            else
                m_state = kAnimBackward;
        } else {
            m_currentFrame = 0;
            if (!Has(kAnimPlayContinuously)) {
                if (!Has(kAnimLoop) || ++m_loopsDone >= m_loops)
                    m_state = kAnimFinished;
            }
        }
        // An endless animation ends a "play" with each pass.
        if (Has(kAnimPlayContinuously))
            ReportPlay();
    }

    // The backward pass reached the start (an incremental one stops on frame 0).
    if (m_currentFrame <= -1 || (m_currentFrame == 0 && Has(kAnimPlayIncrementally))) {
        m_currentFrame = 0;
        if (Has(kAnimPlayContinuously)) {
            m_currentFrame = 1;
            m_state = kAnimForward;
        } else if (Has(kAnimLoop)) {
            if (++m_loopsDone >= m_loops) {
                m_state = kAnimFinished;
            } else {
                m_currentFrame = 1;
                if (m_state == kAnimStopped)
                    m_direction = kAnimForward;
                else
                    m_state = kAnimForward;
            }
        } else {
            m_state = kAnimFinished;
        }
    }

    if (m_state == kAnimFinished) {
        m_direction = kAnimForward;
        if (Has(kAnimHideWhenDone)) {
            ClearShownImage();
            m_currentFrame = -1;
        }
        if (Has(kAnimStayOnLastFrame))
            m_currentFrame = static_cast<int16_t>(m_frameCount - 1);
        ReportPlay();
    }
    SelectFrame();
}

void CObjAnim::ReportPlay()
{
    // One report per start: a later end reports only to a new "play". Cleared first,
    // since the report may already start the next command.
    CEventListener* waiter = m_playWaiter;
    m_playWaiter = nullptr;
    if (waiter)
        waiter->CompleteEventFrom(static_cast<const CGameObject*>(this), "play");
}

void CObjAnim::OnClick()
{
    if (m_state == kAnimFinished && Has(kAnimOnlyPlayOnce))
        return;
    if (!Has(kAnimPlayWhenClicked))
        return;
    if (Has(kAnimPlayContinuously) && (m_state == kAnimForward || m_state == kAnimBackward)) {
        Reset();
        m_state = kAnimStopped;
        return;
    }
    if (m_state == kAnimForward)
        return;
    if (Has(kAnimStayOnLastFrame) && m_currentFrame == m_frameCount - 1) {
        m_currentFrame = 0;
        SelectFrame();
    }
    Start();
}
