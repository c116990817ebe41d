// Effect emitters: small particle effects made in code (not scene objects) and held
// by a scene's emitter list, which updates, draws and deletes them. (Not built yet:
// the kinds the scene creates and the list it drives; an emitter emits nothing.)
#pragma once

#include <memory>
#include <vector>

#include "objects/gameobject.h"

class CBaseEmitter {
public:
    CBaseEmitter();
    virtual ~CBaseEmitter();
    CBaseEmitter(const CBaseEmitter&) = delete;
    CBaseEmitter& operator=(const CBaseEmitter&) = delete;

    virtual void Draw();
    virtual void Update(float dt);
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    // A disabled emitter counts as finished.
    virtual bool IsFinished();

    // A screen point in the emitters' centred coordinates (x - 512, 384 - y).
    void SetPosition(float screenX, float screenY);

    Vec3 position;
    uint8_t enabled = 1;
    uint8_t persistent = 0; // never deleted by its list
    uint8_t emitting = 0;
};

class CBoxEmitter : public CBaseEmitter {
public:
    CBoxEmitter(float screenX, float screenY, float width, float height);
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

class CCircleEmitter : public CBaseEmitter {
public:
    CCircleEmitter(float screenX, float screenY, float radius);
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

    size_t Count() const { return m_emitters.size(); }
    CBaseEmitter* At(size_t index) const { return m_emitters[index].get(); }

private:
    std::vector<std::unique_ptr<CBaseEmitter>> m_emitters;
};
