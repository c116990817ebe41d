// The display device: creation with the presentation parameters, the gamma ramp,
// loss recovery with the release and restore fan-outs and the full-screen toggle.
#include "app/display.h"

#include <algorithm>

#include "app/shell.h"
#include "app/shelltrace.h"
#include "backend/sys/window.h"
#include "base/warning.h"
#include "scene/scenemanager.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

// Makes, resets and releases the graphics device, and keeps the window's style and size in step
// with the screen mode. CreateD3D fills PresentParams, and both RecoverLostDevice and
// ToggleFullscreen hand it to Reset again, the toggle after changing its mode fields. Each Reset
// comes after AppLostDevice has told the parts to let go, and AppResetDevice follows only when it
// succeeds. IsDeviceLost, which the frame loop sets when a present fails, starts the recovery and
// blocks the toggle.
gfx::CDirect3D* Direct3D = nullptr;
gfx::PresentParameters PresentParams;

namespace {

// Full screen presents at once; a window waits for the vertical blank.
void SetPresentMode(bool fullScreen)
{
    // Only these four fields depend on the mode; the buffer size, format and count stay as
    // CreateD3D set them.
    PresentParams.windowed = !fullScreen;
    PresentParams.swapEffect = fullScreen ? gfx::SwapEffect::Flip : gfx::SwapEffect::Discard;
    PresentParams.presentationInterval =
        fullScreen ? gfx::PresentInterval::Immediate : gfx::PresentInterval::Default;
    PresentParams.fullScreenRefreshRateInHz = 0;
}

struct DeviceFailure {
    gfx::Result result;
    const char* why;
};

constexpr DeviceFailure kDeviceFailures[] = {
    {gfx::Result::OutOfVideoMemory, "out of video memory"},
    {gfx::Result::NotAvailable, "not available"},
    {gfx::Result::InvalidCall, "an invalid call"},
};

void NoteCreateDeviceFailure(gfx::Result result)
{
    // Stays in place for a result the table does not list, so a new reason needs only a new row in
    // kDeviceFailures.
    const char* why = "another error";
    for (const DeviceFailure& failure : kDeviceFailures) {
        if (failure.result == result)
            why = failure.why;
    }
    DebugNote(WarnArea::kGraphics, "the display device cannot be made: %s", why);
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
    // The adjusted rectangle includes the frame, so its left and top may lie below zero; only the
    // differences give the outer size.
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Centres the outer window: on a 1920x1080 desktop, a 1040x807 window gets x = 440 and y =
    // 136. A window larger than the desktop gets a negative position.
    const int x = (sys::GetSystemMetrics(sys::SM_CXSCREEN) - width) / 2;
    const int y = (sys::GetSystemMetrics(sys::SM_CYSCREEN) - height) / 2;
    return {x, y, x + width, y + height};
}

// On failure, returns false and leaves in place what was already made; ReleaseD3D checks each
// pointer, so it can clear up after a partial start.
bool CreateD3D(sys::HWND window)
{
    Direct3D = gfx::CDirect3D::Create();
    if (!Direct3D) {
        DebugNote(WarnArea::kGraphics, "the graphics system cannot start");
        return false;
    }

    gfx::DisplayMode desktop;
    if (Direct3D->GetAdapterDisplayMode(&desktop) != gfx::Result::Ok) {
        DebugNote(WarnArea::kGraphics, "the desktop's display mode cannot be read");
        return false;
    }

    const bool fullScreen = FullScreenOption();
    // Starts from default values, so nothing from an earlier creation remains in the fields not
    // set below.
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
        NoteCreateDeviceFailure(result);
        return false;
    }

    gfx::Caps caps;
    Device->GetDeviceCaps(&caps);
    // These shared limits come from the device itself, so they can be set only once it exists.
    MaxTextureWidth = caps.maxTextureWidth;
    MaxTextureHeight = caps.maxTextureHeight;
    DebugNote(WarnArea::kGraphics, "the display device is made: textures up to %ux%u, point sprites up to %g",
              caps.maxTextureWidth, caps.maxTextureHeight, static_cast<double>(caps.maxPointSize));
    // Needs Device, so it comes last. In a window the call changes nothing.
    SetGammaLevel(g_GameState ? g_GameState->options.gammaLevel : 5);
    return true;
}

