// The sprite object: loading images into tiles, drawing them as one transformed
// picture, scrolling, and the pixel hit test.
#include "objects/objsprite.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "backend/gfx/screen.h"
#include "backend/sys/loosefile.h"
#include "base/warning.h"
#include "files/filecache.h"
#include "files/helpers.h"
#include "objects/pictureload.h"

namespace {

// An image file from the disk, its game path resolved as loose files are.
bool LoadLooseImage(const char* path, gfx::ImageData* data)
{
    std::string host;
    return sys::ResolveLoosePath(path, &host) && gfx::LoadImageFromFile(host, data);
}

uint8_t ClampByte(float value)
{
    if (value <= 0.0f)
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

// The alpha of a pixel of a texture's CPU copy; 0 outside it.
int AlphaAt(const gfx::CTexture& texture, int column, int row)
{
    if (column < 0 || row < 0 || column >= texture.Width() || row >= texture.Height())
        return 0;
    return static_cast<int>(texture.Pixels()[static_cast<size_t>(row) * texture.Width() + column] >> 24);
}

// Whether the first length pixels of the pixel's row (alongRow) or column hold an
// opaque one before it and one at or after it.
bool OpaqueOnBothSides(const gfx::CTexture& texture, int column, int row, bool alongRow, int length)
{
    const int at = alongRow ? column : row;
    bool before = false, after = false;
    for (int i = 0; i < length && !(before && after); ++i) {
        const int alpha = alongRow ? AlphaAt(texture, i, row) : AlphaAt(texture, column, i);
        if (alpha != 0) {
            if (at > i)
                before = true;
            else
                after = true;
        }
    }
    return before && after;
}

// One-step forms of "while (x <= -size) x += size" and "while (x >= limit) x -= size",
// which cannot spin whatever the position (size > 0).
float WrapUpFrom(float x, float size)
{
    if (x > -size)
        return x;
    const float n = std::floor((-size - x) / size) + 1.0f;
    x += n * size;
    return x <= -size ? x + size : x;
}

float WrapDownFrom(float x, float limit, float size)
{
    if (x < limit)
        return x;
    const float n = std::floor((x - limit) / size) + 1.0f;
    x -= n * size;
    return x >= limit ? x - size : x;
}

} // namespace

CObjSprite::CObjSprite()
{
    m_typeTag = kTag2DOB;
}

CObjSprite::~CObjSprite()
{
    FreeImage();
}

bool CObjSprite::Load(const char* path)
{
    CGameObject::Load(path);
    FreeImage();
    if (!LoadImage(path))
        return false;
    m_batcher = std::make_unique<gfx::CSprite>(Device);
    return true;
}

bool CObjSprite::LoadImage(const char* path)
{
    m_image = std::make_unique<SpriteImage>();
    LoadTiles(m_image.get(), path);
    return m_image->count >= 1;
}

void CObjSprite::FreeImage()
{
    m_batcher.reset();
    m_image.reset();
}

bool CObjSprite::LoadTiles(SpriteImage* image, const char* path)
{
    if (!image || !path || !*path)
        return false;
    gfx::ImageData data;

    if (ContainsNoCase(path, ".bmp")) {
        // Read whole from disk into one texture of the image's own size, which the
        // device must be able to hold: a larger one would load and never draw.
        if (!LoadLooseImage(path, &data) || data.width > 32767 || data.height > 32767 ||
            !HasRoomFor(image, 1, path))
            return false;
        if (static_cast<uint32_t>(data.width) > MaxTextureWidth ||
            static_cast<uint32_t>(data.height) > MaxTextureHeight) {
            Warn(WarnArea::kObject,
                 "image \"%s\" (%dx%d) is larger than a texture can be (%ux%u); not loaded",
                 path, data.width, data.height, static_cast<unsigned>(MaxTextureWidth),
                 static_cast<unsigned>(MaxTextureHeight));
            return false;
        }
        std::unique_ptr<gfx::CTexture> whole =
            gfx::CTexture::CreateTakingPixels(Device, data.width, data.height, std::move(data.pixels));
        if (!whole)
            return false;
        TakeImageLayout(image, data, TileSide(data.width, data.height, MaxTextureWidth, MaxTextureHeight));
        image->tiles[image->count++] = std::move(whole);
        return true;
    }

    // While a scene is read its pictures are decoded ahead; the rest are read here.
    CPictureLoad* ahead = CPictureLoad::Current();
    PictureTake taken = ahead ? ahead->Take(path, &data) : PictureTake::kNotLearned;
    if (taken == PictureTake::kNotLearned) {
        int32_t size = 0;
        unsigned char* block = g_FileCache ? g_FileCache->GetFile(path, &size) : nullptr;
        taken = PictureTake::kNotInArchives;
        if (block) {
            taken = gfx::LoadImageFromMemory(block, static_cast<size_t>(size), &data) ? PictureTake::kDecoded
                                                                                      : PictureTake::kNotAPicture;
            g_FileCache->FreeFile(block);
        }
    }
    if (taken == PictureTake::kNotAPicture)
        return false;
    if (taken == PictureTake::kNotInArchives && !LoadLooseImage(path, &data))
        return false;
    return CutIntoTiles(image, std::move(data), path);
}

bool CObjSprite::LoadTilesFromMemory(SpriteImage* image, const unsigned char* bytes, size_t size,
                                     const char* name)
{
    gfx::ImageData data;
    if (!image || !gfx::LoadImageFromMemory(bytes, size, &data))
        return false;
    return CutIntoTiles(image, std::move(data), name);
}

bool CObjSprite::HasRoomFor(const SpriteImage* image, int tiles, const char* name)
{
    // The tiles go into the record's free slots; the 17 are never overrun, whatever
    // the record held before (the animation fills one record per frame).
    if (image->count >= 0 && tiles <= kMaxSpriteTiles - image->count)
        return true;
    Warn(WarnArea::kObject, "image \"%s\" needs %d tiles and its record has room for %d; not loaded",
         name, tiles, image->count >= 0 ? kMaxSpriteTiles - image->count : 0);
    return false;
}

void CObjSprite::TakeImageLayout(SpriteImage* image, const gfx::ImageData& data, int tileSide)
{
    m_width = static_cast<int16_t>(data.width);
    m_height = static_cast<int16_t>(data.height);
    m_sourceFormat = data.sourceFormat;
    m_tileSide = static_cast<int16_t>(tileSide);
    image->across = static_cast<int16_t>(TilesAlong(data.width, tileSide));
    image->down = static_cast<int16_t>(TilesAlong(data.height, tileSide));
}

bool CObjSprite::CutIntoTiles(SpriteImage* image, gfx::ImageData&& data, const char* name)
{
    const int t = TileSide(data.width, data.height, MaxTextureWidth, MaxTextureHeight);
    const int across = TilesAlong(data.width, t);
    const int down = TilesAlong(data.height, t);
    // The record holds 17 tiles and the sizes are 16-bit: a larger image is refused.
    if (t <= 0 || across * down > kMaxSpriteTiles || data.width > 32767 || data.height > 32767) {
        Warn(WarnArea::kObject, "image \"%s\" (%dx%d) needs more than %d tiles; not loaded",
             name, data.width, data.height, kMaxSpriteTiles);
        return false;
    }
    if (!HasRoomFor(image, across * down, name))
        return false;
    TakeImageLayout(image, data, t);

    // Each tile holds its part of the image at its top-left corner; the last column
    // and row hold the remainders. Beyond them a tile would be transparent black, so
    // the textures are made just as large as their part. A picture of one tile gives
    // its pixels to the texture.
    if (across == 1 && down == 1) {
        std::unique_ptr<gfx::CTexture> tile =
            gfx::CTexture::CreateTakingPixels(Device, data.width, data.height, std::move(data.pixels));
        if (!tile)
            return false;
        image->tiles[image->count++] = std::move(tile);
        return true;
    }
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column) {
            const int left = column * t, top = row * t;
            const int w = data.width - left < t ? data.width - left : t;
            const int h = data.height - top < t ? data.height - top : t;
            std::unique_ptr<gfx::CTexture> tile = gfx::CTexture::CreateFromPixels(
                Device, w, h, &data.pixels[static_cast<size_t>(top) * data.width + left], data.width);
            if (!tile)
                return false; // the tiles made so far stay in the image
            image->tiles[image->count++] = std::move(tile);
        }
    }
    return true;
}

