// Vertex buffers: the vertices on the CPU side, counted as a default-pool object of
// their device (see vertexbuffer.h). Drawing them is the sprite module's
// (DrawTriangleList), which shares the triangle path with the other geometry.
#include "backend/gfx/vertexbuffer.h"

namespace gfx {

std::unique_ptr<CVertexBuffer> CVertexBuffer::Create(CDevice* device, size_t lengthBytes)
{
    const size_t vertices = lengthBytes / sizeof(CentredVertex);
    if (!device || vertices == 0 || lengthBytes > kMaxVertexBufferBytes)
        return nullptr;
    return std::unique_ptr<CVertexBuffer>(new CVertexBuffer(device, vertices));
}

CVertexBuffer::CVertexBuffer(CDevice* device, size_t vertices) : m_device(device), m_vertices(vertices)
{
    m_device->AddDefaultPoolObject();
}

CVertexBuffer::~CVertexBuffer()
{
    m_device->ReleaseDefaultPoolObject();
}

} // namespace gfx
