// Textures with their CPU copies, and image decoding through SDL2_image.
#include "backend/gfx/texture.h"

#include "base/warning.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace gfx {

namespace {

// Textures are made on any thread that loads pictures.
std::atomic<uint64_t> g_Generations{0};

uint64_t NextGeneration()
{
    return ++g_Generations;
}

bool IsPng(const unsigned char* d, size_t n)
{
    return n >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G';
}

// Images of the game are at most this large; larger sizes in a header are damage.
constexpr int64_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t(16) << 20;
// A progressive JPEG needs some ten scans; far more only make its decode slow.
constexpr int64_t kMostJpegScans = 100;

uint32_t BigEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t LittleEndian16(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t LittleEndian32(const unsigned char* p)
{
    return LittleEndian16(p) | LittleEndian16(p + 2) << 16;
}

// The image kinds the game reads (PNG, JPEG, BMP, TGA) and the size their header
// gives, so that no decoder is asked for a picture larger than any the game draws.
bool ProbeImage(const unsigned char* d, size_t n, const char** type, int64_t* w, int64_t* h)
{
    if (IsPng(d, n)) {
        if (n < 24)
            return false;
        *type = "PNG";
        *w = BigEndian32(d + 16);
        *h = BigEndian32(d + 20);
        return true;
    }
    if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
        *type = "JPG";
        // The first start-of-frame marker holds the size. The walk is the decoder's:
        // TEM and RST0-7 stand alone (no length), and a scan or the end before any
        // frame header means there is none. Bytes between markers, which a decoder
        // would skip, are refused here.
        size_t i = 2;
        while (i + 9 < n) {
            if (d[i] != 0xFF)
                return false;
            const unsigned char marker = d[i + 1];
            if (marker == 0xFF) {
                ++i;
                continue;
            }
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                i += 2;
                continue;
            }
            if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
                return false;
            const size_t length = size_t(d[i + 2]) << 8 | d[i + 3];
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                *h = int64_t(d[i + 5]) << 8 | d[i + 6];
                *w = int64_t(d[i + 7]) << 8 | d[i + 8];
                return true;
            }
            if (length < 2)
                return false;
            i += 2 + length;
        }
        return false;
    }
    if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
        *type = "BMP";
        // The 12-byte core header has unsigned 16-bit sizes; every later one signed
        // 32-bit sizes, a negative height meaning top-down rows.
        if (LittleEndian32(d + 14) == 12) {
            *w = LittleEndian16(d + 18);
            *h = LittleEndian16(d + 20);
            return true;
        }
        *w = static_cast<int32_t>(LittleEndian32(d + 18));
        const int32_t height = static_cast<int32_t>(LittleEndian32(d + 22));
        *h = height < 0 ? -int64_t(height) : height;
        return true;
    }
    if (n >= 18) { // TGA has no signature: its header decides
        *type = "TGA";
        *w = int64_t(d[12]) | int64_t(d[13]) << 8;
        *h = int64_t(d[14]) | int64_t(d[15]) << 8;
        return true;
    }
    return false;
}

// A JPEG's scans as its decoder meets them, up to the end marker: marker segments are
// passed over by their lengths, and entropy-coded data (or stray bytes, which the
// decoder skips too) up to the next marker; stuffed bytes, fill and restart markers
// stand alone. Each scan of a progressive picture is a pass over all its blocks, so
// their number, not the file's size, gives the decoder's time.
int64_t JpegScans(const unsigned char* d, size_t n)
{
    int64_t scans = 0;
    size_t i = 2;
    while (i + 1 < n) {
        if (d[i] != 0xFF) {
            const void* next = std::memchr(d + i, 0xFF, n - i);
            if (!next)
                break;
            i = static_cast<size_t>(static_cast<const unsigned char*>(next) - d);
            continue;
        }
        const unsigned char marker = d[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || i + 3 >= n)
            break;
        const size_t length = size_t(d[i + 2]) << 8 | d[i + 3];
        if (length < 2)
            break;
        if (marker == 0xDA)
            ++scans;
        i += 2 + length;
    }
    return scans;
}

