// Scenes read with their pictures decoded ahead on worker threads are the scenes
// read one picture at a time: the same objects with the same textures, pixel for
// pixel, and the same messages in the same order, for the sample game's scenes and
// for a scene whose pictures are missing, refused, damaged, no pictures at all,
// loose, too large for the device, named twice or outside the game folder.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "backend/gfx/screen.h"
#include "objects/objanim.h"
#include "objects/pictureload.h"
#include "scene_fixture.h"

using namespace testing_support;

namespace {

// Everything a scene read leaves: its settings, each object's fields and every
// texture of every image (an animation's frames one by one), and what it told.
struct Snapshot {
    std::string text;
    std::vector<uint32_t> pixels;
    std::string told;
};

void AddImage(const SpriteImage* image, Snapshot* s)
{
    if (!image) {
        s->text += " no image";
        return;
    }
    s->text += " tiles " + std::to_string(image->count) + " " + std::to_string(image->across) + "x" +
               std::to_string(image->down);
    for (int i = 0; i < image->count && i < kMaxSpriteTiles; ++i) {
        const gfx::CTexture* tile = image->tiles[i].get();
        s->text += " [" + std::to_string(tile->Width()) + "x" + std::to_string(tile->Height()) + "]";
        s->pixels.insert(s->pixels.end(), tile->Pixels(), tile->Pixels() + tile->Width() * tile->Height());
    }
}

Snapshot Read(const char* path, int workers)
{
    SetPictureWorkers(workers);
    Snapshot s;
    CScene scene;
    testing::internal::CaptureStderr();
    const bool read = scene.ReadSceneFile(path);
    s.told = testing::internal::GetCapturedStderr();
    s.text = std::string(read ? "read" : "unread") + " \"" + scene.identifier + "\" \"" + scene.screenSpec +
             "\" show " + std::to_string(scene.showsBar) + " dim " + std::to_string(scene.dimsBelow) + "\n";
    for (const std::unique_ptr<CGameObject>& object : scene.Objects()) {
        s.text += "object " + std::to_string(object->GetTypeTag()) + " \"" + object->GetFileName() + "\" at " +
                  std::to_string(object->m_position.x) + "," + std::to_string(object->m_position.y) + "," +
                  std::to_string(object->m_position.z) + " size " + std::to_string(object->m_width) + "x" +
                  std::to_string(object->m_height);
        if (auto* anim = dynamic_cast<CObjAnim*>(object.get())) {
            s.text += " frames " + std::to_string(anim->FrameCount()) + " shown " + std::to_string(anim->ShownFrame());
            for (int16_t frame = 0; frame < anim->FrameCount(); ++frame) {
                anim->m_currentFrame = frame;
                anim->SelectFrame();
                AddImage(anim->m_image.get(), &s);
            }
        } else if (auto* sprite = dynamic_cast<CObjSprite*>(object.get())) {
            s.text += " side " + std::to_string(sprite->m_tileSide) + " format " +
                      std::to_string(sprite->m_sourceFormat) + " batcher " + (sprite->m_batcher ? "yes" : "no");
            AddImage(sprite->m_image.get(), &s);
        }
        s.text += "\n";
    }
    return s;
}

class PicturesAhead : public ::testing::Test {
protected:
    PicturesAhead() : m_workers(PictureWorkers()) { Device = m_headless.Get(); }
    ~PicturesAhead() override
    {
        SetPictureWorkers(m_workers);
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }

    // The scene read on 1, 2 and 8 workers, a few times each, is the scene read
    // without them.
    void ExpectAlike(const char* path)
    {
        SCOPED_TRACE(path);
        const Snapshot alone = Read(path, 0);
        for (const int workers : {1, 2, 8}) {
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE("workers " + std::to_string(workers) + ", round " + std::to_string(round));
                const Snapshot ahead = Read(path, workers);
                EXPECT_EQ(ahead.text, alone.text);
                EXPECT_EQ(ahead.told, alone.told);
                EXPECT_EQ(ahead.pixels.size(), alone.pixels.size());
                EXPECT_TRUE(ahead.pixels == alone.pixels) << "the textures differ";
            }
        }
    }

    // Over several loads the workers decode some of the pictures (the main thread may
    // reach a picture before any worker has begun it, and then decodes it itself).
    void ExpectWorkersDecoded(int before)
    {
        if (PictureWorkersDecode()) {
            EXPECT_GT(PicturesDecodedAhead(), before) << "the workers decoded nothing";
        }
    }

    int m_workers;
    CHeadlessDevice m_headless;
};

} // namespace

