// The display device over SDL_Renderer: the back buffer (a target texture, or a
// surface drawn on the processor), present with letterboxing and the gamma passes
// or table, the viewport as a clip rectangle, and the lost / not-reset / reset cycle
// fed by SDL's render reset events.
#include "backend/gfx/device.h"

#include <SDL.h>

#include "backend/gfx/drawlist.h"

#include <algorithm>
#include <cstring>

#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "backend/sys/sdlwindow.h"

namespace gfx {

namespace {

enum PendingLoss { kNoLoss = 0, kTargetsLost = 1, kDeviceReset = 2 };

// The refresh rate taken when the display gives none, or one no display has.
constexpr int kUnknownRefreshRate = 60;
constexpr int kLowestRefreshRate = 24;
constexpr int kHighestRefreshRate = 1000;
// Presents that wait for the blank are spaced by this share of a period (in tenths):
// a renderer that does wait returns a period apart even where the display rounds
// its rate down (59.94 Hz given as 59), so the stand-in never holds it past a blank.
constexpr int kSpacingTenths = 9;

Result g_CreateDeviceResult = Result::Ok;
bool g_FailNextBeginScene = false;
uint32_t g_MaxTextureOverride = 0;
bool g_FullScreenGammaCap = true;
int g_PresentCount = 0;
bool g_CapturePresents = false;
std::vector<uint32_t> g_PresentedFrame;
int g_PresentedWidth = 0;
int g_PresentedHeight = 0;
int g_PresentedFirstRow = 0;
int g_PresentedEndRow = 0;

// The linear factor of one ramp channel (entry i = i x factor, capped at 65535):
// taken from the highest entry below the cap, where it is most precise.
uint32_t RampFactor(const uint16_t* ramp)
{
    for (int i = 255; i >= 1; --i) {
        if (ramp[i] < 65535)
            return (static_cast<uint32_t>(ramp[i]) + i / 2) / static_cast<uint32_t>(i);
    }
    return 65535;
}

// A ramp channel as two colour modulations: the copy scales by the factor up to
// 256/256 (identity); an additive second copy supplies what lies above it. The
// displayed 8-bit value of input i is then i x factor / 256 within one unit.
struct ChannelPasses {
    Uint8 copy;
    Uint8 add;
};

ChannelPasses PassesFor(uint32_t factor)
{
    ChannelPasses passes;
    passes.copy = factor >= 256 ? 255 : static_cast<Uint8>(factor * 255 / 256);
    passes.add = factor > 256 ? static_cast<Uint8>(std::min<uint32_t>(255, (factor - 256) * 255 / 256)) : 0;
    return passes;
}

// A GL renderer whose GL rasterises on the processor (Mesa's llvmpipe and softpipe:
// Xvfb, a machine without a graphics driver). It spends cores on each frame's passes,
// which SDL's software renderer makes in a few milliseconds of one.
bool IsProcessorGl(const SDL_RendererInfo& info)
{
    if (SDL_strncmp(info.name, "opengl", 6) != 0)
        return false;
    // The renderer's context is current once it is made.
    using GetString = const unsigned char* (*)(unsigned int name);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name)
        return false;
    for (const char* rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        if (SDL_strstr(name, rasteriser))
            return true;
    }
    return false;
}

// SDL's software renderer, or a GL one on the processor that the user did not choose.
bool DrawsOnProcessor(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    return (info.flags & SDL_RENDERER_SOFTWARE) != 0 || SDL_strcmp(info.name, "software") == 0 ||
           (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && IsProcessorGl(info));
}

// The gamma ramp as the processor applies it: each entry's high byte. Null when it
// changes nothing.
const ColourTable* TableFor(const GammaRamp& ramp, ColourTable* table)
{
    bool identity = true;
    for (int i = 0; i < 256; ++i) {
        table->red[i] = static_cast<uint8_t>(ramp.red[i] >> 8);
        table->green[i] = static_cast<uint8_t>(ramp.green[i] >> 8);
        table->blue[i] = static_cast<uint8_t>(ramp.blue[i] >> 8);
        identity = identity && table->red[i] == i && table->green[i] == i && table->blue[i] == i;
    }
    return identity ? nullptr : table;
}

} // namespace

// --- CDirect3D ---

