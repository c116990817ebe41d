// The item's record (see objitem.h).
#include "objects/objitem.h"

CObjItem::CObjItem()
{
    m_typeTag = kTagITEM;
}

CObjItem::~CObjItem()
{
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
