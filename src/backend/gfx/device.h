// The display device: what the game asks of a Direct3D 9 device, over an
// SDL_Renderer. Everything is drawn into one 1024x768 back buffer; Present copies it
// to the window, scaled to fit with black bars (letterboxing), applying the
// full-screen gamma ramp on the way.
//
// The back buffer is a render target texture of a GPU renderer, copied to the
// window by the GPU. Where drawing happens on the processor anyway (no GPU renderer,
// SDL's software renderer asked for, or a GL that rasterises on the processor, as
// under Xvfb) it is a surface of the device's own that a software renderer draws
// into, and Present scales it into the window's surface itself (gfx/stretch.h), at
// a small share of what SDL's scaled copy costs. There a frame's draws are kept
// (gfx/drawlist.h) and drawn at Present (or a read-back) only where they differ from
// the last frame's, and only the rows that changed go to the window: a still screen
// costs its update and the comparison, a video only its own rectangle.
//
// For the backend's drawing modules (textures, sprite batch, triangles, fonts):
// - Draw through Draws(): the back buffer is the renderer's target (always, except
//   inside Present). Coordinates are logical screen pixels, 0..1023 x
//   0..767; nothing else is set up on the renderer (no SDL viewport, no logical
//   size, no scale). Whoever draws with SDL directly takes GetRenderer(), which
//   draws what is kept first and has the next frame drawn whole.
// - The viewport is a clip rectangle in absolute screen pixels (SDL's clip
//   rectangle): drawing keeps its coordinates and is cut to it. Geometry with its
//   own projection (particles, emitters) is no different: the projection spans the
//   whole back buffer and the viewport only cuts it.
// - The back buffer stays opaque (alpha 255, as an X8R8G8B8 surface): draw into
//   it with SDL_BLENDMODE_BLEND, _ADD or _MOD, never copy alpha into it with
//   SDL_BLENDMODE_NONE; the gamma pass relies on it.
// - The device sets the renderer's draw colour and blend modes as it needs them
//   (Clear, Present); set your own before each draw.
// - Call CanDraw() before drawing: it is false while the device is lost or its
//   window is gone (D3D drew nothing then either and reported no error).
// - A texture whose pixels change, or that goes, tells the device first
//   (BeforeTextureChange), and carries a new generation after a change: a kept draw
//   reads the pixels it was given, and the next frame's draw of it differs.
// - The renderer can be re-created by Reset (after SDL_RENDER_DEVICE_RESET, or a
//   test asking for it). Never keep the renderer across frames, and
//   register every object that holds SDL textures as a CDeviceResource: it is told
//   before the renderer goes (destroy the SDL textures then) and after the new
//   one exists (re-create them from the pixels kept on the CPU side).
// - Objects that D3D keeps in its default pool (vertex buffers, sprite batches,
//   fonts) must be released by their owners before Reset: each counts itself with
//   AddDefaultPoolObject/ReleaseDefaultPoolObject, and Reset fails with
//   Result::InvalidCall while any is alive, as D3D's did.
// - Caps::maxTextureWidth/Height are SDL's limits; the software renderer's 0 (no
//   limit) is reported as kLargeTextureSize.
// - The default presentation interval waits for the vertical blank. Many renderers
//   cannot (the software one, a GL one under Xvfb, a driver ignoring the request), so
//   Present stands in for the wait: it returns no sooner than a refresh period of the
//   window's display (60 Hz when unknown), less a slack, after the previous one. A
//   renderer that did wait is a period on already and is not held further. The
//   immediate interval returns at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "backend/gfx/stretch.h"
#include "backend/sys/window.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace gfx {

class CDrawList;

constexpr uint32_t kBackBufferWidth = 1024;
constexpr uint32_t kBackBufferHeight = 768;
constexpr uint32_t kLargeTextureSize = 16384;

enum class Result {
    Ok,
    DeviceLost,       // lost; not yet ready to be reset
    DeviceNotReset,   // lost and ready: call Reset
    InvalidCall,      // a call out of order, or a Reset refused
    NotAvailable,     // no device of that kind
    OutOfVideoMemory,
};

enum class Format { Unknown, X8R8G8B8, A8R8G8B8, D16 };
enum class SwapEffect { Discard, Flip };
enum class PresentInterval { Default, Immediate }; // Default waits for the vertical blank

