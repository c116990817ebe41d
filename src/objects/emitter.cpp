// Effect emitters and the emitter list (see emitter.h).
#include "objects/emitter.h"

CBaseEmitter::CBaseEmitter()
{
}

CBaseEmitter::~CBaseEmitter()
{
}

void CBaseEmitter::Draw()
{
}

void CBaseEmitter::Update(float dt)
{
}

void CBaseEmitter::OnLostDevice()
{
}

void CBaseEmitter::OnResetDevice()
{
}

bool CBaseEmitter::IsFinished()
{
    return !enabled;
}

void CBaseEmitter::SetPosition(float screenX, float screenY)
{
    position = {screenX - 512.0f, 384.0f - screenY, 0.0f};
}

CBoxEmitter::CBoxEmitter(float screenX, float screenY, float width, float height)
    : halfWidth(width / 2.0f), halfHeight(height / 2.0f)
{
    SetPosition(screenX, screenY);
}

CCircleEmitter::CCircleEmitter(float screenX, float screenY, float r) : radius(r)
{
    SetPosition(screenX, screenY);
}

CEmitterList::CEmitterList()
{
}

CEmitterList::~CEmitterList()
{
    DeleteEmitters();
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
            m_emitters[i].reset();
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
    while (!m_emitters.empty())
        m_emitters.pop_back();
}
