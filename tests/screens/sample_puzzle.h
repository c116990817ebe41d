// A puzzle close-up of the packed sample game, played headless: the managers that
// start-up creates, the node tables read from the sample, the scene opened by the real
// event loop, and the frames of the game (AppUpdate, AppRender) on the software
// renderer. Clicks go to the interface as the window procedure hands them over, once
// its gate lets input through.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/shell.h"
#include "backend/audio/output.h"
#include "backend/gfx/screen.h"
#include "files/filecache.h"
#include "files/random.h"
#include "objects/gameobject.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/puzzles/blocklayout.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

namespace sample_puzzle {

constexpr float kFrame = 1.0f / 60.0f;

class SamplePuzzle : public ::testing::Test {
protected:
    void SetUp() override
    {
        audio::SetOfflineMode(true);
        m_folder = std::make_unique<testing_support::ScopedGameFolder>(testing_support::GameDir());
        m_headless = std::make_unique<testing_support::CHeadlessDevice>();
        Device = m_headless->Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
        m_cache = testing_support::MakeInstalled<CFileCache>();
        m_state = testing_support::MakeInstalled<CGameState>();
        m_state->options.currentProfile = 0; // an unnamed profile: nothing is written to disk
        m_bar = testing_support::MakeInstalled<CInventoryBar>();
        m_ui = testing_support::MakeInstalled<CInterface>();
        m_sound = testing_support::MakeInstalled<CSoundManager>();
        ASSERT_TRUE(m_sound->Init());
        m_loop = testing_support::MakeInstalled<CEventLoop>();
        m_dialogue = testing_support::MakeInstalled<CDialogue>(false);
        m_scenes = testing_support::MakeInstalled<CSceneManager>();
        LoadNodeData();
        SeedGameRandom(19);
        MouseX = 512.0f;
        MouseY = 384.0f;
    }
    void TearDown() override
    {
        m_loop->ClearEvents();
        m_scenes.reset();
        FreeNodeData();
        m_dialogue.reset();
        m_loop.reset();
        m_sound.reset();
        m_ui.reset();
        m_bar.reset();
        m_state.reset();
        m_cache.reset();
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
        m_headless.reset();
        m_folder.reset();
        audio::SetOfflineMode(false);
    }

    // Goes to the back lane (a location), then opens the close-up behind the lane's door
    // whose picture file holds the text, as the player does; its screen must be of the
    // class. Called again, it goes back to the lane and opens the close-up afresh.
    template <class Screen>
    Screen* OpenFromLane(const char* door)
    {
        m_loop->AddEvents("scene change town_lane", nullptr);
        Settle();
        ClickOn(Found(door));
        Screen* screen = g_CurrentScene ? dynamic_cast<Screen*>(g_CurrentScene->screen.get()) : nullptr;
        EXPECT_TRUE(screen) << "the door " << door << " opens no " << typeid(Screen).name();
        return screen;
    }
    bool InLane() const { return g_CurrentScene && g_CurrentScene->identifier.find("town_lane") != std::string::npos; }

    // One frame of the game; its sound is mixed first, so that sounds end in time.
    void Frame(float dt = kFrame)
    {
        const int frames = static_cast<int>(std::lround(dt * m_sound->GetDevice()->GetMixRate()));
        m_mix.resize(static_cast<size_t>(frames) * 2);
        m_sound->GetDevice()->Render(m_mix.data(), frames);
        AppUpdate(dt);
    }
    void Frames(float seconds)
    {
        for (int i = static_cast<int>(std::lround(seconds / kFrame)); i > 0; --i)
            Frame();
    }
    // Frames until the interface takes input again (at most ten seconds); the player
    // clicks on every half second through a conversation or a take presentation, as
    // they wait for it.
    void Settle()
    {
        for (int i = 0; i < 600 && !m_ui->IsInputAllowed(); ++i) {
            Frame();
            if (i % 30 == 29 && (m_loop->IsCurrentEvent("conv") || m_loop->IsCurrentEvent("take")))
                m_loop->OnMouseDown(512, 384);
        }
        ASSERT_TRUE(m_ui->IsInputAllowed()) << "the game did not come to rest";
    }

