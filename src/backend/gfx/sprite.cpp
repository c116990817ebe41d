// The sprite batch over SDL_Renderer. A transform that only scales and moves is a
// plain copy, a quarter turn a rotated copy; any other (a turn, yaw, pitch, a
// mirror) becomes two textured triangles with the exact corners. The additive blends use the texture's
// opaque variant, so that SDL's add mode (source times its alpha, plus destination)
// adds exactly the texels times the colour, on every renderer including software.
#include "backend/gfx/sprite.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "backend/gfx/drawlist.h"

namespace gfx {

namespace {

SDL_Color ToColour(uint32_t argb)
{
    return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                     static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24)};
}

// The texture and blend mode SDL draws with for one of our blends, and the colour it
// multiplies the texels by (white where the vertices carry the colour). False when the
// device cannot make the texture.
bool Prepare(CTexture* texture, Blend blend, uint32_t argb, TextureUse* use)
{
    const bool additive = blend != Blend::Alpha;
    use->texture = additive ? texture->NativeAdditive(blend == Blend::Glow) : texture->Native();
    use->generation = texture->Generation();
    use->blend = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    use->scale = blend == Blend::Glow ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    use->modulation = ToColour(argb);
    return use->texture != nullptr;
}

// The device's draws and its viewport as their clip, while it can draw.
struct Target {
    CDrawList* draws = nullptr;
    SDL_Rect clipRect = {0, 0, 0, 0};
    const SDL_Rect* clip = nullptr;
};

bool TargetOf(CDevice* device, Target* target)
{
    target->draws = device && device->CanDraw() ? device->Draws() : nullptr;
    if (target->draws)
        target->clip = device->ViewportClip(&target->clipRect);
    return target->draws != nullptr;
}

// One-one blends ignore the colour's alpha; the opaque variant must be added whole.
uint32_t BlendColour(uint32_t argb, Blend blend)
{
    return blend == Blend::Alpha ? argb : (argb | 0xFF000000u);
}

// The software renderer's rasteriser overflows on large triangles: from a few
// thousand pixels across its interpolation goes wrong, and some ten thousand pixels
// off the screen it crashes, where a GPU clips. So every triangle that reaches
// beyond the screen is clipped to it first, and those wholly off the screen (or
// with a coordinate that is no number) are dropped.
constexpr double kScreenLeft = 0.0, kScreenTop = 0.0;
constexpr double kScreenRight = kBackBufferWidth, kScreenBottom = kBackBufferHeight;

bool OnScreen(const SDL_FPoint& p)
{
    return p.x >= kScreenLeft && p.x <= kScreenRight && p.y >= kScreenTop && p.y <= kScreenBottom;
}

// A vertex being clipped, in double so that far-off points cannot overflow.
struct ClipVertex {
    double x, y, r, g, b, a, u, v;
};

ClipVertex ToClip(const SDL_Vertex& v)
{
    return {v.position.x, v.position.y, double(v.color.r), double(v.color.g), double(v.color.b), double(v.color.a),
            v.tex_coord.x, v.tex_coord.y};
}

SDL_Vertex FromClip(const ClipVertex& c)
{
    auto channel = [](double value) { return static_cast<Uint8>(std::clamp(value + 0.5, 0.0, 255.0)); };
    SDL_Vertex v;
    v.position = {static_cast<float>(std::clamp(c.x, kScreenLeft, kScreenRight)),
                  static_cast<float>(std::clamp(c.y, kScreenTop, kScreenBottom))};
    v.color = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    v.tex_coord = {static_cast<float>(c.u), static_cast<float>(c.v)};
    return v;
}

// Keeps the part of a polygon on the inner side of one edge of the screen (axis 0: x,
// 1: y; keepBelow: coordinates up to the limit stay).
int ClipPolygon(const ClipVertex* in, int count, ClipVertex* out, int axis, double limit, bool keepBelow)
{
    auto coordinate = [axis](const ClipVertex& c) { return axis == 0 ? c.x : c.y; };
    auto inside = [&](const ClipVertex& c) { return keepBelow ? coordinate(c) <= limit : coordinate(c) >= limit; };
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % count];
        if (inside(a))
            out[written++] = a;
        if (inside(a) != inside(b)) {
            const double t = (limit - coordinate(a)) / (coordinate(b) - coordinate(a));
            out[written++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.r + t * (b.r - a.r),
                              a.g + t * (b.g - a.g), a.b + t * (b.b - a.b), a.a + t * (b.a - a.a),
                              a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)};
        }
    }
    return written;
}

