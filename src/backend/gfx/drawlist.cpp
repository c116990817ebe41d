// The frame's draws (see drawlist.h): kept with the pixels each may touch, compared
// with the drawn frame's draw by draw, and drawn again inside the rectangles where they
// differ. A rectangle grows over every draw that a clip might draw otherwise than
// whole (a scaled or turned copy, a triangle list), so that each draw inside it is
// drawn whole and every pixel comes out as the whole frame would draw it.
#include "backend/gfx/drawlist.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx {

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr SDL_Rect kWhole = {0, 0, kWidth, kHeight};
// More separate rectangles than this are drawn as the one around them all.
constexpr size_t kMostAreas = 8;

bool IsWhole(const SDL_Rect& rect)
{
    return rect.x <= 0 && rect.y <= 0 && rect.x + rect.w >= kWidth && rect.y + rect.h >= kHeight;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The pixels a shape from (left, top) to (right, bottom) may touch, one pixel more on
// every side for the rasteriser's rounding, inside the clip.
SDL_Rect Around(float left, float top, float right, float bottom, const SDL_Rect& clip)
{
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
        return clip;
    const float l = std::clamp(std::floor(left) - 1.0f, -1.0f, float(kWidth));
    const float t = std::clamp(std::floor(top) - 1.0f, -1.0f, float(kHeight));
    const float r = std::clamp(std::ceil(right) + 1.0f, -1.0f, float(kWidth) + 1.0f);
    const float b = std::clamp(std::ceil(bottom) + 1.0f, -1.0f, float(kHeight) + 1.0f);
    const SDL_Rect box = {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t)};
    SDL_Rect inside = {0, 0, 0, 0};
    return SDL_IntersectRect(&box, &clip, &inside) ? inside : SDL_Rect{0, 0, 0, 0};
}

// A rectangle at whole pixels, as SDL fills it; false for any other.
bool WholePixels(const SDL_FRect& r, SDL_Rect* out)
{
    constexpr float kFar = 1 << 20;
    for (const float value : {r.x, r.y, r.w, r.h}) {
        if (!(std::fabs(value) <= kFar) || value != std::floor(value))
            return false;
    }
    *out = {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
    return true;
}

bool SameUse(const TextureUse& a, const TextureUse& b)
{
    return a.texture == b.texture && a.generation == b.generation && a.blend == b.blend && a.scale == b.scale &&
           std::memcmp(&a.modulation, &b.modulation, sizeof a.modulation) == 0;
}

// Overlapping or touching rectangles become one; too many become the one around them.
void Merge(std::vector<SDL_Rect>* areas)
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < areas->size() && !merged; ++i) {
            for (size_t j = i + 1; j < areas->size() && !merged; ++j) {
                SDL_Rect a = (*areas)[i], b = (*areas)[j];
                const SDL_Rect grown = {a.x - 1, a.y - 1, a.w + 2, a.h + 2};
                if (SDL_HasIntersection(&grown, &b)) {
                    SDL_UnionRect(&a, &b, &(*areas)[i]);
                    areas->erase(areas->begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
        }
    }
    if (areas->size() > kMostAreas) {
        SDL_Rect all = areas->front();
        for (const SDL_Rect& area : *areas)
            SDL_UnionRect(&all, &area, &all);
        areas->assign(1, all);
    }
}

} // namespace

void CDrawList::Frame::Clear()
{
    commands.clear();
    vertices.clear();
    indices.clear();
}

CDrawList::CDrawList(SDL_Renderer* renderer, SDL_Surface* kept)
    : m_renderer(renderer), m_surface(kept)
{
}

void CDrawList::Fill(const SDL_Rect* clip, const SDL_FRect& rect, SDL_Color colour, SDL_BlendMode blend)
{
    Command command;
    command.kind = Kind::Fill;
    command.colour = colour;
    command.blend = blend;
    command.target = rect;
    command.exactWhenCut = true;
    command.bounds = Around(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, clip ? *clip : kWhole);
    Add(command, clip, nullptr, nullptr);
}

CDrawList::Command CDrawList::CopyCommand(Kind kind, const TextureUse& use, const SDL_Rect& source,
                                          const SDL_FRect& target)
{
    Command command;
    command.kind = kind;
    command.textured = true;
    command.use = use;
    command.source = source;
    command.target = target;
    return command;
}

