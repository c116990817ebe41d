// The particle system object (type tag PART): an authored particle effect whose SYST
// chunk (it has no SPRT) gives colour, motion, emission and fading. This holds the
// chunk with the constructor's defaults; the simulation and its drawing are not built
// yet, so the object neither emits nor draws.
#pragma once

#include <cstdint>

#include "objects/gameobject.h"

constexpr int32_t kMaxSystemParticles = 2048;

class CObjParticles : public CGameObject {
public:
    CObjParticles();
    ~CObjParticles() override;

    // The base fields, then SYST: when it is there, Reset and, with preload on and no
    // particle alive, Preload. Without it the defaults stand. The base result.
    bool LoadRecord(CDataStream* stream) override;
    // The system does not step the base fades and zooms.
    void Update(float dt) override;

    void Reset();
    void Preload();

    int32_t m_liveCount = 0;
    int32_t m_maximum = kMaxSystemParticles;
    float m_clock = 0.0f;
    int16_t m_density = 5;
    Vec3 m_velocity{10.0f, 50.0f, 10.0f};
    float m_frequency = 0.1f;
    float m_emissionCountdown = 0.0f;
    float m_size = 1.0f;
    uint8_t m_glow = 0;
    float m_bounceFactor = 0.25f;
    int16_t m_maxBounces = 0;
    int16_t m_radius = 1;
    int16_t m_intensity = 1; // stored, without effect
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_lifespan = 99.0f;
    int16_t m_type = 0; // 1 static, 2 drift, other ballistic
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
};
