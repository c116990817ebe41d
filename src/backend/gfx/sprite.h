// The sprite batch: draws texture regions through a 2D affine transform with a
// colour that multiplies the texels, alpha blended or added, and coloured textured
// triangle lists, in screen pixels or from a vertex buffer through a projection.
// Coordinates are the 1024 x 768 logical screen; the viewport clips without moving
// the origin, projected geometry included.
#pragma once

#include <cstdint>
#include <vector>

#include "backend/gfx/texture.h"
#include "backend/gfx/vertexbuffer.h"

namespace gfx {

// A texel (u, v) lands on the screen at (u m00 + v m10 + dx, u m01 + v m11 + dy).
struct Affine2D {
    float m00 = 1.0f, m01 = 0.0f;
    float m10 = 0.0f, m11 = 1.0f;
    float dx = 0.0f, dy = 0.0f;
};

// The 2D part of a yaw-pitch-roll rotation (roll first, then pitch, then yaw), as
// row vectors: x' = x r00 + y r10, y' = x r01 + y r11.
struct Rotation2D {
    float r00 = 1.0f, r01 = 0.0f, r10 = 0.0f, r11 = 1.0f;
};
Rotation2D YawPitchRoll2D(float yaw, float pitch, float roll);

struct TexRect {
    int x = 0, y = 0, w = 0, h = 0;
};

enum class Blend {
    Alpha,     // source alpha, inverse source alpha
    Additive,  // one, one: the texels times the colour are added
    Glow,      // one, one behind an alpha test (alpha above 0), linear filtering
};

// A sprite batch of a device. Like D3D's, it counts as a default-pool object of
// the device from its creation until OnLostDevice, and again from OnResetDevice:
// the device cannot be reset while one is held.
class CSprite {
public:
    explicit CSprite(CDevice* device);
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    void Begin(Blend blend);
    // Draws a region of the texture (the whole of it when source is null). Sprites
    // sample the nearest texel, the glow linearly.
    void Draw(CTexture* texture, const TexRect* source, const Affine2D& transform, uint32_t argb);
    // One unscaled region with its top-left at (x, y), gathered with the others of the
    // same texture and drawn in order at the next texture change or End (glyphs).
    void AddQuad(CTexture* texture, const TexRect& source, float x, float y, uint32_t argb);
    void End();

    void OnLostDevice();
    void OnResetDevice();

private:
    void Flush();

    CDevice* m_device;
    bool m_counted = false;
    Blend m_blend = Blend::Alpha;
    // Laid out as SDL's vertex: one stride for position, colour and texture
    // coordinates (the software renderer's quad path reads them with one stride).
    struct BatchVertex {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    CTexture* m_batchTexture = nullptr;
    std::vector<BatchVertex> m_batchVertices;
    std::vector<int> m_batchIndices;
};

// One vertex of a triangle list: screen position, ARGB colour, texture coordinates
// from 0 to 1.
struct ColourVertex {
    float x = 0.0f, y = 0.0f;
    uint32_t argb = 0xFFFFFFFF;
    float u = 0.0f, v = 0.0f;
};

// A triangle list (three vertices a triangle), textured when texture is not null.
// Triangles wholly off the screen are dropped, and those reaching beyond it are
// clipped to it first (the software renderer cannot take large ones whole).
void DrawTriangles(CDevice* device, CTexture* texture, const ColourVertex* vertices, int count, Blend blend);
// The first triangleCount triangles of the buffer (no more than it holds) through the
// projection, as DrawTriangles draws its screen triangles; with Blend::Additive the
// texels times the vertex colour are added and the vertex alpha is not used.
void DrawTriangleList(CDevice* device, CTexture* texture, const CVertexBuffer& buffer, int triangleCount,
                      Blend blend, const OrthoProjection& projection);
// One rectangle of a colour, screen pixels from (left, top) to (right, bottom): what
// two untextured triangles over it draw, by the renderer's fill, which is several
// times faster on the software renderer (shades cover the whole screen every frame).
void FillRect(CDevice* device, float left, float top, float right, float bottom, uint32_t argb, Blend blend);

} // namespace gfx