// SDL's software renderer draws two triangles in a row that make an upright
// rectangle of one colour as a copy of the texture between the coordinates of the
// rectangle's diagonal, which is right only while u grows with x and v with y. The
// right-angle corner of a turned or mirrored textured triangle is moved by the least
// float step, so that its rectangle is not recognised and the triangles are drawn.
void KeepOffRectanglePath(SDL_Vertex* t)
{
    for (int r = 0; r < 3; ++r) {
        SDL_Vertex& corner = t[r];
        const SDL_Vertex& a = t[(r + 1) % 3];
        const SDL_Vertex& b = t[(r + 2) % 3];
        const SDL_Vertex *across = nullptr, *down = nullptr;
        if (a.position.y == corner.position.y && b.position.x == corner.position.x) {
            across = &a;
            down = &b;
        } else if (b.position.y == corner.position.y && a.position.x == corner.position.x) {
            across = &b;
            down = &a;
        } else {
            continue;
        }
        const float dx = across->position.x - corner.position.x, dy = down->position.y - corner.position.y;
        const bool upright = across->tex_coord.y == corner.tex_coord.y && down->tex_coord.x == corner.tex_coord.x &&
                             (across->tex_coord.x - corner.tex_coord.x) * dx > 0.0f &&
                             (down->tex_coord.y - corner.tex_coord.y) * dy > 0.0f;
        if (!upright && dx != 0.0f && dy != 0.0f)
            corner.position.x = std::nextafter(corner.position.x, kBackBufferWidth * 2.0f);
        return;
    }
}

void PushTriangle(std::vector<SDL_Vertex>* out, SDL_Vertex a, SDL_Vertex b, SDL_Vertex c, bool textured)
{
    SDL_Vertex t[3] = {a, b, c};
    if (textured)
        KeepOffRectanglePath(t);
    out->insert(out->end(), t, t + 3);
}

// Appends one triangle in screen pixels, clipped to the screen as above.
void AddTriangle(std::vector<SDL_Vertex>* out, const SDL_Vertex* t, bool textured)
{
    const float minX = std::min({t[0].position.x, t[1].position.x, t[2].position.x});
    const float maxX = std::max({t[0].position.x, t[1].position.x, t[2].position.x});
    const float minY = std::min({t[0].position.y, t[1].position.y, t[2].position.y});
    const float maxY = std::max({t[0].position.y, t[1].position.y, t[2].position.y});
    if (!(minX < kBackBufferWidth && maxX > 0.0f && minY < kBackBufferHeight && maxY > 0.0f))
        return; // off the screen, or not a number
    if (OnScreen(t[0].position) && OnScreen(t[1].position) && OnScreen(t[2].position)) {
        PushTriangle(out, t[0], t[1], t[2], textured);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(t[k].position.x) || !std::isfinite(t[k].position.y))
            return;
    }
    // Each edge of the screen adds at most one corner: 3 + 4.
    ClipVertex a[7], b[7];
    for (int k = 0; k < 3; ++k)
        a[k] = ToClip(t[k]);
    int n = ClipPolygon(a, 3, b, 0, kScreenLeft, false);
    n = ClipPolygon(b, n, a, 0, kScreenRight, true);
    n = ClipPolygon(a, n, b, 1, kScreenTop, false);
    n = ClipPolygon(b, n, a, 1, kScreenBottom, true);
    for (int k = 1; k + 1 < n; ++k)
        PushTriangle(out, FromClip(a[0]), FromClip(a[k]), FromClip(a[k + 1]), textured);
}

// Reused: particles draw every frame.
std::vector<SDL_Vertex>& TriangleScratch()
{
    static std::vector<SDL_Vertex> scratch;
    scratch.clear();
    return scratch;
}

// One triangle list, textured when texture is not null.
void SubmitTriangles(const Target& target, CTexture* texture, Blend blend, const std::vector<SDL_Vertex>& triangles)
{
    TextureUse use;
    if ((texture && !Prepare(texture, blend, 0xFFFFFFFFu, &use)) || triangles.empty())
        return;
    // Untextured triangles take the renderer's draw blend mode.
    target.draws->Geometry(target.clip, texture ? &use : nullptr,
                           blend == Blend::Alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD, triangles.data(),
                           static_cast<int>(triangles.size()), nullptr, 0);
}

} // namespace

Rotation2D YawPitchRoll2D(float yaw, float pitch, float roll)
{
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cr = std::cos(roll), sr = std::sin(roll);
    Rotation2D r;
    r.r00 = cr * cy + sr * sp * sy;
    r.r01 = sr * cp;
    r.r10 = -sr * cy + cr * sp * sy;
    r.r11 = cr * cp;
    return r;
}

