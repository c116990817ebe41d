// The frame loop: every waiting message first, then one update and one render per
// empty queue while the game is active and not paused; otherwise the loop waits for
// the next message without using the processor.
#include "app/display.h"
#include "app/shell.h"
#include "app/shelltrace.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "backend/video/videomanager.h"
#include "base/warning.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/tutorial.h"

namespace {

void RunFrame()
{
    FrameNow = sys::TimeGetTime();
    // The unsigned difference stays right when the 32-bit clock wraps.
    AppUpdate(static_cast<float>(static_cast<uint32_t>(FrameNow - FrameLast)) * 0.001f);
    FrameLast = FrameNow;
    AppRender();
    if (Device && Device->Present() == gfx::Result::DeviceLost)
        IsDeviceLost = true;
}

} // namespace

void RunFrameLoop(int frameLimit)
{
    int frames = 0;
    sys::MSG message;
    while (IsAppRunning) {
        // A paused game waits as an inactive one does: no frame can run until a
        // message (the resuming click) arrives.
        const bool waiting = !IsAppActive || IsAppPaused;
        const bool taken = waiting ? sys::GetMessage(&message) : sys::PeekMessage(&message);
        if (taken && message.message == sys::WM_QUIT) {
            DebugNote(WarnArea::kApp, "the quit message ends the frame loop");
            IsAppRunning = false;
        } else if (taken) {
            sys::TranslateMessage(&message);
            sys::DispatchMessage(&message);
        } else if (waiting) {
            break; // only a test's time limit ends a wait without a message
        } else {
            RunFrame(); // active and not paused, and no message came to change that
            if (frameLimit > 0 && ++frames >= frameLimit)
                break;
        }
    }
}

void AppUpdate(float dt)
{
    TotalTime += dt;
    if (g_SceneManager) {
        g_SceneManager->Update(dt);
        ShellTrace("SceneManager.Update");
    }
    if (g_Dialogue) {
        g_Dialogue->Update(dt);
        ShellTrace("Dialogue.Update");
    }
    if (g_Tutorial) {
        g_Tutorial->Update(dt);
        ShellTrace("Tutorial.Update");
    }
    if (g_EventLoop) {
        g_EventLoop->Update(dt);
        ShellTrace("EventLoop.Update");
    }
    if (g_Interface) {
        g_Interface->Update(dt);
        ShellTrace("Interface.Update");
    }
    if (VideoManager) {
        VideoManager->Update(dt);
        ShellTrace("VideoManager.Update");
    }
    if (g_SoundManager) {
        g_SoundManager->Update();
        ShellTrace("SoundManager.Update");
    }
    RecoverLostDevice();
}

void AppRender()
{
    if (!Device)
        return;
    // A screen that narrowed the viewport last frame must not clip this one.
    ResetScreenViewport();
    Device->Clear(0x01000000);
    if (Device->BeginScene() != gfx::Result::Ok)
        return;
    if (g_SceneManager) {
        g_SceneManager->Render();
        ShellTrace("SceneManager.Render");
    }
    if (g_Interface) {
        g_Interface->Render();
        ShellTrace("Interface.Render");
    }
    Device->EndScene();
}

