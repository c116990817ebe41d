// The hot spot's record (see objhotspot.h).
#include "objects/objhotspot.h"

CObjHotSpot::CObjHotSpot()
{
    m_typeTag = kTagSPOT;
    m_position = {400.0f, 300.0f, 5000.0f};
    m_defaultCursor = 0;
}

CObjHotSpot::~CObjHotSpot()
{
}

bool CObjHotSpot::LoadRecord(CDataStream* stream)
{
    CObjSprite::LoadRecord(stream);
    CRecordReader in(stream);
    if (!in.BeginChunk(kTagHOTS))
        return true;
    if (in.HasChunkField(1)) in.ReadString(&m_mouseOverObject);
    if (in.HasChunkField(2)) in.ReadString(&m_mouseOverSound);
    if (in.HasChunkField(3)) in.ReadString(&m_clickSound);
    return true;
}

bool CObjHotSpot::LoadImage(const char* path)
{
    return false;
}
