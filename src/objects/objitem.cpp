// The item: its record and the found animation (see objitem.h).
#include "objects/objitem.h"

namespace {

constexpr float kFoundRate = 1.5f;  // scale units per second; the last shrink goes twice as fast
constexpr float kFoundPeak = 1.5f;

} // namespace

CObjItem::CObjItem()
{
    m_typeTag = kTagITEM;
}

CObjItem::~CObjItem()
{
}

void CObjItem::StartFoundEffect()
{
    m_foundPhase = 1;
    m_foundScale = 1.0f;
    m_position.z = kFoundDepth;
}

void CObjItem::Update(float dt)
{
    CObjSprite::Update(dt);
    if (m_foundPhase == 0)
        return;
    const float step = dt * kFoundRate;
    switch (m_foundPhase) {
    case 1:
    case 3:
        m_foundScale += step;
        if (m_foundScale >= kFoundPeak) {
            m_foundScale = kFoundPeak;
            ++m_foundPhase;
        }
        break;
    case 2:
        m_foundScale -= step;
        if (m_foundScale <= 1.0f) {
            m_foundScale = 1.0f;
            m_foundPhase = 3;
        }
        break;
    case 4:
        m_foundScale -= 2.0f * step;
        if (m_foundScale < 1.0f)
            m_alpha = static_cast<int16_t>(TruncateToInt(m_foundScale * 255.0f));
        if (m_foundScale <= 0.0f) {
            // Gone, and ready to be shown again at its own size and alpha (its depth
            // stays above the others).
            m_foundPhase = 0;
            m_alpha = 255;
            m_scale.x = m_scale.y = 1.0f;
            Hide();
            return;
        }
        break;
    default:
        m_foundPhase = 0;
        return;
    }
    m_scale.x = m_scale.y = m_foundScale;
}

bool CObjItem::LoadRecord(CDataStream* stream)
{
    const bool loaded = CObjSprite::LoadRecord(stream);
    CRecordReader in(stream);
    if (!in.BeginChunk(kTagITEM))
        return loaded;
    if (in.HasChunkField(1)) in.ReadI16(&m_partOfSet);
    if (in.HasChunkField(2)) in.ReadI16(&m_bonusRound);
    if (in.HasChunkField(3)) in.ReadI16(&m_required);
    return loaded;
}
