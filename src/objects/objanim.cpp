#include "objects/objanim.h"

CObjAnim::CObjAnim()
{
}

CObjAnim::~CObjAnim()
{
}

void CObjAnim::Start()
{
}