void ReleaseD3D()
{
    // The device goes before the object that made it. Clearing both pointers makes a second call
    // harmless and lets the null checks elsewhere in this code see that the device is gone.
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
        // The clamp stops bright levels from wrapping in 16 bits. Level 7 has factor 321, so entry
        // 255 would be 81855, which the cast alone would turn into 16319; entries from 205 up stay
        // at 65535. Level 3 has factor 193 and ends at 49215.
        const uint16_t value = static_cast<uint16_t>(std::clamp(i * factor, 0, 65535));
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = value;
    }
    Device->SetGammaRamp(&ramp);
}

void RecoverLostDevice()
{
    if (!IsDeviceLost || !Device)
        return;
    // Any other answer means that a reset cannot be tried yet. AppUpdate calls this on every
    // update, so the question is simply asked again.
    if (Device->TestCooperativeLevel() != gfx::Result::DeviceNotReset)
        return;
    AppLostDevice();
    ResizeForFullscreen();
    // On failure IsDeviceLost stays set, and the next try runs AppLostDevice again. Each
    // OnLostDevice must therefore cope with a second call without a restore in between.
    if (Device->Reset(&PresentParams) != gfx::Result::Ok) {
        DebugNote(WarnArea::kGraphics, "the lost display device cannot be reset");
        return;
    }
    AppResetDevice();
    IsDeviceLost = false;
}

// Each part is optional and is skipped while its pointer is null. AppResetDevice goes through the
// same five parts in the same order, so a part added here needs its counterpart there.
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

// Call it only after Reset has returned Ok, since the parts restore their resources on the working
// device.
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
    // Only the size counts here: SWP_NOMOVE makes the call ignore the zero position, and
    // SWP_NOZORDER the null window.
    sys::SetWindowPos(GameWindow, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                      sys::SWP_NOMOVE | sys::SWP_NOZORDER | sys::SWP_NOACTIVATE);
}

void ToggleFullscreen()
{
    // A lost device cannot be reset now; the toggle would end the game.
    if (!Device || !g_GameState || IsDeviceLost)
        return;
    OptionsBlock& options = g_GameState->options;
    // Changed before the rest because FullScreenOption reads this field, and SetGammaLevel below
    // relies on it for the new mode.
    options.fullScreen = options.fullScreen ? 0 : 1;
    const bool fullScreen = options.fullScreen != 0;
    if (fullScreen) {
        sys::SetWindowLong(GameWindow, sys::GWL_EXSTYLE, sys::WS_EX_TOPMOST);
        // The style flags match those GameWindowRect passes to AdjustWindowRect for the same mode.
        // Change them together, or the client area will no longer be 1024x768.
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
        DebugNote(WarnArea::kGraphics, "the display device cannot be reset for the new screen mode; the game ends");
        IsAppActive = false;
        // RunFrameLoop tests this flag before each pass, so the loop ends after the current one.
        // The parts stay released, because AppResetDevice is skipped.
        IsAppRunning = false;
        return;
    }
    AppResetDevice();
    IsDeviceLost = false;

    if (!fullScreen) {
        const sys::RECT rect = GameWindowRect(false);
        // HWND_NOTOPMOST takes the window back out of the topmost group that full screen put it
        // in, and the centred position applies because SWP_NOMOVE is not given.
        sys::SetWindowPos(GameWindow, sys::HWND_NOTOPMOST, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, sys::SWP_SHOWWINDOW);
    }
    // Loads the ramp again after the reset on the way into full screen; on the way out it returns
    // early, as the option already says window.
    SetGammaLevel(options.gammaLevel);
    // The confinement belongs to full screen: set it on the way in, free it on the way out.
    ClipCursorToScreen();
}
