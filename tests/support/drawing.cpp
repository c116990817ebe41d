// The headless device of the drawing tests: a plain window with a device on it.
#include "support/drawing.h"

#include "backend/sys/messages.h"

namespace testing_support {

namespace {

// Handles nothing itself: every message gets the default treatment.
sys::LRESULT HeadlessWindowProc(sys::HWND window, sys::UINT message, sys::WPARAM wParam, sys::LPARAM lParam)
{
    return sys::DefWindowProc(window, message, wParam, lParam);
}

} // namespace

// Makes the window first, since the device is created on it.
CHeadlessDevice::CHeadlessDevice(bool fullScreen, int width, int height)
{
    sys::WNDCLASS windowClass;
    windowClass.windowProc = &HeadlessWindowProc;
    windowClass.className = "MarrowickHeadlessDevice";
    sys::RegisterClass(windowClass);
    const sys::DWORD style = fullScreen ? (sys::WS_VISIBLE | sys::WS_SYSMENU)
                                        : (sys::WS_VISIBLE | sys::WS_OVERLAPPEDWINDOW);
    m_window = sys::CreateWindowEx(0, windowClass.className, "headless", style, 0, 0, width, height);
    m_direct3D = gfx::CDirect3D::Create();
    // Without a window or a Direct3D object no device is asked for: Get() stays null, nothing is
    // thrown, and the destructor still gives back whichever of the two was made.
    if (!m_window || !m_direct3D)
        return;
    // The back buffer keeps this fixed size whatever width and height were passed; those size only
    // the window.
    m_parameters.backBufferWidth = gfx::kBackBufferWidth;
    m_parameters.backBufferHeight = gfx::kBackBufferHeight;
    m_parameters.backBufferFormat = gfx::Format::X8R8G8B8;
    m_parameters.backBufferCount = 2;
    m_parameters.swapEffect = fullScreen ? gfx::SwapEffect::Flip : gfx::SwapEffect::Discard;
    m_parameters.deviceWindow = m_window;
    m_parameters.windowed = !fullScreen;
    m_parameters.presentationInterval = fullScreen ? gfx::PresentInterval::Immediate : gfx::PresentInterval::Default;
    m_direct3D->CreateDevice(m_window, &m_parameters, &m_device);
}

// Undoes the constructor in reverse: the device goes before the object that created it and the
// window it was made on. Each pointer is tested because the constructor can return early.
CHeadlessDevice::~CHeadlessDevice()
{
    if (m_device)
        m_device->Release();
    if (m_direct3D)
        m_direct3D->Release();
    if (m_window)
        sys::DestroyWindow(m_window);
}

} // namespace testing_support