void CDrawList::Copy(const SDL_Rect* clip, const TextureUse& use, const SDL_Rect& source, const SDL_FRect& target)
{
    Command command = CopyCommand(Kind::Copy, use, source, target);
    // A copy at its own size, to whole pixels, is cut exactly; a scaled one is not.
    command.exactWhenCut = target.w == static_cast<float>(source.w) && target.h == static_cast<float>(source.h) &&
                           target.x == std::floor(target.x) && target.y == std::floor(target.y);
    command.bounds = Around(target.x, target.y, target.x + target.w, target.y + target.h, clip ? *clip : kWhole);
    Add(command, clip, nullptr, nullptr);
}

void CDrawList::CopyTurned(const SDL_Rect* clip, const TextureUse& use, const SDL_Rect& source,
                           const SDL_FRect& target, double angle)
{
    Command command = CopyCommand(Kind::CopyTurned, use, source, target);
    command.angle = angle;
    // The corners turned about the top-left one, either way round.
    const double turn = angle * 3.14159265358979 / 180.0;
    const double c = std::cos(turn), s = std::fabs(std::sin(turn));
    const double w = target.w, h = target.h;
    float left = target.x, top = target.y, right = target.x, bottom = target.y;
    for (const double sine : {s, -s}) {
        for (const auto& [u, v] : {std::pair{w, 0.0}, std::pair{0.0, h}, std::pair{w, h}}) {
            const float x = target.x + static_cast<float>(u * c - v * sine);
            const float y = target.y + static_cast<float>(u * sine + v * c);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    command.bounds = Around(left, top, right, bottom, clip ? *clip : kWhole);
    Add(command, clip, nullptr, nullptr);
}

void CDrawList::Geometry(const SDL_Rect* clip, const TextureUse* use, SDL_BlendMode blend,
                         const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount)
{
    if (!vertices || vertexCount <= 0)
        return;
    Command command;
    command.kind = Kind::Geometry;
    command.textured = use != nullptr;
    if (use)
        command.use = *use;
    command.blend = blend;
    command.vertexCount = vertexCount;
    command.indexCount = indices ? indexCount : 0;
    float left = vertices[0].position.x, right = left, top = vertices[0].position.y, bottom = top;
    for (int i = 1; i < vertexCount; ++i) {
        left = std::min(left, vertices[i].position.x);
        right = std::max(right, vertices[i].position.x);
        top = std::min(top, vertices[i].position.y);
        bottom = std::max(bottom, vertices[i].position.y);
    }
    command.bounds = Around(left, top, right, bottom, clip ? *clip : kWhole);
    Add(command, clip, vertices, indices);
}

void CDrawList::Add(Command command, const SDL_Rect* clip, const SDL_Vertex* vertices, const int* indices)
{
    command.clipped = clip && !IsWhole(*clip);
    if (command.clipped)
        command.clip = *clip;
    if (!m_surface || m_immediate) {
        Execute(command, m_frame, vertices, indices, nullptr);
        NoteChanged(command.bounds);
        return;
    }
    if (command.kind == Kind::Geometry) {
        command.firstVertex = static_cast<int>(m_frame.vertices.size());
        m_frame.vertices.insert(m_frame.vertices.end(), vertices, vertices + command.vertexCount);
        command.firstIndex = static_cast<int>(m_frame.indices.size());
        if (command.indexCount > 0)
            m_frame.indices.insert(m_frame.indices.end(), indices, indices + command.indexCount);
    }
    m_frame.commands.push_back(command);
}

void CDrawList::Execute(const Command& command, const Frame& frame, const SDL_Vertex* vertices, const int* indices,
                        const SDL_Rect* area)
{
    SDL_Rect clip = command.clipped ? command.clip : kWhole;
    if (area && !SDL_IntersectRect(&clip, area, &clip))
        return;
    if (area && !SDL_HasIntersection(&clip, &command.bounds))
        return;
    SDL_RenderSetClipRect(m_renderer, IsWhole(clip) ? nullptr : &clip);
    SDL_Texture* texture = command.textured ? command.use.texture : nullptr;
    if (texture) {
        const TextureUse& use = command.use;
        SDL_SetTextureBlendMode(texture, use.blend);
        SDL_SetTextureScaleMode(texture, use.scale);
        SDL_SetTextureColorMod(texture, use.modulation.r, use.modulation.g, use.modulation.b);
        SDL_SetTextureAlphaMod(texture, use.modulation.a);
    }
    switch (command.kind) {
    case Kind::Fill:
        if (area && FillKeptPixels(command, clip))
            break;
        SDL_SetRenderDrawBlendMode(m_renderer, command.blend);
        SDL_SetRenderDrawColor(m_renderer, command.colour.r, command.colour.g, command.colour.b, command.colour.a);
        SDL_RenderFillRectF(m_renderer, &command.target);
        break;
    case Kind::Copy:
        SDL_RenderCopyF(m_renderer, texture, &command.source, &command.target);
        break;
    case Kind::CopyTurned: {
        const SDL_FPoint corner = {0.0f, 0.0f};
        SDL_RenderCopyExF(m_renderer, texture, &command.source, &command.target, command.angle, &corner,
                          SDL_FLIP_NONE);
        break;
    }
    case Kind::Geometry:
        if (!texture)
            SDL_SetRenderDrawBlendMode(m_renderer, command.blend);
        if (!vertices) {
            vertices = &frame.vertices[static_cast<size_t>(command.firstVertex)];
            indices = command.indexCount > 0 ? &frame.indices[static_cast<size_t>(command.firstIndex)] : nullptr;
        }
        SDL_RenderGeometry(m_renderer, texture, vertices, command.vertexCount, command.indexCount > 0 ? indices : nullptr,
                           command.indexCount);
        break;
    }
}

// SDL fills an opaque rectangle with streaming stores, which bypass the cache. Cut to
// an area that the last frame's draws have just left in the cache (what is drawn
// again), that costs several times a plain fill, the most of a redrawn frame's cost
// beyond its drawing; such a fill is written here instead, after what SDL has queued.
// Only the redraw of kept frames comes here, so m_surface is there.
bool CDrawList::FillKeptPixels(const Command& command, const SDL_Rect& clip)
{
    SDL_Rect rect;
    if (command.blend != SDL_BLENDMODE_NONE || !WholePixels(command.target, &rect))
        return false;
    const SDL_Rect surface = {0, 0, m_surface->w, m_surface->h};
    SDL_Rect inside;
    if (!SDL_IntersectRect(&rect, &clip, &inside) || !SDL_IntersectRect(&inside, &surface, &inside))
        return true;
    SDL_RenderFlush(m_renderer);
    if (SDL_LockSurface(m_surface) != 0)
        return false;
    const SDL_Color& c = command.colour;
    const Uint32 pixel = SDL_MapRGBA(m_surface->format, c.r, c.g, c.b, c.a);
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(m_surface->pixels) +
                                                static_cast<ptrdiff_t>(y) * m_surface->pitch);
        std::fill_n(row + inside.x, inside.w, pixel);
    }
    SDL_UnlockSurface(m_surface);
    return true;
}

