// The display device: creation with the presentation parameters, the gamma ramp,
// loss recovery with the release and restore fan-outs and the full-screen toggle.
#include "app/display.h"

#include <algorithm>

#include "app/shell.h"
#include "app/shelltrace.h"
#include "backend/sys/window.h"
#include "files/helpers.h"
#include "scene/scenemanager.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

gfx::CDirect3D* Direct3D = nullptr;
gfx::PresentParameters PresentParams;

namespace {

// Full screen presents at once; a window waits for the vertical blank.
void SetPresentMode(bool fullScreen)
{
    PresentParams.windowed = !fullScreen;
    PresentParams.swapEffect = fullScreen ? gfx::SwapEffect::Flip : gfx::SwapEffect::Discard;
    PresentParams.presentationInterval =
        fullScreen ? gfx::PresentInterval::Immediate : gfx::PresentInterval::Default;
    PresentParams.fullScreenRefreshRateInHz = 0;
}

void LogCreateDeviceFailure(gfx::Result result)
{
    switch (result) {
    case gfx::Result::OutOfVideoMemory: WriteDebugLog("CreateDevice - Out of video memory"); break;
    case gfx::Result::NotAvailable: WriteDebugLog("CreateDevice - Not Available"); break;
    case gfx::Result::InvalidCall: WriteDebugLog("CreateDevice - Invalid Call"); break;
    default: WriteDebugLog("CreateDevice - Other Error"); break;
    }
    WriteDebugLog("CreateD3D - Device NOT Created");
}

} // namespace

bool FullScreenOption()
{
    return g_GameState && g_GameState->options.fullScreen != 0;
}

sys::RECT GameWindowRect(bool fullScreen)
{
    sys::RECT rect = {0, 0, sys::kScreenWidth, sys::kScreenHeight};
    if (fullScreen) {
        sys::AdjustWindowRect(&rect, sys::WS_VISIBLE | sys::WS_SYSMENU, false);
        return rect;
    }
    sys::AdjustWindowRect(&rect, sys::WS_VISIBLE | sys::WS_OVERLAPPEDWINDOW, false);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int x = (sys::GetSystemMetrics(sys::SM_CXSCREEN) - width) / 2;
    const int y = (sys::GetSystemMetrics(sys::SM_CYSCREEN) - height) / 2;
    return {x, y, x + width, y + height};
}

bool CreateD3D(sys::HWND window)
{
    Direct3D = gfx::CDirect3D::Create();
    if (!Direct3D) {
        WriteDebugLog("Direct3DCreate8() failed");
        return false;
    }
    WriteDebugLog("CreateD3D - Direct 3D Created");

    gfx::DisplayMode desktop;
    if (Direct3D->GetAdapterDisplayMode(&desktop) != gfx::Result::Ok) {
        WriteDebugLog("GetAdapterDisplayMode() failed");
        return false;
    }
    WriteDebugLog("CreateD3D - Got Display Mode");

    const bool fullScreen = FullScreenOption();
    PresentParams = gfx::PresentParameters();
    PresentParams.backBufferWidth = 1024;
    PresentParams.backBufferHeight = 768;
    // The back buffer is always the device's own 32-bit target, so no display mode
    // needs to be searched for a format.
    PresentParams.backBufferFormat = fullScreen ? gfx::Format::X8R8G8B8 : desktop.format;
    PresentParams.backBufferCount = 2;
    PresentParams.multiSampleType = 0;
    PresentParams.deviceWindow = window;
    PresentParams.enableAutoDepthStencil = false;
    PresentParams.autoDepthStencilFormat = gfx::Format::D16;
    SetPresentMode(fullScreen);

    const gfx::Result result = Direct3D->CreateDevice(window, &PresentParams, &Device);
    if (result != gfx::Result::Ok) {
        LogCreateDeviceFailure(result);
        return false;
    }
    WriteDebugLog("CreateD3D - Device Created");

    gfx::Caps caps;
    Device->GetDeviceCaps(&caps);
    MaxTextureWidth = caps.maxTextureWidth;
    MaxTextureHeight = caps.maxTextureHeight;
    WriteDebugLog("Max Point Sprite size = %g", static_cast<double>(caps.maxPointSize));
    SetGammaLevel(g_GameState ? g_GameState->options.gammaLevel : 5);
    return true;
}

void ReleaseD3D()
{
    if (Device) {
        Device->Release();
        Device = nullptr;
    }
    if (Direct3D) {
        Direct3D->Release();
        Direct3D = nullptr;
    }
}

