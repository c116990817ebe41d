// Managers made by a test and made the process-wide ones, as start-up does with its
// own: `Installed<CFileCache> cache;` is a CFileCache that g_FileCache points to while
// it lives, and MakeInstalled<CInterface>() the same on the heap. As the game has it,
// only the first event loop and the first main conversation box become process-wide
// (install only a box in conversation mode, mode 0).
#pragma once

#include <memory>
#include <utility>

class CDialogue;
class CEventLoop;
class CFileCache;
class CGameState;
class CInterface;
class CInventoryBar;
class CSceneManager;
class CSoundManager;
class CTutorial;

namespace testing_support {

// Sets the process-wide pointer of the manager's kind (the manager's destructor
// clears it again).
void Install(CDialogue* dialogue);
void Install(CEventLoop* loop);
void Install(CFileCache* cache);
void Install(CGameState* state);
void Install(CInterface* ui);
void Install(CInventoryBar* bar);
void Install(CSceneManager* manager);
void Install(CSoundManager* manager);
void Install(CTutorial* tutorial);

template <class T>
class Installed : public T {
public:
    template <class... Args>
    explicit Installed(Args&&... args) : T(std::forward<Args>(args)...)
    {
        Install(static_cast<T*>(this));
    }
};

template <class T, class... Args>
std::unique_ptr<T> MakeInstalled(Args&&... args)
{
    auto manager = std::make_unique<T>(std::forward<Args>(args)...);
    Install(manager.get());
    return manager;
}

} // namespace testing_support
