#include "state/gamestate.h"

#include <cstring>

CGameState* g_GameState = nullptr;

CGameState::CGameState()
{
    std::memset(&options, 0, sizeof options);
    options.currentProfile = 0;
    options.musicVolume = 5;
    options.soundVolume = 7;
    options.fullScreen = 1;
    options.gammaLevel = 5;
    options.customCursor = 1;
    g_GameState = this;
}

CGameState::~CGameState()
{
    if (g_GameState == this)
        g_GameState = nullptr;
}

void CGameState::LoadOptions()
{
}

void CGameState::SaveOptions()
{
}
