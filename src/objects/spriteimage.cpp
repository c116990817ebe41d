// The tile layout of sprite images, and the particle textures' loader.
#include "objects/spriteimage.h"

#include <set>

#include "backend/gfx/screen.h"
#include "base/warning.h"
#include "files/filecache.h"

// The side starts at 32 and doubles until it covers both sides or meets a device limit: 300 x 200
// under a limit of 2048 goes 32, 64, 128, 256, 512 and ends at 512. An image of 3000 x 100 stops
// at 2048 and needs more than one tile.
int TileSide(int width, int height, uint32_t maxWidth, uint32_t maxHeight)
{
    const int64_t maxW = maxWidth, maxH = maxHeight;
    int64_t t = 32;
    while ((t < width || t < height) && t < maxW && t < maxH) {
        t *= 2;
        // With a limit that is no power of two, such as 1500, 1024 doubles past it and the limit
        // itself becomes the side.
        if (t > maxW || t > maxH) {
            t = maxW < maxH ? maxW : maxH;
            break;
        }
    }
    return static_cast<int>(t);
}

// Rounds up: a side of 600 over tiles of 256 gives 3, one of 512 exactly 2.
int TilesAlong(int side, int tileSide)
{
    return side / tileSide + (side % tileSide != 0 ? 1 : 0);
}

bool LoadParticleTexture(const char* path, std::unique_ptr<SpriteImage>* record, int* width, int* height)
{
    *record = std::make_unique<SpriteImage>();
    if (!g_FileCache || !path)
        return false;
    int32_t bytes = 0;
    unsigned char* block = g_FileCache->GetFile(path, &bytes);
    gfx::ImageData image;
    std::unique_ptr<gfx::CTexture> texture;
    if (block) {
        texture = gfx::CTexture::CreateStretchedFromImageInMemory(Device, block, static_cast<size_t>(bytes), &image);
        g_FileCache->FreeFile(block);
    }
    if (!texture) {
        // A texture the data names but the archives lack is told once, not once per scene.
        static std::set<std::string> told;
        if (told.insert(path).second)
            Warn(WarnArea::kObject, "particle texture \"%s\" cannot be loaded; its effect shows nothing", path);
        return false;
    }
    (*record)->tiles[0] = std::move(texture);
    (*record)->count = 1;
    if (width)
        *width = image.width;
    if (height)
        *height = image.height;
    return true;
}
