// The pictures of a scene load decoded ahead, over a packed tree: a picture named
// twice is decoded once and taken twice; what a decode tells comes out when the
// picture is taken, in the order of the takes, as a decode in the taker's own turn
// would put it; frames are learned while the archives hold them; pictures no
// archive holds are left to the caller. On any number of workers, none included.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/warning.h"
#include "files/archive_fixture.h"
#include "objects/pictureload.h"
#include "support/drawing.h"
#include "support/support.h"

using namespace testing_support;

namespace {

std::vector<uint32_t> Noise(int w, int h, uint32_t seed)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (uint32_t& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        p = seed;
    }
    return pixels;
}

std::string PngBytes(const TempDir& dir, int w, int h, uint32_t seed)
{
    const std::string file = dir / "scratch.png";
    EXPECT_TRUE(SavePng(file, w, h, Noise(w, h, seed), true));
    return ReadFile(file);
}

class PictureLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_picture = PngBytes(m_scratch, 40, 30, 1);
        std::string damaged = PngBytes(m_scratch, 64, 64, 2);
        damaged[damaged.size() / 2] ^= 0x5A;
        std::string huge = PngBytes(m_scratch, 4, 4, 3);
        PutU32(huge, 16, 0xA0860100); // 100000 x 100000, big-endian
        PutU32(huge, 20, 0xA0860100);
        archive_fixture::WriteTree(m_tree.Path(), {
                                                      {"scenes/test/a.png", m_picture},
                                                      {"scenes/test/damaged.png", damaged},
                                                      {"scenes/test/huge.png", huge},
                                                      {"scenes/test/walk01.png", PngBytes(m_scratch, 8, 8, 4)},
                                                      {"scenes/test/walk02.png", PngBytes(m_scratch, 8, 8, 5)},
                                                      {"scenes/test/walk03.png", PngBytes(m_scratch, 8, 8, 6)},
                                                  });
        ASSERT_TRUE(archive_fixture::PackTree(m_tree.Path()));
        m_cache = std::make_unique<archive_fixture::CacheIn>(m_tree.Path());
    }

    // What decoding the file in one's own turn tells, and its pixels.
    std::string DecodedHere(const std::string& path, gfx::ImageData* image)
    {
        const std::string bytes = m_cache->Get(path);
        testing::internal::CaptureStderr();
        gfx::LoadImageFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image);
        return testing::internal::GetCapturedStderr();
    }

    // Waits (without a limit on the time it may take) until the workers have decoded
    // count; at once when no worker decodes here.
    static void AwaitDecoded(const CPictureLoad& load, int count)
    {
        const bool workersDecode = PictureWorkersDecode();
        while (workersDecode && load.Decoded() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    TempDir m_scratch;
    TempDir m_tree;
    std::string m_picture;
    std::unique_ptr<archive_fixture::CacheIn> m_cache;
};

} // namespace

TEST_F(PictureLoadTest, APictureNamedTwiceIsDecodedOnceAndTakenTwice)
{
    gfx::ImageData expected;
    DecodedHere("scenes\\test\\a.png", &expected);
    for (const int workers : {0, 1, 4}) {
        SCOPED_TRACE(workers);
        CPictureLoad load(workers);
        EXPECT_EQ(CPictureLoad::Current(), &load);
        load.Learn({"scenes\\test\\a.png"});
        load.Learn({"Scenes/Test/A.PNG"}); // the same entry, as the archives compare paths
        if (workers > 0)
            AwaitDecoded(load, 1); // a worker's, not the taker's
        gfx::ImageData first, second, third;
        ASSERT_EQ(load.Take("SCENES\\test\\a.png", &first), PictureTake::kDecoded);
        if (workers == 0 || !PictureWorkersDecode()) {
            // Decoded by the taker in its turn: a second take reads it again itself.
            EXPECT_EQ(load.Take("scenes\\test\\a.png", &second), PictureTake::kNotLearned);
            EXPECT_EQ(load.Decoded(), 1);
            continue;
        }
        ASSERT_EQ(load.Take("scenes\\test\\a.png", &second), PictureTake::kDecoded);
        EXPECT_EQ(load.Decoded(), 1);
        EXPECT_EQ(load.Take("scenes\\test\\a.png", &third), PictureTake::kNotLearned) << "two names, two takes";
        for (const gfx::ImageData* image : {&first, &second}) {
            EXPECT_EQ(image->width, 40);
            EXPECT_EQ(image->sourceFormat, expected.sourceFormat);
            EXPECT_TRUE(image->pixels == expected.pixels);
        }
    }
    EXPECT_EQ(CPictureLoad::Current(), nullptr);
}

