// The movie player (see movie.h). Frames arrive from the video manager, whose workers
// decode them; each one due is turned from the clip's A, R, G, B bytes into the
// texture's A8R8G8B8 pixels in one pass over a buffer the size of the clip, and
// uploaded. The soundtrack is the movie file itself, streamed by the sound manager.
#include "scene/movie.h"

#include "backend/gfx/screen.h"
#include "backend/gfx/sprite.h"
#include "backend/gfx/texture.h"
#include "backend/video/videomanager.h"
#include "base/shellstate.h"
#include "base/warning.h"
#include "files/datastream.h"
#include "files/texttable.h"
#include "objects/gameobject.h"
#include "objects/objsprite.h"
#include "script/nodedata.h"
#include "sound/soundmanager.h"
#include "ui/interface.h"

namespace {

constexpr const char* kSkipPicture = "scenes\\ui\\art\\button_skip.png";
constexpr const char* kSkipHoverPicture = "scenes\\ui\\art\\button_skip_over.png";
// The button stands 10 pixels from the right edge, centred in the top band.
constexpr int32_t kSkipRight = 1014;
constexpr int32_t kBandHeight = 64;
constexpr int kBandAlpha = 192;
const Rect kTopBand = {-1, -1, 1025, 64};
const Rect kBottomBand = {-1, 704, 1025, 769};
// The path's buffer in the data layout: 255 characters and the terminating zero.
constexpr size_t kMaxMoviePath = 255;

std::unique_ptr<CObjSprite> LoadPicture(const char* path)
{
    auto sprite = std::make_unique<CObjSprite>();
    sprite->Load(path);
    sprite->m_visible = 1;
    return sprite;
}

} // namespace

CMovie::CMovie()
    : m_skipButton(LoadPicture(kSkipPicture)), m_skipHover(LoadPicture(kSkipHoverPicture))
{
    const int32_t w = m_skipButton->m_width, h = m_skipButton->m_height;
    skipRect = {kSkipRight - w, (kBandHeight - h) / 2, kSkipRight, (kBandHeight - h) / 2 + h};
    for (CObjSprite* sprite : {m_skipButton.get(), m_skipHover.get()}) {
        sprite->m_position.x = static_cast<float>(skipRect.left);
        sprite->m_position.y = static_cast<float>(skipRect.top);
    }
}

CMovie::~CMovie()
{
    Stop();
}

bool CMovie::Play(const char* name, bool loop)
{
    Stop();
    m_failed = true; // until the clip is made
    m_loop = loop;
    m_soundManager = g_SoundManager;
    const std::string movie = name ? name : "";
    m_path = "movies\\" + movie + ".ogg";
    if (m_path.size() > kMaxMoviePath) {
        Warn(WarnArea::kMovie, "movie \"%s\": the name is too long; not played", movie.c_str());
        return false;
    }
    video::CVideoManager* manager = video::CVideoManager::Instance();
    if (!manager) {
        Warn(WarnArea::kMovie, "movie \"%s\": no video manager; not played", m_path.c_str());
        return false;
    }
    // A file that is missing or no playable video starts nothing: no soundtrack and
    // no subtitles either (the manager has said why).
    m_clip = manager->CreateVideoClip(m_path.c_str(), video::OutputMode::Argb);
    if (!m_clip)
        return false;
    m_videoManager = manager;
    m_failed = false;
    const int width = m_clip->GetWidth(), height = m_clip->GetHeight();
    m_texture = gfx::CTexture::Create(Device, width, height);
    m_sprite = std::make_unique<gfx::CSprite>(Device);
    m_buffer.assign(static_cast<size_t>(width) * height, 0);
    m_clip->SetAutoRestart(loop);

    if (m_soundManager)
        m_soundtrack = m_soundManager->Play(m_path.c_str(), kMovieSoundGroup, true, loop, false);

    const std::string table = "text\\" + movie + ".txt";
    if (CDataStream* stream = OpenTextFile(table.c_str())) {
        AppendConversationRows(stream);
        CloseDataStream(stream);
        subtitles = std::make_unique<CDialogue>(true);
        subtitles->StartConversation(movie.c_str(), -1);
    }
    return true;
}

void CMovie::TakeFrame()
{
    video::CVideoFrame* frame = m_clip->GetNextFrame();
    if (!frame)
        return;
    if (frame->GetSize() == m_buffer.size() * 4) {
        // Bytes A, R, G, B reversed are the little-endian A8R8G8B8 word.
        const uint8_t* p = frame->GetPixels();
        for (uint32_t& pixel : m_buffer) {
            pixel = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            p += 4;
        }
        if (m_texture)
            m_texture->Update(0, 0, 0, 0, m_buffer.data(), m_texture->Width());
    }
    m_clip->PopFrame();
}

bool CMovie::Update(float dt)
{
    if (!m_videoManager || !m_clip)
        return true;
    if (subtitles)
        subtitles->Update(dt);
    if (m_paused)
        return false;
    TakeFrame();
    if (!m_clip->IsDone())
        return false;
    if (!m_loop) {
        if (m_soundtrack && m_soundManager) {
            m_soundManager->StopByName(m_path.c_str());
            m_soundtrack = false;
        }
        return true;
    }
    m_clip->Restart();
    if (m_soundManager)
        m_soundManager->RestartByName(m_path.c_str());
    return false;
}

bool CMovie::MouseOverSkip() const
{
    return skipRect.Contains(TruncateToInt(MouseX), TruncateToInt(MouseY));
}

void CMovie::Draw()
{
    if (!m_videoManager || !m_clip)
        return;
    if (m_sprite && m_texture) {
        m_sprite->Begin(gfx::Blend::Alpha);
        m_sprite->Draw(m_texture.get(), nullptr, gfx::Affine2D{}, 0xFFFFFFFFu);
        m_sprite->End();
    }
    if (!subtitles)
        return;
    if (g_Interface)
        g_Interface->DrawShade(kBandAlpha, &kTopBand);
    m_skipButton->Draw();
    if (MouseOverSkip())
        m_skipHover->Draw();
    if (g_Interface)
        g_Interface->DrawShade(kBandAlpha, &kBottomBand);
    subtitles->Render();
}

void CMovie::Stop()
{
    if (m_clip && m_videoManager)
        m_videoManager->DestroyVideoClip(m_clip);
    m_clip = nullptr;
    m_videoManager = nullptr;
    if (m_soundtrack && m_soundManager)
        m_soundManager->StopByName(m_path.c_str());
    m_soundtrack = false;
    m_texture.reset();
    m_sprite.reset();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    subtitles.reset();
}

void CMovie::OnLostDevice()
{
    if (m_sprite)
        m_sprite->OnLostDevice();
    m_skipButton->OnLostDevice();
    m_skipHover->OnLostDevice();
}

void CMovie::OnResetDevice()
{
    if (m_sprite)
        m_sprite->OnResetDevice();
    m_skipButton->OnResetDevice();
    m_skipHover->OnResetDevice();
}