bool CDrawList::Same(const Command& a, const Frame& af, const Command& b, const Frame& bf) const
{
    if (a.kind != b.kind || a.clipped != b.clipped || a.textured != b.textured || a.blend != b.blend ||
        std::memcmp(&a.colour, &b.colour, sizeof a.colour) != 0 || std::memcmp(&a.source, &b.source, sizeof a.source) ||
        std::memcmp(&a.target, &b.target, sizeof a.target) != 0 || a.angle != b.angle ||
        a.vertexCount != b.vertexCount || a.indexCount != b.indexCount)
        return false;
    if (a.clipped && std::memcmp(&a.clip, &b.clip, sizeof a.clip) != 0)
        return false;
    if (a.textured && !SameUse(a.use, b.use))
        return false;
    if (a.kind != Kind::Geometry)
        return true;
    return std::memcmp(&af.vertices[static_cast<size_t>(a.firstVertex)], &bf.vertices[static_cast<size_t>(b.firstVertex)],
                       sizeof(SDL_Vertex) * static_cast<size_t>(a.vertexCount)) == 0 &&
           (a.indexCount == 0 ||
            std::memcmp(&af.indices[static_cast<size_t>(a.firstIndex)], &bf.indices[static_cast<size_t>(b.firstIndex)],
                        sizeof(int) * static_cast<size_t>(a.indexCount)) == 0);
}

bool CDrawList::BeginsWithWholeFill(const Frame& frame) const
{
    if (frame.commands.empty())
        return false;
    const Command& first = frame.commands.front();
    return first.kind == Kind::Fill && first.blend == SDL_BLENDMODE_NONE && !first.clipped &&
           first.target.x <= 0.0f && first.target.y <= 0.0f && first.target.x + first.target.w >= kWidth &&
           first.target.y + first.target.h >= kHeight;
}