CDirect3D* CDirect3D::Create()
{
    if (!sys::Init())
        return nullptr;
    return new CDirect3D;
}

void CDirect3D::Release()
{
    delete this;
}

Result CDirect3D::GetAdapterDisplayMode(DisplayMode* mode) const
{
    SDL_DisplayMode desktop;
    if (!mode || SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return Result::NotAvailable;
    mode->width = static_cast<uint32_t>(desktop.w);
    mode->height = static_cast<uint32_t>(desktop.h);
    mode->refreshRate = static_cast<uint32_t>(desktop.refresh_rate);
    mode->format = Format::X8R8G8B8;
    return Result::Ok;
}

Result CDirect3D::CreateDevice(sys::HWND window, const PresentParameters* parameters, CDevice** device)
{
    if (!device || !parameters)
        return Result::InvalidCall;
    *device = nullptr;
    if (g_CreateDeviceResult != Result::Ok)
        return g_CreateDeviceResult;
    if (!sys::GetSdlWindow(window))
        return Result::InvalidCall;

    CDevice* created = new CDevice;
    created->m_window = window;
    created->m_parameters = *parameters;
    created->m_parameters.deviceWindow = window;
    sys::AcquireWindow(window);
    if (!created->CreateRenderer() || !created->CreateBackBuffer() ||
        !created->ApplyPresentation(created->m_parameters)) {
        created->Release();
        return Result::NotAvailable;
    }
    created->m_viewport = {0, 0, kBackBufferWidth, kBackBufferHeight, 0.0f, 1.0f};
    created->ApplyViewport();
    for (int i = 0; i < 256; ++i) {
        const uint16_t identity = static_cast<uint16_t>(i * 257);
        created->m_gamma.red[i] = created->m_gamma.green[i] = created->m_gamma.blue[i] = identity;
    }
    SDL_AddEventWatch(&CDevice::EventWatch, created);
    *device = created;
    return Result::Ok;
}

// --- CDevice: life ---

CDevice::CDevice() = default;
CDevice::~CDevice() = default;

void CDevice::Release()
{
    SDL_DelEventWatch(&CDevice::EventWatch, this);
    DestroyRenderer();
    sys::ReleaseWindow(m_window);
    delete this;
}

bool CDevice::CreateRenderer()
{
    SDL_Window* window = sys::GetSdlWindow(m_window);
    if (!window)
        return false;
    // The first renderer that can draw into textures: a GL one on a desktop or the
    // offscreen driver, the software one on the dummy driver. Where that one draws on
    // the processor, the software renderer draws into a surface of ours instead.
    m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (m_renderer && !DrawsOnProcessor(m_renderer)) {
        m_draws = std::make_unique<CDrawList>(m_renderer, nullptr);
        return true;
    }
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    // The window's pixels then go to the display directly, not through GL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window)) {
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, kBackBufferWidth, kBackBufferHeight, 32,
                                                   SDL_PIXELFORMAT_ARGB8888);
        m_renderer = m_surface ? SDL_CreateSoftwareRenderer(m_surface) : nullptr;
        if (!m_renderer && m_surface) {
            SDL_FreeSurface(m_surface);
            m_surface = nullptr;
        }
    }
    if (!m_renderer)
        m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!m_renderer) // a GL on the processor is slow, but it draws
        m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    // Only a surface of ours keeps the pixels of the last frame for the next one.
    if (m_renderer)
        m_draws = MakeDrawList();
    return m_renderer != nullptr;
}

void CDevice::DestroyRenderer()
{
    if (!m_renderer)
        return;
    m_draws.reset(); // what the frame drew so far goes with the renderer
    // A copy: a resource may unregister itself while being told.
    const std::vector<CDeviceResource*> resources = m_resources;
    for (CDeviceResource* resource : resources)
        resource->OnRendererLost();
    if (m_backBuffer)
        SDL_DestroyTexture(m_backBuffer);
    m_backBuffer = nullptr;
    SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    m_showWhole = true;
    SDL_FreeSurface(m_surface); // after its renderer
    m_surface = nullptr;
    SDL_FreeSurface(m_converted);
    m_converted = nullptr;
}

