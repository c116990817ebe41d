#include "scene/scene.h"

CScene::CScene()
{
}

CScene::~CScene()
{
}

CGameObject* CScene::FindObject(const char* text, int index, uint32_t typeTag)
{
    return nullptr;
}

void CScene::RunEvent()
{
}

void CScene::PlayMovie(const char* name)
{
}

void CScene::RefreshObjects()
{
}

void CScene::ShowHint(CGameObject* object, const char* glowName)
{
}

void CScene::Skip()
{
}