std::vector<SDL_Rect> CDrawList::Differences() const
{
    // Where a draw differs, what either of the two draws touched; elsewhere the
    // same draws lie in the same order, and so the same pixels.
    std::vector<SDL_Rect> areas;
    const std::vector<Command>& was = m_drawn.commands;
    const std::vector<Command>& now = m_frame.commands;
    auto note = [&](const Command& command) {
        if (command.bounds.w > 0 && command.bounds.h > 0)
            areas.push_back(command.bounds);
    };
    if (was.size() == now.size()) {
        for (size_t i = 0; i < now.size(); ++i) {
            if (!Same(was[i], m_drawn, now[i], m_frame)) {
                note(was[i]);
                note(now[i]);
            }
        }
    } else {
        size_t first = 0;
        while (first < was.size() && first < now.size() && Same(was[first], m_drawn, now[first], m_frame))
            ++first;
        size_t last = 0; // the same at the ends
        while (last < was.size() - first && last < now.size() - first &&
               Same(was[was.size() - 1 - last], m_drawn, now[now.size() - 1 - last], m_frame))
            ++last;
        for (size_t i = first; i < was.size() - last; ++i)
            note(was[i]);
        for (size_t i = first; i < now.size() - last; ++i)
            note(now[i]);
    }
    Merge(&areas);
    // Areas that meet once grown become the rectangle round both, which may reach
    // over draws that neither touched: it grows again, until no merge is left.
    for (size_t count = 0; count != areas.size();) {
        for (SDL_Rect& area : areas) {
            for (bool grew = true; grew;) {
                grew = false;
                for (const Command& command : now) {
                    if (!command.exactWhenCut && SDL_HasIntersection(&area, &command.bounds) &&
                        !Contains(area, command.bounds)) {
                        SDL_UnionRect(&area, &command.bounds, &area);
                        grew = true;
                    }
                }
            }
        }
        count = areas.size();
        Merge(&areas);
    }
    return areas;
}

void CDrawList::Resolve()
{
    if (!m_surface || m_immediate)
        return;
    // Until the frame's first draw reaches it the buffer holds the drawn frame; once
    // part of this one is in it, the draws after that part are drawn over it.
    if (m_executed == 0 && m_drawnValid && BeginsWithWholeFill(m_frame)) {
        for (const SDL_Rect& area : Differences()) {
            for (const Command& command : m_frame.commands)
                Execute(command, m_frame, nullptr, nullptr, &area);
            NoteChanged(area);
        }
    } else {
        for (size_t i = m_executed; i < m_frame.commands.size(); ++i) {
            Execute(m_frame.commands[i], m_frame, nullptr, nullptr, nullptr);
            NoteChanged(m_frame.commands[i].bounds);
        }
    }
    m_executed = m_frame.commands.size();
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

void CDrawList::EndFrame()
{
    Resolve();
    // The buffer is this frame's picture alone when every draw reached it through the
    // list from a whole fill on; the frame's list then becomes the drawn one.
    const bool described = m_surface && !m_immediate && BeginsWithWholeFill(m_frame);
    std::swap(m_drawn, m_frame);
    m_frame.Clear();
    m_drawnValid = described;
    m_immediate = false;
    m_executed = 0;
}

void CDrawList::NoteChanged(const SDL_Rect& area)
{
    const int first = std::max(area.y, 0), end = std::min(area.y + area.h, kHeight);
    if (area.w <= 0 || first >= end)
        return;
    // The spans that overlap or touch the new one become one with it, so that the list
    // stays short however many frames end before a present takes it.
    auto at = std::lower_bound(m_changed.begin(), m_changed.end(), first,
                               [](const RowSpan& span, int row) { return span.end < row; });
    RowSpan joined = {first, end};
    auto past = at;
    for (; past != m_changed.end() && past->first <= end; ++past) {
        joined.first = std::min(joined.first, past->first);
        joined.end = std::max(joined.end, past->end);
    }
    m_changed.insert(m_changed.erase(at, past), joined);
}

bool CDrawList::TakeChanged(std::vector<RowSpan>* rows)
{
    rows->swap(m_changed);
    m_changed.clear();
    return !rows->empty();
}

void CDrawList::BeforeTextureChange(const SDL_Texture* texture)
{
    if (!m_surface || m_immediate || !texture)
        return;
    for (const Command& command : m_frame.commands) {
        if (command.textured && command.use.texture == texture) {
            Resolve();
            m_immediate = true;
            return;
        }
    }
}

void CDrawList::Forget()
{
    m_frame.Clear();
    m_executed = 0;
    m_drawnValid = false;
    NoteChanged(kWhole);
}

} // namespace gfx
