// The stack of open scenes and the current-scene pointer. (Not built yet: the calls
// the shell and the script engine make.)
#pragma once

#include <cstdint>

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
    // The last scene in the stack that shows the interface bar and is not closed, or null
    // (virtual, so that the shell's pause rule can be tried with a scene manager of a test's own).
    virtual CScene* GetTopVisibleScene();

    // The scene commands. Each is true when a scene was opened or closed that will
    // report "scene" to the event loop; false when nothing was started.
    bool Open(const char* name, const char* param);
    bool Change(const char* name, const char* param);
    bool CloseTop();

    uint8_t restartMusic = 0; // the next "scene change" restarts the music playlist
};

extern CSceneManager* g_SceneManager;
extern CScene* g_CurrentScene; // written only by the scene manager