// The presentation parameters; CreateDevice and Reset apply them. A device ignores
// the members that have no meaning here (formats, buffer count, multisampling,
// depth buffer, refresh rate) beyond keeping them.
struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;
    SwapEffect swapEffect = SwapEffect::Discard;
    sys::HWND deviceWindow = nullptr;
    bool windowed = true; // false: the window covers the desktop
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = Format::Unknown;
    uint32_t fullScreenRefreshRateInHz = 0;
    PresentInterval presentationInterval = PresentInterval::Default;
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    Format format = Format::Unknown;
};

struct Caps {
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    bool fullScreenGamma = false; // a gamma ramp takes effect in full screen
    float maxPointSize = 0.0f;
};

// Absolute screen pixels; depths are kept, not used (there is no depth buffer).
struct Viewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// 16-bit output per 8-bit input and channel. Drawn on the processor, input i shows as
// entry i / 256. On a GPU only linear ramps (entry i = i x factor, capped at 65535)
// are reproduced, exactly to within one unit of that.
struct GammaRamp {
    uint16_t red[256] = {};
    uint16_t green[256] = {};
    uint16_t blue[256] = {};
};

// A backend object holding SDL objects of the renderer.
class CDeviceResource {
public:
    virtual ~CDeviceResource() = default;
    // The renderer is about to be destroyed: destroy the SDL textures now.
    virtual void OnRendererLost() = 0;
    // A new renderer exists: re-create the SDL textures.
    virtual void OnRendererRestored() = 0;
};

class CDevice;

// The display system: the desktop mode and device creation.
class CDirect3D {
public:
    // Null when there is no video system.
    static CDirect3D* Create();
    void Release();

    Result GetAdapterDisplayMode(DisplayMode* mode) const;
    // A device presenting into the window; fills *device on success.
    Result CreateDevice(sys::HWND window, const PresentParameters* parameters, CDevice** device);

private:
    CDirect3D() = default;
    ~CDirect3D() = default;
};

class CDevice {
public:
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;
    // Destroys the renderer (telling the registered resources) and lets the window go.
    void Release();

    // --- The calls the game makes ---
    // Ok; DeviceLost while lost and not yet resettable; DeviceNotReset once Reset may succeed.
    Result TestCooperativeLevel();
    // Applies the parameters (full screen or window, vertical blank), restores the
    // full viewport and a black back buffer, and ends a loss. Fails with
    // DeviceLost while still lost and InvalidCall while default-pool objects live.
    Result Reset(const PresentParameters* parameters);
    // Fills the viewport with the colour (0xAARRGGBB; alpha is written as 255).
    Result Clear(uint32_t color);
    Result BeginScene(); // InvalidCall when a scene is open already
    Result EndScene();   // InvalidCall when none is open
    // Shows the back buffer: DeviceLost while lost (nothing shown), Ok (nothing
    // done) when the window has been destroyed.
    Result Present();
    Result GetViewport(Viewport* viewport) const;
    // InvalidCall when the rectangle does not lie inside the back buffer.
    Result SetViewport(const Viewport* viewport);
    void GetDeviceCaps(Caps* caps) const;
    void SetGammaRamp(const GammaRamp* ramp);
    void GetGammaRamp(GammaRamp* ramp) const;

    // --- Injected faults (see SetCreateDeviceResult below) ---
    // Loses the device now: Present reports DeviceLost; TestCooperativeLevel reports
    // DeviceLost stillLostTests more times, then DeviceNotReset; the next failingResets
    // Resets fail; when recreateRenderer is set, the Reset that succeeds destroys and
    // re-creates the SDL renderer (as after SDL_RENDER_DEVICE_RESET).
    void SimulateLoss(int stillLostTests, int failingResets, bool recreateRenderer);
    // The next count Resets fail (InvalidCall), lost or not.
    void FailNextResets(int count);

