// The process-wide pointers of the managers a test makes.
#include "support/managers.h"

#include "files/filecache.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

namespace testing_support {

// Only the first event loop and main conversation box become the process-wide ones.
void Install(CDialogue* dialogue) { g_Dialogue = g_Dialogue ? g_Dialogue : dialogue; }
void Install(CEventLoop* loop) { g_EventLoop = g_EventLoop ? g_EventLoop : loop; }

void Install(CFileCache* cache) { g_FileCache = cache; }
void Install(CGameState* state) { g_GameState = state; }
void Install(CInterface* ui) { g_Interface = ui; }
void Install(CInventoryBar* bar) { g_InventoryBar = bar; }
void Install(CSceneManager* manager) { g_SceneManager = manager; }
void Install(CSoundManager* manager) { g_SoundManager = manager; }
void Install(CTutorial* tutorial) { g_Tutorial = tutorial; }

} // namespace testing_support
