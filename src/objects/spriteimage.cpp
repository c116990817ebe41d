// The tile layout of sprite images.
#include "objects/spriteimage.h"

int TileSide(int width, int height, uint32_t maxWidth, uint32_t maxHeight)
{
    const int64_t maxW = maxWidth, maxH = maxHeight;
    int64_t t = 32;
    while ((t < width || t < height) && t < maxW && t < maxH) {
        t *= 2;
        if (t > maxW || t > maxH) {
            t = maxW < maxH ? maxW : maxH;
            break;
        }
    }
    return static_cast<int>(t);
}

int TilesAlong(int side, int tileSide)
{
    return side / tileSide + (side % tileSide != 0 ? 1 : 0);
}
