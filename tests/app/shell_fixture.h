// The shell started on the packed sample game with the headless drivers: a fake
// desktop large enough for a window, message waits that give up, the shell's calls
// into the managers noted, and every shell variable and injected value put back
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "app/shelltrace.h"
#include "backend/audio/output.h"
#include "backend/gfx/device.h"
#include "backend/sys/clock.h"
#include "backend/sys/memory.h"
#include "backend/sys/messagebox.h"
#include "backend/sys/messages.h"
#include "backend/sys/window.h"
#include "backend/video/videomanager.h"
#include "files/filecache.h"
#include "files/texttable.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "state/gamestate.h"
#include "support/backends.h"
#include "support/managers.h"
#include "support/playthrough.h"
#include "support/support.h"
#include "ui/interface.h"

namespace shell_test {

// The shell's calls into the managers, in order ("Interface.OnChar 97", ...).
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

inline void NoteCall(const char* call, int argument, int second)
{
    std::string entry = call;
    for (const int value : {argument, second}) {
        if (value != INT_MIN) {
            entry += ' ';
            entry += std::to_string(value);
        }
    }
    Calls().push_back(entry);
}

} // namespace shell_test

namespace shell_fixture {

using playthrough::ResetShellVariables;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_gameFolder = std::make_unique<testing_support::ScopedGameFolder>(GameFolder());
        sys::SetDesktopSize(1920, 1080);
        sys::SetMessageWaitLimit(0);
        sys::FlushMessages();
        testing_support::RecordedMessageBoxes().clear();
        shell_test::Calls().clear();
        SetShellCallObserver(&shell_test::NoteCall);
        gfx::ResetPresentCount();
        ResetShellVariables();
    }

    void TearDown() override
    {
        if (m_started)
            ShellShutDown();
        sys::FlushMessages();
        sys::SetDesktopSize(0, 0);
        sys::SetMessageWaitLimit(-1);
        sys::SetMemoryStatus(nullptr);
        sys::UseRealClock();
        gfx::SetCreateDeviceResult(gfx::Result::Ok);
        gfx::CapturePresentedFrames(false);
        SetShellCallObserver(nullptr);
        m_gameFolder.reset();
    }

    virtual std::string GameFolder() { return testing_support::GameDir(); }

    // Starts the shell; after it the queue is empty and the trace is clear.
    bool Start()
    {
        m_started = ShellStartUp(&m_status);
        sys::FlushMessages();
        shell_test::Calls().clear();
        return m_started;
    }

    // Every message waiting, handled as the frame loop handles it.
    static void Pump()
    {
        sys::MSG message;
        while (sys::PeekMessage(&message)) {
            if (message.message == sys::WM_QUIT)
                return;
            sys::TranslateMessage(&message);
            sys::DispatchMessage(&message);
        }
    }

    static std::vector<std::string> Calls() { return shell_test::Calls(); }

    bool m_started = false;
    int m_status = -1;

private:
    std::unique_ptr<testing_support::ScopedGameFolder> m_gameFolder;
};

// The shell started windowed and active on a fake clock, played a 16 ms frame at a
// time, with clicks sent through the window procedure as the mouse gives them.
class PlayingShellTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(StartPlaying());
    }
    void TearDown() override
    {
        sys::UseRealClock();
        ShellTest::TearDown();
    }

    // Starts the shell windowed and active on the fake clock; false when it did not
    // start. A test that writes files the start reads overrides SetUp and calls it.
    bool StartPlaying()
    {
        if (!Start())
            return false;
        g_GameState->options.fullScreen = 0;
        IsAppActive = true;
        sys::SetFakeClock(1000);
        ResetFrameClock();
        return true;
    }

    // One frame of fake time; the video workers then catch up with it, so a movie ends
    // after the same frames however busy the machine is.
    static void Frame()
    {
        sys::AdvanceFakeClock(16);
        RunFrameLoop(1);
        if (VideoManager)
            VideoManager->WaitForDecoding();
    }
    static void Click(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        sys::SendMessage(GameWindow, sys::WM_LBUTTONDOWN, 0, 0);
        sys::SendMessage(GameWindow, sys::WM_LBUTTONUP, 0, 0);
    }

    // Nothing runs and the player may act.
    static bool Idle() { return g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy(); }
    // Frames until the player may act (at most ten seconds); a suite that must check
    // more, or click on through lines, puts its own in.
    virtual void Settle()
    {
        for (int i = 0; i < 600 && !Idle(); ++i)
            Frame();
    }
    static std::string Current() { return g_CurrentScene ? g_CurrentScene->identifier : std::string(); }
    void ClickAt(int x, int y)
    {
        Click(x, y);
        Settle();
    }
    // A click on the middle of the current scene's object found by the text; false
    // when there is none.
    bool ClickOn(const char* text)
    {
        CGameObject* found = g_CurrentScene ? g_CurrentScene->FindObject(text, 0, 0) : nullptr;
        if (!found)
            return false;
        ClickAt((found->m_hitRect.left + found->m_hitRect.right) / 2, (found->m_hitRect.top + found->m_hitRect.bottom) / 2);
        return true;
    }
    // To the main menu as the game's start goes there. Without a sound device the menu
    // says so first; Enter closes that message.
    void ToMainMenu()
    {
        g_EventLoop->AddEvents("scene change menu_main, fade in, action profiles", nullptr);
        Settle();
        if (Current() == "scenes\\ui\\ui_ok.slm") {
            sys::SendMessage(GameWindow, sys::WM_CHAR, 13, 0);
            Settle();
        }
    }
};

// The shell with its sound mixed offline at the rate: the test renders the mix itself.
template <int Rate>
class OfflineSoundShellTest : public ShellTest {
protected:
    static constexpr int kMixRate = Rate;
    static constexpr int kMixBlock = Rate / 60; // output frames of one 60 Hz game frame

    void SetUp() override
    {
        audio::SetOfflineMode(true, Rate);
        ShellTest::SetUp();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        audio::SetOfflineMode(false);
    }
};

// The sample's interface texts, as the boxes show them.
inline std::string SampleText(const char* key)
{
    std::unique_ptr<CFileCache> cache;
    if (!g_FileCache)
        cache = testing_support::MakeInstalled<CFileCache>();
    std::vector<InterfaceRow> rows;
    EXPECT_TRUE(ReadInterfaceTable("text\\interface.txt", rows));
    for (const InterfaceRow& row : rows) {
        if (row.key == key)
            return row.text;
    }
    ADD_FAILURE() << "the sample has no text " << key;
    return "";
}

} // namespace shell_fixture
