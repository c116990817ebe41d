// The sprite batch over SDL_Renderer. A transform that only scales and moves is a
// plain copy, a quarter turn a rotated copy; any other (a turn, yaw, pitch, a
// mirror) becomes two textured triangles with the exact corners. The additive blends use the texture's
// opaque variant, so that SDL's add mode (source times its alpha, plus destination)
// adds exactly the texels times the colour, on every renderer including software.
#include "backend/gfx/sprite.h"

#include <SDL.h>

#include <cmath>


namespace gfx {

namespace {

SDL_Color ToColour(uint32_t argb)
{
    return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                     static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24)};
}

// The texture and blend mode SDL draws with for one of our blends.
SDL_Texture* Prepare(CTexture* texture, Blend blend)
{
    const bool additive = blend != Blend::Alpha;
    SDL_Texture* native = additive ? texture->NativeAdditive(blend == Blend::Glow) : texture->Native();
    if (native) {
        SDL_SetTextureBlendMode(native, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(native, blend == Blend::Glow ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    return native;
}

// The colour SDL multiplies the texels by (white where the vertices carry the colour).
void Modulate(SDL_Texture* native, uint32_t argb)
{
    const SDL_Color c = ToColour(argb);
    SDL_SetTextureColorMod(native, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(native, c.a);
}

// One-one blends ignore the colour's alpha; the opaque variant must be added whole.
uint32_t BlendColour(uint32_t argb, Blend blend)
{
    return blend == Blend::Alpha ? argb : (argb | 0xFF000000u);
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

SDL_Renderer* CSprite::Renderer() const
{
    return m_device && m_device->CanDraw() ? m_device->GetRenderer() : nullptr;
}

void CSprite::Begin(Blend blend)
{
    m_blend = blend;
}

void CSprite::Draw(CTexture* texture, const TexRect* source, const Affine2D& m, uint32_t argb)
{
    SDL_Renderer* renderer = Renderer();
    if (!texture || !renderer)
        return;
    Flush();
    if (m_blend != Blend::Alpha && (argb >> 24) == 0)
        return; // the alpha test passes nothing
    SDL_Texture* native = Prepare(texture, m_blend);
    if (!native)
        return;
    const uint32_t colour = BlendColour(argb, m_blend);
    const SDL_Rect whole = {0, 0, texture->Width(), texture->Height()};
    const SDL_Rect src = source ? SDL_Rect{source->x, source->y, source->w, source->h} : whole;

    if (m.m01 == 0.0f && m.m10 == 0.0f && m.m00 > 0.0f && m.m11 > 0.0f) {
        // Both edges are snapped the same way, so regions drawn side by side (the
        // tiles of one image) share their edges whatever the scale or position.
        const float left = std::floor(m.dx), top = std::floor(m.dy);
        const float right = std::floor(m.dx + src.w * m.m00), bottom = std::floor(m.dy + src.h * m.m11);
        if (right <= left || bottom <= top)
            return;
        Modulate(native, colour);
        const SDL_FRect dst = {left, top, right - left, bottom - top};
        SDL_RenderCopyF(renderer, native, &src, &dst);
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
        Modulate(native, colour);
        const SDL_FRect dst = {std::floor(m.dx + 0.5f), std::floor(m.dy + 0.5f), std::round(src.w * sx),
                               std::round(src.h * sy)};
        const SDL_FPoint corner = {0.0f, 0.0f};
        SDL_RenderCopyExF(renderer, native, &src, &dst, angle, &corner, SDL_FLIP_NONE);
        return;
    }

    // Any other turn, a mirror or a shear: two triangles with the exact corners (their
    // shared edges follow the rasteriser's fill rule, so neighbouring regions join).
    Modulate(native, 0xFFFFFFFFu);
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
    SDL_RenderGeometry(renderer, native, v, 4, indices, 6);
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
    SDL_Renderer* renderer = Renderer();
    SDL_Texture* native = renderer ? Prepare(m_batchTexture, m_blend) : nullptr;
    if (native) {
        Modulate(native, 0xFFFFFFFFu);
        SDL_RenderGeometry(renderer, native, reinterpret_cast<const SDL_Vertex*>(m_batchVertices.data()),
                           static_cast<int>(m_batchVertices.size()), m_batchIndices.data(),
                           static_cast<int>(m_batchIndices.size()));
    }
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
    SDL_Renderer* renderer = device && device->CanDraw() ? device->GetRenderer() : nullptr;
    if (!renderer || !vertices || count < 3)
        return;
    count -= count % 3;
    SDL_Texture* native = texture ? Prepare(texture, blend) : nullptr;
    if (texture && !native)
        return;
    if (native) {
        Modulate(native, 0xFFFFFFFFu);
    } else {
        // Untextured triangles take the renderer's draw blend mode.
        SDL_SetRenderDrawBlendMode(renderer, blend == Blend::Alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
    }
    static std::vector<SDL_Vertex> v; // reused: particles draw every frame
    v.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint32_t colour = BlendColour(vertices[i].argb, blend);
        v[i].position = {vertices[i].x, vertices[i].y};
        v[i].color = ToColour(colour);
        v[i].tex_coord = {vertices[i].u, vertices[i].v};
    }
    SDL_RenderGeometry(renderer, native, v.data(), count, nullptr, 0);
}

void FillRect(CDevice* device, float left, float top, float right, float bottom, uint32_t argb, Blend blend)
{
    SDL_Renderer* renderer = device && device->CanDraw() ? device->GetRenderer() : nullptr;
    if (!renderer || right <= left || bottom <= top)
        return;
    SDL_SetRenderDrawBlendMode(renderer, blend == Blend::Alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
    const SDL_Color c = ToColour(BlendColour(argb, blend));
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect rect = {left, top, right - left, bottom - top};
    SDL_RenderFillRectF(renderer, &rect);
}

} // namespace gfx
