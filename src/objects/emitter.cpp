// Effect emitters and the emitter list (see emitter.h). Random draws follow the
// game-wide 15-bit generator in a fixed order per particle (lifetime, spin, size,
// then the kind's placement), so a seeded test sees the same particles every run.
#include "objects/emitter.h"

#include <algorithm>
#include <cmath>

#include "backend/gfx/screen.h"
#include "backend/gfx/sprite.h"
#include "files/random.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kAdvanceStep = 0.01f;
constexpr int kVerticesPerParticle = 6;

// The running angle of every explosion emitter, one for the whole process.
float g_ExplosionAngle = 0.0f;

// A value in -1..1: a draw scaled to 0..1, negated when a second draw is even.
float RandomSigned()
{
    const float value = static_cast<float>(GameRandom()) * (1.0f / kGameRandomMax);
    return (GameRandom() & 1) ? value : -value;
}

float RandomScaled(float range)
{
    return range * static_cast<float>(GameRandom()) * (1.0f / kGameRandomMax);
}

// Raises a growing scale or a fading-in alpha by dt; false once it has reached 1.
uint8_t RiseToOne(float* value, float dt)
{
    *value += dt;
    if (*value > 1.0f) {
        *value = 1.0f;
        return 0;
    }
    return 1;
}

} // namespace

CBaseEmitter::CBaseEmitter()
{
}

CBaseEmitter::~CBaseEmitter()
{
}

bool CBaseEmitter::Init(const char* texturePath, int maximumParticles, float intervalSeconds, float base,
                        float variance)
{
    if (!LoadTexture(texturePath) || maximumParticles <= 0)
        return false;
    maximum = maximumParticles;
    interval = intervalSeconds;
    countBase = base;
    countVariance = variance;
    MakeVertexBuffer();
    return true;
}

bool CBaseEmitter::LoadTexture(const char* path)
{
    return LoadParticleTexture(path, &texture);
}

void CBaseEmitter::MakeVertexBuffer()
{
    m_vertexBuffer.reset();
    if (maximum > 0)
        m_vertexBuffer = gfx::CVertexBuffer::Create(
            Device, static_cast<size_t>(maximum) * kVerticesPerParticle * sizeof(gfx::CentredVertex));
}

void CBaseEmitter::SetPosition(float screenX, float screenY)
{
    position = {screenX - 512.0f, 384.0f - screenY, 0.0f};
}

void CBaseEmitter::SetFlags(bool additiveOn, bool growInOn, bool shrinkOutOn)
{
    additive = additiveOn;
    growIn = growInOn;
    shrinkOut = shrinkOutOn;
    fadeIn = 0;
    fadeOut = 0;
}

void CBaseEmitter::SetSize(float pixels, bool random, bool growInOn, bool shrinkOutOn, bool dieShrunk)
{
    size = pixels;
    sizeRandom = random;
    growIn = growInOn;
    shrinkOut = shrinkOutOn;
    dieWhenShrunk = dieShrunk;
}

void CBaseEmitter::SetFade(bool in, bool out)
{
    fadeIn = in;
    fadeOut = out;
}

void CBaseEmitter::SetSpin(float spinPerSecond, bool random)
{
    spinSpeed = spinPerSecond;
    spinRandom = random;
}

void CBaseEmitter::SetLifetime(float base, float variance)
{
    lifetimeBase = base;
    lifetimeVariance = variance;
}

void CBaseEmitter::SetSpread(float x, float y)
{
    spreadX = x;
    spreadY = y;
}

void CBaseEmitter::SetAcceleration(float x, float y, float z)
{
    acceleration = {x, y, z};
}

void CBaseEmitter::SetTiming(float intervalSeconds, float base, float variance)
{
    interval = intervalSeconds;
    emissionTimer = intervalSeconds;
    countBase = base;
    countVariance = variance;
}

void CBaseEmitter::SetCounts(int maximumParticles, float base, float variance)
{
    if (maximumParticles <= 0)
        return;
    maximum = maximumParticles;
    countBase = base;
    countVariance = variance;
    MakeVertexBuffer();
}

void CBaseEmitter::SetAngleStep(float totalRadians)
{
    if (countBase > 0.0f)
        angle = totalRadians / countBase;
}

int CBaseEmitter::BurstCount()
{
    int n = static_cast<int>(RandomSigned() * countVariance + countBase);
    if (liveCount + n > maximum)
        n = maximum - liveCount;
    return n;
}

int CBaseEmitter::StartBurst()
{
    if (!enabled)
        return 0;
    const int n = BurstCount();
    if (n <= 0)
        return 0;
    liveCount += n;
    return n;
}

