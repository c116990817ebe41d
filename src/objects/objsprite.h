// The sprite object (2DOB): an image from the archives or the disk, cut into tiles,
// drawn with the object's position, scale, rotation, tint and alpha, optionally
// scrolling endlessly, and hit by its box or by the alpha of the pixel under the
// point. Also the plain image holder of the interface and the screens, and the base
// of the animation, video, hot-spot, item and path objects.
#pragma once

#include <memory>

#include "backend/gfx/sprite.h"
#include "objects/gameobject.h"
#include "objects/spriteimage.h"

enum ScrollDirection : int16_t {
    kScrollNone = 0,
    kScrollLeft = 1,
    kScrollRight = 2,
    kScrollUp = 3,
    kScrollDown = 4,
};

class CObjSprite : public CGameObject {
public:
    CObjSprite();
    ~CObjSprite() override;

    bool Load(const char* path) override;
    void Draw() override;
    void Update(float dt) override;
    bool HitTestPixels(int x, int y, bool pixelTest, bool onlyVisible) override;
    void Drop() override;
    // The base fields, then the SPRT chunk: true when the chunk is absent, else the
    // base result.
    bool LoadRecord(CDataStream* stream) override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    void Offset(int16_t dx, int16_t dy) override;

    virtual bool LoadImage(const char* path);
    virtual void FreeImage();

    // Fills the image from the file: a ".bmp" path from disk as one texture of its
    // own size, anything else from the archives or else the disk, as tiles. Sets the
    // width, height, tile side and source format.
    bool LoadTiles(SpriteImage* image, const char* path);
    // The tiles of an image file's bytes (name is for warnings).
    bool LoadTilesFromMemory(SpriteImage* image, const unsigned char* bytes, size_t size, const char* name);

    bool HasImage() const { return m_image && m_image->count > 0 && m_image->tiles[0]; }

    std::unique_ptr<SpriteImage> m_image;
    std::unique_ptr<gfx::CSprite> m_batcher;
    int16_t m_scrollDirection = kScrollNone;
    float m_scrollSpeed = 1000.0f; // pixels per second = speed x 0.05
    float m_scrollRemainder = 0.0f;
    Vec3 m_scrollPosition;
    uint8_t m_glow = 0;            // the hint's glow picture: drawn additively
    int16_t m_tileSide = 32;
    uint32_t m_sourceFormat = 0;   // the image file's own format (21: A8R8G8B8)

protected:
    // Whether the record's free slots hold that many more tiles (told when not).
    static bool HasRoomFor(const SpriteImage* image, int tiles, const char* name);
    // The image's size, file format and tile layout become the object's.
    void TakeImageLayout(SpriteImage* image, const gfx::ImageData& data, int tileSide);
    // Cuts a decoded image into the tiles (name is for warnings).
    bool CutIntoTiles(SpriteImage* image, gfx::ImageData&& data, const char* name);
    // The alpha in the top byte, then the tint's red, green and blue.
    uint32_t DrawColour() const;
    // Draws every tile of the image with its top-left at origin (plus shift, for the
    // scrolling copy), turned about the given centre.
    void DrawTiles(float originX, float originY, float centreX, float centreY, uint32_t colour);
};
