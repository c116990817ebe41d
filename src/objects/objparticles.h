// The particle system object (type tag PART): an authored particle effect whose SYST
// chunk (it has no SPRT) gives colour, motion, emission and fading. It emits from its
// own position, moves its particles by one of three motion types (static, drift,
// ballistic with bounces), fades them, and draws them all as quads of its image in
// one triangle list, additively when it glows, covering at most four screens of
// pixels a frame. It steps only while visible. All systems of a frame together cover
// at most eight screens: CParticleFrame gives each its share before any is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/gfx/vertexbuffer.h"
#include "objects/gameobject.h"
#include "objects/spriteimage.h"

// The most particles one system keeps alive, and so what its vertex buffer holds
// (294,912 bytes). A density from data never makes more than the room left.
constexpr int32_t kMaxSystemParticles = 2048;

// What the quads of the particle systems drawn in one frame may cover together.
constexpr double kFrameParticlePixels = 8.0 * 1024 * 768;

enum ParticleMotion : int16_t { kMotionBallistic = 0, kMotionStatic = 1, kMotionDrift = 2 };

struct SystemParticle {
    int16_t bounces = 0;
    Vec3 position;   // screen pixels, y down
    Vec3 start;      // the start of the current arc, or the spawn point
    float vx0 = 0.0f; // the arc's start velocity (ballistic only)
    float vy0 = 0.0f;
    float startTime = 0.0f; // the system's clock at spawn or at the last bounce
    uint8_t dead = 0;
    float wigglePhase = 0.0f; // radians
};

class CObjParticles : public CGameObject {
public:
    CObjParticles();
    ~CObjParticles() override;

    // The image (from the archives only) and the vertex buffer; false without the image.
    bool Load(const char* fileName) override;
    // The quads of the live particles; together they cover at most four screens of
    // pixels (past that all are drawn smaller by one factor, told once), and a size
    // that is negative or no number draws them at size 0. The frame's share, when one
    // was given, makes them smaller again.
    void Draw() override;
    // One step of the simulation; nothing while invisible. The system does not step
    // the base fades and zooms.
    void Update(float dt) override;
    // The base fields, then SYST: when it is there, Reset and, with preload on and no
    // particle alive, Preload. Without it the defaults stand. The base result.
    bool LoadRecord(CDataStream* stream) override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    // The base offset, and the live particles' start points (so arcs follow it).
    void Offset(int16_t dx, int16_t dy) override;

    bool LoadTexture(const char* path);
    // The clock, the emission countdown and the emission cycle from their start; no
    // particle is left.
    void Reset();
    // Runs the system ahead by 31 steps of 0.1 s, visible or not.
    void Preload();

    // What the last Draw wrote; null while there is none.
    const gfx::CVertexBuffer* VertexBuffer() const { return m_vertexBuffer.get(); }

    // The pixels its quads would cover if drawn now at the alpha, within its own
    // bound; 0 when it would draw nothing. The next Draw at that alpha takes the sum
    // from here rather than walking the particles again.
    double CoveredPixels(int16_t alpha);
    // The part of those pixels the next Draw may cover (1: all); that Draw takes the
    // share back to 1.
    void SetFrameShare(double share) { m_frameShare = share; }

    int32_t m_liveCount = 0;
    int32_t m_maximum = kMaxSystemParticles;
    float m_clock = 0.0f;
    int16_t m_density = 5;
    Vec3 m_velocity{10.0f, 50.0f, 10.0f};
    float m_frequency = 0.1f;
    float m_emissionCountdown = 0.1f; // without SYST: the frequency, as Reset would set it
    float m_size = 1.0f;
    uint8_t m_glow = 0;
    float m_bounceFactor = 0.25f;
    int16_t m_maxBounces = 0;
    int16_t m_radius = 1;
    int16_t m_intensity = 1; // stored, without effect
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_lifespan = 99.0f;
    int16_t m_type = kMotionBallistic; // 1 static, 2 drift, other ballistic
    float m_gravity = 9.8f;
    float m_wiggleFactor = 0.0f;
    float m_wiggleSpeed = 0.0f;
    uint8_t m_cycle = 0;
    float m_onTime = 3.0f;
    float m_offTime = 5.0f;
    float m_cycleCountdown = 0.0f;
    uint8_t m_cyclePhase = 0;
    uint8_t m_preload = 1;
    int16_t m_variance[3] = {0, 0, 0};
    float m_fadeInTime = 0.0f;
    float m_fadeOutTime = 0.0f;
    std::unique_ptr<SpriteImage> m_texture; // one texture
    std::vector<SystemParticle> m_particles; // in birth order

private:
    void MoveParticles(float dt);
    void EmitTick();
    void MakeVertexBuffer();
    // Whether Draw draws anything, and how many of the particles its buffer holds.
    size_t DrawnCount();
    // A particle's alpha (into *a) and size factor, from its fades and the alpha
    // the system is drawn at.
    float Look(const SystemParticle& p, int16_t alpha, float* a) const;
    // The size a positive finite m_size gives, else 0.
    float DrawnSize() const;
    // The pixels the first drawn quads cover at the drawn size, before any bound.
    double UnboundedPixels(size_t drawn, int16_t alpha) const;

    std::unique_ptr<gfx::CVertexBuffer> m_vertexBuffer;
    bool m_toldCoverage = false; // the quads were drawn smaller, and that was told
    double m_frameShare = 1.0;   // of its pixels, for the next Draw
    double m_heldPixels = -1.0;  // CoveredPixels' sum before the bound, for the next Draw
    int16_t m_heldAlpha = 0;     // the alpha it was taken at
};

// The particle systems of one frame, gathered before any of them is drawn. When their
// quads would cover more than kFrameParticlePixels together, every system is given
// the same share of what it would cover, so that together they cover the bound.
class CParticleFrame {
public:
    // A system as the frame will draw it, at that alpha; one that draws nothing adds
    // nothing (false).
    bool Add(CObjParticles* system, int16_t alpha);
    // Empty again, for the next frame (its room kept).
    void Clear();
    // Gives every system gathered its share; true when they were over the bound.
    bool Share();
    // What the systems gathered would cover together, each within its own bound.
    double Covered() const { return m_covered; }

private:
    std::vector<CObjParticles*> m_systems;
    double m_covered = 0.0;
};
