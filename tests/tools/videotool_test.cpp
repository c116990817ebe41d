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
#include "backend/video/clip_fixture.h"
#include "support/support.h"

using namespace testing_support;

namespace {

// Runs the command through the shell with stderr folded into stdout, so a test can look for a
// message without knowing which stream carried it. The arguments are pasted in as they are, which
// is why callers put single quotes around each path.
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

// A directory iterator gives its entries in no set order, so the names are sorted before a test
// looks at the first and last. The iterator throws when the folder does not exist, which fails the
// calling test.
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
    // The two numbers agree with the rate above: 98 frames at 15 a second last 6.533 s.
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
    // The trailing 12 limits how many frames are written; numbering starts at 0, so the last
    // picture is 0011.
    const std::string output = RunVideoTool("frames '" + GamePath("video/wheel.ogg") + "' '" + dir.Path() + "/out' 12", &status);
    ASSERT_EQ(status, 0) << output;
    const std::vector<std::string> files = FilesIn(dir / "out");
    // This has to be an ASSERT, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(files.size(), 12u);
    EXPECT_EQ(files.front(), "frame_0000.png");
    EXPECT_EQ(files.back(), "frame_0011.png");

    // The last picture holds exactly the frame the game's manager decodes there.
    video::CVideoManager manager(0);
    std::ifstream in(GamePath("video/wheel.ogg"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    video::CVideoClip* clip = manager.CreateVideoClipFromMemory(bytes, video::OutputMode::Rgba, "wheel");
    ASSERT_NE(clip, nullptr);
    // Playback starts at frame 0, so eleven steps of a fifteenth of a second should reach index
    // 11, the twelfth frame. The index is asserted below before any pixels are compared.
    for (int i = 0; i < 11; ++i)
        manager.Update(1.0f / 15);
    const video::CVideoFrame* frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetIndex(), 11);
    gfx::ImageData image;
    ASSERT_TRUE(gfx::LoadImageFromFile(dir / "out/frame_0011.png", &image));
    ASSERT_EQ(image.width, 256);
    ASSERT_EQ(image.height, 256);
    // Mismatches are counted and checked once, so a wrong picture gives one failure rather than up
    // to 65,536.
    size_t differing = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint8_t* p = frame->GetPixels() + i * 4;
        // The clip's bytes run red, green, blue, alpha, while the loaded picture packs each pixel
        // as 0xAARRGGBB: bytes 10 20 30 FF (hex) become 0xFF102030. The casts to uint32_t keep the
        // alpha shift from running into the sign bit of an int.
        const uint32_t argb = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        differing += image.pixels[i] != argb;
    }
    EXPECT_EQ(differing, 0u);
}

TEST(VideoTool, FilesItCannotReadEndWithAMessage)
{
    TempDir dir;
    WriteFile(dir / "notes.ogg", "not a video at all\n");
    // The first path is never created and the second holds plain text, so both a failed open and a
    // failed parse are covered.
    const std::string cases[] = {dir / "missing.ogg", dir / "notes.ogg"};
    for (const std::string& file : cases) {
        for (const std::string& command : {"info '" + file + "'", "frames '" + file + "' '" + dir.Path() + "/out'"}) {
            // Starts at the value the check below rejects, so the test passes only if the run
            // really reports a failure.
            int status = 0;
            const std::string output = RunVideoTool(command, &status);
            EXPECT_NE(status, 0) << command;
            EXPECT_NE(output.find("video-tool: "), std::string::npos) << command << ": " << output;
        }
    }
    // Checked after both failed frames runs: neither may leave an output folder behind.
    EXPECT_FALSE(PathExists(dir / "out"));
}

