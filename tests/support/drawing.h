// Drawing tests on the headless software renderer: a window with a device whose
// back buffer is read back, pixel comparison with a tolerance, and images written as test fixtures.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend/gfx/device.h"
#include "support/support.h"

namespace testing_support {

// A window with a 1024x768 client area and a device on it, for tests of drawing
// code on the headless drivers (software renderer on SDL_VIDEODRIVER=dummy, a GL
// renderer on offscreen). Windowed unless fullScreen (then it covers the desktop).
class CHeadlessDevice {
public:
    explicit CHeadlessDevice(bool fullScreen = false, int width = 1024, int height = 768);
    ~CHeadlessDevice();
    CHeadlessDevice(const CHeadlessDevice&) = delete;
    CHeadlessDevice& operator=(const CHeadlessDevice&) = delete;
    gfx::CDevice* Get() const { return m_device; }
    sys::HWND Window() const { return m_window; }
    gfx::PresentParameters& Parameters() { return m_parameters; }

private:
    sys::HWND m_window = nullptr;
    gfx::CDirect3D* m_direct3D = nullptr;
    gfx::CDevice* m_device = nullptr;
    gfx::PresentParameters m_parameters;
};

// Each channel within tolerance (the software renderer's blending rounds).
inline bool ColourNear(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

inline std::string Hex(uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", colour);
    return text;
}

// The back buffer of a headless device, read once per frame.
class BackBuffer {
public:
    explicit BackBuffer(gfx::CDevice* device) { device->ReadBackBuffer(&m_pixels); }
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= 1024 || y >= 768 || m_pixels.empty())
            return 0;
        return m_pixels[static_cast<size_t>(y) * 1024 + x] | 0xFF000000u;
    }
    // Every pixel as read (rows of 1024), to compare whole frames.
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }

private:
    std::vector<uint32_t> m_pixels;
};

// A pixel of a picture file as ARGB, 0 when the file does not load or the point lies
// outside it: what a drawing test expects at a point of a picture, read from the picture
// itself, so that the test holds whatever the picture shows there.
inline uint32_t PixelOfPicture(const std::string& file, int x, int y)
{
    SDL_Surface* loaded = IMG_Load(file.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    uint32_t pixel = 0;
    if (argb && x >= 0 && y >= 0 && x < argb->w && y < argb->h)
        pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch)[x];
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    return pixel;
}

// The same for a picture of the packed sample game, by its game path
// ("scenes\\puz\\mine\\chain.png", as an object's file name holds it).
inline uint32_t PixelOfGamePicture(const std::string& gamePath, int x, int y)
{
    std::string file = GameDir() + "/" + gamePath;
    for (char& c : file)
        c = c == '\\' ? '/' : c;
    return PixelOfPicture(file, x, y);
}

// The frame's pixel matches the picture's at the point or at one of its neighbours: a
// picture drawn at a place with a fraction may land half a pixel away.
inline bool NearPictureAround(uint32_t framePixel, const std::string& gamePath, int x, int y, int tolerance = 3)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (ColourNear(framePixel, PixelOfGamePicture(gamePath, x + dx, y + dy) | 0xFF000000u, tolerance))
                return true;
        }
    }
    return false;
}

// ARGB pixels written as a PNG with alpha (colour type 6) or, opaque, without.
inline bool SavePng(const std::string& file, int width, int height, const std::vector<uint32_t>& argb,
                    bool alpha)
{
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb.data()), width,
                                                             height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!source)
        return false;
    SDL_Surface* converted =
        SDL_ConvertSurfaceFormat(source, alpha ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(source);
    if (!converted)
        return false;
    const bool ok = IMG_SavePNG(converted, file.c_str()) == 0;
    SDL_FreeSurface(converted);
    return ok;
}

// Two bytes, little-endian.
inline void Le16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8 & 0xFF);
}

// A TGA header of a type (1 colour-mapped, 2 true colour, 3 grey, 10 and 11 the
// run-length forms of 2 and 3) with an image ID of idLength bytes and a colour map of
// mapEntries entries of 24 bits (blue, green, red: entry i is 10 + i, 20 + i, 30 + i).
inline std::string TgaHeader(int type, int w, int h, int bits, int idLength = 0, int mapEntries = 0)
{
    std::string s;
    s += static_cast<char>(idLength);
    s += static_cast<char>(mapEntries > 0 ? 1 : 0);
    s += static_cast<char>(type);
    Le16(s, 0);
    Le16(s, mapEntries);
    s += static_cast<char>(mapEntries > 0 ? 24 : 0);
    s += std::string(4, '\0');
    Le16(s, w);
    Le16(s, h);
    s += static_cast<char>(bits);
    s += static_cast<char>(bits == 32 ? 8 : 0);
    s += std::string(idLength, 'i');
    for (int i = 0; i < mapEntries; ++i)
        s += std::string{static_cast<char>(10 + i), static_cast<char>(20 + i), static_cast<char>(30 + i)};
    return s;
}

inline const std::string kTgaPixel("\x10\x20\x30\x80", 4); // blue, green, red, alpha

// An uncompressed 32-bit TGA of pixels pixels (all alike) under a header of w x h.
inline std::string Tga(int w, int h, int pixels, int idLength = 0)
{
    std::string s = TgaHeader(2, w, h, 32, idLength);
    for (int i = 0; i < pixels; ++i)
        s += kTgaPixel;
    return s;
}

} // namespace testing_support
