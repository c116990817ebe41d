// Effect emitters and the emitter list (see emitter.h). Random draws follow the
// game-wide 15-bit generator in a fixed order per particle (lifetime, spin, size,
// then the kind's placement), so a seeded test sees the same particles every run.
#include "objects/emitter.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "backend/gfx/screen.h"
#include "files/filecache.h"
#include "files/random.h"

namespace {

// Simulates short-lived textured squares and hands them to the renderer. Init loads the texture
// and burst settings; each update then drops particles flagged dead, moves the rest and runs the
// emission clock, which may call the virtual Emit. Emit asks StartBurst how many to make, fills
// each through InitParticle and places it, and Draw turns the particles into triangles. StartBurst
// and RemoveDead keep liveCount in step with the particle vector, and the maximum is enforced
// through it. CEmitterList owns the emitters and deletes the finished ones after updating them.
constexpr float kTwoPi = 6.2831853f;
constexpr float kAdvanceStep = 0.01f;

// A value in -1..1: a draw scaled to 0..1, negated when a second draw is even.
float RandomSigned()
{
    // Two draws in separate statements fix their order: the first gives the size, the second only
    // the sign. Draws of 32767 and then 4 give -1.
    const float value = static_cast<float>(GameRandom()) * (1.0f / kGameRandomMax);
    return (GameRandom() & 1) ? value : -value;
}

// Takes one draw, against two in RandomSigned, and includes both ends: a draw of 32767 gives range
// itself.
float RandomScaled(float range)
{
    return range * static_cast<float>(GameRandom()) * (1.0f / kGameRandomMax);
}

// A texture the data names but the archives lack is told once, not once per scene.
void WarnMissingTexture(const char* path)
{
    static std::set<std::string> told;
    if (told.insert(path).second)
        std::fprintf(stderr, "warning: particle texture \"%s\" cannot be loaded; its effect shows nothing\n", path);
}

// Raises a growing scale or a fading-in alpha by dt; false once it has reached 1.
uint8_t RiseToOne(float* value, float dt)
{
    *value += dt;
    // The test is strict, so a value landing on exactly 1 counts as rising for one more call. An
    // overshoot is cut: 0.95 raised by 0.1 becomes 1, not 1.05.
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
    // A failure leaves maximum unset. On a new emitter it stays 0, so BurstCount finds no room and
    // StartBurst returns 0.
    if (!LoadTexture(texturePath) || maximumParticles <= 0)
        return false;
    maximum = maximumParticles;
    interval = intervalSeconds;
    countBase = base;
    countVariance = variance;
    return true;
}

// The previous texture is dropped before the read, so a failed reload does not keep it. The count
// is set last because Draw uses tiles[0] once the count is at least 1.
bool CBaseEmitter::LoadTexture(const char* path)
{
    texture = std::make_unique<SpriteImage>();
    int32_t bytes = 0;
    // Without a cache or a path the load fails silently; the warning is for a named file that
    // yields no texture.
    unsigned char* block = (g_FileCache && path) ? g_FileCache->GetFile(path, &bytes) : nullptr;
    if (!block) {
        if (g_FileCache && path)
            WarnMissingTexture(path);
        return false;
    }
    texture->tiles[0] = gfx::CTexture::CreateFromImageInMemory(Device, block, static_cast<size_t>(bytes));
    g_FileCache->FreeFile(block);
    if (!texture->tiles[0]) {
        WarnMissingTexture(path);
        return false;
    }
    texture->count = 1;
    return true;
}

void CBaseEmitter::SetPosition(float screenX, float screenY)
{
    // Screen point (612, 284) becomes (100, 100). Particles copy this when born, so moving the
    // emitter leaves those already out where they are.
    position = {screenX - 512.0f, 384.0f - screenY, 0.0f};
}

// Call SetFade after this, as the fades are reset here. Most settings are copied into particles at
// birth, but additive is read from the emitter on each move and draw, so changing it affects
// living particles too.
void CBaseEmitter::SetFlags(bool additiveOn, bool growInOn, bool shrinkOutOn)
{
    additive = additiveOn;
    growIn = growInOn;
    shrinkOut = shrinkOutOn;
    fadeIn = 0;
    fadeOut = 0;
}

// Overwrites the grow and shrink settings of SetFlags, so the later call wins; dieWhenShrunk is
// set only here.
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

// The spin is in radians per second; positive turns counter-clockwise on screen, since y points
// up.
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

// With base 10 and variance 3, a signed draw of 0.5 gives 11.5, cut to 11; with 45 of 50 alive
// only 5 remain. The result can be zero or negative, which StartBurst turns into 0.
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
    // Counted before the particles exist, so the caller must add exactly n of them or liveCount
    // drifts from the vector.
    liveCount += n;
    return n;
}

void CBaseEmitter::InitParticle(EmitterParticle* p)
{
    *p = EmitterParticle();
    // Base 1 and variance 0.5 give 0.5 to 1.5 seconds. Spin and size take their two draws only
    // when random, so switching either on shifts all later random results.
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

// Velocity changes before position: from rest, an acceleration of 100 over 0.1 s gives speed 10
// and a move of 1. Deaths are only flagged here; the particle stays counted until the next
// RemoveDead.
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
                        // Scale falls by 1 per second, so growth, a lifetime of 2 and the shrink
                        // together last about 4 seconds.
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
                // Held at 0, since a negative scale would make the square grow again, turned over.
                // Without dieWhenShrunk the particle stays on, invisible, until its age or fade
                // ends it.
                p.scale = 0.0f;
                if (p.dieWhenShrunk)
                    p.alive = 0;
            }
        }
    }
}