CSprite::CSprite(CDevice* device) : m_device(device)
{
    OnResetDevice();
}

CSprite::~CSprite()
{
    OnLostDevice();
}

void CSprite::Begin(Blend blend)
{
    m_blend = blend;
}

void CSprite::Draw(CTexture* texture, const TexRect* source, const Affine2D& m, uint32_t argb)
{
    Target target;
    if (!texture || !TargetOf(m_device, &target))
        return;
    Flush();
    if (m_blend != Blend::Alpha && (argb >> 24) == 0)
        return; // the alpha test passes nothing
    const uint32_t colour = BlendColour(argb, m_blend);
    TextureUse use;
    if (!Prepare(texture, m_blend, colour, &use))
        return;
    const SDL_Rect whole = {0, 0, texture->Width(), texture->Height()};
    const SDL_Rect src = source ? SDL_Rect{source->x, source->y, source->w, source->h} : whole;

    if (m.m01 == 0.0f && m.m10 == 0.0f && m.m00 > 0.0f && m.m11 > 0.0f) {
        // Both edges are snapped the same way, so regions drawn side by side (the
        // tiles of one image) share their edges whatever the scale or position.
        const float left = std::floor(m.dx), top = std::floor(m.dy);
        const float right = std::floor(m.dx + src.w * m.m00), bottom = std::floor(m.dy + src.h * m.m11);
        if (right <= left || bottom <= top)
            return;
        const SDL_FRect dst = {left, top, right - left, bottom - top};
        target.draws->Copy(target.clip, use, src, dst);
        return;
    }

    // A quarter, half or three-quarter turn of a scaled region is a rotated copy:
    // exact on every renderer (the software one turns such copies texel by texel,
    // while its triangle path takes an axis-aligned quad for an unturned copy).
    const float sx = std::sqrt(m.m00 * m.m00 + m.m01 * m.m01);
    const float sy = std::sqrt(m.m10 * m.m10 + m.m11 * m.m11);
    const bool quarter = sx > 0.0f && sy > 0.0f &&
                         (std::fabs(m.m00) < 1e-5f * sx || std::fabs(m.m01) < 1e-5f * sx);
    const bool rigid = quarter && std::fabs(m.m10 / sy + m.m01 / sx) < 1e-5f &&
                       std::fabs(m.m11 / sy - m.m00 / sx) < 1e-5f;
    if (rigid) {
        const double angle = 90.0 * std::lround(std::atan2(m.m01, m.m00) / (3.14159265358979 / 2));
        const SDL_FRect dst = {std::floor(m.dx + 0.5f), std::floor(m.dy + 0.5f), std::round(src.w * sx),
                               std::round(src.h * sy)};
        target.draws->CopyTurned(target.clip, use, src, dst, angle);
        return;
    }

    // Any other turn, a mirror or a shear: two triangles with the exact corners (their
    // shared edges follow the rasteriser's fill rule, so neighbouring regions join).
    use.modulation = ToColour(0xFFFFFFFFu);
    const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
    const float u0 = src.x / tw, v0 = src.y / th, u1 = (src.x + src.w) / tw, v1 = (src.y + src.h) / th;
    const SDL_Color c = ToColour(colour);
    SDL_Vertex v[4];
    const float corners[4][2] = {{0, 0}, {float(src.w), 0}, {float(src.w), float(src.h)}, {0, float(src.h)}};
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) {
        const float u = corners[i][0], w = corners[i][1];
        v[i].position = {u * m.m00 + w * m.m10 + m.dx, u * m.m01 + w * m.m11 + m.dy};
        v[i].color = c;
        v[i].tex_coord = {uv[i][0], uv[i][1]};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    target.draws->Geometry(target.clip, &use, SDL_BLENDMODE_BLEND, v, 4, indices, 6);
}

void CSprite::AddQuad(CTexture* texture, const TexRect& s, float x, float y, uint32_t argb)
{
    if (!texture)
        return;
    if (texture != m_batchTexture)
        Flush();
    m_batchTexture = texture;
    const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
    const float u0 = s.x / tw, v0 = s.y / th, u1 = (s.x + s.w) / tw, v1 = (s.y + s.h) / th;
    const SDL_Color c = ToColour(BlendColour(argb, m_blend));
    const int base = static_cast<int>(m_batchVertices.size());
    const float x1 = x + s.w, y1 = y + s.h;
    // Corners top-left, top-right, bottom-right, bottom-left; the triangles share the
    // top-left to bottom-right diagonal, the layout the software renderer copies as
    // one rectangle.
    m_batchVertices.push_back({x, y, c.r, c.g, c.b, c.a, u0, v0});
    m_batchVertices.push_back({x1, y, c.r, c.g, c.b, c.a, u1, v0});
    m_batchVertices.push_back({x1, y1, c.r, c.g, c.b, c.a, u1, v1});
    m_batchVertices.push_back({x, y1, c.r, c.g, c.b, c.a, u0, v1});
    const int quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    m_batchIndices.insert(m_batchIndices.end(), quad, quad + 6);
}