bool CDevice::CreateBackBuffer()
{
    // Our own surface is the software renderer's default target.
    if (!m_surface && !m_backBuffer) {
        m_backBuffer = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         kBackBufferWidth, kBackBufferHeight);
        if (!m_backBuffer)
            return false;
        SDL_SetTextureBlendMode(m_backBuffer, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(m_backBuffer, SDL_ScaleModeLinear);
    }
    if (SDL_SetRenderTarget(m_renderer, m_backBuffer) != 0)
        return false;
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_draws)
        m_draws->Forget();
    return true;
}

bool CDevice::ApplyPresentation(const PresentParameters& parameters)
{
    SDL_Window* window = sys::GetSdlWindow(m_window);
    if (!window)
        return true; // a destroyed window shows nothing either way
    const bool fullScreen = !parameters.windowed;
    const bool isFullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullScreen != isFullScreen) {
        if (SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return false;
        if (!fullScreen) // without a window manager the window keeps the desktop's size
            SDL_SetWindowSize(window, static_cast<int>(kBackBufferWidth), static_cast<int>(kBackBufferHeight));
    }
    // Drawn for the size the window has now, not the one asked for: a window manager
    // may refuse full screen, or none may run to grant it.
    sys::RefreshClientSize(m_window);
    // Renderers without vertical-blank control (software) present at once; Present
    // then waits in their place.
    SDL_RenderSetVSync(m_renderer, parameters.presentationInterval == PresentInterval::Default ? 1 : 0);
    TakeRefreshRate(window);
    m_showWhole = true;
    // The monitor may power down in a window, not while the game covers the screen.
    if (fullScreen)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    return true;
}

void CDevice::TakeRefreshRate(SDL_Window* window)
{
    int rate = 0;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
        rate = mode.refresh_rate;
    if (rate < kLowestRefreshRate || rate > kHighestRefreshRate)
        rate = kUnknownRefreshRate;
    m_presentSpacing = static_cast<uint32_t>(kSpacingTenths * 100 / rate);
}

// Where the renderer returned from presenting early (it did not wait for the blank),
// sleep the rest of the spacing, so that a running game never spins a core.
void CDevice::WaitForVerticalBlank()
{
    uint32_t now = sys::TimeGetTime();
    // Unsigned: a clock set back reads as a long time, which needs no wait.
    const uint32_t elapsed = now - m_lastPresent;
    if (m_hasPresented && elapsed < m_presentSpacing) {
        sys::Sleep(m_presentSpacing - elapsed);
        now = sys::TimeGetTime();
    }
    m_lastPresent = now;
    m_hasPresented = true;
}

bool CDevice::WindowAlive() const
{
    return sys::GetSdlWindow(m_window) != nullptr;
}

int CDevice::EventWatch(void* device, SDL_Event* event)
{
    CDevice* self = static_cast<CDevice*>(device);
    if (event->type == SDL_RENDER_DEVICE_RESET)
        self->m_pendingLoss.store(kDeviceReset);
    else if (event->type == SDL_RENDER_TARGETS_RESET) {
        int expected = kNoLoss;
        self->m_pendingLoss.compare_exchange_strong(expected, kTargetsLost);
    } else if (event->type == SDL_WINDOWEVENT && (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                                  event->window.event == SDL_WINDOWEVENT_RESIZED ||
                                                  event->window.event == SDL_WINDOWEVENT_EXPOSED)) {
        // SDL makes the window's surface anew, or the display lost what it showed.
        self->m_windowResized.store(true);
    }
    return 0;
}

void CDevice::FoldPendingLoss()
{
    const int pending = m_pendingLoss.exchange(kNoLoss);
    if (pending == kNoLoss)
        return;
    if (m_state == State::Operational)
        m_state = State::Lost;
    if (pending == kDeviceReset)
        m_recreateRenderer = true;
}

// --- CDevice: the game's calls ---

Result CDevice::TestCooperativeLevel()
{
    FoldPendingLoss();
    if (m_state == State::Operational)
        return Result::Ok;
    if (m_state == State::Lost) {
        if (m_stillLostTests > 0) {
            --m_stillLostTests;
            return Result::DeviceLost;
        }
        m_state = State::NotReset;
    }
    return Result::DeviceNotReset;
}

