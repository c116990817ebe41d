// video-tool on the sample's videos made by video-gen, and on files it cannot read;
// the sample movie's soundtrack as libvorbisfile reads it from the same file.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend/gfx/texture.h"
#include "backend/video/videomanager.h"
#include "support/support.h"

using namespace testing_support;

namespace {

std::string RunVideoTool(const std::string& arguments, int* status)
{
    std::string output;
    *status = RunCommand(BinPath("video-tool") + " " + arguments + " 2>&1", &output);
    return output;
}

std::string GamePath(const std::string& name)
{
    return GameDir() + "/" + name;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(VideoTool, InfoGivesSizeRateDurationAndSound)
{
    int status = -1;
    const std::string movie = RunVideoTool("info '" + GamePath("movies/outro.ogg") + "'", &status);
    EXPECT_EQ(status, 0) << movie;
    EXPECT_NE(movie.find("size 1024x768\n"), std::string::npos) << movie;
    EXPECT_NE(movie.find("frame rate 15.000 (15/1)\n"), std::string::npos) << movie;
    EXPECT_NE(movie.find("duration 6.533 s, 98 frames\n"), std::string::npos) << movie;
    EXPECT_NE(movie.find("audio Vorbis, 2 channels, 22050 Hz\n"), std::string::npos) << movie;

    const std::string mask = RunVideoTool("info '" + GamePath("video/fire.msk") + "'", &status);
    EXPECT_EQ(status, 0) << mask;
    EXPECT_NE(mask.find("size 128x256\n"), std::string::npos) << mask;
    EXPECT_NE(mask.find("audio none\n"), std::string::npos) << mask;
}

TEST(VideoTool, FramesAreWrittenAsPicturesNamedInFrameOrder)
{
    TempDir dir;
    int status = -1;
    const std::string output = RunVideoTool("frames '" + GamePath("video/wheel.ogg") + "' '" + dir.Path() + "/out' 12", &status);
    ASSERT_EQ(status, 0) << output;
    const std::vector<std::string> files = FilesIn(dir / "out");
    ASSERT_EQ(files.size(), 12u);
    EXPECT_EQ(files.front(), "frame_0000.png");
    EXPECT_EQ(files.back(), "frame_0011.png");

    // The last picture holds exactly the frame the game's manager decodes there.
    video::CVideoManager manager(0);
    std::ifstream in(GamePath("video/wheel.ogg"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    video::CVideoClip* clip = manager.CreateVideoClipFromMemory(bytes, video::OutputMode::Rgba, "wheel");
    ASSERT_NE(clip, nullptr);
    for (int i = 0; i < 11; ++i)
        manager.Update(1.0f / 15);
    const video::CVideoFrame* frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetIndex(), 11);
    gfx::ImageData image;
    ASSERT_TRUE(gfx::LoadImageFromFile(dir / "out/frame_0011.png", &image));
    ASSERT_EQ(image.width, 256);
    ASSERT_EQ(image.height, 256);
    size_t differing = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint8_t* p = frame->GetPixels() + i * 4;
        const uint32_t argb = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        differing += image.pixels[i] != argb;
    }
    EXPECT_EQ(differing, 0u);
}

TEST(VideoTool, FilesItCannotReadEndWithAMessage)
{
    TempDir dir;
    WriteFile(dir / "notes.ogg", "not a video at all\n");
    const std::string cases[] = {dir / "missing.ogg", dir / "notes.ogg"};
    for (const std::string& file : cases) {
        for (const std::string& command : {"info '" + file + "'", "frames '" + file + "' '" + dir.Path() + "/out'"}) {
            int status = 0;
            const std::string output = RunVideoTool(command, &status);
            EXPECT_NE(status, 0) << command;
            EXPECT_NE(output.find("video-tool: "), std::string::npos) << command << ": " << output;
        }
    }
    EXPECT_FALSE(PathExists(dir / "out"));
}

TEST(SampleVideos, TheMovieCarriesItsSoundtrackAndTheFireAndTheWheelTheirMasks)
{
    // libvorbisfile finds the Vorbis stream among the movie's pages.
    OggVorbis_File file;
    ASSERT_EQ(ov_fopen(GamePath("movies/outro.ogg").c_str(), &file), 0);
    const vorbis_info* info = ov_info(&file, -1);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->rate, 22050);
    EXPECT_EQ(ov_pcm_total(&file, -1), 143325); // 6.5 s
    ov_clear(&file);

    video::CVideoManager manager(0);
    const auto open = [&manager](const char* path) { return manager.CreateVideoClip(path, video::OutputMode::Rgba); };
    ScopedGameFolder inGame(GameDir());
    video::CVideoClip* fire = open("video\\fire.ogg");
    video::CVideoClip* mask = open("video\\fire.msk");
    video::CVideoClip* wheel = open("video\\wheel.ogg");
    video::CVideoClip* wheelMask = open("video\\wheel.msk");
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(wheelMask, nullptr);
    for (const auto& [video, itsMask] : {std::pair{fire, mask}, std::pair{wheel, wheelMask}}) {
        EXPECT_EQ(itsMask->GetWidth(), video->GetWidth());
        EXPECT_EQ(itsMask->GetHeight(), video->GetHeight());
        EXPECT_EQ(itsMask->GetDuration(), video->GetDuration());
    }
}
