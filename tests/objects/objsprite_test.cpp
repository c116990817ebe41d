// The sprite object: tile layout, loading from the archives and the disk, the SPRT
// chunk, scrolling, and the pixel hit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "backend/sys/loosefile.h"
#include "objects/objectrecord.h"
#include "objects/objsprite.h"
#include "files/filecache.h"
#include "files/packer.h"
#include "record_stream.h"
#include "sprite_fixture.h"
#include "support/managers.h"

using namespace testing_support;

TEST(SpriteTiles, LayoutTable)
{
    struct Case {
        int w, h;
        uint32_t max;
        int side, across, down;
    };
    const Case cases[] = {
        {100, 50, 2048, 128, 1, 1},  {1024, 768, 512, 512, 2, 2}, {20, 20, 2048, 32, 1, 1},
        {1024, 768, 2048, 1024, 1, 1}, {3000, 10, 2048, 2048, 2, 1}, {33, 1, 2048, 64, 1, 1},
        {300, 200, 128, 128, 3, 2},  {1, 1, 16, 32, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " max " << c.max);
        const int t = TileSide(c.w, c.h, c.max, c.max);
        EXPECT_EQ(t, c.side);
        EXPECT_EQ(TilesAlong(c.w, t), c.across);
        EXPECT_EQ(TilesAlong(c.h, t), c.down);
    }
    EXPECT_EQ(TileSide(1024, 1024, 2048, 512), 512) << "the smaller maximum caps";
}

TEST(SpriteTiles, ImageCutIntoTilesHoldsItsParts)
{
    SpriteFixture f(512);
    f.WriteImage("big.png", 1024, 768, [](int x, int y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y & 0xFF); });
    CObjSprite sprite;
    ASSERT_TRUE(sprite.Load("big.png"));
    EXPECT_EQ(sprite.m_width, 1024);
    EXPECT_EQ(sprite.m_height, 768);
    EXPECT_EQ(sprite.m_tileSide, 512);
    EXPECT_EQ(sprite.m_sourceFormat, gfx::kFormatA8R8G8B8);
    ASSERT_EQ(sprite.m_image->count, 4);
    EXPECT_EQ(sprite.m_image->across, 2);
    EXPECT_EQ(sprite.m_image->down, 2);
    EXPECT_EQ(sprite.m_image->tiles[3]->Height(), 256) << "the bottom tiles hold 256 rows";
    EXPECT_EQ(sprite.m_image->tiles[3]->Width(), 512);
    // Image pixel (700, 600) lies in tile 3 at (188, 88).
    EXPECT_EQ(sprite.m_image->tiles[3]->Pixels()[88 * 512 + 188], 0xFF000000u | 700u << 8 | (600u & 0xFF));
    EXPECT_EQ(sprite.m_image->tiles[4], nullptr);
}

TEST(SpriteTiles, RefusesImagesNeedingMoreThan17Tiles)
{
    SpriteFixture f(32);
    f.WriteSolid("many.png", 200, 200, 0xFFFFFFFF);
    CObjSprite sprite;
    EXPECT_FALSE(sprite.Load("many.png"));
    EXPECT_FALSE(sprite.HasImage());
    sprite.Show();
    sprite.Draw(); // draws nothing, touches nothing
    EXPECT_FALSE(sprite.HitTestPixels(5, 5, true, true));
}