    // --- For the backend's drawing modules ---
    // The frame's draws (backend/gfx/drawlist.h): every draw goes through them.
    CDrawList* Draws() const { return m_draws.get(); }
    // The viewport as SDL's clip rectangle in *clip, or null for the whole buffer.
    const SDL_Rect* ViewportClip(SDL_Rect* clip) const;
    // The renderer that textures are made for.
    SDL_Renderer* TextureRenderer() const { return m_renderer; }
    // A texture of this renderer is about to change its pixels or to go.
    void BeforeTextureChange(const SDL_Texture* texture);
    // For drawing with SDL directly (tests, benchmarks): the draws kept so far are drawn
    // first, and the next frame is drawn whole, since its picture is no longer known.
    SDL_Renderer* GetRenderer();
    // Ends the frame as Present does, without showing it (benchmarks time frames so):
    // what is kept is drawn, and the next frame is set against this one.
    void FinishFrame();
    // Drawn on the processor, frames are kept (the default) or every draw goes to the
    // renderer at once, as on a GPU renderer; benchmarks set the two side by side.
    void KeepFrames(bool keep);
    bool CanDraw() const;
    bool IsInScene() const { return m_inScene; }
    bool IsLost() const;
    // The viewport as x, y, width, height in screen pixels.
    void GetViewportRect(int* x, int* y, int* width, int* height) const;
    void AddResource(CDeviceResource* resource);
    void RemoveResource(CDeviceResource* resource);
    void AddDefaultPoolObject() { ++m_defaultPoolObjects; }
    void ReleaseDefaultPoolObject() { --m_defaultPoolObjects; }
    int GetDefaultPoolCount() const { return m_defaultPoolObjects; }
    // The back buffer's pixels as 0xAARRGGBB, row by row (1024 x 768); false
    // when it cannot be read.
    bool ReadBackBuffer(std::vector<uint32_t>* pixels);

private:
    friend class CDirect3D;
    enum class State { Operational, Lost, NotReset };

    CDevice();
    ~CDevice();
    bool CreateRenderer();
    // The draw list over the renderer, keeping frames when they are kept.
    std::unique_ptr<CDrawList> MakeDrawList() const;
    void DestroyRenderer();
    bool CreateBackBuffer();
    bool ApplyPresentation(const PresentParameters& parameters);
    void ApplyViewport();
    void FoldPendingLoss();
    void CopyToWindow();
    // changed: the back buffer differs from the picture the window shows.
    void StretchToWindowSurface(bool changed);
    void TakeRefreshRate(SDL_Window* window);
    void WaitForVerticalBlank();
    bool WindowAlive() const;
    static int EventWatch(void* device, SDL_Event* event);

    sys::HWND m_window = nullptr;
    PresentParameters m_parameters;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_backBuffer = nullptr; // on a GPU renderer
    SDL_Surface* m_surface = nullptr;    // drawn on the processor: the renderer's own target
    SDL_Surface* m_converted = nullptr;  // the scaled picture, for a window surface of another format
    CStretch m_stretch;
    std::unique_ptr<CDrawList> m_draws;
    std::vector<RowSpan> m_changedRows; // the back buffer's rows the frame may have changed
    std::vector<RowSpan> m_writtenRows; // the target rows the last stretch wrote
    std::atomic<bool> m_windowResized{false}; // from the SDL event watch: the window's pixels are new or lost
    bool m_showWhole = true; // the next present shows the whole picture (a reset, a new gamma ramp)
    bool m_keepFrames = true;
    Viewport m_viewport;
    GammaRamp m_gamma;
    State m_state = State::Operational;
    bool m_inScene = false;
    bool m_recreateRenderer = false;
    int m_stillLostTests = 0;   // TestCooperativeLevel calls that still report DeviceLost
    int m_failingResets = 0;    // Resets that are still to fail
    std::atomic<int> m_pendingLoss{0}; // from the SDL event watch: 1 targets lost, 2 device reset
    int m_defaultPoolObjects = 0;
    std::vector<CDeviceResource*> m_resources;
    uint32_t m_presentSpacing = 15;  // ms: the least time between two presents that wait for the blank
    uint32_t m_lastPresent = 0;      // millisecond clock when the last of them returned
    bool m_hasPresented = false;
};

// Injected faults and capabilities, so that the recovery paths can be driven on
// demand (SDL loses a renderer only when the driver does), and the presents, which
// cannot be seen on a headless driver, can be counted and looked at.
//
// The next CreateDevice fails with this result (Result::Ok: succeed again).
void SetCreateDeviceResult(Result result);
// The next BeginScene fails.
void FailNextBeginScene();
// Overrides the maximum texture size the caps report (0: the renderer's).
void SetMaxTextureSize(uint32_t size);
// Reports a device without full-screen gamma (true: the default, with it).
void SetFullScreenGammaCap(bool available);
// Presents counted since the last reset of the counter.
int GetPresentCount();
void ResetPresentCount();
// The window rows the last present sent to the display, from *first up to *end (both
// 0 when it sent none, the picture being the one shown already).
void GetLastPresentedRows(int* first, int* end);
// Keeps a copy of each presented window picture (0xAARRGGBB, the window's output
// size, bars included), taken just before it is shown.
void CapturePresentedFrames(bool capture);
bool GetPresentedFrame(std::vector<uint32_t>* pixels, int* width, int* height);

} // namespace gfx