void CBaseEmitter::InitParticle(EmitterParticle* p)
{
    *p = EmitterParticle();
    p->lifetime = RandomSigned() * lifetimeVariance + lifetimeBase;
    p->spin = spinRandom ? RandomSigned() * spinSpeed : spinSpeed;
    p->size = sizeRandom ? RandomSigned() * size : size; // a negative size draws mirrored
    p->fadingIn = fadeIn;
    if (fadeIn)
        p->alpha = 0.0f;
    p->fadeOut = fadeOut;
    p->shrinkOut = shrinkOut;
    p->dieWhenShrunk = dieWhenShrunk;
    p->growing = growIn;
    if (growIn)
        p->scale = 0.0f;
}

void CBaseEmitter::Emit()
{
    const int n = StartBurst();
    for (int i = 0; i < n; ++i) {
        EmitterParticle p;
        InitParticle(&p);
        p.position = position;
        p.velocity.x = RandomSigned() * speed;
        p.velocity.y = RandomSigned() * speed;
        m_particles.push_back(p);
    }
}

void CBaseEmitter::MoveParticles(float dt)
{
    for (EmitterParticle& p : m_particles) {
        p.velocity.x += acceleration.x * dt;
        p.velocity.y += acceleration.y * dt;
        p.velocity.z += acceleration.z * dt;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
        p.position.z += p.velocity.z * dt;
        p.rotation += p.spin * dt;
        if (additive) {
            // Additive particles shrink away instead of fading; they do not age while growing.
            if (p.growing) {
                p.growing = RiseToOne(&p.scale, dt);
            } else {
                p.age += dt;
                if (p.age >= p.lifetime) {
                    if (p.shrinkOut) {
                        p.scale -= dt;
                        if (p.scale <= 0.0f)
                            p.alive = 0;
                    } else {
                        p.alive = 0;
                    }
                }
            }
            continue;
        }
        if (p.fadingIn) {
            p.fadingIn = RiseToOne(&p.alpha, dt);
        } else {
            p.age += dt;
            if (p.age >= p.lifetime) {
                if (p.fadeOut) {
                    p.alpha -= dt;
                    if (p.alpha <= 0.0f)
                        p.alive = 0;
                } else if (!p.dieWhenShrunk) {
                    p.alive = 0;
                }
            }
        }
        // Growing and shrinking run beside the fade: the shrink starts when growing ends.
        if (p.growing) {
            p.growing = RiseToOne(&p.scale, dt);
        } else if (p.shrinkOut) {
            p.scale -= dt;
            if (p.scale <= 0.0f) {
                p.scale = 0.0f;
                if (p.dieWhenShrunk)
                    p.alive = 0;
            }
        }
    }
}

void CBaseEmitter::RemoveDead()
{
    size_t kept = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        if (m_particles[i].alive)
            m_particles[kept++] = m_particles[i];
    }
    liveCount -= static_cast<int32_t>(m_particles.size() - kept);
    m_particles.resize(kept);
}

void CBaseEmitter::Update(float dt)
{
    // The base kind emits whenever the interval has passed, whatever emitting says.
    if (!enabled)
        return;
    RemoveDead();
    MoveParticles(dt);
    TickAtInterval(dt, true);
}

void CBaseEmitter::TickAtInterval(float dt, bool burst)
{
    emissionTimer += dt;
    if (emissionTimer >= interval) {
        emissionTimer = 0.0f;
        if (burst)
            Emit();
    }
}

void CBaseEmitter::TickEmission(float dt)
{
    // The timer runs and resets while emission is off too.
    emissionTimer += dt;
    if (emissionTimer > interval) {
        emissionTimer = 0.0f;
        if (emitting)
            Emit();
    }
}

void CBaseEmitter::UpdateEmitting(float dt)
{
    if (!enabled)
        return;
    RemoveDead();
    MoveParticles(dt);
    TickEmission(dt);
}

void CBaseEmitter::AdvanceEmission(float seconds, bool noMove)
{
    if (!enabled)
        return;
    while (seconds > 0.0f) {
        if (!noMove) {
            RemoveDead();
            MoveParticles(kAdvanceStep);
        }
        seconds -= kAdvanceStep;
        TickEmission(kAdvanceStep);
    }
}

bool CBaseEmitter::IsFinished()
{
    return !enabled || (!emitting && m_particles.empty());
}

void CBaseEmitter::Clear()
{
    m_particles.clear();
    liveCount = 0;
}

