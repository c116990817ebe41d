// Fuzzes the options loader and its checks: any file must give either its own valid
// block or the defaults.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_scratch.h"
#include "state/gamestate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeFuzzScratch();
    WriteFuzzArchive("options.slm", data, size);
    CGameState state;
    g_GameState = &state;
    const int result = state.LoadOptionsFile(FuzzPath("options.slm"));
    if (result == kLoadOk && (size < 16 || state.IsOptionsInvalid()))
        std::abort();
    if (result == kLoadInvalid && (state.options.musicVolume != 5 || state.options.soundVolume != 7))
        std::abort();
    return 0;
}
