// The particle system object (see objparticles.h). Random draws follow the game-wide
// 15-bit generator in a fixed order per particle (x spread, y spread, then the
// velocity variances), so a seeded test sees the same particles every run.
#include "objects/objparticles.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "backend/gfx/screen.h"
#include "backend/gfx/sprite.h"
#include "base/warning.h"
#include "files/random.h"

namespace {

constexpr int kVerticesPerParticle = 6;
constexpr float kPreloadStep = 0.1f;
constexpr float kPreloadSeconds = 3.0f;
// Drift particles go once they have passed the bottom of the screen.
constexpr float kDriftBottom = 800.0f;
// What one system's quads may cover a frame: four screens of pixels. Past it every
// quad is drawn smaller by one factor, so no record makes a frame cost seconds.
constexpr double kMostCoveredPixels = 4.0 * 1024 * 768;

// -r up to r - 1 from one draw. A spread of 0 is the spawn point itself (the draw
// would divide by zero); a negative r keeps its lopsided range.
int Spread(int r)
{
    if (r == 0)
        return 0;
    return -r + GameRandom() % (2 * r);
}

// A velocity used as a half-size in pixels: truncated toward zero into int16's range.
int ToInt16(float value)
{
    if (!(value == value))
        return 0;
    return static_cast<int>(std::clamp(value, -32768.0f, 32767.0f));
}

// The start velocity from the system's, moved by up to the variance either way: one
// draw for the sign (odd: down), one for the amount.
float Varied(float velocity, int variance)
{
    if (variance == 0)
        return velocity;
    const bool down = (GameRandom() & 1) != 0;
    const int amount = GameRandom() % variance;
    return down ? velocity - amount : velocity + amount;
}

// A colour channel: clamped to 0..1 and scaled by 255 with rounding; no number is 0.
uint32_t ToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint32_t>(std::lround(value * 255.0f));
}

} // namespace

CObjParticles::CObjParticles()
{
    m_typeTag = kTagPART;
}

CObjParticles::~CObjParticles()
{
}

bool CObjParticles::Load(const char* fileName)
{
    CGameObject::Load(fileName);
    if (!LoadTexture(m_fileName.c_str()))
        return false;
    MakeVertexBuffer();
    return true;
}

bool CObjParticles::LoadTexture(const char* path)
{
    int width = 0, height = 0;
    if (!LoadParticleTexture(path, &m_texture, &width, &height))
        return false;
    m_width = static_cast<int16_t>(width);
    m_height = static_cast<int16_t>(height);
    return true;
}

void CObjParticles::MakeVertexBuffer()
{
    m_vertexBuffer = gfx::CVertexBuffer::Create(
        Device, static_cast<size_t>(kMaxSystemParticles) * kVerticesPerParticle * sizeof(gfx::CentredVertex));
}

void CObjParticles::OnLostDevice()
{
    m_vertexBuffer.reset();
}

void CObjParticles::OnResetDevice()
{
    MakeVertexBuffer();
}

bool CObjParticles::LoadRecord(CDataStream* stream)
{
    const bool loaded = CGameObject::LoadRecord(stream);
    CRecordReader in(stream);
    if (!in.BeginChunk(kTagSYST))
        return true;
    // Values that are no number are kept: the drawing drops what they make.
    auto real = [&](float* field) { in.ReadF32(field); };
    for (int field = 1; field <= 28 && in.HasChunkField(field); ++field) {
        switch (field) {
        case 1: real(&m_colour[0]); break;
        case 2: real(&m_colour[1]); break;
        case 3: real(&m_colour[2]); break;
        case 4: real(&m_velocity.x); break;
        case 5: real(&m_velocity.y); break;
        case 6: real(&m_velocity.z); break;
        case 7: in.ReadI16(&m_density); break;
        case 8: real(&m_frequency); break;
        case 9: in.ReadI16(&m_intensity); break;
        case 10: in.ReadI16(&m_radius); break;
        case 11: real(&m_bounceFactor); break;
        case 12: in.ReadI16(&m_maxBounces); break;
        case 13: real(&m_size); break;
        case 14: real(&m_lifespan); break;
        case 15: in.ReadI16(&m_type); break;
        case 16: in.ReadByte(&m_cycle); break;
        case 17: real(&m_onTime); break;
        case 18: real(&m_offTime); break;
        case 19: in.ReadByte(&m_glow); break;
        case 20: in.ReadByte(&m_preload); break;
        case 21: real(&m_wiggleFactor); break;
        case 22: real(&m_wiggleSpeed); break;
        case 23: real(&m_gravity); break;
        case 24: real(&m_fadeInTime); break;
        case 25: real(&m_fadeOutTime); break;
        case 26: in.ReadI16(&m_variance[0]); break;
        case 27: in.ReadI16(&m_variance[1]); break;
        case 28: in.ReadI16(&m_variance[2]); break;
        }
    }
    Reset();
    if (m_liveCount == 0 && m_preload)
        Preload();
    return loaded;
}

