#include "scene/scene.h"

CScene::CScene()
{
}

CScene::~CScene()
{
}