void CObjSprite::DrawTiles(float originX, float originY, float centreX, float centreY,
                           uint32_t colour)
{
    // The whole image is one picture: each tile's corners go through the image's
    // scaling, the turn about the centre and the translation, so tiles stay joined.
    const gfx::Rotation2D r = gfx::YawPitchRoll2D(m_rotation.x, m_rotation.y, m_rotation.z);
    const float sx = m_scale.x, sy = m_scale.y;
    const int t = m_tileSide;
    for (int row = 0; row < m_image->down; ++row) {
        for (int column = 0; column < m_image->across; ++column) {
            const int index = row * m_image->across + column;
            if (index >= kMaxSpriteTiles || !m_image->tiles[index])
                continue;
            const float qx = static_cast<float>(column * t) * sx - centreX;
            const float qy = static_cast<float>(row * t) * sy - centreY;
            gfx::Affine2D m;
            m.m00 = sx * r.r00;
            m.m01 = sx * r.r01;
            m.m10 = sy * r.r10;
            m.m11 = sy * r.r11;
            m.dx = originX + centreX + qx * r.r00 + qy * r.r10;
            m.dy = originY + centreY + qx * r.r01 + qy * r.r11;
            m_batcher->Draw(m_image->tiles[index].get(), nullptr, m, colour);
        }
    }
}

