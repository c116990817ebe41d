// The packed sample run through the real shell, frame loop and window procedure on a
// fake clock, windowed, with the sound mixed offline: players written into the
// test's save folder before start-up, the main menu reached with its profile check,
// and the dialog popups driven by clicks and typed characters as the player gives
// them. The save folder's files are read back byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/shell_fixture.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/support.h"
#include "ui/interface.h"

namespace dialog_test {

constexpr size_t kHintOffset = 290;
constexpr size_t kSkipOffset = 291;

inline const char* const kProfilesScene = "scenes\\ui\\ui_profiles.slm";
inline const char* const kNameScene = "scenes\\ui\\ui_name.slm";
inline const char* const kOptionsScene = "scenes\\ui\\ui_options.slm";
inline const char* const kMenuScene = "scenes\\menu\\menu_main.slm";

// A player's file: the name, its last location, and its charges.
inline std::string PlayerFile(const std::string& name, int hint = 0, int skip = 0, const char* location = "")
{
    std::string bytes(sizeof(ProfileRecord), '\0');
    std::memcpy(&bytes[0], name.data(), name.size());
    std::memcpy(&bytes[16], location, std::strlen(location));
    bytes[kHintOffset] = static_cast<char>(hint);
    bytes[kSkipOffset] = static_cast<char>(skip);
    return bytes;
}

// The options as their file holds them: the slot, both volumes, windowed, gamma 5 and
// the game's own cursor unless told otherwise.
inline std::string OptionsFile(int slot, int music = 5, int sound = 7, int fullScreen = 0, int cursor = 1)
{
    std::string bytes(16, '\0');
    bytes[0] = static_cast<char>(slot);
    bytes[1] = static_cast<char>(music);
    bytes[2] = static_cast<char>(sound);
    bytes[3] = static_cast<char>(fullScreen);
    bytes[4] = 5;
    bytes[5] = static_cast<char>(cursor);
    return bytes;
}

class DialogFixture : public shell_fixture::OfflineSoundShellTest<22050> {
protected:
    void TearDown() override
    {
        sys::UseRealClock();
        OfflineSoundShellTest::TearDown();
    }

    static std::string SaveFolder()
    {
        return std::string(std::getenv("XDG_DATA_HOME")) + "/Quenbury/" + shell_fixture::SampleText("title");
    }
    static std::string SlotPath(int slot) { return SaveFolder() + "/slot" + std::to_string(slot) + ".slm"; }
    static std::string OptionsPath() { return SaveFolder() + "/options.slm"; }
    // A slot's file, or "" when it is gone.
    static std::string SlotBytes(int slot)
    {
        return testing_support::PathExists(SlotPath(slot)) ? testing_support::ReadFile(SlotPath(slot)) : "";
    }

    // Starts the game on the save folder as it stands and goes to the main menu, whose
    // profile check runs; the splash is skipped.
    void StartAtMenu()
    {
        ASSERT_TRUE(Start());
        IsAppActive = true;
        sys::SetFakeClock(1000);
        ResetFrameClock();
        g_EventLoop->ClearEvents();
        g_EventLoop->AddEvents("scene change menu_main, fade in, action profiles", nullptr);
        Settle();
    }

    void Frame()
    {
        sys::AdvanceFakeClock(16);
        RunFrameLoop(1);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    static bool Idle() { return g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy(); }
    // Frames until nothing runs and the player may act (at most ten seconds).
    void Settle()
    {
        for (int i = 0; i < 625 && !Idle(); ++i)
            Frame();
        ASSERT_TRUE(Idle()) << "still busy in " << Current();
    }
    static std::string Current() { return g_CurrentScene ? g_CurrentScene->identifier : std::string(); }

    // The mouse moved there over the window (an event as the window system sends
    // it), and a frame run, which hands it to the window procedure.
    void MoveTo(int x, int y)
    {
        sys::InjectMouseMove(x, y);
        Frame();
        EXPECT_EQ(MouseX, static_cast<float>(x));
        EXPECT_EQ(MouseY, static_cast<float>(y));
    }
    static void Press(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        sys::SendMessage(GameWindow, sys::WM_LBUTTONDOWN, 0, 0);
    }
    static void Release() { sys::SendMessage(GameWindow, sys::WM_LBUTTONUP, 0, 0); }
    static void Click(int x, int y)
    {
        Press(x, y);
        Release();
    }
    // A click in the middle of the current scene's object (a file name or a hot
    // spot's name), then frames until the game is idle again.
    void ClickObject(const char* name)
    {
        CGameObject* object = g_CurrentScene ? g_CurrentScene->FindObject(name, 0, 0) : nullptr;
        ASSERT_NE(object, nullptr) << name << " in " << Current();
        const Rect& r = object->m_hitRect;
        Click(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
        Settle();
    }
    // Typed characters, each as the window procedure receives it.
    static void Type(const std::string& text)
    {
        for (const char c : text)
            sys::SendMessage(GameWindow, sys::WM_CHAR, static_cast<unsigned char>(c), 1);
    }

    // The frame last drawn, saved as NAME.png with MARROWICK_SCREENSHOTS set to a folder.
    static testing_support::BackBuffer Look(const char* name)
    {
        if (const char* folder = std::getenv("MARROWICK_SCREENSHOTS"); folder && *folder) {
            std::vector<uint32_t> pixels;
            if (Device->ReadBackBuffer(&pixels))
                testing_support::SavePng(std::string(folder) + "/" + name + ".png", 1024, 768, pixels, false);
        }
        return testing_support::BackBuffer(Device);
    }

    template <class Screen>
    static Screen* ScreenOf()
    {
        return g_CurrentScene ? dynamic_cast<Screen*>(g_CurrentScene->screen.get()) : nullptr;
    }
};

} // namespace dialog_test
