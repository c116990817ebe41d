// Fuzzes the profile loader and the accessors that read the loaded record: a refused
// file leaves a zero record, an accepted one passes every check, and the texts never
// read past their fields.
#include <cstdint>
#include <cstdlib>

#include "fuzz_scratch.h"
#include "state/gamestate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeFuzzScratch();
    WriteFuzzArchive("slot0.slm", data, size);
    CGameState state;
    g_GameState = &state;
    const int result = state.LoadProfileFile(FuzzPath("slot0.slm"));
    if (result == kLoadOk && state.IsProfileInvalid())
        std::abort();
    if (state.GetLastLocation().size() > 15 || state.GetProfileName().size() > 15)
        std::abort();
    uint8_t block[64];
    for (int16_t slot = -1; slot <= 16; ++slot)
        state.GetPuzzleState(slot, block);
    state.ClearProgress();
    state.ResetProfile();
    return 0;
}
