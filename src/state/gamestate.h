// The state kept between runs: the options block and the five player profiles,
// read and written as fixed-size files in the save folder.
#pragma once

#include <cstdint>

// The exact image of "options.slm" (16 bytes).
struct OptionsBlock {
    uint8_t currentProfile;
    uint8_t musicVolume;
    uint8_t soundVolume;
    uint8_t fullScreen;
    uint8_t gammaLevel;
    uint8_t customCursor;
    uint8_t reserved[10];
};
static_assert(sizeof(OptionsBlock) == 16, "OptionsBlock is stored byte for byte");

class CGameState {
public:
    CGameState();
    virtual ~CGameState();
    CGameState(const CGameState&) = delete;
    CGameState& operator=(const CGameState&) = delete;

    void LoadOptions();
    void SaveOptions();

    OptionsBlock options;
};

extern CGameState* g_GameState;
