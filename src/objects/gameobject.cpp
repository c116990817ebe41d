#include "objects/gameobject.h"

CGameObject::CGameObject()
{
}

CGameObject::~CGameObject()
{
}
