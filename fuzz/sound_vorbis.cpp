// Vorbis data as the game reads it: whole from the sounds archive through the
// data-stream callbacks, and the same bytes streamed from a loose file, each played
// to its end on the offline mixer, and streamed again as a loop for as long (its wraps
// go back to the file's start). Each input runs twice: as it stands, and with its Ogg
// page checksums made right, so that mutations get past the page layer into the
// Vorbis decoder.
#include "backend/audio/output.h"
#include "fuzz_ogg.h"
#include "fuzz_scratch.h"
#include "files/filecache.h"
#include "sound/soundmanager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

void PlayToTheEnd(CSoundManager& manager, bool streamed, bool looping = false)
{
    const char* path = streamed ? "streams\\fuzz.ogg" : "sounds\\fuzz.ogg";
    if (!manager.Play(path, 0, streamed, looping, false))
        return;
    std::vector<int16_t> out(4096 * 2);
    for (int step = 0; step < 64 && manager.IsPlaying(path); ++step) {
        manager.GetDevice()->Render(out.data(), 4096);
        manager.Update();
    }
    manager.StopByName(path);
}

void Run(const unsigned char* data, size_t size)
{
    WriteOneEntryArchive("data/sounds.dat", "sounds\\fuzz.ogg", data, size);
    WriteFuzzArchive("streams/fuzz.ogg", data, size);
    CFileCache cache(FuzzDataFolder());
    CSoundManager manager;
    g_FileCache = &cache;
    g_SoundManager = &manager;
    if (!manager.Init())
        std::abort();
    PlayToTheEnd(manager, false);
    PlayToTheEnd(manager, true);
    PlayToTheEnd(manager, true, true);
}

} // namespace

// libvorbisfile 1.3.7 loses a few bytes (its list of stream serial numbers) when
// ov_open_callbacks fails on some damaged files; a plain program that only opens such a
// file shows the same. That leak is left out by name, so allocation stacks are taken
// in full (the library keeps no frame pointers); every other leak is still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:ov_open_callbacks\n";
}

extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeFuzzScratch();
    if (mkdir(FuzzPath("streams").c_str(), 0700) != 0)
        std::abort();
    audio::SetOfflineMode(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Run(data, size);
    if (size == 0)
        return 0;
    std::vector<unsigned char> repaired(data, data + size);
    RepairPages(repaired);
    if (std::memcmp(repaired.data(), data, size) != 0)
        Run(repaired.data(), repaired.size());
    return 0;
}
