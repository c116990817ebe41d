#include "objects/objbink.h"

CObjBink::CObjBink()
{
}

CObjBink::~CObjBink()
{
}

void CObjBink::Pause()
{
}

void CObjBink::Resume()
{
}
