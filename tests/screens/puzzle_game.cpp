// The headless game of the puzzle suites (see puzzle_game.h).
#include "puzzle_game.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "backend/audio/device.h"
#include "files/filecache.h"
#include "files/random.h"
#include "objects/gameobject.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "script/numbers.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/interface.h"

using namespace testing_support;

namespace puzzle_game {

PuzzleGame::PuzzleGame(unsigned seed)
{
    audio::SetOfflineMode(true);
    m_folder = std::make_unique<ScopedGameFolder>(GameDir());
    m_headless = std::make_unique<CHeadlessDevice>();
    ::Device = m_headless->Get();
    MaxTextureWidth = MaxTextureHeight = 2048;
    MouseX = 512.0f;
    MouseY = 384.0f;
    IsCursorOutside = false;
    m_cache = MakeInstalled<CFileCache>();
    m_state = MakeInstalled<CGameState>();
    m_state->options.currentProfile = 0;
    m_state->SetProfileName("Tester");
    m_interface = MakeInstalled<CInterface>();
    m_sound = MakeInstalled<CSoundManager>();
    EXPECT_TRUE(m_sound->Init());
    m_loop = MakeInstalled<CEventLoop>();
    EXPECT_EQ(g_EventLoop, m_loop.get());
    m_manager = MakeInstalled<CSceneManager>();
    LoadNodeData();
    SeedGameRandom(seed);
}

PuzzleGame::~PuzzleGame()
{
    m_loop->ClearEvents();
    m_manager.reset();
    FreeNodeData();
    m_loop.reset();
    m_sound.reset();
    m_interface.reset();
    m_state.reset();
    m_cache.reset();
    ::Device = nullptr;
    MaxTextureWidth = MaxTextureHeight = 256;
    m_headless.reset();
    m_folder.reset();
    audio::SetOfflineMode(false);
}

void PuzzleGame::Frame(float dt)
{
    m_manager->Update(dt);
    m_loop->Update(dt);
    m_interface->Update(dt);
    m_sound->Update();
}

void PuzzleGame::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

bool PuzzleGame::Settled() const
{
    if (m_loop->IsBusy() || !m_interface->IsScreenFadeIdle())
        return false;
    for (const std::unique_ptr<CScene>& scene : m_manager->Scenes()) {
        if (scene->closed || scene->fadingIn || scene->fadingOut)
            return false;
    }
    return true;
}

bool PuzzleGame::RunUntilSettled(int limit)
{
    for (int frame = 0; frame < limit; ++frame) {
        Frame();
        if (Settled())
            return true;
    }
    return false;
}

bool PuzzleGame::Run(const char* script)
{
    m_loop->AddEvents(script, nullptr);
    return RunUntilSettled();
}

void PuzzleGame::OpenFromAnnex(const char* picture)
{
    ASSERT_TRUE(Run("scene change town_annex"));
    ASSERT_NE(Current(), nullptr);
    ASSERT_NE(Current()->identifier.find("town_annex"), std::string::npos);
    CGameObject* door = Object(picture);
    ASSERT_NE(door, nullptr) << picture;
    ASSERT_TRUE(Use(door));
    ASSERT_NE(Current(), nullptr);
    ASSERT_NE(Current()->screen, nullptr) << Current()->identifier;
}

CGameObject* PuzzleGame::Object(const char* fileText, int index) const
{
    return g_CurrentScene ? g_CurrentScene->FindObject(fileText, index, 0) : nullptr;
}

void PuzzleGame::HideObjects(const char* fileText)
{
    for (int i = 0; CGameObject* object = Object(fileText, i); ++i)
        object->m_visible = 0;
}

bool PuzzleGame::InputAllowed() const
{
    return m_interface->IsInputAllowed();
}

bool PuzzleGame::Use(CGameObject* object)
{
    if (!object || object->m_hitRect.IsEmpty())
        return false;
    const Rect& rect = object->m_hitRect;
    const float x = static_cast<float>(rect.left + rect.Width() / 2);
    const float y = static_cast<float>(rect.top + rect.Height() / 2);
    if (!g_CurrentScene || g_CurrentScene->PickObject(static_cast<int>(x), static_cast<int>(y), 0, false) != object)
        return false;
    if (!Click(x, y) || !m_loop->IsBusy())
        return false;
    return RunUntilSettled();
}

void PuzzleGame::MoveMouse(float x, float y)
{
    MouseX = x;
    MouseY = y;
}

bool PuzzleGame::Click(float x, float y)
{
    MoveMouse(x, y);
    if (!InputAllowed())
        return false;
    const int px = ClickCoordinate(x), py = ClickCoordinate(y);
    m_interface->OnLeftButtonDown(px, py);
    m_interface->OnLeftButtonUp(px, py);
    return true;
}

PuzzleBlock PuzzleGame::Block(int16_t slot) const
{
    PuzzleBlock block{};
    m_state->GetPuzzleState(slot, block.data());
    return block;
}

void PuzzleGame::SetBlock(int16_t slot, const PuzzleBlock& block)
{
    m_state->SetPuzzleState(slot, block.data());
}

int16_t PuzzleGame::Tag(const char* name) const
{
    return GetNodeTag(name);
}

void PuzzleGame::ExpectSolvedReport(const char* tag, int plaque)
{
    ASSERT_TRUE(RunUntilSettled());
    EXPECT_EQ(Tag(tag), 1);
    ASSERT_NE(Current(), nullptr);
    EXPECT_NE(Current()->identifier.find("town_annex"), std::string::npos);
    const CGameObject* done = Object("village_annex_done", plaque);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->m_visible);
}

int16_t PuzzleGame::SaveSlotOf(const char* puzzle)
{
    std::string slot;
    GetNodeEvent(puzzle, nullptr, nullptr, &slot, nullptr);
    return static_cast<int16_t>(ReadInteger(slot));
}

void PuzzleGame::Render()
{
    m_headless->Get()->Clear(0xFF000000);
    m_manager->Render();
}

} // namespace puzzle_game

namespace puzzle_game {

void PuzzleGame::Screenshot(const char* name)
{
    const char* folder = std::getenv("MARROWICK_SCREENSHOTS");
    std::vector<uint32_t> pixels;
    if (folder && *folder && m_headless->Get()->ReadBackBuffer(&pixels))
        SavePng(std::string(folder) + "/" + name + ".png", 1024, 768, pixels, false);
}

} // namespace puzzle_game