void CObjParticles::Reset()
{
    m_clock = 0.0f;
    // The count and the list go together, so the buffer always has room for the list.
    m_particles.clear();
    m_liveCount = 0;
    m_maximum = kMaxSystemParticles;
    m_emissionCountdown = m_frequency;
    if (m_cycle) {
        m_cyclePhase = static_cast<uint8_t>(GameRandom() & 1);
        m_cycleCountdown = m_cyclePhase ? m_onTime : m_offTime;
    }
}

void CObjParticles::Preload()
{
    const uint8_t visible = m_visible;
    m_visible = 1;
    // Accumulated in single precision: 31 steps, 3.1 s of the system's life.
    for (float t = 0.0f; t < kPreloadSeconds; t += kPreloadStep)
        Update(kPreloadStep);
    m_visible = visible;
}

void CObjParticles::Update(float dt)
{
    // A scripted fade or zoom is stepped like any object's, so that a script waiting
    // for it goes on (the drawing takes the faded alpha); before the visibility test,
    // so that a system hidden meanwhile still ends it.
    CGameObject::Update(dt);
    if (!IsVisible())
        return;
    m_clock += dt;
    MoveParticles(dt);
    std::erase_if(m_particles, [](const SystemParticle& p) { return p.dead != 0; });
    m_liveCount = static_cast<int32_t>(m_particles.size());

    if (m_cycle) {
        m_cycleCountdown -= dt;
        if (m_cycleCountdown <= 0.0f) {
            m_cyclePhase = m_cyclePhase ? 0 : 1;
            m_cycleCountdown = m_cyclePhase ? m_onTime : m_offTime;
        }
        if (!m_cyclePhase)
            return;
    }
    // At most one tick a step, however long the step: the overshoot is dropped.
    m_emissionCountdown -= dt;
    if (m_emissionCountdown > 0.0f)
        return;
    m_emissionCountdown = m_frequency;
    EmitTick();
}

void CObjParticles::MoveParticles(float dt)
{
    for (SystemParticle& p : m_particles) {
        p.wigglePhase += dt * m_wiggleSpeed;
        if (m_type == kMotionStatic) {
            if (m_clock - p.startTime > m_lifespan)
                p.dead = 1;
        } else if (m_type == kMotionDrift) {
            // Drift particles never die of age, only below the screen.
            p.position.x += m_velocity.x * dt;
            p.position.y += m_velocity.y * dt;
            if (p.position.y >= kDriftBottom)
                p.dead = 1;
        } else {
            const float t = m_clock - p.startTime;
            p.position.x = p.start.x + p.vx0 * t;
            p.position.y = p.start.y + p.vy0 * t - 0.5f * m_gravity * t * t;
            if (t > m_lifespan) {
                if (m_bounceFactor > 0.0f && p.bounces < m_maxBounces) {
                    // The new arc starts at the top edge of the screen.
                    p.start = {p.position.x, 0.0f, 0.0f};
                    p.position = p.start;
                    p.vx0 *= m_bounceFactor;
                    p.vy0 *= m_bounceFactor;
                    p.startTime = m_clock;
                    ++p.bounces;
                } else {
                    p.dead = 1;
                }
            }
        }
    }
}

void CObjParticles::EmitTick()
{
    for (int i = 0; i < m_density && static_cast<int32_t>(m_particles.size()) < kMaxSystemParticles; ++i) {
        SystemParticle p;
        p.startTime = m_clock;
        p.wigglePhase = m_clock; // the system's age at birth
        if (m_type == kMotionStatic) {
            // Without a radius the velocity is the half-size of a rectangle.
            const int spreadX = m_radius != 0 ? m_radius : ToInt16(m_velocity.x);
            p.start.x = m_position.x + static_cast<float>(Spread(spreadX));
            const int spreadY = m_radius != 0 ? m_radius : ToInt16(m_velocity.y);
            p.start.y = m_position.y + static_cast<float>(Spread(spreadY));
        } else {
            p.start.x = m_position.x + static_cast<float>(Spread(m_radius));
            p.start.y = m_position.y;
            if (m_type != kMotionDrift) {
                p.vx0 = Varied(m_velocity.x, m_variance[0]);
                p.vy0 = Varied(m_velocity.y, m_variance[1]);
            }
        }
        p.position = p.start;
        m_particles.push_back(p);
    }
    m_liveCount = static_cast<int32_t>(m_particles.size());
}

void CObjParticles::Offset(int16_t dx, int16_t dy)
{
    CGameObject::Offset(dx, dy);
    for (SystemParticle& p : m_particles) {
        p.start.x += dx;
        p.start.y += dy;
    }
}

size_t CObjParticles::DrawnCount()
{
    if (!IsVisible() || !m_texture || m_texture->count < 1 || !m_texture->tiles[0] || !m_vertexBuffer)
        return 0;
    return std::min(m_particles.size(), static_cast<size_t>(m_vertexBuffer->VertexCount() / kVerticesPerParticle));
}