uint32_t CObjSprite::DrawColour() const
{
    return uint32_t(ClampByte(m_alpha)) << 24 | uint32_t(ClampByte(m_tint.x * 255.0f)) << 16 |
           uint32_t(ClampByte(m_tint.y * 255.0f)) << 8 | uint32_t(ClampByte(m_tint.z * 255.0f));
}

void CObjSprite::Draw()
{
    if (!IsVisible() || !HasImage() || !m_batcher)
        return;
    const bool scrolling = m_scrollDirection != kScrollNone;
    float x = scrolling ? m_scrollPosition.x : m_position.x;
    float y = scrolling ? m_scrollPosition.y : m_position.y;
    // A scaled image stays centred on its unscaled box.
    if (m_scale.x != 1.0f || m_scale.y != 1.0f) {
        x += static_cast<float>(m_width / 2) - m_width * m_scale.x / 2.0f;
        y += static_cast<float>(m_height / 2) - m_height * m_scale.y / 2.0f;
    }
    const uint32_t colour = DrawColour();

    m_batcher->Begin(m_glow ? gfx::Blend::Glow : gfx::Blend::Alpha);
    DrawTiles(x, y, m_rotationCentre.x, m_rotationCentre.y, colour);
    if (scrolling) {
        // The wrapped copy fills the gap; it turns about its own top-left corner.
        float shiftX = 0.0f, shiftY = 0.0f;
        switch (m_scrollDirection) {
        case kScrollLeft: shiftX = m_width; break;
        case kScrollRight: shiftX = -m_width; break;
        case kScrollUp: shiftY = m_height; break;
        case kScrollDown: shiftY = -m_height; break;
        default: break;
        }
        DrawTiles(x + shiftX, y + shiftY, 0.0f, 0.0f, colour);
    }
    m_batcher->End();
}

void CObjSprite::Update(float dt)
{
    CGameObject::Update(dt);
    if (m_scrollDirection == kScrollNone)
        return;
    // An object without image has nothing to wrap by: it does not scroll.
    if (m_width <= 0 || m_height <= 0)
        return;
    m_scrollRemainder += dt * m_scrollSpeed * 0.05f;
    const int step = TruncateToInt(m_scrollRemainder);
    if (step <= 0)
        return;
    const float w = m_width, h = m_height;
    switch (m_scrollDirection) {
    case kScrollLeft:
        m_scrollPosition.x = WrapUpFrom(m_scrollPosition.x - step, w);
        break;
    case kScrollRight:
        m_scrollPosition.x = WrapDownFrom(m_scrollPosition.x + step, 1024.0f, w);
        break;
    case kScrollUp:
        m_scrollPosition.y = WrapUpFrom(m_scrollPosition.y - step, h);
        break;
    case kScrollDown:
        m_scrollPosition.y = WrapDownFrom(m_scrollPosition.y + step, 768.0f, h);
        break;
    default:
        break;
    }
    m_scrollRemainder -= step;
}