Result CDevice::Reset(const PresentParameters* parameters)
{
    FoldPendingLoss();
    if (!parameters)
        return Result::InvalidCall;
    if (m_state == State::Lost && m_stillLostTests > 0)
        return Result::DeviceLost;
    if (m_defaultPoolObjects > 0)
        return Result::InvalidCall;
    if (m_failingResets > 0) {
        --m_failingResets;
        m_state = State::NotReset;
        return Result::InvalidCall;
    }
    m_parameters = *parameters;
    m_parameters.deviceWindow = m_window;
    m_inScene = false;

    if (m_recreateRenderer && WindowAlive()) {
        DestroyRenderer();
        if (!CreateRenderer() || !CreateBackBuffer()) {
            m_state = State::NotReset;
            return Result::NotAvailable;
        }
        const std::vector<CDeviceResource*> resources = m_resources;
        for (CDeviceResource* resource : resources)
            resource->OnRendererRestored();
    }
    m_recreateRenderer = false;
    if (m_renderer && !CreateBackBuffer()) {
        m_state = State::NotReset;
        return Result::NotAvailable;
    }
    if (m_renderer && !ApplyPresentation(m_parameters)) {
        m_state = State::NotReset;
        return Result::InvalidCall;
    }
    m_viewport = {0, 0, kBackBufferWidth, kBackBufferHeight, 0.0f, 1.0f};
    ApplyViewport();
    m_state = State::Operational;
    return Result::Ok;
}

Result CDevice::Clear(uint32_t color)
{
    if (!CanDraw())
        return Result::Ok;
    const SDL_Color colour = {static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8),
                              static_cast<Uint8>(color), 255};
    const SDL_FRect area = {static_cast<float>(m_viewport.x), static_cast<float>(m_viewport.y),
                            static_cast<float>(m_viewport.width), static_cast<float>(m_viewport.height)};
    SDL_Rect clip;
    m_draws->Fill(ViewportClip(&clip), area, colour, SDL_BLENDMODE_NONE);
    return Result::Ok;
}

Result CDevice::BeginScene()
{
    if (g_FailNextBeginScene) {
        g_FailNextBeginScene = false;
        return Result::InvalidCall;
    }
    if (m_inScene)
        return Result::InvalidCall;
    m_inScene = true;
    return Result::Ok;
}

Result CDevice::EndScene()
{
    if (!m_inScene)
        return Result::InvalidCall;
    m_inScene = false;
    return Result::Ok;
}

Result CDevice::Present()
{
    FoldPendingLoss();
    if (!m_renderer || !WindowAlive())
        return Result::Ok;
    Result result = Result::DeviceLost;
    if (m_state == State::Operational) {
        ++g_PresentCount;
        g_PresentedFirstRow = g_PresentedEndRow = 0;
        if (m_surface) {
            FinishFrame();
            StretchToWindowSurface(m_draws->TakeChanged(&m_changedRows));
        } else {
            CopyToWindow();
        }
        result = Result::Ok;
    }
    // A lost device is waited for as well: the frame loop tries to recover it each
    // frame and must not spin meanwhile. The immediate interval is paced too: our full
    // screen is a desktop window, where a present faster than the display refreshes
    // shows nothing and only burns a core.
    WaitForVerticalBlank();
    return result;
}

void CDevice::CopyToWindow()
{
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);

    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight);
    const SDL_Rect area = sys::LetterboxRect(outputWidth, outputHeight);

    // The gamma ramp belongs to full screen, as D3D's did.
    ChannelPasses red = {255, 0}, green = {255, 0}, blue = {255, 0};
    if (!m_parameters.windowed) {
        red = PassesFor(RampFactor(m_gamma.red));
        green = PassesFor(RampFactor(m_gamma.green));
        blue = PassesFor(RampFactor(m_gamma.blue));
    }
    SDL_SetTextureBlendMode(m_backBuffer, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(m_backBuffer, red.copy, green.copy, blue.copy);
    SDL_RenderCopy(m_renderer, m_backBuffer, nullptr, &area);
    if (red.add || green.add || blue.add) {
        SDL_SetTextureBlendMode(m_backBuffer, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(m_backBuffer, red.add, green.add, blue.add);
        SDL_RenderCopy(m_renderer, m_backBuffer, nullptr, &area);
        SDL_SetTextureBlendMode(m_backBuffer, SDL_BLENDMODE_NONE);
    }
    SDL_SetTextureColorMod(m_backBuffer, 255, 255, 255);

    if (g_CapturePresents && outputWidth > 0 && outputHeight > 0) {
        g_PresentedFrame.assign(static_cast<size_t>(outputWidth) * outputHeight, 0);
        if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, g_PresentedFrame.data(),
                                 outputWidth * 4) == 0) {
            g_PresentedWidth = outputWidth;
            g_PresentedHeight = outputHeight;
        } else {
            g_PresentedFrame.clear();
        }
    }
    SDL_RenderPresent(m_renderer);
    SDL_SetRenderTarget(m_renderer, m_backBuffer);
    ApplyViewport();
}