// The pixels a TGA's data holds whole, up to the w x h its header promises (the
// decoder reads no further, and leaves what is missing empty). Uncompressed kinds
// hold a fixed size a pixel; run-length packets are walked, each one byte and one
// pixel value (a run) or its count of values (literal), so the walk costs at most the
// file's size. Kinds the decoder does not read are left to it.
int64_t TgaPixelsHeld(const unsigned char* d, size_t n, int64_t w, int64_t h)
{
    const int type = d[2];
    const bool rle = type == 9 || type == 10 || type == 11;
    if (!rle && type != 1 && type != 2 && type != 3)
        return w * h;
    const size_t bytesPerPixel = (size_t(d[16]) + 7) / 8;
    const size_t mapEntries = d[1] == 1 ? LittleEndian16(d + 5) : 0;
    size_t at = 18 + size_t(d[0]) + mapEntries * ((size_t(d[7]) + 7) / 8);
    const size_t left = at < n ? n - at : 0;
    if (!rle)
        return bytesPerPixel == 0 ? w * h : std::min<int64_t>(w * h, int64_t(left / bytesPerPixel));
    int64_t held = 0;
    while (held < w * h && at < n) {
        const size_t count = (d[at] & 0x7F) + 1;
        const bool run = (d[at] & 0x80) != 0;
        ++at;
        const size_t room = (n - at) / std::max<size_t>(bytesPerPixel, 1);
        const size_t whole = run ? (room >= 1 ? count : 0) : std::min(count, room);
        held += static_cast<int64_t>(whole);
        if (whole < count)
            break;
        at += (run ? 1 : count) * bytesPerPixel;
    }
    return std::min(held, w * h);
}

// What a header promises and the bytes cannot give, or a decode that would cost far
// more than the file's size: refused before any decoder runs, and told.
bool HoldsWhatItsHeaderSays(const char* type, const unsigned char* d, size_t n, int64_t w, int64_t h)
{
    if (std::strcmp(type, "JPG") == 0) {
        const int64_t scans = JpegScans(d, n);
        if (scans > kMostJpegScans) {
            Warn(WarnArea::kGraphics, "a JPEG of %lld scans is refused (a picture has at most %lld)",
                 static_cast<long long>(scans), static_cast<long long>(kMostJpegScans));
            return false;
        }
    } else if (std::strcmp(type, "TGA") == 0) {
        const int64_t held = TgaPixelsHeld(d, n, w, h);
        if (held < w * h) {
            Warn(WarnArea::kGraphics, "a TGA of %lldx%lld is cut short: it holds %lld of its %lld pixels; refused",
                 static_cast<long long>(w), static_cast<long long>(h), static_cast<long long>(held),
                 static_cast<long long>(w * h));
            return false;
        }
    }
    return true;
}

// The file's own format as the loaders of the Parts report it. PNG is read from its
// header, since the decoder may convert; the rest from the decoded surface.
uint32_t SourceFormat(const unsigned char* data, size_t size, const SDL_Surface* s, bool* alpha)
{
    if (data && IsPng(data, size) && size >= 26) {
        const int depth = data[24];
        const int colourType = data[25];
        switch (colourType) {
        case 6: *alpha = true; return depth == 8 ? kFormatA8R8G8B8 : 36; // A16B16G16R16
        case 4: *alpha = true; return kFormatA8L8;
        case 3: *alpha = false; return kFormatP8;
        case 0: *alpha = false; return kFormatL8;
        default: *alpha = false; return kFormatR8G8B8;
        }
    }
    const SDL_PixelFormat* f = s->format;
    if (f->palette) {
        *alpha = false;
        return kFormatP8;
    }
    if (f->BitsPerPixel == 32) {
        *alpha = f->Amask != 0;
        return *alpha ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
    }
    *alpha = f->Amask != 0;
    if (f->BitsPerPixel == 8)
        return kFormatL8;
    return kFormatR8G8B8;
}

