// The headless game of the puzzle suites (see puzzle_game.h).
#include "puzzle_game.h"

#include <cmath>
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
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

using namespace testing_support;

namespace puzzle_game {

PuzzleGame::PuzzleGame(unsigned seed, Conversations conversations)
{
    // Offline mode spans the whole life of the sound manager: it goes on before the manager is
    // made and off after it is gone.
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
    m_bar = MakeInstalled<CInventoryBar>();
    m_interface = MakeInstalled<CInterface>();
    m_sound = MakeInstalled<CSoundManager>();
    EXPECT_TRUE(m_sound->Init());
    m_loop = MakeInstalled<CEventLoop>();
    // MakeInstalled must also have set the global, because conditions and screens reach the loop
    // through g_EventLoop and not through this object.
    EXPECT_EQ(g_EventLoop, m_loop.get());
    // When conversations are skipped m_dialogue stays null, and its reset in the destructor then
    // does nothing.
    if (conversations == Conversations::Played)
        m_dialogue = MakeInstalled<CDialogue>(false);
    m_manager = MakeInstalled<CSceneManager>();
    LoadNodeData();
    // Seeding comes last, so whatever the set-up above may draw, the same seed gives a test the
    // same sequence from its first frame.
    SeedGameRandom(seed);
}

PuzzleGame::~PuzzleGame()
{
    // Queued events go while the scenes still stand, since an action can carry one of their
    // objects as its "this".
    m_loop->ClearEvents();
    // The parts go in the reverse of the order they were made. The resets are written out so that
    // freeing the tables and clearing the device pointer fall at their proper places between them;
    // ::Device is cleared before the headless device dies, so it never dangles.
    m_manager.reset();
    FreeNodeData();
    m_dialogue.reset();
    m_loop.reset();
    m_sound.reset();
    m_interface.reset();
    m_bar.reset();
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
    // At a mix rate of 44100, for example, 1/60 s gives 735 sample frames and a buffer of 1470
    // values, two to a frame. Rounding keeps a product just under a whole number from losing a
    // sample.
    const int frames = static_cast<int>(std::lround(dt * m_sound->GetDevice()->GetMixRate()));
    m_mix.resize(static_cast<size_t>(frames) * 2);
    m_sound->GetDevice()->Render(m_mix.data(), frames);
    AppUpdate(dt);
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
    // A closed scene still in the list is waiting to be deleted, so the game counts as unsettled
    // until the manager has dropped it.
    for (const std::unique_ptr<CScene>& scene : m_manager->Scenes()) {
        if (scene->closed || scene->fadingIn || scene->fadingOut)
            return false;
    }
    return true;
}

bool PuzzleGame::RunUntilSettled(int limit)
{
    // A frame runs before the first check, so even a settled game advances by one. The default
    // limit of 1200 frames is 20 seconds of game time.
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

// A failed ASSERT returns from this helper alone; the calling test goes on unless it checks for
// the failure itself.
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
    // The index moves on although the object was just hidden, so this relies on FindObject
    // numbering hidden objects too. The first index without an object ends the loop.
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
    // Whatever is picked at the middle would take the click, so an object covered there by another
    // counts as not usable.
    if (!g_CurrentScene || g_CurrentScene->PickObject(static_cast<int>(x), static_cast<int>(y), 0, false) != object)
        return false;
    // The loop is checked before any frame runs: a click that queued nothing fails here instead of
    // passing as settled at once.
    if (!Click(x, y) || !m_loop->IsBusy())
        return false;
    return RunUntilSettled();
}

void PuzzleGame::MoveMouse(float x, float y)
{
    // Only the globals change; whatever follows the mouse catches up in the next frame.
    MouseX = x;
    MouseY = y;
}

bool PuzzleGame::Click(float x, float y)
{
    if (!Press(x, y))
        return false;
    Release();
    return true;
}

bool PuzzleGame::Press(float x, float y)
{
    // The mouse moves even when the gate then refuses the press.
    MoveMouse(x, y);
    if (!InputAllowed())
        return false;
    m_interface->OnLeftButtonDown(ClickCoordinate(x), ClickCoordinate(y));
    return true;
}

void PuzzleGame::Release()
{
    // The release has no gate and takes the current mouse position, so Press, MoveMouse and
    // Release together make a drag.
    m_interface->OnLeftButtonUp(ClickCoordinate(MouseX), ClickCoordinate(MouseY));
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

void PuzzleGame::Screenshot(const char* name)
{
    const char* folder = std::getenv("MARROWICK_SCREENSHOTS");
    std::vector<uint32_t> pixels;
    // With the variable unset or empty the back buffer isn't even read.
    if (folder && *folder && m_headless->Get()->ReadBackBuffer(&pixels))
        SavePng(std::string(folder) + "/" + name + ".png", 1024, 768, pixels, false);
}

bool PuzzleTest::InLane() const
{
    return g_CurrentScene && g_CurrentScene->identifier.find("town_lane") != std::string::npos;
}

void PuzzleTest::RunFor(float seconds)
{
    // 0.6 seconds makes 36 frames; rounding keeps a quotient just below 36 from being cut to 35.
    // The frames run whether or not the game is settled.
    for (int i = static_cast<int>(std::lround(seconds / kFrame)); i > 0; --i)
        Frame();
}

void PuzzleTest::Settle()
{
    // No frame runs when input is already allowed. Otherwise 600 frames make the ten seconds, and
    // clicks fall on i = 29, 59, 89 and so on, so the first comes after half a second and not at
    // once.
    for (int i = 0; i < 600 && !m_game->InputAllowed(); ++i) {
        Frame();
        // The click goes straight to the event loop, because the interface isn't taking input
        // while this loop runs.
        if (i % 30 == 29 && (Loop().IsCurrentEvent("conv") || Loop().IsCurrentEvent("take")))
            Loop().OnMouseDown(512, 384);
    }
    ASSERT_TRUE(m_game->InputAllowed()) << "the game did not come to rest";
}

CGameObject* PuzzleTest::Named(const char* name) const
{
    CGameObject* object = g_CurrentScene ? g_CurrentScene->FindObjectByName(name, 0) : nullptr;
    // This failure doesn't stop the test and null is still returned, so a caller must check before
    // using the object.
    EXPECT_TRUE(object) << "no object named " << name;
    return object;
}

CGameObject* PuzzleTest::Found(const char* text, int index) const
{
    CGameObject* object = m_game->Object(text, index);
    EXPECT_TRUE(object) << "no object for " << text;
    return object;
}

void PuzzleTest::Click(int x, int y)
{
    Settle();
    m_game->MoveMouse(static_cast<float>(x), static_cast<float>(y));
    Frame();
    m_game->Interface().OnLeftButtonDown(x, y);
    m_game->Interface().OnLeftButtonUp(x, y);
}

void PuzzleTest::ClickOn(CGameObject* object)
{
    ASSERT_TRUE(object);
    int16_t x = 0, y = 0;
    object->GetCenter(&x, &y);
    Click(x, y);
    Settle();
}

PuzzleBlock PuzzleTest::Block() const
{
    const CPuzzle* screen = g_CurrentScene ? g_CurrentScene->screen.get() : nullptr;
    EXPECT_TRUE(screen) << "no puzzle is open";
    // Without a screen the test is marked failed and gets a block of zeros, which looks the same
    // as an empty save.
    return screen ? m_game->Block(screen->saveSlot) : PuzzleBlock{};
}

BackBuffer PuzzleTest::Look(const char* shot)
{
    AppRender();
    if (shot)
        m_game->Screenshot(shot);
    return BackBuffer(m_game->Device());
}

bool Playing(const char* path)
{
    return g_SoundManager && g_SoundManager->IsPlaying(path);
}

int Occurrences(const std::string& text, const std::string& word)
{
    int count = 0;
    // Matches don't overlap: "aa" is found twice in "aaaa". An empty word counts as 0; without
    // that check the search would find it at the same place forever.
    for (size_t at = text.find(word); !word.empty() && at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

} // namespace puzzle_game