// Drawn on the processor: the back buffer scaled into the window's surface, the ramp
// applied as a table in full screen, the bars filled black. Only the rows that changed
// go to the display; where nothing changed nothing does, and the window keeps its picture.
void CDevice::StretchToWindowSurface(bool changed)
{
    SDL_Window* window = sys::GetSdlWindow(m_window);
    SDL_Surface* shown = window ? SDL_GetWindowSurface(window) : nullptr;
    // A picture not shown now is shown whole when it can be: the rows it changed are
    // known for this present only.
    if (!shown) {
        m_showWhole = m_showWhole || changed;
        return;
    }
    // Rows left alone rely on the window keeping our pixels: its surface is made anew
    // on a resize, and the display tells when it lost what the window showed.
    const bool whole =
        m_windowResized.exchange(false) || m_showWhole || (g_CapturePresents && g_PresentedFrame.empty());
    m_showWhole = false;
    if (!changed && !whole)
        return;
    SDL_RenderFlush(m_renderer); // the frame's drawing reaches our surface
    if (whole)
        m_stretch.Forget();
    // The window shows its surface from the top-left corner for its own size, which
    // is smaller than the surface where full screen was asked for and not granted.
    int width = 0, height = 0;
    sys::GetClientSize(m_window, &width, &height);
    width = std::min(width, shown->w);
    height = std::min(height, shown->h);
    const SDL_Rect area = sys::LetterboxRect(width, height);
    if (area.w <= 0 || area.h <= 0 || area.x + area.w > width || area.y + area.h > height) {
        m_showWhole = true;
        return;
    }
    const SDL_Rect bars[4] = {{0, 0, width, area.y},
                              {0, area.y + area.h, width, height - area.y - area.h},
                              {0, area.y, area.x, area.h},
                              {area.x + area.w, area.y, width - area.x - area.w, area.h}};
    for (const SDL_Rect& bar : bars) {
        if (whole && bar.w > 0 && bar.h > 0)
            SDL_FillRect(shown, &bar, SDL_MapRGB(shown->format, 0, 0, 0));
    }

    // The gamma ramp belongs to full screen, as D3D's did.
    ColourTable table;
    const ColourTable* gamma = m_parameters.windowed ? nullptr : TableFor(m_gamma, &table);
    const PixelRows source = {static_cast<uint32_t*>(m_surface->pixels), m_surface->w, m_surface->h,
                              m_surface->pitch};
    const SDL_PixelFormat* format = shown->format;
    const bool direct = format->BytesPerPixel == 4 && format->Rmask == 0xFF0000 && format->Gmask == 0xFF00 &&
                        format->Bmask == 0xFF;
    if (direct) {
        if (SDL_LockSurface(shown) != 0) {
            m_showWhole = true;
            return;
        }
        uint32_t* corner = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(shown->pixels) +
                                                       static_cast<ptrdiff_t>(area.y) * shown->pitch) + area.x;
        m_stretch.Run(source, {corner, area.w, area.h, shown->pitch}, gamma, &m_writtenRows, &m_changedRows);
        SDL_UnlockSurface(shown);
    } else {
        // Another layout: scaled as ours, then converted by SDL.
        if (m_converted && (m_converted->w != area.w || m_converted->h != area.h)) {
            SDL_FreeSurface(m_converted);
            m_converted = nullptr;
        }
        if (!m_converted) {
            m_converted = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!m_converted) {
                m_showWhole = true;
                return;
            }
            SDL_SetSurfaceBlendMode(m_converted, SDL_BLENDMODE_NONE);
        }
        m_stretch.Run(source, {static_cast<uint32_t*>(m_converted->pixels), area.w, area.h, m_converted->pitch},
                      gamma, &m_writtenRows, &m_changedRows);
        for (const RowSpan& rows : m_writtenRows) {
            SDL_Rect from = {0, rows.first, area.w, rows.end - rows.first};
            SDL_Rect place = {area.x, area.y + rows.first, area.w, rows.end - rows.first};
            SDL_BlitSurface(m_converted, &from, shown, &place);
        }
    }

    if (g_CapturePresents) {
        g_PresentedFrame.assign(static_cast<size_t>(width) * height, 0);
        if (SDL_LockSurface(shown) == 0 &&
            SDL_ConvertPixels(width, height, format->format, shown->pixels, shown->pitch,
                              SDL_PIXELFORMAT_ARGB8888, g_PresentedFrame.data(), width * 4) == 0) {
            g_PresentedWidth = width;
            g_PresentedHeight = height;
        } else {
            g_PresentedFrame.clear();
        }
        SDL_UnlockSurface(shown);
    }
    if (whole) {
        g_PresentedFirstRow = 0;
        g_PresentedEndRow = height;
        SDL_UpdateWindowSurface(window);
        return;
    }
    std::vector<SDL_Rect> rows;
    for (const RowSpan& span : m_writtenRows)
        rows.push_back({area.x, area.y + span.first, area.w, span.end - span.first});
    if (rows.empty())
        return;
    g_PresentedFirstRow = rows.front().y;
    g_PresentedEndRow = rows.back().y + rows.back().h;
    SDL_UpdateWindowSurfaceRects(window, rows.data(), static_cast<int>(rows.size()));
}