// The layouts that the PNG and JPEG decoders give (32-bit with alpha in either byte
// order, 24-bit RGB either way), put into ARGB8888 rows exactly as SDL's conversion
// puts them (a layout without alpha becomes opaque), but straight into the picture,
// without the general blitter and a second full-size copy. False for other surfaces.
bool AppendAsArgb(SDL_Surface* surface, std::vector<uint32_t>* pixels)
{
    const uint32_t format = surface->format->format;
    if (SDL_HasColorKey(surface) || SDL_MUSTLOCK(surface) ||
        (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888 &&
         format != SDL_PIXELFORMAT_RGB24 && format != SDL_PIXELFORMAT_BGR24))
        return false;
    const int w = surface->w;
    pixels->clear();
    pixels->reserve(static_cast<size_t>(w) * surface->h);
    for (int y = 0; y < surface->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        if (format == SDL_PIXELFORMAT_ARGB8888) {
            const uint32_t* from = reinterpret_cast<const uint32_t*>(row);
            pixels->insert(pixels->end(), from, from + w);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            uint32_t argb;
            if (format == SDL_PIXELFORMAT_ABGR8888) {
                uint32_t p;
                std::memcpy(&p, row + 4 * x, 4);
                argb = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
            } else {
                const uint8_t* c = row + 3 * x;
                const bool rgb = format == SDL_PIXELFORMAT_RGB24;
                argb = 0xFF000000u | uint32_t(rgb ? c[0] : c[2]) << 16 | uint32_t(c[1]) << 8 | (rgb ? c[2] : c[0]);
            }
            pixels->push_back(argb);
        }
    }
    return true;
}