void CBaseEmitter::Draw()
{
    if (!enabled || !m_vertexBuffer || m_particles.empty())
        return;
    static const float kCorners[6][4] = {
        {-0.5f, -0.5f, 0.0f, 1.0f}, {-0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f},
        {-0.5f, -0.5f, 0.0f, 1.0f}, {0.5f, 0.5f, 1.0f, 0.0f},  {0.5f, -0.5f, 1.0f, 1.0f},
    };
    // A maximum lowered under the live count (SetCounts) leaves room for fewer.
    const size_t drawn = std::min(m_particles.size(),
                                  static_cast<size_t>(m_vertexBuffer->VertexCount() / kVerticesPerParticle));
    gfx::CentredVertex* out = m_vertexBuffer->Lock();
    for (size_t i = 0; i < drawn; ++i) {
        const EmitterParticle& p = m_particles[i];
        const float side = p.size * p.scale;
        const float c = std::cos(p.rotation), s = std::sin(p.rotation);
        const float alpha = std::clamp(p.alpha, 0.0f, 1.0f);
        const uint32_t colour = static_cast<uint32_t>(std::lround(alpha * 255.0f)) << 24 | 0x00FFFFFFu;
        for (const float* corner : kCorners) {
            // Scaled, turned about z in the y-up frame, then moved.
            const float x = corner[0] * side, y = corner[1] * side;
            out->x = p.position.x + x * c - y * s;
            out->y = p.position.y + x * s + y * c;
            out->z = p.position.z;
            out->diffuse = colour;
            out->u = corner[2];
            out->v = corner[3];
            ++out;
        }
    }
    m_vertexBuffer->Unlock();
    gfx::DrawTriangleList(Device, texture && texture->count > 0 ? texture->tiles[0].get() : nullptr, *m_vertexBuffer,
                          static_cast<int>(drawn) * 2, additive ? gfx::Blend::Additive : gfx::Blend::Alpha,
                          gfx::OrthoProjection{});
}

void CBaseEmitter::OnLostDevice()
{
    m_vertexBuffer.reset();
}

void CBaseEmitter::OnResetDevice()
{
    MakeVertexBuffer();
}

CBoxEmitter::CBoxEmitter(float screenX, float screenY, float width, float height)
    : halfWidth(width / 2.0f), halfHeight(height / 2.0f)
{
    SetPosition(screenX, screenY);
}

void CBoxEmitter::Update(float dt)
{
    UpdateEmitting(dt);
}

void CBoxEmitter::Emit()
{
    const int n = StartBurst();
    for (int i = 0; i < n; ++i) {
        EmitterParticle p;
        InitParticle(&p);
        p.position = position;
        p.position.x += RandomSigned() * halfWidth;
        p.position.y += RandomSigned() * halfHeight;
        m_particles.push_back(p);
    }
}

CCircleEmitter::CCircleEmitter(float screenX, float screenY, float r) : radius(r)
{
    SetPosition(screenX, screenY);
}

void CCircleEmitter::Update(float dt)
{
    UpdateEmitting(dt);
}

void CCircleEmitter::Emit()
{
    const int n = StartBurst();
    if (n <= 0)
        return;
    const float step = kTwoPi / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        EmitterParticle p;
        InitParticle(&p);
        float a = angle, r = radius;
        if (!evenSpacing) {
            a = RandomScaled(kTwoPi);
            r = RandomSigned() * radius; // anywhere inside, denser towards the centre
        }
        p.position = position;
        p.position.x += std::cos(a) * r;
        p.position.y += std::sin(a) * r;
        m_particles.push_back(p);
        angle += step;
        if (angle > kTwoPi)
            angle = 0.0f;
    }
}

CExplosionEmitter::CExplosionEmitter(float screenX, float screenY, float r) : radius(r)
{
    SetPosition(screenX, screenY);
    emissionTimer = 1.0f;
    interval = 1.0f;
    SetLifetime(1.0f, 0.0f);
    size = 35.0f;
    speed = 50.0f;
    spinSpeed = kPi;
    SetAngleStep(kTwoPi);
}

void CExplosionEmitter::Update(float dt)
{
    if (!enabled)
        return;
    RemoveDead();
    MoveParticles(dt);
    if (emitting)
        TickAtInterval(dt, true);
}

void CExplosionEmitter::Emit()
{
    const int n = StartBurst();
    for (int i = 0; i < n; ++i) {
        EmitterParticle p;
        InitParticle(&p);
        g_ExplosionAngle += angle;
        const float c = std::cos(g_ExplosionAngle), s = std::sin(g_ExplosionAngle);
        p.position = position;
        p.position.x += radius * c;
        p.position.y += radius * s;
        p.velocity = {speed * c, speed * s, 0.0f};
        m_particles.push_back(p);
    }
}

CPathEmitter::CPathEmitter(float unused, const std::vector<Vec3>& screenPoints, bool loop, float speedAlong)
    : progressSpeed(speedAlong), unusedValue(unused)
{
    for (const Vec3& point : screenPoints)
        points.push_back({point.x - 512.0f, 384.0f - point.y, 0.0f});
    if (!points.empty()) {
        first = points[0];
        second = points.size() > 1 ? points[1] : points[0];
    }
    emitting = loop ? 1 : 0;
    position = first;
}