Result CDevice::GetViewport(Viewport* viewport) const
{
    if (!viewport)
        return Result::InvalidCall;
    *viewport = m_viewport;
    return Result::Ok;
}

Result CDevice::SetViewport(const Viewport* viewport)
{
    // Each side is compared with the room its corner leaves, so no sum can wrap.
    if (!viewport || viewport->width == 0 || viewport->height == 0 || viewport->x > kBackBufferWidth ||
        viewport->width > kBackBufferWidth - viewport->x || viewport->y > kBackBufferHeight ||
        viewport->height > kBackBufferHeight - viewport->y)
        return Result::InvalidCall;
    m_viewport = *viewport;
    ApplyViewport();
    return Result::Ok;
}

void CDevice::ApplyViewport()
{
    if (!m_renderer)
        return;
    if (m_viewport.x == 0 && m_viewport.y == 0 && m_viewport.width == kBackBufferWidth &&
        m_viewport.height == kBackBufferHeight) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const SDL_Rect clip = {static_cast<int>(m_viewport.x), static_cast<int>(m_viewport.y),
                           static_cast<int>(m_viewport.width), static_cast<int>(m_viewport.height)};
    SDL_RenderSetClipRect(m_renderer, &clip);
}

void CDevice::GetDeviceCaps(Caps* caps) const
{
    if (!caps)
        return;
    SDL_RendererInfo info = {};
    if (m_renderer)
        SDL_GetRendererInfo(m_renderer, &info);
    caps->maxTextureWidth = info.max_texture_width > 0 ? static_cast<uint32_t>(info.max_texture_width)
                                                       : kLargeTextureSize;
    caps->maxTextureHeight = info.max_texture_height > 0 ? static_cast<uint32_t>(info.max_texture_height)
                                                         : kLargeTextureSize;
    if (g_MaxTextureOverride)
        caps->maxTextureWidth = caps->maxTextureHeight = g_MaxTextureOverride;
    caps->fullScreenGamma = g_FullScreenGammaCap; // emulated at present time on every renderer
    caps->maxPointSize = 64.0f;
}

void CDevice::SetGammaRamp(const GammaRamp* ramp)
{
    if (!ramp)
        return;
    m_showWhole = m_showWhole || std::memcmp(&m_gamma, ramp, sizeof m_gamma) != 0;
    m_gamma = *ramp;
}

void CDevice::GetGammaRamp(GammaRamp* ramp) const
{
    if (ramp)
        *ramp = m_gamma;
}

// --- CDevice: for drawing modules ---

