// The path's record (see objpath.h).
#include "objects/objpath.h"

CObjPath::CObjPath()
{
    m_typeTag = kTagPATH;
    m_position = {400.0f, 300.0f, 5000.0f};
}

CObjPath::~CObjPath()
{
}

bool CObjPath::LoadRecord(CDataStream* stream)
{
    // The base result is dropped: only a missing PA7H chunk returns false.
    CObjSprite::LoadRecord(stream);
    CRecordReader in(stream);
    if (!in.BeginChunk(kTagPA7H))
        return false;
    in.ReadI16(&m_pathType);
    return true;
}

bool CObjPath::LoadImage(const char* path)
{
    // CObjSprite::Load therefore returns false before it makes a batcher.
    return false;
}