float CObjParticles::Look(const SystemParticle& p, int16_t alpha, float* a) const
{
    const float age = m_clock - p.startTime;
    float fade = 1.0f;
    if (m_fadeInTime != 0.0f && age <= m_fadeInTime)
        fade = age / m_fadeInTime;
    else if (m_fadeOutTime != 0.0f && age >= m_lifespan - m_fadeOutTime)
        fade = (m_lifespan - age) / m_fadeOutTime;
    if (alpha != 255)
        fade = std::min(fade, static_cast<float>(alpha) / 255.0f);
    // A glowing particle shrinks instead of fading; past its fade-out it is gone, not
    // drawn larger and mirrored.
    float k = 1.0f;
    if (m_glow && fade != 1.0f) {
        k = std::clamp(fade, 0.0f, 1.0f);
        fade = 1.0f;
    }
    *a = fade;
    return k;
}

float CObjParticles::DrawnSize() const
{
    return std::isfinite(m_size) && m_size > 0.0f ? m_size : 0.0f;
}

double CObjParticles::UnboundedPixels(size_t drawn, int16_t alpha) const
{
    // In double: a size from a file may be near float's top.
    double squares = 0.0;
    for (size_t i = 0; i < drawn; ++i) {
        float a;
        const double k = Look(m_particles[i], alpha, &a);
        squares += k * k;
    }
    const double size = DrawnSize();
    return double(m_width) * m_height * size * size * squares;
}

double CObjParticles::CoveredPixels(int16_t alpha)
{
    m_heldPixels = UnboundedPixels(DrawnCount(), alpha);
    m_heldAlpha = alpha;
    return std::min(m_heldPixels, kMostCoveredPixels);
}

void CObjParticles::Draw()
{
    const double frameShare = std::exchange(m_frameShare, 1.0);
    const double held = std::exchange(m_heldPixels, -1.0);
    const size_t drawn = DrawnCount();
    if (drawn == 0)
        return;
    const uint32_t rgb = ToByte(m_colour[0]) << 16 | ToByte(m_colour[1]) << 8 | ToByte(m_colour[2]);
    // A size that is no positive number draws nothing; the quads' pixels together stay
    // within the system's bound, and then within its share of the frame's.
    const double covered = held >= 0.0 && m_heldAlpha == m_alpha ? held : UnboundedPixels(drawn, m_alpha);
    double area = 1.0;
    if (covered > kMostCoveredPixels) {
        area = kMostCoveredPixels / covered;
        if (!m_toldCoverage) {
            m_toldCoverage = true;
            Warn(WarnArea::kObject, "particles \"%s\": %zu particles at size %g would cover %.3g screens a "
                         "frame; drawn smaller, to 4",
                 m_fileName.c_str(), drawn, static_cast<double>(m_size), covered / (1024.0 * 768.0));
        }
    }
    area *= std::clamp(frameShare, 0.0, 1.0);
    const float scale = static_cast<float>(DrawnSize() * std::sqrt(area));
    gfx::CentredVertex* out = m_vertexBuffer->Lock();
    for (size_t i = 0; i < drawn; ++i) {
        const SystemParticle& p = m_particles[i];
        float cx = p.position.x - 512.0f;
        const float cy = 384.0f - p.position.y;
        if (m_wiggleFactor > 0.0f)
            cx += std::sin(p.wigglePhase) * m_wiggleFactor;
        float a;
        const float k = Look(p, m_alpha, &a);
        const uint32_t colour = ToByte(a) << 24 | rgb;
        const float hw = m_width * scale * k / 2.0f, hh = m_height * scale * k / 2.0f;
        const float corners[6][4] = {{-hw, -hh, 0.0f, 1.0f}, {-hw, hh, 0.0f, 0.0f}, {hw, hh, 1.0f, 0.0f},
                                     {-hw, -hh, 0.0f, 1.0f}, {hw, hh, 1.0f, 0.0f},  {hw, -hh, 1.0f, 1.0f}};
        for (const float* corner : corners) {
            out->x = cx + corner[0];
            out->y = cy + corner[1];
            out->z = 0.0f;
            out->diffuse = colour;
            out->u = corner[2];
            out->v = corner[3];
            ++out;
        }
    }
    m_vertexBuffer->Unlock();
    gfx::DrawTriangleList(Device, m_texture->tiles[0].get(), *m_vertexBuffer, static_cast<int>(drawn) * 2,
                          m_glow ? gfx::Blend::Additive : gfx::Blend::Alpha, gfx::OrthoProjection{});
}

bool CParticleFrame::Add(CObjParticles* system, int16_t alpha)
{
    // No number (fade times that are none make no quads) counts as nothing drawn.
    const double covered = system->CoveredPixels(alpha);
    if (!(covered > 0.0))
        return false;
    m_systems.push_back(system);
    m_covered += covered;
    return true;
}

void CParticleFrame::Clear()
{
    m_systems.clear();
    m_covered = 0.0;
}

bool CParticleFrame::Share()
{
    const bool over = m_covered > kFrameParticlePixels;
    const double share = over ? kFrameParticlePixels / m_covered : 1.0;
    for (CObjParticles* system : m_systems)
        system->SetFrameShare(share);
    return over;
}