// Packs the survivors forward in place, keeping birth order. With 2 dead among 5, kept ends at 3
// and liveCount drops by 2.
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
    emissionTimer += dt;
    if (emissionTimer >= interval) {
        // Restarts from zero, dropping the excess: a dt of 0.25 with an interval of 0.1 gives one
        // burst, not two. Emitting after the move leaves new particles at their birth place until
        // the next update.
        emissionTimer = 0.0f;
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
    // With noMove nothing dies or is removed, so bursts stop adding once the maximum is reached.
    // The clock is TickEmission for every kind, so even the base kind needs emitting set here.
    while (seconds > 0.0f) {
        if (!noMove) {
            RemoveDead();
            MoveParticles(kAdvanceStep);
        }
        seconds -= kAdvanceStep;
        TickEmission(kAdvanceStep);
    }
}

// An idle emitter without particles counts as finished at once, so its list deletes it on the next
// update unless it is persistent.
bool CBaseEmitter::IsFinished()
{
    return !enabled || (!emitting && m_particles.empty());
}

void CBaseEmitter::Clear()
{
    m_particles.clear();
    // Must be zeroed with the vector, or BurstCount would still see the old particles as taking up
    // room.
    liveCount = 0;
}

void CBaseEmitter::Draw()
{
    if (!enabled || !texture || texture->count < 1 || m_particles.empty())
        return;
    // Two triangles per square: x and y offsets in units of the side, then u and v. The lower
    // corners have v = 1 because y points up here but v runs down the texture.
    static const float kCorners[6][4] = {
        {-0.5f, -0.5f, 0.0f, 1.0f}, {-0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f},
        {-0.5f, -0.5f, 0.0f, 1.0f}, {0.5f, 0.5f, 1.0f, 0.0f},  {0.5f, -0.5f, 1.0f, 1.0f},
    };
    m_vertices.resize(m_particles.size() * 6);
    size_t v = 0;
    for (const EmitterParticle& p : m_particles) {
        const float side = p.size * p.scale;
        const float c = std::cos(p.rotation), s = std::sin(p.rotation);
        // A fade-out can step below 0 before the particle is removed, and a negative value would
        // spoil the packed colour. Alpha 0.5 gives 128, hence 0x80FFFFFF.
        const float alpha = p.alpha < 0.0f ? 0.0f : (p.alpha > 1.0f ? 1.0f : p.alpha);
        const uint32_t colour = static_cast<uint32_t>(std::lround(alpha * 255.0f)) << 24 | 0x00FFFFFFu;
        for (const float* corner : kCorners) {
            const float x = corner[0] * side, y = corner[1] * side;
            // Centred coordinates, y up, back to screen pixels.
            gfx::ColourVertex& out = m_vertices[v++];
            out.x = 512.0f + p.position.x + x * c - y * s;
            out.y = 384.0f - (p.position.y + x * s + y * c);
            out.argb = colour;
            out.u = corner[2];
            out.v = corner[3];
        }
    }
    gfx::DrawTriangles(Device, texture->tiles[0].get(), m_vertices.data(), static_cast<int>(v),
                       additive ? gfx::Blend::Additive : gfx::Blend::Alpha);
}

void CBaseEmitter::OnLostDevice()
{
    // The texture is managed by the device and survives; nothing else is held.
}

void CBaseEmitter::OnResetDevice()
{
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
    // Eight particles stand about 0.785 radians apart; for an empty burst the step is never used.
    const float step = kTwoPi / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        EmitterParticle p;
        InitParticle(&p);
        float a = angle, r = radius;
        if (!evenSpacing) {
            a = RandomScaled(kTwoPi);
            // A negative radius lands on the opposite side of the centre.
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

CEmitterList::CEmitterList()
{
}

CEmitterList::~CEmitterList()
{
    // Done explicitly so that the delete listener hears of each emitter; whatever it refers to
    // must still exist at this point.
    DeleteEmitters();
}

// The listener runs while the emitter is still valid. The slot is left null, so callers must
// overwrite or remove it.
void CEmitterList::Delete(std::unique_ptr<CBaseEmitter>& emitter)
{
    if (m_onDelete)
        m_onDelete(emitter.get());
    emitter.reset();
}

// Takes ownership, so the pointer must come from new and be added only once.
void CEmitterList::AddEmitter(CBaseEmitter* emitter)
{
    if (emitter)
        m_emitters.emplace_back(emitter);
}

void CEmitterList::UpdateEmitters(float dt)
{
    for (size_t i = 0; i < m_emitters.size(); ++i)
        m_emitters[i]->Update(dt);
    // Survivors close up in order. Until the first deletion an entry is moved onto itself, which
    // unique_ptr allows without losing the pointer.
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

// An emitter not in the list is left alone; after a match the caller's pointer is dangling.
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
