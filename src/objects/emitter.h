// Effect emitters: small particle effects made in code (not scene objects) and held
// by a scene's emitter list, which updates, draws and deletes them. Emitters live in
// centred coordinates (x - 512, 384 - y, y up). The box and circle kinds are here, as
// far as the scene's burning particles, hint ring and idle sparkle use them; the
// explosion, path and cannon kinds, which the game never creates, are not.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "backend/gfx/sprite.h"
#include "objects/gameobject.h"
#include "objects/spriteimage.h"

// The folder of the emitters' textures in the archives.
inline constexpr const char* kParticleTextureFolder = "scenes\\effects\\particles\\";

struct EmitterParticle {
    Vec3 position;
    Vec3 velocity;
    uint8_t alive = 1;
    uint8_t fadingIn = 0;
    uint8_t fadeOut = 0;
    uint8_t growing = 0;
    uint8_t shrinkOut = 0;
    uint8_t dieWhenShrunk = 0;
    float alpha = 1.0f;  // 0..1
    float size = 1.0f;   // pixels, the side of the square before scaling
    float scale = 1.0f;  // 0..1, the grow and shrink factor
    float age = 0.0f;
    float lifetime = 0.0f;
    float rotation = 0.0f;
    float spin = 0.0f;
};

class CBaseEmitter {
public:
    CBaseEmitter();
    virtual ~CBaseEmitter();
    CBaseEmitter(const CBaseEmitter&) = delete;
    CBaseEmitter& operator=(const CBaseEmitter&) = delete;

    // Loads the texture (from the archives only); false, storing nothing, when that
    // fails or the maximum is not above 0. Such an emitter never emits nor draws.
    virtual bool Init(const char* texturePath, int maximumParticles, float intervalSeconds, float base,
                      float variance);
    // Every particle as a white, alpha-faded, rotating square of the texture.
    virtual void Draw();
    // Runs the emission clock ahead in steps of 0.01 s; with noMove the particles of
    // those bursts stay where they were placed.
    virtual void AdvanceEmission(float seconds, bool noMove);
    // Removes the dead, moves the rest, then one burst when the interval has passed
    // and emission is on.
    virtual void Update(float dt);
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    virtual bool LoadTexture(const char* path);
    // Disabled, or not emitting with no particle left.
    virtual bool IsFinished();
    // One burst, placed as the kind places its particles.
    virtual void Emit();
    virtual void Clear();

    // A screen point in the emitters' centred coordinates (x - 512, 384 - y).
    void SetPosition(float screenX, float screenY);
    void SetEmitting(bool on) { emitting = on ? 1 : 0; }
    // Also clears fade-in and fade-out.
    void SetFlags(bool additiveOn, bool growIn, bool shrinkOutOn);
    void SetSize(float pixels, bool random, bool growIn, bool shrinkOutOn, bool dieShrunk);
    void SetFade(bool in, bool out);
    void SetSpin(float speed, bool random);
    void SetLifetime(float base, float variance);

    int LiveCount() const { return liveCount; }
    const std::vector<EmitterParticle>& Particles() const { return m_particles; }

    Vec3 position;
    Vec3 acceleration;
    std::unique_ptr<SpriteImage> texture; // one texture, none until Init succeeds
    uint8_t enabled = 1;    // a disabled emitter neither updates nor draws
    uint8_t persistent = 0; // never deleted by its list
    uint8_t emitting = 0;   // periodic emission
    uint8_t additive = 0;
    uint8_t fadeIn = 0;
    uint8_t fadeOut = 0;
    uint8_t growIn = 0;
    uint8_t shrinkOut = 0;
    uint8_t dieWhenShrunk = 0;
    float emissionTimer = 0.0f;
    float interval = 0.0f;
    float countBase = 1.0f;
    float countVariance = 0.0f;
    float lifetimeBase = 1.0f;
    float lifetimeVariance = 0.5f;
    float spinSpeed = 0.0f;
    float angle = 0.0f; // the circle kind's running angle
    uint8_t spinRandom = 0;
    float size = 1.0f;
    uint8_t sizeRandom = 0;
    float speed = 0.0f;
    int32_t maximum = 0;
    int32_t liveCount = 0;

protected:
    // The burst's size, cut to the room left under the maximum.
    int BurstCount();
    // The particles of a new burst, already counted as live (0 while disabled).
    int StartBurst();
    // The settings every kind gives a new particle before placing it.
    void InitParticle(EmitterParticle* particle);
    void MoveParticles(float dt);
    void RemoveDead();
    // The box and circle kinds' update: a burst only while emitting.
    void UpdateEmitting(float dt);
    // The emission clock: once past the interval it restarts, with a burst if emitting.
    void TickEmission(float dt);

    std::vector<EmitterParticle> m_particles; // in birth order

private:
    std::vector<gfx::ColourVertex> m_vertices; // filled every draw
};

class CBoxEmitter : public CBaseEmitter {
public:
    CBoxEmitter(float screenX, float screenY, float width, float height);
    void Update(float dt) override;
    // Each particle anywhere in the box, at rest.
    void Emit() override;

    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

class CCircleEmitter : public CBaseEmitter {
public:
    CCircleEmitter(float screenX, float screenY, float radius);
    void Update(float dt) override;
    // With even spacing the particles sit on the circle one step of 2 pi / n apart,
    // carrying the running angle over; without it anywhere inside the circle.
    void Emit() override;

    float radius = 0.0f;
    uint8_t evenSpacing = 0;
};

// A scene's emitters, in the order added; the list owns them.
class CEmitterList {
public:
    CEmitterList();
    ~CEmitterList();
    CEmitterList(const CEmitterList&) = delete;
    CEmitterList& operator=(const CEmitterList&) = delete;

    // A null emitter is ignored.
    void AddEmitter(CBaseEmitter* emitter);
    // Every emitter's update, then the finished ones that are not persistent go.
    void UpdateEmitters(float dt);
    void DrawEmitters();
    void OnLostDevice();
    void OnResetDevice();
    // Deletes every emitter, last to first.
    void DeleteEmitters();
    // Takes the first entry equal to the emitter out and deletes it.
    void RemoveEmitter(CBaseEmitter* emitter);

    // Told of every emitter just before the list deletes it, so that an owner who
    // keeps a pointer to one can forget it.
    void SetDeleteListener(std::function<void(const CBaseEmitter*)> listener) { m_onDelete = std::move(listener); }

    size_t Count() const { return m_emitters.size(); }
    CBaseEmitter* At(size_t index) const { return m_emitters[index].get(); }

private:
    void Delete(std::unique_ptr<CBaseEmitter>& emitter);

    std::vector<std::unique_ptr<CBaseEmitter>> m_emitters;
    std::function<void(const CBaseEmitter*)> m_onDelete;
};
