// Textures in A8R8G8B8 (SDL's ARGB8888), and decoded images. Every texture keeps a
// CPU copy of its pixels: the pixel hit test reads it, and the device texture is
// made again from it after the device was reset, as managed textures survive a reset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/gfx/device.h"

namespace gfx {

// Direct3D format numbers, as the image loaders report a file's own format.
constexpr uint32_t kFormatR8G8B8 = 20;
constexpr uint32_t kFormatA8R8G8B8 = 21;
constexpr uint32_t kFormatX8R8G8B8 = 22;
constexpr uint32_t kFormatP8 = 41;
constexpr uint32_t kFormatL8 = 50;
constexpr uint32_t kFormatA8L8 = 51;

// A decoded image: its size, the format of its file, whether that format carries
// alpha, and its pixels as ARGB8888 rows (pitch = width).
struct ImageData {
    int width = 0;
    int height = 0;
    uint32_t sourceFormat = 0;
    bool hasAlpha = false;
    std::vector<uint32_t> pixels;
};

// The size that a PNG, JPEG, BMP or TGA file's header gives, without decoding;
// false for other bytes or a side above 16384.
bool ReadImageSize(const unsigned char* data, size_t size, int* width, int* height);
// PNG, JPEG, BMP or TGA from file bytes (through SDL2_image). A header giving a
// side above 16384 pixels or more than 16 million pixels is refused before decoding.
bool LoadImageFromMemory(const unsigned char* data, size_t size, ImageData* image);
// An image file on disk, by its host path.
bool LoadImageFromFile(const std::string& hostPath, ImageData* image);
// Makes the decoders ready on this thread, before threads decode at the same time:
// the image library sets itself up on first use and that set-up is not thread-safe.
void PrepareImageDecoders();
// Frees what SDL keeps for the calling thread (its error text among it): SDL frees it
// by itself only for threads it made. A thread of ours that decoded calls it last.
void ReleaseDecoderThread();

// A managed texture of a device. Without a device (tools, tests of loaders) it is
// its CPU copy alone and draws nothing. Textures must go before their device.
class CTexture : public CDeviceResource {
public:
    ~CTexture() override;
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    // A texture of transparent black; null for a size of 0 or less.
    static std::unique_ptr<CTexture> Create(CDevice* device, int width, int height);
    // A texture holding a width x height block of ARGB pixels (pitch in pixels).
    static std::unique_ptr<CTexture> CreateFromPixels(CDevice* device, int width, int height,
                                                      const uint32_t* pixels, int pitch);

    // A texture that takes over a whole picture's pixels (width x height, pitch = width).
    static std::unique_ptr<CTexture> CreateTakingPixels(CDevice* device, int width, int height,
                                                        std::vector<uint32_t>&& pixels);
    // A texture holding a whole image file given as bytes (its size and format in
    // *image when asked for); null when the bytes are no image the loader reads.
    static std::unique_ptr<CTexture> CreateFromImageInMemory(CDevice* device, const unsigned char* data,
                                                             size_t size, ImageData* image = nullptr);
    // The same with each side enlarged to the next power of two (no more than the
    // device's maximum texture size) and the picture stretched over it by point
    // sampling, as the particle textures are loaded; *image keeps the file's own size.
    // A picture whose stretch would pass the decoder's pixel limit keeps its size.
    static std::unique_ptr<CTexture> CreateStretchedFromImageInMemory(CDevice* device, const unsigned char* data,
                                                                      size_t size, ImageData* image = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The CPU copy, row-major, pitch = width.
    const uint32_t* Pixels() const { return m_pixels.data(); }
    // Replaces a block of pixels (the whole texture when w or h is 0 or less).
    void Update(int x, int y, int w, int h, const uint32_t* pixels, int pitch);

    // The device texture, made from the CPU copy when missing; null without a device,
    // and null (told once) when the device cannot make a texture of this size.
    SDL_Texture* Native();
    // The picture that an additive one-one blend adds: every texel opaque, and with
    // alphaTest the texels of alpha 0 black (they fail the alpha test and add nothing).
    SDL_Texture* NativeAdditive(bool alphaTest);
    // Drops the device textures (the CPU copy stays).
    void ReleaseNative();
    CDevice* Device() const { return m_device; }
    // Names the pixels: unique to this texture, renewed by every Update. A frame's
    // draw that reads another generation than the last frame's draw differs from it.
    uint64_t Generation() const { return m_generation; }

    void OnRendererLost() override;
    void OnRendererRestored() override;

private:
    CTexture(CDevice* device, int width, int height);
    CTexture(CDevice* device, int width, int height, const uint32_t* pixels, int pitch);
    SDL_Texture* MakeNative(const uint32_t* pixels);
    // The additive variants are made again from the CPU copy when next drawn.
    void DropAdditive();
    // An SDL texture of ours is about to change or go: the device draws first what reads it.
    void BeforeNativeChange(SDL_Texture* native);

    CDevice* m_device;
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
    SDL_Texture* m_native = nullptr;
    SDL_Texture* m_additive[2] = {nullptr, nullptr};
    bool m_cannotMake = false; // the renderer refused it: not asked again until a new one
    uint64_t m_generation;
};

} // namespace gfx