bool FillImage(SDL_Surface* surface, const unsigned char* data, size_t size, ImageData* image)
{
    if (!surface)
        return false;
    bool alpha = false;
    image->sourceFormat = SourceFormat(data, size, surface, &alpha);
    image->hasAlpha = alpha;
    image->width = surface->w;
    image->height = surface->h;
    if (AppendAsArgb(surface, &image->pixels)) {
        SDL_FreeSurface(surface);
        return image->width > 0 && image->height > 0;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!argb)
        return false;
    image->width = argb->w;
    image->height = argb->h;
    // Row by row into an empty vector: the picture is copied once and never zeroed first.
    image->pixels.clear();
    image->pixels.reserve(static_cast<size_t>(argb->w) * argb->h);
    for (int y = 0; y < argb->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        image->pixels.insert(image->pixels.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return image->width > 0 && image->height > 0;
}

// The picture decoded by the decoder of the kind its header names. SDL_image's own
// choice goes by signatures anywhere near the start, so a JPEG holding "<svg" would be
// read as a vector document by a decoder the game never means to run.
SDL_Surface* DecodeAs(const char* type, const unsigned char* data, size_t size)
{
    static const struct {
        const char* type;
        SDL_Surface* (*decode)(SDL_RWops*);
    } kDecoders[] = {{"PNG", IMG_LoadPNG_RW}, {"JPG", IMG_LoadJPG_RW}, {"BMP", IMG_LoadBMP_RW}, {"TGA", IMG_LoadTGA_RW}};
    for (const auto& decoder : kDecoders) {
        if (std::strcmp(decoder.type, type) != 0)
            continue;
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (!rw)
            return nullptr;
        SDL_Surface* surface = decoder.decode(rw);
        SDL_RWclose(rw);
        return surface;
    }
    return nullptr;
}

} // namespace

bool ReadImageSize(const unsigned char* data, size_t size, int* width, int* height)
{
    const char* type = nullptr;
    int64_t w = 0, h = 0;
    if (!data || !ProbeImage(data, size, &type, &w, &h) || w <= 0 || h <= 0 || w > kMaxImageSide ||
        h > kMaxImageSide)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool LoadImageFromMemory(const unsigned char* data, size_t size, ImageData* image)
{
    if (!data || size == 0 || size > 0x7FFFFFFF)
        return false;
    const char* type = nullptr;
    int64_t w = 0, h = 0;
    if (!ProbeImage(data, size, &type, &w, &h))
        return false;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels) {
        Warn(WarnArea::kGraphics, "an image of %lldx%lld pixels is refused",
             static_cast<long long>(w), static_cast<long long>(h));
        return false;
    }
    if (!HoldsWhatItsHeaderSays(type, data, size, w, h))
        return false;
    return FillImage(DecodeAs(type, data, size), data, size, image);
}

bool LoadImageFromFile(const std::string& hostPath, ImageData* image)
{
    SDL_RWops* rw = SDL_RWFromFile(hostPath.c_str(), "rb");
    if (!rw)
        return false;
    const Sint64 length = SDL_RWsize(rw);
    if (length <= 0 || length > 0x7FFFFFFF) {
        SDL_RWclose(rw);
        return false;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    const size_t read = SDL_RWread(rw, bytes.data(), 1, bytes.size());
    SDL_RWclose(rw);
    if (read != bytes.size())
        return false;
    return LoadImageFromMemory(bytes.data(), bytes.size(), image);
}

void PrepareImageDecoders()
{
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // SDL shares one description of each pixel layout among all surfaces of it,
    // made by the first such surface under a lock of SDL's own that the race detector
    // cannot see. Made here for the layouts the decoders give, and kept, so that the
    // decoding threads only ever find them made.
    static const bool made = [] {
        for (const uint32_t format :
             {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888,
              SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR24,
              SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_BGR565, SDL_PIXELFORMAT_ARGB1555, SDL_PIXELFORMAT_RGB555,
              SDL_PIXELFORMAT_ARGB4444})
            SDL_AllocFormat(format);
        return true;
    }();
    (void)made;
}

void ReleaseDecoderThread()
{
    SDL_TLSCleanup();
}

CTexture::CTexture(CDevice* device, int width, int height)
    : m_device(device), m_width(width), m_height(height),
      m_pixels(static_cast<size_t>(width) * height, 0), m_generation(NextGeneration())
{
    if (m_device)
        m_device->AddResource(this);
}

CTexture::CTexture(CDevice* device, int width, int height, const uint32_t* pixels, int pitch)
    : m_device(device), m_width(width), m_height(height), m_generation(NextGeneration())
{
    if (pixels)
        m_pixels.reserve(static_cast<size_t>(width) * height);
    for (int row = 0; pixels && row < height; ++row) {
        const uint32_t* from = pixels + static_cast<size_t>(row) * pitch;
        m_pixels.insert(m_pixels.end(), from, from + width);
    }
    if (m_device)
        m_device->AddResource(this);
}

CTexture::~CTexture()
{
    ReleaseNative();
    if (m_device)
        m_device->RemoveResource(this);
}

std::unique_ptr<CTexture> CTexture::Create(CDevice* device, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::unique_ptr<CTexture>(new CTexture(device, width, height));
}

std::unique_ptr<CTexture> CTexture::CreateFromPixels(CDevice* device, int width, int height,
                                                     const uint32_t* pixels, int pitch)
{
    if (!pixels || width <= 0 || height <= 0)
        return Create(device, width, height);
    // The CPU copy is built from the rows directly, without zeroing it first.
    std::unique_ptr<CTexture> texture(new CTexture(device, width, height, pixels, pitch));
    return texture;
}

std::unique_ptr<CTexture> CTexture::CreateTakingPixels(CDevice* device, int width, int height,
                                                       std::vector<uint32_t>&& pixels)
{
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height)
        return nullptr;
    std::unique_ptr<CTexture> texture(new CTexture(device, width, height, nullptr, 0));
    texture->m_pixels = std::move(pixels);
    return texture;
}

std::unique_ptr<CTexture> CTexture::CreateFromImageInMemory(CDevice* device, const unsigned char* data,
                                                            size_t size, ImageData* image)
{
    ImageData decoded;
    if (!LoadImageFromMemory(data, size, &decoded))
        return nullptr;
    std::unique_ptr<CTexture> texture =
        CreateFromPixels(device, decoded.width, decoded.height, decoded.pixels.data(), decoded.width);
    if (image)
        *image = std::move(decoded);
    return texture;
}

std::unique_ptr<CTexture> CTexture::CreateStretchedFromImageInMemory(CDevice* device, const unsigned char* data,
                                                                     size_t size, ImageData* image)
{
    ImageData decoded;
    if (!LoadImageFromMemory(data, size, &decoded))
        return nullptr;
    uint32_t maxWidth = kLargeTextureSize, maxHeight = kLargeTextureSize;
    if (device) {
        Caps caps;
        device->GetDeviceCaps(&caps);
        maxWidth = caps.maxTextureWidth;
        maxHeight = caps.maxTextureHeight;
    }
    auto powerOfTwo = [](int side, uint32_t most) {
        int64_t p = 1;
        while (p < side && p * 2 <= static_cast<int64_t>(most))
            p *= 2;
        return static_cast<int>(std::max<int64_t>(p, std::min<int64_t>(side, most)));
    };
    const int width = powerOfTwo(decoded.width, maxWidth), height = powerOfTwo(decoded.height, maxHeight);
    std::unique_ptr<CTexture> texture;
    if ((width == decoded.width && height == decoded.height) || int64_t(width) * height > kMaxImagePixels) {
        texture = CreateFromPixels(device, decoded.width, decoded.height, decoded.pixels.data(), decoded.width);
    } else {
        // Each texel takes the picture's pixel under its centre.
        std::vector<uint32_t> stretched(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const int64_t sy = (int64_t(2 * y + 1) * decoded.height) / (int64_t(2) * height);
            const uint32_t* row = &decoded.pixels[static_cast<size_t>(sy) * decoded.width];
            for (int x = 0; x < width; ++x)
                stretched[static_cast<size_t>(y) * width + x] =
                    row[(int64_t(2 * x + 1) * decoded.width) / (int64_t(2) * width)];
        }
        texture = CreateTakingPixels(device, width, height, std::move(stretched));
    }
    if (image)
        *image = std::move(decoded);
    return texture;
}

void CTexture::Update(int x, int y, int w, int h, const uint32_t* pixels, int pitch)
{
    if (w <= 0 || h <= 0) {
        x = y = 0;
        w = m_width;
        h = m_height;
    }
    // Only the part inside the texture is written.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, m_width), y1 = std::min(y + h, m_height);
    if (!pixels || x0 >= x1 || y0 >= y1)
        return;
    for (int row = y0; row < y1; ++row)
        std::memcpy(&m_pixels[static_cast<size_t>(row) * m_width + x0],
                    pixels + static_cast<size_t>(row - y) * pitch + (x0 - x),
                    static_cast<size_t>(x1 - x0) * 4);
    if (m_native) {
        BeforeNativeChange(m_native);
        const SDL_Rect r = {x0, y0, x1 - x0, y1 - y0};
        SDL_UpdateTexture(m_native, &r, &m_pixels[static_cast<size_t>(y0) * m_width + x0],
                          m_width * 4);
    }
    DropAdditive();
    m_generation = NextGeneration();
}

void CTexture::BeforeNativeChange(SDL_Texture* native)
{
    if (m_device)
        m_device->BeforeTextureChange(native);
}

SDL_Texture* CTexture::MakeNative(const uint32_t* pixels)
{
    SDL_Renderer* renderer = m_device ? m_device->TextureRenderer() : nullptr;
    if (!renderer || m_cannotMake)
        return nullptr;
    // A texture above the device's caps cannot be made, as on a real device, even
    // where the renderer (the software one) would make it.
    Caps caps;
    m_device->GetDeviceCaps(&caps);
    SDL_Texture* t = nullptr;
    if (static_cast<uint32_t>(m_width) > caps.maxTextureWidth ||
        static_cast<uint32_t>(m_height) > caps.maxTextureHeight)
        SDL_SetError("the device's textures are at most %ux%u", caps.maxTextureWidth, caps.maxTextureHeight);
    else
        t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, m_width, m_height);
    if (!t) {
        // Told once: drawing asks again every frame, and this renderer will not change its mind.
        Warn(WarnArea::kGraphics, "a %dx%d texture cannot be made: %s", m_width, m_height,
             SDL_GetError());
        m_cannotMake = true;
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, pixels, m_width * 4);
    return t;
}