void CSprite::Flush()
{
    if (m_batchIndices.empty() || !m_batchTexture) {
        m_batchTexture = nullptr;
        return;
    }
    static_assert(sizeof(BatchVertex) == sizeof(SDL_Vertex), "the batch is handed to SDL as its vertices");
    Target target;
    TextureUse use;
    if (TargetOf(m_device, &target) && Prepare(m_batchTexture, m_blend, 0xFFFFFFFFu, &use))
        target.draws->Geometry(target.clip, &use, SDL_BLENDMODE_BLEND,
                               reinterpret_cast<const SDL_Vertex*>(m_batchVertices.data()),
                               static_cast<int>(m_batchVertices.size()), m_batchIndices.data(),
                               static_cast<int>(m_batchIndices.size()));
    m_batchVertices.clear();
    m_batchIndices.clear();
    m_batchTexture = nullptr;
}

void CSprite::End()
{
    Flush();
}

void CSprite::OnLostDevice()
{
    m_batchVertices.clear();
    m_batchIndices.clear();
    m_batchTexture = nullptr;
    if (m_counted && m_device)
        m_device->ReleaseDefaultPoolObject();
    m_counted = false;
}

void CSprite::OnResetDevice()
{
    if (!m_counted && m_device)
        m_device->AddDefaultPoolObject();
    m_counted = m_device != nullptr;
}

void DrawTriangles(CDevice* device, CTexture* texture, const ColourVertex* vertices, int count,
                   Blend blend)
{
    Target target;
    if (!vertices || count < 3 || !TargetOf(device, &target))
        return;
    std::vector<SDL_Vertex>& out = TriangleScratch();
    for (int i = 0; i + 2 < count; i += 3) {
        SDL_Vertex triangle[3];
        for (int k = 0; k < 3; ++k) {
            const ColourVertex& in = vertices[i + k];
            triangle[k].position = {in.x, in.y};
            triangle[k].color = ToColour(BlendColour(in.argb, blend));
            triangle[k].tex_coord = {in.u, in.v};
        }
        AddTriangle(&out, triangle, texture != nullptr);
    }
    SubmitTriangles(target, texture, blend, out);
}

void DrawTriangleList(CDevice* device, CTexture* texture, const CVertexBuffer& buffer, int triangleCount,
                      Blend blend, const OrthoProjection& projection)
{
    Target target;
    if (triangleCount <= 0 || !(projection.width != 0.0f) || !(projection.height != 0.0f) ||
        !TargetOf(device, &target))
        return;
    // The projection maps its width and height onto the whole back buffer, centre to centre.
    const float halfWidth = kBackBufferWidth / 2.0f, halfHeight = kBackBufferHeight / 2.0f;
    const float scaleX = kBackBufferWidth / projection.width, scaleY = kBackBufferHeight / projection.height;
    const int vertices = std::min(triangleCount, buffer.VertexCount() / 3) * 3;
    const CentredVertex* in = buffer.Vertices();
    std::vector<SDL_Vertex>& out = TriangleScratch();
    for (int i = 0; i < vertices; i += 3) {
        SDL_Vertex triangle[3];
        for (int k = 0; k < 3; ++k) {
            const CentredVertex& v = in[i + k];
            triangle[k].position = {halfWidth + v.x * scaleX, halfHeight - v.y * scaleY};
            triangle[k].color = ToColour(BlendColour(v.diffuse, blend));
            triangle[k].tex_coord = {v.u, v.v};
        }
        AddTriangle(&out, triangle, texture != nullptr);
    }
    SubmitTriangles(target, texture, blend, out);
}

void FillRect(CDevice* device, float left, float top, float right, float bottom, uint32_t argb, Blend blend)
{
    Target target;
    if (right <= left || bottom <= top || !TargetOf(device, &target))
        return;
    const SDL_FRect rect = {left, top, right - left, bottom - top};
    target.draws->Fill(target.clip, rect, ToColour(BlendColour(argb, blend)),
                       blend == Blend::Alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
}

} // namespace gfx
