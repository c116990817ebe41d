// The animation object's record (see objanim.h).
#include "objects/objanim.h"

CObjAnim::CObjAnim()
{
    m_typeTag = kTag2DAN;
}

CObjAnim::~CObjAnim()
{
}

bool CObjAnim::LoadRecord(CDataStream* stream)
{
    CObjSprite::LoadRecord(stream);
    CRecordReader in(stream);
    if (!in.BeginChunk(kTag2DSP))
        return true;
    if (in.HasChunkField(1)) in.ReadU32(&m_flags);
    if (in.HasChunkField(2)) in.ReadF32(&m_framesPerSecond);
    if (in.HasChunkField(3)) in.ReadF32(&m_interval);
    if (in.HasChunkField(4)) in.ReadI16(&m_loops);
    if (in.HasChunkField(5)) in.ReadI16(&m_framesPerIncrement);
    if (in.HasChunkField(6)) in.ReadI16(&m_startFrame);
    if (in.HasChunkField(7)) in.ReadI16(&m_soundDirection);
    Reset();
    return true;
}

void CObjAnim::Start()
{
}

void CObjAnim::Reset()
{
}
