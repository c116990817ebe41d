// video-tool: shows what the game makes of a video file, for people who make or
// check the game's movies and video objects. It reads through the game's own video
// manager, in its synchronous mode.
//
//   video-tool info FILE              picture size, frame rate, duration, audio format
//   video-tool frames FILE OUTDIR [N] the first N frames (all when N is not given) as
//                                     OUTDIR/frame_NNNN.png, numbered by frame; the
//                                     frames it could not write are named on stderr
//
// A file the game cannot play, or frames not written, are reported on stderr, with a
// non-zero exit status.
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend/video/videomanager.h"

namespace {

const char* ChromaName(video::ChromaLayout layout)
{
    switch (layout) {
    case video::ChromaLayout::Yuv420: return "4:2:0";
    case video::ChromaLayout::Yuv422: return "4:2:2";
    case video::ChromaLayout::Yuv444: return "4:4:4";
    }
    return "?";
}

// The clip of the file, or null after a message.
video::CVideoClip* OpenClip(video::CVideoManager& manager, const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "video-tool: cannot read %s: %s\n", path, std::strerror(errno));
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    video::CVideoClip* clip = manager.CreateVideoClipFromMemory(std::move(bytes), video::OutputMode::Rgba, path);
    if (!clip)
        std::fprintf(stderr, "video-tool: %s is not a video the game can play\n", path);
    return clip;
}

int Info(const char* path)
{
    video::CVideoManager manager(0);
    video::CVideoClip* clip = OpenClip(manager, path);
    if (!clip)
        return 1;
    const video::VideoInfo& info = clip->GetInfo();
    std::printf("size %dx%d\n", info.width, info.height);
    if (info.frameWidth != info.width || info.frameHeight != info.height)
        std::printf("coded frame %dx%d, picture at %d,%d\n", info.frameWidth, info.frameHeight, info.pictureX,
                    info.pictureY);
    std::printf("frame rate %.3f (%d/%d)\n", info.Fps(), info.fpsNumerator, info.fpsDenominator);
    if (info.FrameCountKnown())
        std::printf("duration %.3f s, %lld frames\n", info.Duration(), static_cast<long long>(info.frameCount));
    else
        std::printf("duration unknown until the end\n");
    std::printf("chroma %s\n", ChromaName(info.chroma));
    if (info.audioChannels > 0)
        std::printf("audio Vorbis, %d channels, %d Hz\n", info.audioChannels, info.audioRate);
    else
        std::printf("audio none\n");
    manager.DestroyVideoClip(clip);
    return 0;
}

bool WritePng(const std::string& file, const video::CVideoFrame& frame)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.GetPixels()),
                                                              frame.GetWidth(), frame.GetHeight(), 32,
                                                              frame.GetWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return false;
    const bool ok = IMG_SavePNG(surface, file.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

// The frame numbers below `end` that are not in `written` (ascending), as "3, 7-9".
std::string Missing(const std::vector<long long>& written, long long end)
{
    std::string text;
    long long next = 0;
    const auto gap = [&](long long from, long long to) {
        if (from >= to)
            return;
        if (!text.empty())
            text += ", ";
        text += std::to_string(from);
        if (to - from > 1) {
            text += '-';
            text += std::to_string(to - 1);
        }
    };
    for (const long long index : written) {
        gap(next, std::min(index, end));
        next = std::max(next, index + 1);
    }
    gap(next, end);
    return text;
}

int Frames(const char* path, const char* outDir, long long wanted)
{
    video::CVideoManager manager(0);
    video::CVideoClip* clip = OpenClip(manager, path);
    if (!clip)
        return 1;
    std::error_code error;
    std::filesystem::create_directories(outDir, error);
    if (error) {
        std::fprintf(stderr, "video-tool: cannot make %s: %s\n", outDir, error.message().c_str());
        manager.DestroyVideoClip(clip);
        return 1;
    }
    const long long named = clip->GetInfo().frameCount; // below 0: unknown until the end
    const int digits = std::max<int>(4, static_cast<int>(std::to_string(std::max(named - 1, 0LL)).size()));
    // One frame period a step, so every frame falls due in turn. The frames are read
    // until the clip ends: the stream may hold more than its last page names.
    const float step = 1.0f / clip->GetFps();
    std::vector<long long> written;
    int status = 0;
    while ((wanted < 0 || static_cast<long long>(written.size()) < wanted) && !clip->IsDone()) {
        if (const video::CVideoFrame* frame = clip->GetNextFrame()) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%0*lld.png", digits, static_cast<long long>(frame->GetIndex()));
            const std::string file = std::string(outDir) + "/" + name;
            if (!WritePng(file, *frame)) {
                std::fprintf(stderr, "video-tool: cannot write %s: %s\n", file.c_str(), SDL_GetError());
                status = 1;
                break;
            }
            written.push_back(frame->GetIndex());
            clip->PopFrame();
        }
        manager.Update(step);
    }
    std::printf("%zu frames written to %s\n", written.size(), outDir);
    // The frames asked for that the file did not give (lost to damage, or named by a
    // last page beyond those it holds), up to the length the clip knows now.
    const long long count = clip->GetFrameCount();
    long long end = written.empty() ? 0 : written.back() + 1;
    if (count >= 0)
        end = wanted >= 0 ? std::min(wanted, count) : count;
    else if (wanted >= 0)
        end = wanted;
    const std::string missing = status == 0 ? Missing(written, end) : std::string();
    if (!missing.empty()) {
        std::fprintf(stderr, "video-tool: frames %s of %s were not written: the file does not give them\n",
                     missing.c_str(), path);
        status = 1;
    }
    manager.DestroyVideoClip(clip);
    return status;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: video-tool info FILE\n"
                 "       video-tool frames FILE OUTDIR [N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "info") == 0)
        return Info(argv[2]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "frames") == 0) {
        long long wanted = -1;
        if (argc == 5) {
            char* end = nullptr;
            wanted = std::strtoll(argv[4], &end, 10);
            if (!end || *end || wanted < 0)
                return Usage();
        }
        return Frames(argv[2], argv[3], wanted);
    }
    return Usage();
}
