// One open scene: its objects, screen, fades and hit tests. (Not built yet: the
// calls the script engine makes.)
#pragma once

#include <cstdint>
#include <string>

class CGameObject;
class CMovie;
class CPuzzle;

class CScene {
public:
    CScene();
    virtual ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // The index-th object whose file name contains text, or a SPOT whose object name equals it.
    CGameObject* FindObject(const char* text, int index, uint32_t typeTag);
    void RunEvent();
    void PlayMovie(const char* name);
    void RefreshObjects();
    void ShowHint(CGameObject* object, const char* glowName);
    void Skip();

    std::string identifier;    // from SCEN: "scenes\folder\name.slm"
    CPuzzle* screen = nullptr; // owned; null when the scene has no screen
    CMovie* movie = nullptr;   // owned; null when no movie plays
};