TEST(SpriteTiles, ArchivesFirstThenDiskAndBmpOnlyFromDisk)
{
    SpriteFixture f;
    f.WriteSolid("scenes/test/a.png", 10, 10, 0xFF0000FF);  // packed
    f.WriteSolid("scenes/test/pic.bmp", 10, 10, 0xFF00FF00, false); // packed, but never read from there
    ASSERT_TRUE(PackArchives());
    f.WriteSolid("scenes/test/a.png", 12, 12, 0xFFFF0000);   // the loose copy differs
    f.WriteSolid("scenes/test/b.png", 14, 14, 0xFFFF0000);   // only loose
    Installed<CFileCache> cache;

    CObjSprite a, b, missing;
    ASSERT_TRUE(a.Load("scenes\\test\\a.png"));
    EXPECT_EQ(a.m_width, 10) << "the archive wins over the disk";
    ASSERT_TRUE(b.Load("SCENES\\Test\\B.PNG"));
    EXPECT_EQ(b.m_width, 14);
    EXPECT_FALSE(missing.Load("scenes\\test\\none.png"));

    // A ".bmp" path is read from disk: the packed copy does not count.
    std::string host;
    ASSERT_TRUE(sys::ResolveLoosePath("scenes\\test\\pic.bmp", &host));
    std::remove(host.c_str());
    CObjSprite bmp;
    EXPECT_FALSE(bmp.Load("scenes\\test\\pic.bmp"));
    // SDL writes BMP files; a 40 x 30 one lands whole in one texture.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 24, SDL_PIXELFORMAT_BGR24);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 10, 20, 30));
    ASSERT_EQ(SDL_SaveBMP(surface, host.c_str()), 0);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(bmp.Load("scenes\\test\\pic.bmp"));
    EXPECT_EQ(bmp.m_image->count, 1);
    EXPECT_EQ(bmp.m_image->tiles[0]->Width(), 40);
    EXPECT_EQ(bmp.m_tileSide, 64);
    EXPECT_NE(bmp.m_sourceFormat, gfx::kFormatA8R8G8B8);
    EXPECT_EQ(bmp.m_image->tiles[0]->Pixels()[0], 0xFF0A141Eu);
}

namespace {

// A 24-bit BMP of one colour, as SDL writes it.
void WriteBmp(SpriteFixture& f, const std::string& name, int w, int h)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_BGR24);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 100, 50));
    ASSERT_EQ(SDL_SaveBMP(surface, (f.Folder() + "/" + name).c_str()), 0);
    SDL_FreeSurface(surface);
}

} // namespace

// A record that already holds tiles takes an image only into its free slots: the
// 17 are never overrun, and what the record held stays as it was.
TEST(SpriteTiles, FillingARecordAgainKeepsToItsSeventeenSlots)
{
    SpriteFixture f(128);
    f.WriteImage("wide.png", 300, 200, Smooth, false); // 3 x 2 tiles
    f.WriteSolid("dot.png", 20, 20, 0xFF00FF00);        // one tile
    WriteBmp(f, "pic.bmp", 16, 8);
    CObjSprite sprite;
    SpriteImage record;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(sprite.LoadTiles(&record, "wide.png"));
    ASSERT_TRUE(sprite.LoadTiles(&record, "wide.png"));
    EXPECT_EQ(record.count, 12);
    EXPECT_FALSE(sprite.LoadTiles(&record, "wide.png")) << "6 tiles, room for 5";
    EXPECT_EQ(record.count, 12);
    EXPECT_EQ(record.tiles[12], nullptr);

    gfx::CTexture* first = record.tiles[0].get();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(sprite.LoadTiles(&record, "dot.png")) << i;
    EXPECT_EQ(record.tiles[0].get(), first) << "a one-tile image goes to the next free slot";
    EXPECT_EQ(record.tiles[12]->Width(), 20);
    ASSERT_TRUE(sprite.LoadTiles(&record, "pic.bmp"));
    EXPECT_EQ(record.count, 17);
    EXPECT_EQ(record.tiles[16]->Width(), 16);
    EXPECT_FALSE(sprite.LoadTiles(&record, "dot.png"));
    EXPECT_FALSE(sprite.LoadTiles(&record, "pic.bmp"));
    EXPECT_EQ(record.count, 17);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 3) << told;
}

// A ".bmp" is one texture of its own size: one larger than the device's textures
// is refused as its loader would refuse it, instead of loading and never drawing.
TEST(SpriteTiles, BmpLargerThanTheTextureLimitIsRefused)
{
    SpriteFixture f(64);
    WriteBmp(f, "fits.bmp", 64, 40);
    WriteBmp(f, "wide.bmp", 65, 10);
    WriteBmp(f, "tall.bmp", 10, 65);
    CObjSprite fits;
    ASSERT_TRUE(fits.Load("fits.bmp"));
    EXPECT_EQ(fits.m_image->tiles[0]->Width(), 64);
    for (const char* name : {"wide.bmp", "tall.bmp"}) {
        SCOPED_TRACE(name);
        CObjSprite sprite;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(sprite.Load(name));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("larger than a texture"), std::string::npos);
        EXPECT_FALSE(sprite.HasImage());
        EXPECT_FALSE(sprite.HitTestPixels(5, 5, false, false));
    }
}

