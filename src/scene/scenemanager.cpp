#include "scene/scenemanager.h"

CSceneManager* g_SceneManager = nullptr;
CScene* g_CurrentScene = nullptr;

CSceneManager::CSceneManager()
{
}

CSceneManager::~CSceneManager()
{
    if (g_SceneManager == this)
        g_SceneManager = nullptr;
}

void CSceneManager::Update(float dt)
{
}

void CSceneManager::Render()
{
}

void CSceneManager::OnLostDevice()
{
}

void CSceneManager::OnResetDevice()
{
}

CScene* CSceneManager::GetTopVisibleScene()
{
    return nullptr;
}

bool CSceneManager::Open(const char* name, const char* param)
{
    return false;
}

bool CSceneManager::Change(const char* name, const char* param)
{
    return false;
}

bool CSceneManager::CloseTop()
{
    return false;
}