void CPathEmitter::Update(float dt)
{
    if (!enabled)
        return;
    TickAtInterval(dt, active != 0);
    RemoveDead();
    MoveParticles(dt);
    progress += dt * progressSpeed;
    if (progress > 1.0f) {
        progress = 0.0f;
        if (!emitting) // the loop switch
            active = 0;
    }
    position.x = first.x + progress * (second.x - first.x);
    position.y = first.y + progress * (second.y - first.y);
    position.z = first.z + progress * (second.z - first.z);
}

bool CPathEmitter::IsFinished()
{
    return !enabled || (!active && m_particles.empty());
}

void CPathEmitter::Emit()
{
    const int n = StartBurst();
    for (int i = 0; i < n; ++i) {
        EmitterParticle p;
        InitParticle(&p);
        p.position = position;
        p.position.x += RandomSigned() * spreadX;
        p.position.y += RandomSigned() * spreadY;
        p.lifetime = RandomSigned() * lifetimeVariance + lifetimeBase;
        p.velocity = {speed, speed, 0.0f};
        m_particles.push_back(p);
    }
}

void CPathEmitter::Restart()
{
    position = first;
    progress = 0.0f;
    active = 1;
    Clear();
}

CCannonEmitter::CCannonEmitter(std::unique_ptr<CPathEmitter> pathEmitter, std::unique_ptr<CBaseEmitter> secondEmitter,
                               bool repeatOn)
    : path(std::move(pathEmitter)), second(std::move(secondEmitter)), repeat(repeatOn ? 1 : 0)
{
}

void CCannonEmitter::Update(float dt)
{
    if (!enabled || !path || !second)
        return;
    if (state == 0) {
        path->Update(dt);
        if (path->IsFinished()) {
            state = 1;
            second->Emit();
        }
        return;
    }
    path->Update(dt);
    second->Update(dt);
    if (second->IsFinished() && repeat) {
        state = 0;
        path->Restart();
        path->Emit();
    }
}

void CCannonEmitter::Draw()
{
    if (path)
        path->Draw();
    if (second)
        second->Draw();
}

void CCannonEmitter::OnLostDevice()
{
    CBaseEmitter::OnLostDevice();
    if (path)
        path->OnLostDevice();
    if (second)
        second->OnLostDevice();
}

void CCannonEmitter::OnResetDevice()
{
    CBaseEmitter::OnResetDevice();
    if (path)
        path->OnResetDevice();
    if (second)
        second->OnResetDevice();
}

bool CCannonEmitter::IsFinished()
{
    return !enabled;
}

CEmitterList::CEmitterList()
{
}

CEmitterList::~CEmitterList()
{
    DeleteEmitters();
}

void CEmitterList::Delete(std::unique_ptr<CBaseEmitter>& emitter)
{
    if (m_onDelete)
        m_onDelete(emitter.get());
    emitter.reset();
}

void CEmitterList::AddEmitter(CBaseEmitter* emitter)
{
    if (emitter)
        m_emitters.emplace_back(emitter);
}

void CEmitterList::UpdateEmitters(float dt)
{
    for (size_t i = 0; i < m_emitters.size(); ++i)
        m_emitters[i]->Update(dt);
    size_t kept = 0;
    for (size_t i = 0; i < m_emitters.size(); ++i) {
        if (m_emitters[i]->IsFinished() && !m_emitters[i]->persistent)
            Delete(m_emitters[i]);
        else
            m_emitters[kept++] = std::move(m_emitters[i]);
    }
    m_emitters.resize(kept);
}

void CEmitterList::DrawEmitters()
{
    for (const std::unique_ptr<CBaseEmitter>& emitter : m_emitters)
        emitter->Draw();
}

void CEmitterList::OnLostDevice()
{
    for (const std::unique_ptr<CBaseEmitter>& emitter : m_emitters)
        emitter->OnLostDevice();
}

void CEmitterList::OnResetDevice()
{
    for (const std::unique_ptr<CBaseEmitter>& emitter : m_emitters)
        emitter->OnResetDevice();
}

void CEmitterList::DeleteEmitters()
{
    while (!m_emitters.empty()) {
        Delete(m_emitters.back());
        m_emitters.pop_back();
    }
}

void CEmitterList::RemoveEmitter(CBaseEmitter* emitter)
{
    for (size_t i = 0; i < m_emitters.size(); ++i) {
        if (m_emitters[i].get() == emitter) {
            Delete(m_emitters[i]);
            m_emitters.erase(m_emitters.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}
