// The particle system's record (see objparticles.h).
#include "objects/objparticles.h"

CObjParticles::CObjParticles()
{
    m_typeTag = kTagPART;
}

CObjParticles::~CObjParticles()
{
}

bool CObjParticles::LoadRecord(CDataStream* stream)
{
    const bool loaded = CGameObject::LoadRecord(stream);
    CRecordReader in(stream);
    if (!in.BeginChunk(kTagSYST))
        return true;
    for (int field = 1; field <= 28 && in.HasChunkField(field); ++field) {
        switch (field) {
        case 1: in.ReadF32(&m_colour[0]); break;
        case 2: in.ReadF32(&m_colour[1]); break;
        case 3: in.ReadF32(&m_colour[2]); break;
        case 4: in.ReadF32(&m_velocity.x); break;
        case 5: in.ReadF32(&m_velocity.y); break;
        case 6: in.ReadF32(&m_velocity.z); break;
        case 7: in.ReadI16(&m_density); break;
        case 8: in.ReadF32(&m_frequency); break;
        case 9: in.ReadI16(&m_intensity); break;
        case 10: in.ReadI16(&m_radius); break;
        case 11: in.ReadF32(&m_bounceFactor); break;
        case 12: in.ReadI16(&m_maxBounces); break;
        case 13: in.ReadF32(&m_size); break;
        case 14: in.ReadF32(&m_lifespan); break;
        case 15: in.ReadI16(&m_type); break;
        case 16: in.ReadByte(&m_cycle); break;
        case 17: in.ReadF32(&m_onTime); break;
        case 18: in.ReadF32(&m_offTime); break;
        case 19: in.ReadByte(&m_glow); break;
        case 20: in.ReadByte(&m_preload); break;
        case 21: in.ReadF32(&m_wiggleFactor); break;
        case 22: in.ReadF32(&m_wiggleSpeed); break;
        case 23: in.ReadF32(&m_gravity); break;
        case 24: in.ReadF32(&m_fadeInTime); break;
        case 25: in.ReadF32(&m_fadeOutTime); break;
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

void CObjParticles::Update(float dt)
{
}

void CObjParticles::Reset()
{
}

void CObjParticles::Preload()
{
}
