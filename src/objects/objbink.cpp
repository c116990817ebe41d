// The video object's record (see objbink.h).
#include "objects/objbink.h"

CObjBink::CObjBink()
{
    m_typeTag = kTagBINK;
}

CObjBink::~CObjBink()
{
}

bool CObjBink::LoadRecord(CDataStream* stream)
{
    CObjSprite::LoadRecord(stream);
    CRecordReader in(stream);
    if (in.BeginChunk(kTagBNKX))
        in.ReadByte(&m_loop);
    return true;
}

bool CObjBink::LoadImage(const char* path)
{
    return false;
}

bool CObjBink::CanReport() const
{
    // No video is decoded yet, so no object can report an end.
    return false;
}

void CObjBink::Pause()
{
}

void CObjBink::Resume()
{
}

void CObjBink::Restart()
{
}
