// The video object (see objbink.h). Frames come from the video manager's clips, are
// copied out of the frame before it is popped, converted to the texture's A8R8G8B8
// with the mask's alpha, and drawn like a one-tile sprite whose rotation turns about
// the picture's top-left corner.
#include "objects/objbink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "backend/gfx/screen.h"
#include "backend/sys/loosefile.h"
#include "backend/video/videomanager.h"
#include "base/eventlistener.h"
#include "base/warning.h"

namespace {

// The mask of a video: its name with the last three letters replaced by "msk" (the
// mask of fire.ogg is fire.msk), made in a copy.
std::string MaskPath(const char* path)
{
    std::string mask = path;
    if (mask.size() < 3)
        return std::string();
    mask.replace(mask.size() - 3, 3, "msk");
    return mask;
}

// Copies a frame of the expected size out of the clip's buffer.
bool CopyFrame(const video::CVideoFrame& frame, int width, int height, std::vector<uint32_t>& into)
{
    if (frame.GetWidth() != width || frame.GetHeight() != height || frame.GetSize() != into.size() * 4)
        return false;
    std::memcpy(into.data(), frame.GetPixels(), frame.GetSize());
    return true;
}

} // namespace

CObjBink::CObjBink()
{
    m_typeTag = kTagBINK;
    m_videoManager = video::CVideoManager::Instance();
}

CObjBink::~CObjBink()
{
    FreeImage();
}

bool CObjBink::LoadRecord(CDataStream* stream)
{
    CObjSprite::LoadRecord(stream);
    CRecordReader in(stream);
    if (in.BeginChunk(kTagBNKX)) {
        in.ReadByte(&m_loop);
        // The object loops on its own play time; the clips must not wrap by themselves.
        for (video::CVideoClip* clip : {m_clip, m_maskClip}) {
            if (clip)
                clip->SetAutoRestart(false);
        }
    }
    return true;
}

bool CObjBink::LoadImage(const char* path)
{
    if (!m_videoManager || !path || !*path)
        return false;
    // The picture goes into one texture, so it may be no larger than a texture can be.
    const video::ClipLimits limits{static_cast<int>(std::min<uint32_t>(MaxTextureWidth, INT32_MAX)),
                                   static_cast<int>(std::min<uint32_t>(MaxTextureHeight, INT32_MAX))};
    m_clip = m_videoManager->CreateVideoClip(path, video::OutputMode::Rgba, limits);
    if (!m_clip)
        return false; // the manager said why

    // A missing mask is no fault: the video plays with the alpha it decodes to. So
    // does one the manager refuses.
    const std::string maskPath = MaskPath(path);
    std::string host;
    if (!maskPath.empty() && sys::ResolveLoosePath(maskPath.c_str(), &host)) {
        m_maskClip = m_videoManager->CreateVideoClip(maskPath.c_str(), video::OutputMode::Rgba, limits);
        if (m_maskClip && (m_maskClip->GetWidth() != m_clip->GetWidth() ||
                           m_maskClip->GetHeight() != m_clip->GetHeight())) {
            Warn(WarnArea::kObject, "mask \"%s\" is %dx%d and its video %dx%d; the mask is ignored",
                 maskPath.c_str(), m_maskClip->GetWidth(), m_maskClip->GetHeight(), m_clip->GetWidth(),
                 m_clip->GetHeight());
            m_videoManager->DestroyVideoClip(m_maskClip);
            m_maskClip = nullptr;
        }
    }

    m_width = static_cast<int16_t>(m_clip->GetWidth());
    m_height = static_cast<int16_t>(m_clip->GetHeight());
    m_frameTexture = gfx::CTexture::Create(Device, m_width, m_height);
    if (!m_frameTexture) {
        FreeImage();
        return false;
    }
    const size_t pixels = static_cast<size_t>(m_width) * m_height;
    m_pixels.assign(pixels, 0);
    if (m_maskClip)
        m_maskPixels.assign(pixels, 0);
    // A loaded video waits until it is shown.
    Pause();
    return true;
}

void CObjBink::FreeImage()
{
    for (video::CVideoClip** clip : {&m_clip, &m_maskClip}) {
        if (*clip && m_videoManager) {
            (*clip)->Restart();
            m_videoManager->DestroyVideoClip(*clip);
        }
        *clip = nullptr;
    }
    m_frameTexture.reset();
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_maskPixels.clear();
    m_maskPixels.shrink_to_fit();
    CObjSprite::FreeImage();
}