void SetGammaLevel(int level)
{
    if (!Device || !FullScreenOption())
        return;
    gfx::Caps caps;
    Device->GetDeviceCaps(&caps);
    if (!caps.fullScreenGamma)
        return;
    // Level 5 gives 257, the identity; lower levels darken, higher ones brighten.
    const int factor = level * 32 + 97;
    gfx::GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        const uint16_t value = static_cast<uint16_t>(std::clamp(i * factor, 0, 65535));
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = value;
    }
    Device->SetGammaRamp(&ramp);
}

void RecoverLostDevice()
{
    if (!IsDeviceLost || !Device)
        return;
    if (Device->TestCooperativeLevel() != gfx::Result::DeviceNotReset)
        return;
    AppLostDevice();
    ResizeForFullscreen();
    if (Device->Reset(&PresentParams) != gfx::Result::Ok) {
        WriteDebugLog("Device Reset Failed");
        return;
    }
    AppResetDevice();
    IsDeviceLost = false;
}

void AppLostDevice()
{
    if (g_InventoryBar) {
        g_InventoryBar->OnLostDevice();
        ShellTrace("InventoryBar.OnLostDevice");
    }
    if (g_Interface) {
        g_Interface->OnLostDevice();
        ShellTrace("Interface.OnLostDevice");
    }
    if (g_SceneManager) {
        g_SceneManager->OnLostDevice();
        ShellTrace("SceneManager.OnLostDevice");
    }
    if (g_Dialogue) {
        g_Dialogue->OnLostDevice();
        ShellTrace("Dialogue.OnLostDevice");
    }
    if (g_Tutorial) {
        g_Tutorial->OnLostDevice();
        ShellTrace("Tutorial.OnLostDevice");
    }
}

void AppResetDevice()
{
    if (g_InventoryBar) {
        g_InventoryBar->OnResetDevice();
        ShellTrace("InventoryBar.OnResetDevice");
    }
    if (g_Interface) {
        g_Interface->OnResetDevice();
        ShellTrace("Interface.OnResetDevice");
    }
    if (g_SceneManager) {
        g_SceneManager->OnResetDevice();
        ShellTrace("SceneManager.OnResetDevice");
    }
    if (g_Dialogue) {
        g_Dialogue->OnResetDevice();
        ShellTrace("Dialogue.OnResetDevice");
    }
    if (g_Tutorial) {
        g_Tutorial->OnResetDevice();
        ShellTrace("Tutorial.OnResetDevice");
    }
}

void ResizeForFullscreen()
{
    const sys::RECT rect = GameWindowRect(true);
    sys::SetWindowPos(GameWindow, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                      sys::SWP_NOMOVE | sys::SWP_NOZORDER | sys::SWP_NOACTIVATE);
}

void ToggleFullscreen()
{
    // A lost device cannot be reset now; the toggle would end the game.
    if (!Device || !g_GameState || IsDeviceLost)
        return;
    OptionsBlock& options = g_GameState->options;
    options.fullScreen = options.fullScreen ? 0 : 1;
    const bool fullScreen = options.fullScreen != 0;
    if (fullScreen) {
        sys::SetWindowLong(GameWindow, sys::GWL_EXSTYLE, sys::WS_EX_TOPMOST);
        sys::SetWindowLong(GameWindow, sys::GWL_STYLE, sys::WS_VISIBLE | sys::WS_SYSMENU);
    } else {
        sys::SetWindowLong(GameWindow, sys::GWL_EXSTYLE, 0);
        sys::SetWindowLong(GameWindow, sys::GWL_STYLE, sys::WS_VISIBLE | sys::WS_OVERLAPPEDWINDOW);
    }
    SetPresentMode(fullScreen);

    AppLostDevice();
    if (fullScreen)
        ResizeForFullscreen();
    if (Device->Reset(&PresentParams) != gfx::Result::Ok) {
        WriteDebugLog("Device reset failed after fullscreen toggle");
        IsAppActive = false;
        IsAppRunning = false;
        return;
    }
    AppResetDevice();
    IsDeviceLost = false;

    if (!fullScreen) {
        const sys::RECT rect = GameWindowRect(false);
        sys::SetWindowPos(GameWindow, sys::HWND_NOTOPMOST, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, sys::SWP_SHOWWINDOW);
    }
    SetGammaLevel(options.gammaLevel);
    // The confinement belongs to full screen: set it on the way in, free it on the way out.
    ClipCursorToScreen();
}
