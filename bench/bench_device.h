// A device for the drawing benchmarks: a 1024x768 window on SDL's dummy driver
// (the software renderer) unless SDL_VIDEODRIVER names another, made the game's Device.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "backend/gfx/device.h"
#include "backend/gfx/screen.h"
#include "backend/sys/messages.h"
#include "backend/sys/window.h"

class CBenchDevice {
public:
    CBenchDevice()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        sys::WNDCLASS windowClass;
        windowClass.windowProc = &Proc;
        windowClass.className = "MarrowickBench";
        sys::RegisterClass(windowClass);
        m_window = sys::CreateWindowEx(0, windowClass.className, "bench", sys::WS_VISIBLE | sys::WS_OVERLAPPEDWINDOW,
                                       0, 0, 1024, 768);
        m_direct3D = gfx::CDirect3D::Create();
        if (!m_window || !m_direct3D)
            Fail();
        m_parameters.backBufferWidth = gfx::kBackBufferWidth;
        m_parameters.backBufferHeight = gfx::kBackBufferHeight;
        m_parameters.backBufferFormat = gfx::Format::X8R8G8B8;
        m_parameters.backBufferCount = 2;
        m_parameters.deviceWindow = m_window;
        m_parameters.windowed = true;
        if (m_direct3D->CreateDevice(m_window, &m_parameters, &m_device) != gfx::Result::Ok)
            Fail();
        Device = m_device;
        gfx::Caps caps;
        m_device->GetDeviceCaps(&caps);
        MaxTextureWidth = caps.maxTextureWidth;
        MaxTextureHeight = caps.maxTextureHeight;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(m_device->GetRenderer(), &info) == 0)
            std::printf("renderer: %s\n", info.name);
    }
    ~CBenchDevice()
    {
        Device = nullptr;
        m_device->Release();
        m_direct3D->Release();
        sys::DestroyWindow(m_window);
    }
    CBenchDevice(const CBenchDevice&) = delete;
    CBenchDevice& operator=(const CBenchDevice&) = delete;

    gfx::CDevice* Get() const { return m_device; }
    // Ends the frame as a present does and runs what the renderer has queued, so that
    // a frame's time includes its drawing. As in the game, the next frame is drawn
    // again only where it differs from this one when both begin with a whole clear;
    // otherwise it is drawn whole, over this one.
    void Finish() const
    {
        m_device->FinishFrame();
        SDL_RenderFlush(m_device->TextureRenderer());
    }

private:
    static sys::LRESULT Proc(sys::HWND window, sys::UINT message, sys::WPARAM w, sys::LPARAM l)
    {
        return sys::DefWindowProc(window, message, w, l);
    }
    [[noreturn]] static void Fail()
    {
        std::fprintf(stderr, "bench: no display device\n");
        std::exit(1);
    }

    sys::HWND m_window = nullptr;
    gfx::CDirect3D* m_direct3D = nullptr;
    gfx::CDevice* m_device = nullptr;
    gfx::PresentParameters m_parameters;
};
