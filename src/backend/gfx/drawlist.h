// The frame's draws (backend internal: the device and the sprite batch use it). On a
// GPU renderer each draw goes to SDL at once. Drawn on the processor, every draw of
// the frame is kept instead; when the frame is shown or read back, its list is set
// against the list whose picture the back buffer holds, and the frame is drawn again
// only where the two differ: a still screen draws nothing, a video that shows a new
// frame only its own rectangle (a draw reads its texture's generation, which every
// change of the pixels renews). A frame that does not begin by filling the whole
// buffer draws over what is there, as it would have at once. A frame costs the copy
// of its draws into the list and their comparison with the drawn frame's; the list of
// the frame shown becomes the drawn one as it stands, never copied.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "backend/gfx/stretch.h"

namespace gfx {

// What a textured draw reads: the texture with the generation of its pixels at the
// draw, and the modes it is drawn with.
struct TextureUse {
    SDL_Texture* texture = nullptr;
    uint64_t generation = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_Color modulation = {255, 255, 255, 255};
};

class CDrawList {
public:
    // kept: the surface the renderer draws into on the processor, whose frames are
    // kept; null: each draw goes to SDL at once.
    CDrawList(SDL_Renderer* renderer, SDL_Surface* kept);
    CDrawList(const CDrawList&) = delete;
    CDrawList& operator=(const CDrawList&) = delete;

    // The draws; clip is the viewport (null: the whole buffer).
    void Fill(const SDL_Rect* clip, const SDL_FRect& rect, SDL_Color colour, SDL_BlendMode blend);
    void Copy(const SDL_Rect* clip, const TextureUse& use, const SDL_Rect& source, const SDL_FRect& target);
    // Turned by angle degrees about the target's top-left corner.
    void CopyTurned(const SDL_Rect* clip, const TextureUse& use, const SDL_Rect& source, const SDL_FRect& target,
                    double angle);
    // Textured when use is not null; untextured triangles take blend. indices may be null.
    void Geometry(const SDL_Rect* clip, const TextureUse* use, SDL_BlendMode blend, const SDL_Vertex* vertices,
                  int vertexCount, const int* indices, int indexCount);

    // Brings the back buffer up to the frame drawn so far (leaves SDL's clip unset).
    void Resolve();
    // Resolves and ends the frame: the next draws begin the next frame, which is set
    // against this one.
    void EndFrame();
    // True when the back buffer changed since the last call; the rows it may have
    // changed in go to *rows (in order, apart), the others are as they were.
    bool TakeChanged(std::vector<RowSpan>* rows);
    // A texture is about to change its pixels or to go: a draw of this frame that
    // reads it is drawn first, and the rest of the frame is drawn at once.
    void BeforeTextureChange(const SDL_Texture* texture);
    // The back buffer was drawn into or made anew outside the list: the draws kept so
    // far describe it no more and are let go (those not yet drawn would have been
    // drawn before), and the frame shown next is drawn whole, unless the draws after
    // this begin with a whole fill.
    void Forget();
    // Draws of this frame held so far (none where each goes to SDL at once).
    size_t KeptDraws() const { return m_frame.commands.size(); }

private:
    enum class Kind : uint8_t { Fill, Copy, CopyTurned, Geometry };
    struct Command {
        Kind kind = Kind::Fill;
        bool clipped = false;
        bool textured = false;
        bool exactWhenCut = false; // cut by a smaller clip, it draws the same pixels inside it
        SDL_Rect clip = {0, 0, 0, 0};
        TextureUse use;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE; // fills and untextured triangles
        SDL_Color colour = {0, 0, 0, 0};          // fills
        SDL_Rect source = {0, 0, 0, 0};
        SDL_FRect target = {0, 0, 0, 0};
        double angle = 0.0;
        int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        SDL_Rect bounds = {0, 0, 0, 0}; // the pixels it may touch
    };
    struct Frame {
        std::vector<Command> commands;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        void Clear();
    };

    static Command CopyCommand(Kind kind, const TextureUse& use, const SDL_Rect& source, const SDL_FRect& target);
    void Add(Command command, const SDL_Rect* clip, const SDL_Vertex* vertices, const int* indices);
    void NoteChanged(const SDL_Rect& area);
    void Execute(const Command& command, const Frame& frame, const SDL_Vertex* vertices, const int* indices,
                 const SDL_Rect* area);
    bool FillKeptPixels(const Command& command, const SDL_Rect& clip);
    bool Same(const Command& a, const Frame& af, const Command& b, const Frame& bf) const;
    bool BeginsWithWholeFill(const Frame& frame) const;
    // Where the frame differs from the drawn one, grown over every draw that a smaller
    // clip would not draw alike.
    std::vector<SDL_Rect> Differences() const;

    SDL_Renderer* m_renderer;
    SDL_Surface* m_surface; // kept frames' pixels; null when frames are not kept
    Frame m_frame;           // this frame's draws so far
    Frame m_drawn;           // the draws whose picture the back buffer holds
    bool m_drawnValid = false; // m_drawn began with a whole fill and is wholly in the buffer
    size_t m_executed = 0;   // draws of m_frame in the buffer already (drawn over, not redrawn)
    bool m_immediate = false; // the rest of this frame is drawn at once
    std::vector<RowSpan> m_changed; // rows drawn into since the last TakeChanged, in order, apart
};

} // namespace gfx
