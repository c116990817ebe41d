// Fuzzes the scene file reader: the input is a scene file, packed as the one entry of
// "data/scenes.dat" (zero-filled to a multiple of 32, as the packer stores it) and
// read with CScene::ReadSceneFile; the scene then starts, updates, draws (without a
// device), answers picks and searches, and closes. Its screen comes from the game's
// screen table, as after start-up.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "objects/objectrecord.h"
#include "files/filecache.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/screentable.h"

namespace {

const char kPath[] = "scenes\\fuzz\\fuzz_scene.slm";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    MakeFuzzScratch();
    WriteOneEntryArchive("data/scenes.dat", kPath, data, size);

    CSceneManager::SetScreenTable(&CreateScreenForWord);
    CFileCache cache(FuzzDataFolder());
    g_FileCache = &cache;
    CScene scene;
    if (!scene.ReadSceneFile(kPath))
        return 0;
    g_CurrentScene = &scene;
    scene.Start(true, false);
    for (int frame = 0; frame < 3; ++frame) {
        scene.Update(0.2f);
        scene.Render();
    }
    for (int i = 0; i < 3; ++i) {
        scene.PickObject(100 + 300 * i, 100 + 200 * i, i, i == 2);
        scene.PickItem(512, 200 * i);
    }
    scene.FindObject("_back", 1, 0);
    scene.FindObject("door", 0, kTagSPOT);
    scene.FindObjectByName("door", 0);
    scene.FindObjectByType(kTagITEM, 1);
    scene.RefreshObjects();
    scene.StoreLastLocation();
    scene.Close(true, false);
    scene.Update(1.0f);
    g_CurrentScene = nullptr;
    return 0;
}