TEST_F(PicturesAhead, TheSampleScenesAreTheScenesReadOnePictureAtATime)
{
    ScopedGameFolder folder(GameDir());
    Installed<CFileCache> cache;
    // A device of small textures, so that the larger pictures are cut into tiles too.
    MaxTextureWidth = MaxTextureHeight = 512;
    const int before = PicturesDecodedAhead();
    for (const char* scene : {"menu_splash", "menu_main", "menu_credits", "town_square", "town_shed", "town_hall"})
        ExpectAlike(ScenePath(scene).c_str());
    ExpectWorkersDecoded(before);
}

TEST_F(PicturesAhead, BadPicturesTellTheSameInTheSameOrder)
{
    SceneTree tree;
    const int w = 300, h = 200;
    std::vector<uint32_t> noise(static_cast<size_t>(w) * h);
    uint32_t seed = 7;
    for (uint32_t& p : noise)
        p = seed = seed * 1103515245u + 12345u;
    auto picture = [&](const std::string& gamePath) {
        const std::string file = tree.HostPath(gamePath);
        MakeDirs(file.substr(0, file.rfind('/')));
        EXPECT_TRUE(SavePng(file, w, h, noise, true)) << file;
        return ReadFile(file);
    };
    picture("scenes\\bad\\back.png");
    picture("scenes\\bad\\dup.png");
    picture("scenes\\bad\\item.png");
    picture("loose\\only.png"); // no archive is packed from this folder
    for (const char* frame : {"scenes\\bad\\walk01.png", "scenes\\bad\\walk02.png", "scenes\\bad\\walk04.png"})
        picture(frame);
    std::string damaged = picture("scenes\\bad\\walk03.png");
    damaged[damaged.size() / 2] ^= 0x5A;
    WriteFile(tree.HostPath("scenes\\bad\\walk03.png"), damaged);
    WriteFile(tree.HostPath("scenes\\bad\\damaged.png"), damaged);
    std::string huge = picture("scenes\\bad\\huge.png");
    PutU32(huge, 16, 0xA0860100); // 100000 x 100000
    PutU32(huge, 20, 0xA0860100);
    WriteFile(tree.HostPath("scenes\\bad\\huge.png"), huge);
    WriteFile(tree.HostPath("scenes\\bad\\words.png"), "no picture at all, only words in a file");
    tree.Image("scenes\\bad\\big.png", 1200, 1100, 0xFF336699); // 25 tiles of 256
    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 50, 40, 24, SDL_PIXELFORMAT_BGR24);
    SDL_FillRect(bmp, nullptr, SDL_MapRGB(bmp->format, 10, 200, 30));
    ASSERT_EQ(SDL_SaveBMP(bmp, tree.HostPath("loose\\pic.bmp").c_str()), 0);
    SDL_FreeSurface(bmp);

    auto object = [](const char* tag, const char* file, const char* extra = "") {
        return std::string("object ") + tag + "\n  file \"" + file + "\"\n" + extra + "end\n";
    };
    const std::string source =
        "scene \"scenes\\bad\\bad_pictures.slm\"\n" + object("2DOB", "scenes\\bad\\back.png", "  position 0 0 -5000\n") +
        object("2DOB", "scenes\\bad\\missing.png") + object("2DOB", "scenes\\bad\\dup.png") +
        object("2DOB", "scenes\\bad\\huge.png", "  position nan 0 0\n") + object("2DOB", "scenes\\bad\\damaged.png") +
        object("2DAN", "scenes\\bad\\walk01.png") + object("2DOB", "scenes\\bad\\words.png") +
        object("2DOB", "..\\outside.png") + object("SPOT", "scenes\\bad\\back.png") +
        object("2DOB", "loose\\only.png") + object("2DOB", "loose\\pic.bmp") + object("2DOB", "scenes\\bad\\big.png") +
        object("ITEM", "scenes\\bad\\item.png", "  position 1e+20 -inf 0\n") + object("2DOB", "SCENES/BAD/DUP.PNG") +
        object("2DOB", "..\\outside.png") + object("2DOB", "scenes\\bad\\damaged.png") + "done\n";
    std::string built;
    ASSERT_EQ(tree.Scene("bad_pictures", source, &built), 0) << built;
    tree.Open();
    MaxTextureWidth = MaxTextureHeight = 256;

    const Snapshot alone = Read(ScenePath("bad_pictures").c_str(), 0);
    // The fixture shows every kind of message, in the places the objects put them.
    for (const char* kind : {"is refused", "libpng", "leads outside the game folder", "not a finite number",
                             "needs more than 17 tiles"})
        EXPECT_NE(alone.told.find(kind), std::string::npos) << kind << " in:\n" << alone.told;
    EXPECT_NE(alone.text.find("frames 2"), std::string::npos) << "the frames end at the damaged one:\n" << alone.text;
    const int before = PicturesDecodedAhead();
    ExpectAlike(ScenePath("bad_pictures").c_str());
    ExpectWorkersDecoded(before);
}