TEST(SpriteRecord, SprtChunkFollowsTheBaseFields)
{
    SpriteFixture f;
    f.WriteSolid("sky.png", 64, 32, 0xFFFFFFFF);
    ObjectRecord base;
    base.fileName = "sky.png";
    base.x = 30;
    base.y = 40;
    base.roll = 0.5f;

    struct Case {
        int count;
        bool present;
        int16_t direction;
        float speed;
        float roll;
    };
    const Case cases[] = {
        {5, true, 2, 300.0f, 1.25f}, {1, true, 2, 1000.0f, 0.5f}, {0, true, 2, 300.0f, 1.25f}, {5, false, 0, 1000.0f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CRecordWriter w;
        WriteObjectRecord(w, base);
        if (c.present) {
            SprtChunk chunk;
            chunk.fieldCount = c.count;
            chunk.scrollDirection = 2;
            chunk.scrollSpeed = 300.0f;
            chunk.roll = 1.25f;
            WriteSprtChunk(w, chunk);
        }
        const size_t end = w.Bytes().size();
        w.PutRaw("ENOD");
        TestStream stream(w.Bytes());
        CObjSprite sprite;
        EXPECT_TRUE(sprite.LoadRecord(stream.Get()));
        EXPECT_EQ(stream.Position(), static_cast<long>(end));
        EXPECT_EQ(sprite.m_scrollDirection, c.direction);
        EXPECT_FLOAT_EQ(sprite.m_scrollSpeed, c.speed);
        EXPECT_FLOAT_EQ(sprite.m_rotation.z, c.roll);
        EXPECT_EQ(sprite.m_width, 64);
        if (c.present) {
            EXPECT_FLOAT_EQ(sprite.m_scrollPosition.x, 30.0f);
        }
    }
}

TEST(SpriteScroll, SpeedRemainderAndWrap)
{
    SpriteFixture f;
    f.WriteSolid("strip.png", 1024, 8, 0xFFFFFFFF, false);
    CObjSprite s;
    ASSERT_TRUE(s.Load("strip.png"));
    s.m_scrollDirection = kScrollLeft;
    // 0.01 s at the default speed is half a pixel: one pixel every other frame.
    s.Update(0.01f);
    EXPECT_FLOAT_EQ(s.m_scrollPosition.x, 0.0f);
    s.Update(0.01f);
    EXPECT_FLOAT_EQ(s.m_scrollPosition.x, -1.0f);
    s.m_scrollPosition.x = -1000.0f;
    s.Update(0.5f); // 25 pixels: -1025 wraps back by the width
    EXPECT_FLOAT_EQ(s.m_scrollPosition.x, -1.0f);

    s.m_scrollDirection = kScrollRight;
    s.m_scrollPosition.x = 1020.0f;
    s.Update(0.2f); // 10 pixels: 1030 wraps back
    EXPECT_FLOAT_EQ(s.m_scrollPosition.x, 6.0f);

    s.m_scrollDirection = kScrollUp;
    s.m_scrollPosition.y = -7.0f;
    s.Update(0.04f); // 2 pixels: -9 wraps by the height 8
    EXPECT_FLOAT_EQ(s.m_scrollPosition.y, -1.0f);

    // Far-off positions wrap at once instead of stepping for ever.
    s.m_scrollDirection = kScrollDown;
    s.m_scrollPosition.y = 1.0e9f;
    s.Update(0.02f);
    EXPECT_LT(s.m_scrollPosition.y, 768.0f);
    EXPECT_GE(s.m_scrollPosition.y, 760.0f);

    // An object without image does not scroll (and does not spin).
    CObjSprite empty;
    empty.m_scrollDirection = kScrollLeft;
    empty.Update(10.0f);
    EXPECT_FLOAT_EQ(empty.m_scrollPosition.x, 0.0f);
}

namespace {

// 40 x 40: an opaque ring round a transparent hole of radius 8, transparent corners.
uint32_t Ring(int x, int y)
{
    const double d = std::hypot(x - 19.5, y - 19.5);
    return (d >= 8.0 && d <= 19.0) ? 0xFFC08020u : 0x00000000u;
}

} // namespace

TEST(SpriteHit, PixelHitTable)
{
    SpriteFixture f;
    f.WriteImage("ring.png", 40, 40, Ring);
    f.WriteImage("opaque.png", 40, 40, Ring, false); // no alpha in the file: the box decides

    CObjSprite item, picture, opaque, scaled, scrolling, turned;
    for (CObjSprite* s : {&item, &picture, &scaled, &scrolling, &turned})
        ASSERT_TRUE(s->Load("ring.png"));
    ASSERT_TRUE(opaque.Load("opaque.png"));
    item.m_typeTag = kTagITEM;
    for (CObjSprite* s : {&item, &picture, &opaque, &scaled, &scrolling, &turned}) {
        s->m_position = {100, 100, 0};
        s->Show();
    }
    scaled.m_scale = {0.5f, 0.5f, 1.0f};
    scrolling.m_scrollDirection = kScrollLeft;
    turned.m_rotation.z = 3.14159265f / 2; // a quarter turn about the top-left corner

    struct Case {
        const char* what;
        CObjSprite* sprite;
        int x, y;
        bool pixelTest;
        bool hit;
    };
    const Case cases[] = {
        {"ring pixel", &picture, 120, 103, true, true},
        {"hole on a picture", &picture, 120, 120, true, false},
        {"hole on an item", &item, 120, 120, true, true},
        {"corner on an item", &item, 101, 101, true, false},
        {"corner without pixel test", &picture, 101, 101, false, true},
        {"outside the box", &picture, 140, 120, false, false},
        {"no alpha in the file", &opaque, 120, 120, true, true},
        {"scaled: top-left quarter", &scaled, 110, 101, true, true},
        {"scaled: beyond the quarter", &scaled, 125, 110, false, false},
        {"scrolling: the box", &scrolling, 101, 101, true, true},
        {"turned out of the image", &turned, 101, 101, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.sprite->HitTestPixels(c.x, c.y, c.pixelTest, true), c.hit);
    }
    picture.Hide();
    EXPECT_FALSE(picture.HitTestPixels(120, 103, true, true));
    EXPECT_TRUE(picture.HitTestPixels(120, 103, true, false));
}

TEST(SpriteHit, SeveralTilesAnswerByTheBox)
{
    SpriteFixture small(32);
    small.WriteImage("ring.png", 40, 40, Ring);
    CObjSprite tiled;
    ASSERT_TRUE(tiled.Load("ring.png"));
    ASSERT_EQ(tiled.m_image->count, 4);
    EXPECT_TRUE(tiled.HitTestPixels(20, 20, true, false));
}

// A sprite whose image fails to load keeps an empty image record and never passes
// the pixel test, also after an earlier image had given it a size.
TEST(SpriteHit, FailedReloadNeverPasses)
{
    SpriteFixture f;
    f.WriteSolid("white.png", 40, 40, 0xFFFFFFFF);
    CObjSprite sprite;
    ASSERT_TRUE(sprite.Load("white.png"));
    sprite.Show();
    ASSERT_TRUE(sprite.HitTestPixels(20, 20, false, true));
    EXPECT_FALSE(sprite.Load("gone.png"));
    EXPECT_FALSE(sprite.HasImage());
    EXPECT_FALSE(sprite.HitTestPixels(20, 20, false, true));
    EXPECT_FALSE(sprite.HitTestPixels(20, 20, true, true));
}

// The pixel's column and row are the offsets truncated toward zero: a sprite at a
// fractional position answers on its first column and row, which its box holds.
TEST(SpriteHit, FractionalPositionReadsTheFirstPixels)
{
    SpriteFixture f;
    f.WriteImage("corner.png", 40, 40, [](int x, int y) { return x < 2 && y < 2 ? 0xFFFFFFFFu : 0x00000000u; });
    CObjSprite sprite;
    ASSERT_TRUE(sprite.Load("corner.png"));
    sprite.m_position = {100.5f, 100.5f, 0};
    sprite.Show();
    EXPECT_TRUE(sprite.HitTestPixels(100, 100, true, true));
    EXPECT_TRUE(sprite.HitTestPixels(101, 101, true, true));
    EXPECT_FALSE(sprite.HitTestPixels(103, 100, true, true));
    EXPECT_FALSE(sprite.HitTestPixels(99, 100, true, true)) << "outside the box";
}
