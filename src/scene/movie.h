// The movie player: one full-screen Ogg Theora movie from disk ("movies\NAME.ogg"),
// drawn as one texture, with the file's own Vorbis soundtrack played by the sound
// manager in the movie group and, when a subtitle table "text\NAME.txt" exists,
// subtitles in a conversation box of its own between two translucent bands, with a
// skip button in the top band. A movie belongs to a scene, which updates and draws
// it; an ended (or skipped) movie keeps its last frame until its scene goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/rect.h"
#include "ui/dialogue.h"

class CObjSprite;

namespace gfx {
class CSprite;
class CTexture;
} // namespace gfx

namespace video {
class CVideoClip;
class CVideoManager;
} // namespace video

class CSoundManager;

// The sound group movie soundtracks play in.
constexpr int kMovieSoundGroup = 2;

class CMovie {
public:
    // Loads the skip button's two pictures and places its rectangle.
    CMovie();
    ~CMovie();
    CMovie(const CMovie&) = delete;
    CMovie& operator=(const CMovie&) = delete;

    // Starts "movies\<name>.ogg" with its soundtrack and subtitles; false (told once on
    // stderr) when the file is missing or no playable video: then nothing plays.
    bool Play(const char* name, bool loop);
    // One frame step; true when the movie has ended (or never started).
    bool Update(float dt);
    void Draw();
    // Frees the clip, the soundtrack, the picture and the subtitles.
    void Stop();
    void OnLostDevice();
    void OnResetDevice();

    // A clip plays (or played to its end): Play succeeded.
    bool IsStarted() const { return m_clip != nullptr; }
    // Play was asked and could not start the movie.
    bool HasFailed() const { return m_failed; }
    const std::string& GetPath() const { return m_path; }
    const gfx::CTexture* GetTexture() const { return m_texture.get(); }

    // The skip button's rectangle and the subtitles box; the button shows, and takes clicks, only with subtitles.
    Rect skipRect;
    std::unique_ptr<CDialogue> subtitles;

private:
    // The decoded frame (bytes A, R, G, B) as the texture's A8R8G8B8 pixels.
    void TakeFrame();
    bool MouseOverSkip() const;

    std::string m_path;      // "movies\NAME.ogg": the video and its soundtrack's name
    bool m_paused = false;   // nothing in the game pauses a movie
    bool m_loop = false;     // the clip restarts at its end instead of ending
    bool m_soundtrack = false;
    bool m_failed = false;
    std::vector<uint32_t> m_buffer; // one frame, width x height of the clip
    video::CVideoManager* m_videoManager = nullptr; // not owned; null until a clip is made
    video::CVideoClip* m_clip = nullptr;            // owned through the manager
    CSoundManager* m_soundManager = nullptr;        // not owned
    std::unique_ptr<gfx::CTexture> m_texture;
    std::unique_ptr<gfx::CSprite> m_sprite;
    std::unique_ptr<CObjSprite> m_skipButton;
    std::unique_ptr<CObjSprite> m_skipHover;
};
