// The inventory bar's suites: the packed sample game as the game folder (its bar art at
// the bar's sizes, its tables and sounds), a headless device to draw on, the real game
// state with a named profile (so that saves reach the save folder), the real event
// loop, the interface and the bar, and a plain location as the current scene.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/shell.h"
#include "backend/audio/output.h"
#include "backend/gfx/screen.h"
#include "files/filecache.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "script/node_fixture.h"
#include "script/nodedata.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

namespace bar_fixture {

constexpr float kStep = 0.01f;
constexpr int kItemsAt = 160; // the profile's item states
constexpr int kTagsAt = 32;
constexpr int kHintAt = 290;
constexpr int kSkipAt = 291;

// An offline sound manager over the sample's sounds, for the life of the object.
class OfflineSound {
public:
    OfflineSound()
    {
        audio::SetOfflineMode(true);
        m_manager = testing_support::MakeInstalled<CSoundManager>();
        m_manager->Init();
    }
    ~OfflineSound()
    {
        m_manager.reset();
        audio::SetOfflineMode(false);
    }
    CSoundManager* operator->() { return m_manager.get(); }
    void StopAll()
    {
        for (int i = 0; i < 10; ++i)
            m_manager->StopByName("sounds");
    }
    // Whether the next output frames hold any sound.
    bool Audible(int frames = 2048)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        m_manager->GetDevice()->Render(out.data(), frames);
        for (int16_t sample : out) {
            if (sample != 0)
                return true;
        }
        return false;
    }

private:
    std::unique_ptr<CSoundManager> m_manager;
};

// A screen whose find-the-objects flag and skip block a test sets.
class CTestScreen : public CPuzzle {
public:
    CTestScreen(bool find, bool blocksSkip) : blocks(blocksSkip) { findTheObjects = find; }
    bool SkipBlocked() override { return blocks; }
    bool blocks;
};

// The device comes first, so that the bar's pictures load onto it.
class DeviceFirst {
protected:
    DeviceFirst()
    {
        Device = m_headless.Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
    }
    ~DeviceFirst()
    {
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }
    testing_support::CHeadlessDevice m_headless;
};

class BarFixture : public ::testing::Test, protected DeviceFirst {
protected:
    BarFixture() : m_folder(testing_support::GameDir()) { std::strcpy(WindowTitle, "Marrowick"); }
    ~BarFixture() override
    {
        FreeNodeData();
        g_CurrentScene = nullptr;
        WindowTitle[0] = '\0';
        MouseX = 512.0f;
        MouseY = 384.0f;
    }
    void SetUp() override
    {
        m_state.LoadOptions();
        m_state.SetProfileName("Ada");
        MakeBar();
        m_location.identifier = "scenes\\town\\town_test.slm";
        g_CurrentScene = &m_location;
        Mouse(10, 10);
    }

    // A new bar, as start-up makes one (after the game state).
    void MakeBar()
    {
        m_bar.reset();
        m_bar = testing_support::MakeInstalled<CInventoryBar>();
    }

    CInventoryBar& Bar() { return *m_bar; }
    CInventoryModel& Model() { return m_bar->Model(); }

    void Mouse(float x, float y)
    {
        MouseX = x;
        MouseY = y;
    }

    // One frame of what the game steps: the script, then the bar with the current scene,
    // true when the bar claims the mouse. With a scene manager installed, as the frame
    // loop has it: its scenes, the script, then the interface, which steps the bar
    // (its answer stays with the interface: false here).
    bool Step(float dt = kStep)
    {
        if (g_SceneManager) {
            g_SceneManager->Update(dt);
            m_loop.Update(dt);
            m_interface.Update(dt);
            return false;
        }
        m_loop.Update(dt);
        return g_CurrentScene ? m_bar->Update(dt, g_CurrentScene) : false;
    }

    void Run(float seconds, float dt = kStep)
    {
        for (float t = 0.0f; t < seconds - dt / 2; t += dt)
            Step(dt);
    }
    bool RunToIdle(float limit = 30.0f)
    {
        for (float t = 0.0f; t < limit && m_loop.IsBusy(); t += kStep)
            Step();
        return !m_loop.IsBusy();
    }

    // An item of the test's own at the next row, owned in that slot (0: not owned).
    InventoryItem* AddOwned(const char* name, int16_t state, int16_t pieceCount = 1)
    {
        auto* item = new InventoryItem;
        item->name = name;
        item->displayText = std::string("the ") + name;
        item->index = static_cast<int16_t>(m_bar->Model().Items().size());
        item->state = state;
        item->pieceCount = pieceCount;
        for (int n = 4; n >= 1; --n) {
            const char part[3] = {'_', static_cast<char>('0' + n), '\0'};
            if (std::strstr(name, part))
                item->pieceNumber = static_cast<int16_t>(n);
        }
        m_state.SetItemState(item->index, state);
        m_bar->Model().AddItem(item);
        return item;
    }

    // Opens the panel with the mouse on its handle and leaves the mouse there.
    void OpenPanel()
    {
        Mouse(530, static_cast<float>(m_bar->panelClosedY + 30));
        for (int i = 0; i < 200 && m_bar->panelState != kPanelOpen; ++i)
            Step();
        ASSERT_EQ(m_bar->panelState, kPanelOpen);
    }

    // The middle of a slot's cell while the panel stands where it is.
    void CellCentre(int16_t slot, int* x, int* y) const
    {
        const Point16 corner = m_bar->CellCorner(slot);
        *x = corner.x + 37;
        *y = corner.y + 37;
    }

    // With MARROWICK_SCREENSHOTS set to a folder, the frame is saved there for a look.
    void SaveFrame(const char* name)
    {
        const char* folder = std::getenv("MARROWICK_SCREENSHOTS");
        std::vector<uint32_t> pixels;
        if (folder && *folder && m_headless.Get()->ReadBackBuffer(&pixels))
            testing_support::SavePng(std::string(folder) + "/" + name + ".png", 1024, 768, pixels, false);
    }

    std::string SavedProfile() const { return testing_support::ReadFile(m_state.GetSlotPath(0)); }
    bool ProfileSaved() const { return testing_support::PathExists(m_state.GetSlotPath(0)); }
    static int Byte(const std::string& bytes, int at) { return static_cast<uint8_t>(bytes.at(static_cast<size_t>(at))); }
    std::vector<std::string> Queue() const { return node_fixture::QueueOf(m_loop); }

    testing_support::ScopedGameFolder m_folder;
    testing_support::Installed<CFileCache> m_cache;
    testing_support::Installed<CGameState> m_state;
    testing_support::Installed<CEventLoop> m_loop;
    testing_support::Installed<CInterface> m_interface;
    std::unique_ptr<CInventoryBar> m_bar;
    CScene m_location;
};

} // namespace bar_fixture
