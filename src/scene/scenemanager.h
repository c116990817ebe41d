// The stack of open scenes and the current-scene pointer. (Not built yet: the shell's calls only.)
#pragma once

class CScene;

class CSceneManager {
public:
    CSceneManager();
    virtual ~CSceneManager();
    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;

    void Update(float dt);
    void Render();
    void OnLostDevice();
    void OnResetDevice();
    CScene* GetTopVisibleScene();
};

extern CSceneManager* g_SceneManager;
extern CScene* g_CurrentScene; // written only by the scene manager
