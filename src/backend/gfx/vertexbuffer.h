// Vertex buffers for geometry drawn through its own projection (particle systems and
// effect emitters): vertices of position, diffuse colour and one texture coordinate
// pair, 24 bytes each, as the game fills them every frame. Like D3D's default-pool
// buffers, one counts as a default-pool object of its device while it lives, so its
// owner releases it before a reset and makes it again after; buffers must go before
// their device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "backend/gfx/device.h"

namespace gfx {

// Position (z is kept, not used: there is no depth buffer), colour 0xAARRGGBB,
// texture coordinates from 0 to 1.
struct CentredVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t diffuse = 0xFFFFFFFF;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(CentredVertex) == 24, "the game sizes its buffers at 24 bytes a vertex");

class CVertexBuffer {
public:
    // A buffer of lengthBytes (whole vertices); null without a device, for a length
    // that holds no vertex, or above kMaxVertexBufferBytes.
    static std::unique_ptr<CVertexBuffer> Create(CDevice* device, size_t lengthBytes);
    ~CVertexBuffer();
    CVertexBuffer(const CVertexBuffer&) = delete;
    CVertexBuffer& operator=(const CVertexBuffer&) = delete;

    // The whole buffer, for writing; Unlock ends the writing.
    CentredVertex* Lock() { return m_vertices.data(); }
    void Unlock() {}
    const CentredVertex* Vertices() const { return m_vertices.data(); }
    int VertexCount() const { return static_cast<int>(m_vertices.size()); }

private:
    CVertexBuffer(CDevice* device, size_t vertices);

    CDevice* m_device;
    std::vector<CentredVertex> m_vertices;
};

// Far more than any effect of the game asks for (a particle system's buffer is
// 294,912 bytes), so that no count can make a buffer of gigabytes.
constexpr size_t kMaxVertexBufferBytes = size_t(64) << 20;

// A left-handed orthographic projection of the given width and height (near 0, far
// 1), world and view identity: x from -width/2 to width/2 spans the screen from left
// to right, y from height/2 to -height/2 from top to bottom.
struct OrthoProjection {
    float width = 1024.0f;
    float height = 768.0f;
};

} // namespace gfx
