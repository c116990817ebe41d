// The journal's suites: the packed sample game as the game folder (its journal scene,
// pages, map and tips), a device to draw on, the real game state with a named profile
// (so that the emptied queue saves it), the real event loop, interface, bar, scene
// manager, tutorial and an offline sound manager, and the sample's tables read as a
// game start reads them. Frames step as the frame loop steps them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/shell.h"
#include "backend/audio/output.h"
#include "backend/gfx/screen.h"
#include "files/filecache.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/journal/journal.h"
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
#include "ui/tutorial.h"

namespace journal_fixture {

constexpr float kStep = 0.01f;
constexpr int kJournalAt = 256;    // the profile's journal order bytes
constexpr int kTagsAt = 32;
constexpr int kTipsOffAt = 289;

// The device and the headless drivers' sound come first, so that everything made
// after them draws and plays on them.
class Platform {
protected:
    explicit Platform(bool fullScreen = false) : m_headless(fullScreen)
    {
        Device = m_headless.Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
        audio::SetOfflineMode(true);
    }
    ~Platform()
    {
        audio::SetOfflineMode(false);
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }
    testing_support::CHeadlessDevice m_headless;
};

// The frame's pixel at (x, y) is the colour, within the renderer's rounding.
inline ::testing::AssertionResult Shows(const testing_support::BackBuffer& frame, int x, int y, uint32_t expected)
{
    if (testing_support::ColourNear(frame.At(x, y), expected, 3))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << testing_support::Hex(frame.At(x, y))
                                         << " is not " << testing_support::Hex(expected);
}

class JournalGame : protected Platform {
public:
    JournalGame() : m_folder(testing_support::GameDir())
    {
        std::strcpy(WindowTitle, "Marrowick");
        m_sound = testing_support::MakeInstalled<CSoundManager>();
        m_sound->Init();
        m_state.LoadOptions();
        m_state.SetProfileName("Ada");
        m_state.SetTutorialsOff(1); // a tip would hold the queue; the tests that want one switch them on
        m_bar = testing_support::MakeInstalled<CInventoryBar>();
        LoadNodeData();
        MouseX = 10.0f;
        MouseY = 10.0f;
    }
    ~JournalGame()
    {
        m_scenes.reset();
        FreeNodeData();
        m_bar.reset();
        m_sound.reset();
        g_CurrentScene = nullptr;
        WindowTitle[0] = '\0';
        MouseX = 512.0f;
        MouseY = 384.0f;
    }

    // One frame as the frame loop has it: the scenes, the tutorial, the script, the
    // interface (its fades and timers, and the bar) and the sounds.
    void Step(float dt = kStep)
    {
        m_scenes->Update(dt);
        m_tutorial.Update(dt);
        m_loop.Update(dt);
        m_interface.Update(dt);
        m_sound->Update();
    }
    void RunFor(float seconds, float dt = kStep)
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
    // Runs a script to its end (a fade or a scene's fade-in included).
    bool Play(const char* script)
    {
        m_loop.AddEvents(script, nullptr);
        return RunToIdle();
    }
    // Opens the journal over the current scene, as the bar's buttons do, and lets it
    // fade in; tips stay off unless the test switched them on.
    CJournal* OpenJournal(const char* parameter = nullptr)
    {
        std::string script = "scene open journal_base";
        if (parameter)
            script += std::string(" ") + parameter;
        m_loop.AddEvents(script.c_str(), nullptr);
        m_loop.Update(kStep); // the command starts; the scene opens and queues nothing yet
        CJournal* journal = CurrentJournal();
        for (float t = 0.0f; t < 5.0f && g_CurrentScene && (g_CurrentScene->fadingIn || m_loop.IsBusy()); t += kStep)
            Step();
        return journal;
    }
    static CJournal* CurrentJournal()
    {
        return g_CurrentScene ? dynamic_cast<CJournal*>(g_CurrentScene->screen.get()) : nullptr;
    }

    void Frame()
    {
        m_headless.Get()->Clear(0xFF000000);
        m_scenes->Render();
    }
    std::string SavedProfile() const { return testing_support::ReadFile(m_state.GetSlotPath(0)); }
    static int Byte(const std::string& bytes, int at)
    {
        return at < static_cast<int>(bytes.size()) ? static_cast<uint8_t>(bytes[static_cast<size_t>(at)]) : -1;
    }
    std::vector<std::string> Queue() const { return node_fixture::QueueOf(m_loop); }

    testing_support::ScopedGameFolder m_folder;
    testing_support::Installed<CFileCache> m_cache;
    std::unique_ptr<CSoundManager> m_sound;
    testing_support::Installed<CGameState> m_state;
    testing_support::Installed<CEventLoop> m_loop;
    testing_support::Installed<CInterface> m_interface;
    std::unique_ptr<CInventoryBar> m_bar;
    std::unique_ptr<CSceneManager> m_scenes = testing_support::MakeInstalled<CSceneManager>();
    testing_support::Installed<CTutorial> m_tutorial;
};

} // namespace journal_fixture