bool CObjBink::ColorCorrection(int width, int height)
{
    const size_t count = width > 0 && height > 0 ? static_cast<size_t>(width) * height : 0;
    if (count == 0 || count != m_pixels.size())
        return false;
    const bool masked = m_maskPixels.size() == count;
    const uint8_t* mask = reinterpret_cast<const uint8_t*>(m_maskPixels.data());
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&m_pixels[i]);
        const uint32_t alpha = masked ? mask[4 * i] : p[3];
        m_pixels[i] = alpha << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}

bool CObjBink::TakeFrames()
{
    video::CVideoFrame* frame = m_clip->GetNextFrame();
    video::CVideoFrame* mask = m_maskClip ? m_maskClip->GetNextFrame() : nullptr;
    if (!frame)
        return false;
    // Both frames are taken together, so the video and its mask stay in step; a mask
    // that has ended keeps its last frame.
    if (m_maskClip && !mask && !m_maskClip->IsDone())
        return false;
    bool copied = CopyFrame(*frame, m_width, m_height, m_pixels);
    if (copied && mask)
        CopyFrame(*mask, m_width, m_height, m_maskPixels);
    if (copied)
        copied = ColorCorrection(m_width, m_height);
    m_clip->PopFrame();
    if (mask)
        m_maskClip->PopFrame();
    return copied;
}

void CObjBink::Update(float dt)
{
    // A hidden video does not even step its fade or zoom.
    if (!IsVisible())
        return;
    CObjSprite::Update(dt);
    if (!m_videoManager || m_paused || !m_clip)
        return;
    m_playTime += dt;
    // The frame due now is taken before the end is looked at, so a clip that ends
    // within one step still shows the frame due at it. The texture changes only when
    // a frame came; between frames it keeps the last.
    if (TakeFrames() && m_frameTexture)
        m_frameTexture->Update(0, 0, 0, 0, m_pixels.data(), m_width);
    if (m_playTime >= m_clip->GetDuration()) {
        if (m_loop) {
            Pause();
            Restart();
            Resume();
        } else {
            Pause();
            if (CEventListener* listener = GameEventListener())
                listener->CompleteEvent("waitfor", "bink");
            m_playTime = 0.0f;
        }
    }
}

void CObjBink::Draw()
{
    if (!IsVisible() || !m_videoManager || !m_clip || !m_frameTexture || !m_batcher)
        return;
    float x = m_position.x, y = m_position.y;
    // A scaled video stays centred on its unscaled box.
    if (m_scale.x != 1.0f || m_scale.y != 1.0f) {
        x += static_cast<float>(m_width / 2) - m_width * m_scale.x / 2.0f;
        y += static_cast<float>(m_height / 2) - m_height * m_scale.y / 2.0f;
    }
    const uint32_t colour = DrawColour();
    // Scaling, then the rotation about the picture's top-left corner, then the move
    // to the origin.
    const gfx::Rotation2D r = gfx::YawPitchRoll2D(m_rotation.x, m_rotation.y, m_rotation.z);
    gfx::Affine2D m;
    m.m00 = m_scale.x * r.r00;
    m.m01 = m_scale.x * r.r01;
    m.m10 = m_scale.y * r.r10;
    m.m11 = m_scale.y * r.r11;
    m.dx = x;
    m.dy = y;
    m_batcher->Begin(m_glow ? gfx::Blend::Glow : gfx::Blend::Alpha);
    m_batcher->Draw(m_frameTexture.get(), nullptr, m, colour);
    m_batcher->End();
}

bool CObjBink::HitTestPixels(int x, int y, bool pixelTest, bool onlyVisible)
{
    if (onlyVisible && !IsVisible())
        return false;
    const int left = TruncateToInt(m_position.x);
    const int top = TruncateToInt(m_position.y);
    const int right = TruncateToInt(m_width + m_position.x);
    const int bottom = TruncateToInt(m_height + m_position.y);
    return x >= left && x < right && y >= top && y < bottom;
}

void CObjBink::Hide()
{
    CObjSprite::Hide();
    Pause();
}

void CObjBink::Show()
{
    CObjSprite::Show();
    Resume();
}

void CObjBink::Pause()
{
    if (!m_clip)
        return;
    m_paused = 1;
    m_clip->Pause();
    if (m_maskClip)
        m_maskClip->Pause();
}

void CObjBink::Resume()
{
    if (!m_clip)
        return;
    m_paused = 0;
    m_clip->Play();
    if (m_maskClip)
        m_maskClip->Play();
}

void CObjBink::Restart()
{
    if (!m_clip)
        return;
    m_clip->Restart();
    if (m_maskClip)
        m_maskClip->Restart();
    m_playTime = 0.0f;
}

bool CObjBink::CanReport() const
{
    return m_clip && !m_loop && !m_paused && m_visible;
}