SDL_Texture* CTexture::Native()
{
    if (!m_native)
        m_native = MakeNative(m_pixels.data());
    return m_native;
}

void CTexture::DropAdditive()
{
    for (SDL_Texture*& additive : m_additive) {
        if (additive) {
            BeforeNativeChange(additive);
            SDL_DestroyTexture(additive);
            additive = nullptr;
        }
    }
}

SDL_Texture* CTexture::NativeAdditive(bool alphaTest)
{
    SDL_Texture*& slot = m_additive[alphaTest ? 1 : 0];
    if (!slot) {
        std::vector<uint32_t> opaque(m_pixels.size());
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            const uint32_t p = m_pixels[i];
            opaque[i] = (alphaTest && (p >> 24) == 0) ? 0xFF000000u : (p | 0xFF000000u);
        }
        slot = MakeNative(opaque.data());
    }
    return slot;
}

void CTexture::ReleaseNative()
{
    if (m_native) {
        BeforeNativeChange(m_native);
        SDL_DestroyTexture(m_native);
        m_native = nullptr;
    }
    DropAdditive();
}

void CTexture::OnRendererLost()
{
    ReleaseNative();
}

void CTexture::OnRendererRestored()
{
    // Made again from the CPU copy when next drawn; a new renderer may make what the
    // old one could not.
    m_cannotMake = false;
}

} // namespace gfx