// What the archive warns when a picture's read opens it, and what a worker's decode
// warns, is held with the picture and told at its take, through the capture the
// taker has then: a test reading warnings sees them as of a load one picture at a time.
TEST_F(PictureLoadTest, HeldWarningsReachTheTakersCaptureAtTheTake)
{
    // The last entry's stored size now runs past the end: told when the archive opens.
    const std::string archive = m_tree / "data/scenes.dat";
    const std::string bytes = ReadFile(archive);
    WriteFile(archive, bytes.substr(0, bytes.size() - 5));
    for (const int workers : {0, 1, 4}) {
        SCOPED_TRACE(workers);
        m_cache = std::make_unique<archive_fixture::CacheIn>(m_tree.Path()); // opens the archive anew
        CWarningCapture taker;
        CPictureLoad load(workers);
        load.Learn({"scenes\\test\\a.png"});
        load.Learn({"scenes\\test\\huge.png"});
        if (workers > 0)
            AwaitDecoded(load, 2);
        EXPECT_TRUE(taker.Records().empty()) << taker.Lines();
        gfx::ImageData image;
        ASSERT_EQ(load.Take("scenes\\test\\a.png", &image), PictureTake::kDecoded);
        const std::vector<std::string> archiveWarnings = taker.Warnings(WarnArea::kArchive);
        ASSERT_EQ(archiveWarnings.size(), 1u) << taker.Lines();
        EXPECT_NE(archiveWarnings[0].find("scenes.dat: 1 entries run past the end of the file"), std::string::npos)
            << archiveWarnings[0];
        EXPECT_EQ(load.Take("scenes\\test\\huge.png", &image), PictureTake::kNotAPicture);
        EXPECT_EQ(taker.Warnings(WarnArea::kGraphics),
                  std::vector<std::string>{"an image of 100000x100000 pixels is refused"});
        EXPECT_EQ(taker.Warnings().size(), 2u) << taker.Lines();
    }
}

TEST_F(PictureLoadTest, WhatADecodeTellsComesOutAtItsTake)
{
    gfx::ImageData ignored;
    const std::string refused = DecodedHere("scenes\\test\\huge.png", &ignored);
    const std::string damaged = DecodedHere("scenes\\test\\damaged.png", &ignored);
    ASSERT_NE(refused.find("is refused"), std::string::npos) << refused;
    ASSERT_NE(damaged.find("libpng"), std::string::npos) << damaged;
    const int aheadBefore = PicturesDecodedAhead();
    for (const int workers : {0, 1, 4}) {
        SCOPED_TRACE(workers);
        testing::internal::CaptureStderr();
        PictureTake outcomes[4];
        {
            CPictureLoad load(workers);
            for (const char* path : {"scenes\\test\\damaged.png", "scenes\\test\\huge.png", "scenes\\test\\a.png",
                                     "scenes\\test\\damaged.png"})
                load.Learn({path});
            if (workers > 0)
                AwaitDecoded(load, 3); // everything told before the first take
            std::fprintf(stderr, "first\n");
            gfx::ImageData image;
            outcomes[0] = load.Take("scenes\\test\\huge.png", &image);
            std::fprintf(stderr, "second\n");
            outcomes[1] = load.Take("scenes\\test\\damaged.png", &image);
            outcomes[2] = load.Take("scenes\\test\\a.png", &image);
            std::fprintf(stderr, "third\n");
            outcomes[3] = load.Take("scenes\\test\\damaged.png", &image);
        }
        const std::string told = testing::internal::GetCapturedStderr();
        // A taker that decoded the damaged picture itself kept nothing of it: the
        // second take is its caller's to read and tell.
        const bool kept = workers > 0 && PictureWorkersDecode();
        EXPECT_EQ(told, "first\n" + refused + "second\n" + damaged + "third\n" + (kept ? damaged : ""));
        EXPECT_EQ(outcomes[0], PictureTake::kNotAPicture);
        EXPECT_EQ(outcomes[1], PictureTake::kNotAPicture);
        EXPECT_EQ(outcomes[2], PictureTake::kDecoded);
        EXPECT_EQ(outcomes[3], kept ? PictureTake::kNotAPicture : PictureTake::kNotLearned);
    }
    if (!PictureWorkersDecode())
        GTEST_SKIP() << "no worker may have a standard error of its own here: the main thread decoded everything";
    EXPECT_GT(PicturesDecodedAhead(), aheadBefore);
}

TEST_F(PictureLoadTest, FramesAreLearnedWhileTheArchivesHoldThem)
{
    CPictureLoad load(2);
    load.Learn({"scenes\\test\\walk01.png", true});
    load.Learn({"scenes\\test\\missing.png"});
    load.Learn({"loose\\pic.bmp"}); // read whole from disk by the sprite loader
    gfx::ImageData image;
    for (const char* frame : {"scenes\\test\\walk01.png", "scenes\\test\\walk02.png", "scenes\\test\\walk03.png"}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(load.Take(frame, &image), PictureTake::kDecoded);
        EXPECT_EQ(image.width, 8);
    }
    EXPECT_EQ(load.Take("scenes\\test\\walk04.png", &image), PictureTake::kNotInArchives);
    EXPECT_EQ(load.Take("scenes\\test\\walk05.png", &image), PictureTake::kNotLearned);
    EXPECT_EQ(load.Take("scenes\\test\\missing.png", &image), PictureTake::kNotInArchives);
    EXPECT_EQ(load.Take("loose\\pic.bmp", &image), PictureTake::kNotLearned);
    EXPECT_EQ(load.Take("scenes\\test\\a.png", &image), PictureTake::kNotLearned);
    EXPECT_EQ(load.Decoded(), 3);
}