// Every frame is written, at any frame rate; frames the file does not give are named,
// and the exit status says so.
TEST(VideoTool, FramesAreAllWrittenOrThoseMissingAreNamed)
{
    TempDir dir;
    // Returns the path it wrote to, so the table below can create its files while it is being
    // initialised.
    const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteFile(dir / name, std::string(bytes.begin(), bytes.end()));
        return dir / name;
    };
    const std::vector<uint8_t>& eight = clip_fixture::Clip("size=16x16 fps=8 frames=8");
    // video-gen gives every clip the same stream number: joined, the last page is the
    // second clip's, and names its last frame.
    std::vector<uint8_t> joined = clip_fixture::Clip("size=16x16 fps=8 frames=16");
    // The longer clip comes first. The 16 files expected below are its frames; the second clip's 8
    // add none, and its lower last frame number does not cut the output to 8.
    joined.insert(joined.end(), eight.begin(), eight.end());
    // Keyframe 100 under video-gen's keyframe shift of 6: frame 99.
    const int64_t frame99 = int64_t{100} << 6;
    // In the second case the clip really holds frames 0 to 7: those 8 are still written, 8-99 are
    // named as missing, and the exit status is 1.
    const struct {
        const char* what;
        std::string file;
        int status;
        size_t files;
        const char* said;
    } cases[] = {
        {"2400 frames a second", write("fast.ogg", clip_fixture::Clip("size=16x16 fps=2400 frames=20")), 0, 20,
         "20 frames written"},
        {"a last page naming frame 99", write("lying.ogg", clip_fixture::WithLastVideoGranule(eight, frame99)), 1, 8,
         "video-tool: frames 8-99 of "},
        {"two clips joined under one stream number", write("joined.ogg", joined), 0, 16, "16 frames written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        // The case's description doubles as its folder name, so it must be unique and free of
        // slashes and single quotes. Separate folders keep one case's pictures out of another's
        // count.
        const std::string out = dir / (std::string("out-") + c.what);
        const std::string output = RunVideoTool("frames '" + c.file + "' '" + out + "'", &status);
        EXPECT_EQ(status, c.status) << output;
        EXPECT_EQ(FilesIn(out).size(), c.files);
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
}

// A file the game refuses is refused here too: a last frame at the top of the frame
// numbers (version 3.2.0, no keyframe shift, last granule INT64_MAX).
TEST(VideoTool, AFileTheGameRefusesEndsWithStatusOne)
{
    TempDir dir;
    // The five-bit keyframe shift straddles two bytes: the low two bits of byte 40 and the top
    // three of byte 41. With it cleared, the whole granule is the frame number, so INT64_MAX
    // leaves no room for a frame count one higher.
    std::vector<uint8_t> bytes = clip_fixture::EditIdentification(clip_fixture::Clip("size=16x16 frames=4"),
                                                                   [](uint8_t* p) { p[9] = 0, p[40] &= 0xFC, p[41] &= 0x1F; });
    bytes = clip_fixture::WithLastVideoGranule(bytes, INT64_MAX);
    WriteFile(dir / "top.ogg", std::string(bytes.begin(), bytes.end()));
    for (const std::string command : {"info", "frames"}) {
        int status = -1;
        const std::string output =
            RunVideoTool(command + " '" + (dir / "top.ogg") + "'" + (command == "frames" ? " '" + (dir / "out") + "'" : ""),
                         &status);
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find("names its last frame at the end of the frame numbers"), std::string::npos) << output;
        // The duration line of info ends in "frames", so this shows that no duration was printed
        // before the refusal.
        EXPECT_EQ(output.find("frames\n"), std::string::npos) << output;
    }
}

TEST(SampleVideos, TheMovieCarriesItsSoundtrackAndTheFireAndTheWheelTheirMasks)
{
    // libvorbisfile finds the Vorbis stream among the movie's pages.
    OggVorbis_File file;
    ASSERT_EQ(ov_fopen(GamePath("movies/outro.ogg").c_str(), &file), 0);
    const vorbis_info* info = ov_info(&file, -1);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->rate, 22050);
    // 143325 samples at 22050 a second are exactly 6.5 s; the link number -1 asks for the total
    // over the whole file.
    EXPECT_EQ(ov_pcm_total(&file, -1), 143325); // 6.5 s
    // Also closes the file that ov_fopen opened. The info pointer belongs to this structure, so it
    // must not be used after this.
    ov_clear(&file);

    video::CVideoManager manager(0);
    const auto open = [&manager](const char* path) { return manager.CreateVideoClip(path, video::OutputMode::Rgba); };
    // Must stand before the first open, because the clip paths below are relative to the game
    // folder.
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