const SDL_Rect* CDevice::ViewportClip(SDL_Rect* clip) const
{
    if (m_viewport.x == 0 && m_viewport.y == 0 && m_viewport.width == kBackBufferWidth &&
        m_viewport.height == kBackBufferHeight)
        return nullptr;
    *clip = {static_cast<int>(m_viewport.x), static_cast<int>(m_viewport.y), static_cast<int>(m_viewport.width),
             static_cast<int>(m_viewport.height)};
    return clip;
}

void CDevice::BeforeTextureChange(const SDL_Texture* texture)
{
    if (!m_draws)
        return;
    m_draws->BeforeTextureChange(texture);
    ApplyViewport();
}

SDL_Renderer* CDevice::GetRenderer()
{
    if (m_draws) {
        m_draws->Resolve();
        m_draws->Forget();
        ApplyViewport();
    }
    return m_renderer;
}

void CDevice::FinishFrame()
{
    if (!m_draws)
        return;
    m_draws->EndFrame();
    ApplyViewport();
}

std::unique_ptr<CDrawList> CDevice::MakeDrawList() const
{
    return std::make_unique<CDrawList>(m_renderer, m_keepFrames ? m_surface : nullptr);
}

void CDevice::KeepFrames(bool keep)
{
    m_keepFrames = keep;
    if (!m_draws)
        return;
    m_draws->Resolve();
    m_draws = MakeDrawList();
    m_draws->Forget(); // whatever the old list had not shown yet is shown
    ApplyViewport();
}

bool CDevice::CanDraw() const
{
    return m_renderer && m_state == State::Operational && m_pendingLoss.load() == kNoLoss && WindowAlive();
}

bool CDevice::IsLost() const
{
    return m_state != State::Operational || m_pendingLoss.load() != kNoLoss;
}

void CDevice::GetViewportRect(int* x, int* y, int* width, int* height) const
{
    *x = static_cast<int>(m_viewport.x);
    *y = static_cast<int>(m_viewport.y);
    *width = static_cast<int>(m_viewport.width);
    *height = static_cast<int>(m_viewport.height);
}

void CDevice::AddResource(CDeviceResource* resource)
{
    if (resource && std::find(m_resources.begin(), m_resources.end(), resource) == m_resources.end())
        m_resources.push_back(resource);
}

void CDevice::RemoveResource(CDeviceResource* resource)
{
    m_resources.erase(std::remove(m_resources.begin(), m_resources.end(), resource), m_resources.end());
}

bool CDevice::ReadBackBuffer(std::vector<uint32_t>* pixels)
{
    if (!m_renderer || (!m_backBuffer && !m_surface) || !pixels)
        return false;
    if (m_draws) {
        m_draws->Resolve();
        ApplyViewport();
    }
    pixels->assign(static_cast<size_t>(kBackBufferWidth) * kBackBufferHeight, 0);
    return SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(),
                                static_cast<int>(kBackBufferWidth * 4)) == 0;
}

void SetCreateDeviceResult(Result result)
{
    g_CreateDeviceResult = result;
}

void CDevice::SimulateLoss(int stillLostTests, int failingResets, bool recreateRenderer)
{
    m_state = State::Lost;
    m_stillLostTests = stillLostTests;
    m_failingResets = failingResets;
    m_recreateRenderer = m_recreateRenderer || recreateRenderer;
}

void CDevice::FailNextResets(int count)
{
    m_failingResets = count;
}

void FailNextBeginScene()
{
    g_FailNextBeginScene = true;
}

void SetMaxTextureSize(uint32_t size)
{
    g_MaxTextureOverride = size;
}

void SetFullScreenGammaCap(bool available)
{
    g_FullScreenGammaCap = available;
}

int GetPresentCount()
{
    return g_PresentCount;
}

void ResetPresentCount()
{
    g_PresentCount = 0;
}

void GetLastPresentedRows(int* first, int* end)
{
    *first = g_PresentedFirstRow;
    *end = g_PresentedEndRow;
}

void CapturePresentedFrames(bool capture)
{
    g_CapturePresents = capture;
    if (!capture)
        g_PresentedFrame.clear();
}

bool GetPresentedFrame(std::vector<uint32_t>* pixels, int* width, int* height)
{
    if (g_PresentedFrame.empty())
        return false;
    *pixels = g_PresentedFrame;
    *width = g_PresentedWidth;
    *height = g_PresentedHeight;
    return true;
}

} // namespace gfx