    CGameObject* Named(const char* name) const
    {
        CGameObject* object = g_CurrentScene ? g_CurrentScene->FindObjectByName(name, 0) : nullptr;
        EXPECT_TRUE(object) << "no object named " << name;
        return object;
    }
    CGameObject* Found(const char* text, int index = 0) const
    {
        CGameObject* object = g_CurrentScene ? g_CurrentScene->FindObject(text, index, 0) : nullptr;
        EXPECT_TRUE(object) << "no object for " << text;
        return object;
    }

    // A left press and release at the point, once input is allowed, after a frame with
    // the mouse there (so that what follows the mouse has caught up).
    void Click(int x, int y)
    {
        Settle();
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        Frame();
        m_ui->OnLeftButtonDown(x, y);
        m_ui->OnLeftButtonUp(x, y);
    }
    // A click in the middle of the object, and the frames that carry out what it queued.
    void ClickOn(CGameObject* object)
    {
        ASSERT_TRUE(object);
        int16_t x = 0, y = 0;
        object->GetCenter(&x, &y);
        Click(x, y);
        Settle();
    }

    PuzzleBlock Block() const
    {
        PuzzleBlock block{};
        const CPuzzle* screen = g_CurrentScene ? g_CurrentScene->screen.get() : nullptr;
        EXPECT_TRUE(screen) << "no puzzle is open";
        if (screen)
            m_state->GetPuzzleState(screen->saveSlot, block.data());
        return block;
    }
    // The block of a screen's save slot (its puzzles row), also while it is not open.
    static int16_t SlotOf(const char* screenName)
    {
        std::string slot;
        GetNodeEvent(screenName, nullptr, nullptr, &slot, nullptr);
        return static_cast<int16_t>(std::atoi(slot.c_str()));
    }
    PuzzleBlock SavedBlock(const char* screenName) const
    {
        PuzzleBlock block{};
        m_state->GetPuzzleState(SlotOf(screenName), block.data());
        return block;
    }
    void SetSlotOf(const char* screenName, const PuzzleBlock& block)
    {
        m_state->SetPuzzleState(SlotOf(screenName), block.data());
    }
    int Tag(const char* name) const { return GetNodeTag(name); }

    // The next frame drawn and read back; with MARROWICK_SCREENSHOTS set to a folder it
    // is saved there for a look.
    testing_support::BackBuffer Look(const char* shot = nullptr)
    {
        AppRender();
        const char* folder = std::getenv("MARROWICK_SCREENSHOTS");
        std::vector<uint32_t> pixels;
        if (shot && folder && *folder && m_headless->Get()->ReadBackBuffer(&pixels))
            testing_support::SavePng(std::string(folder) + "/" + shot + ".png", 1024, 768, pixels, false);
        return testing_support::BackBuffer(m_headless->Get());
    }

    std::unique_ptr<testing_support::ScopedGameFolder> m_folder;
    std::unique_ptr<testing_support::CHeadlessDevice> m_headless;
    std::unique_ptr<CFileCache> m_cache;
    std::unique_ptr<CGameState> m_state;
    std::unique_ptr<CInventoryBar> m_bar;
    std::unique_ptr<CInterface> m_ui;
    std::unique_ptr<CSoundManager> m_sound;
    std::unique_ptr<CEventLoop> m_loop;
    std::unique_ptr<CDialogue> m_dialogue;
    std::unique_ptr<CSceneManager> m_scenes;
    std::vector<int16_t> m_mix;
};

// Whether the sound was started and still plays.
inline bool Playing(const char* path)
{
    return g_SoundManager && g_SoundManager->IsPlaying(path);
}

} // namespace sample_puzzle