bool CObjSprite::HitTestPixels(int x, int y, bool pixelTest, bool onlyVisible)
{
    if (onlyVisible && !IsVisible())
        return false;
    // An image that failed to load never passes, even where an earlier image's size
    // still gives a box.
    if (!m_image || m_image->count == 0)
        return false;
    const int left = TruncateToInt(m_position.x);
    const int top = TruncateToInt(m_position.y);
    int right = TruncateToInt(m_width + m_position.x);
    int bottom = TruncateToInt(m_height + m_position.y);
    const bool oneTile = m_image->across == 1 && m_image->down == 1;
    // A scaled one-tile sprite is hit in a box that grows from its top-left corner
    // (though it is drawn centred).
    if (oneTile && (m_scale.x != 1.0f || m_scale.y != 1.0f)) {
        right = TruncateToInt(left + m_width * m_scale.x);
        bottom = TruncateToInt(top + m_height * m_scale.y);
    }
    if (x < left || x >= right || y < top || y >= bottom)
        return false;
    if (m_scrollDirection != kScrollNone || !pixelTest || m_sourceFormat != gfx::kFormatA8R8G8B8 ||
        !oneTile)
        return true;

    if (m_rotation.z != 0.0f) {
        const float angle = (360.0f - m_rotation.z * 57.2957763671875f) * kDegreesToRadians;
        const gfx::Rotation2D r = gfx::YawPitchRoll2D(m_rotation.x, m_rotation.y, angle);
        const float px = x - m_position.x, py = y - m_position.y;
        const float turnedX = m_position.x + px * r.r00 + py * r.r10;
        const float turnedY = m_position.y + px * r.r01 + py * r.r11;
        x = TruncateToInt(turnedX);
        y = TruncateToInt(turnedY);
    }
    float dx = x - m_position.x, dy = y - m_position.y;
    if (m_scale.x != 1.0f)
        dx /= m_scale.x;
    if (m_scale.y != 1.0f)
        dy /= m_scale.y;

    const gfx::CTexture* tile = m_image->tiles[0].get();
    if (!tile)
        return false;
    // The pixel under the point: column and row truncated toward zero (so a sprite at
    // a fractional position answers on its first column and row too), never outside
    // the tile: a point that the turn took out of the image is no hit.
    const int column = TruncateToInt(dx), row = TruncateToInt(dy);
    if (column < 0 || row < 0 || column >= tile->Width() || row >= tile->Height())
        return false;
    if (AlphaAt(*tile, column, row) != 0)
        return true;

    if (m_typeTag != kTagITEM)
        return false;
    // An item also counts a transparent pixel enclosed by opaque ones on its row and
    // on its column.
    return OpaqueOnBothSides(*tile, column, row, true, m_width) &&
           OpaqueOnBothSides(*tile, column, row, false, m_height);
}

void CObjSprite::Drop()
{
    m_scrollPosition = m_position;
}

bool CObjSprite::LoadRecord(CDataStream* stream)
{
    const bool loaded = CGameObject::LoadRecord(stream);
    CRecordReader in(stream);
    if (!in.BeginChunk(kTagSPRT))
        return true;
    if (in.HasChunkField(1))
        in.ReadI16(&m_scrollDirection);
    if (in.HasChunkField(2))
        in.ReadF32(&m_scrollSpeed);
    if (in.HasChunkField(3))
        in.ReadFiniteF32(&m_rotation.x, 0.0f, m_fileName);
    if (in.HasChunkField(4))
        in.ReadFiniteF32(&m_rotation.y, 0.0f, m_fileName);
    if (in.HasChunkField(5))
        in.ReadFiniteF32(&m_rotation.z, 0.0f, m_fileName);
    m_scrollPosition = m_position;
    return loaded;
}

void CObjSprite::OnLostDevice()
{
    if (m_batcher)
        m_batcher->OnLostDevice();
}

void CObjSprite::OnResetDevice()
{
    if (m_batcher)
        m_batcher->OnResetDevice();
}

void CObjSprite::Offset(int16_t dx, int16_t dy)
{
    CGameObject::Offset(dx, dy);
    m_scrollPosition.x += dx;
    m_scrollPosition.y += dy;
}
