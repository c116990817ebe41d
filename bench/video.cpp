// The sample movie (1024x768, Theora with a Vorbis soundtrack) played through the
// video manager, every frame demultiplexed, decoded, converted to four bytes a pixel
// and handed out, against libtheora decoding the same packets alone, in the same run:
// with two worker threads as the game has them (target: at most 1.2 times the decode
// alone), and in the synchronous mode, which shows the conversion's cost on one
// thread. Then the frame rate the two workers keep up, against the movie's own. The
// three run in turn in every round, and the ratios are the medians of the rounds'
// ratios, so that other work on the machine, which comes and goes, weighs on each alike.
// Last, the bounds on what damage costs a reader: the sample's wheel video with zeros
// and false page starts after it, opened, and with false page starts in its middle,
// played; each against the wheel alone.
#include "backend/video/videomanager.h"

#include <benchmark/benchmark.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench_game.h"
#include "bench_ratio.h"
#include "support/oggdamage.h"

namespace {

const char* const kMovie = "movies/outro.ogg";
constexpr int kRounds = 15;

// Seconds of each round.
std::vector<double> g_decode, g_manager, g_twoWorkers;
long g_frames = 0;
float g_movieFps = 0.0f;

// The median over the rounds of one path's time over libtheora's.
double MedianRatio(const std::vector<double>& times)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < times.size() && i < g_decode.size(); ++i)
        ratios.push_back(times[i] / g_decode[i]);
    return Median(ratios);
}

std::vector<uint8_t> ReadMovie()
{
    std::ifstream in(std::string(MARROWICK_GAME_DIR) + "/" + kMovie, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench: cannot read %s\n", kMovie);
        std::exit(1);
    }
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The Theora stream's packets, demultiplexed once, and what the decoder is made from.
struct TheoraPackets {
    std::vector<std::vector<unsigned char>> data;
    th_info info;
    th_setup_info* setup = nullptr;
};

TheoraPackets Demultiplex(const std::vector<uint8_t>& bytes)
{
    TheoraPackets out;
    th_info_init(&out.info);
    th_comment comment;
    th_comment_init(&comment);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_stream_state stream;
    int serial = -1;
    int headers = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (serial < 0 && ogg_page_bos(&page)) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            if (ogg_stream_packetout(&stream, &packet) == 1 &&
                th_decode_headerin(&out.info, &comment, &out.setup, &packet) > 0) {
                serial = ogg_page_serialno(&page);
                headers = 1;
            } else {
                ogg_stream_clear(&stream);
            }
            continue;
        }
        if (ogg_page_serialno(&page) != serial)
            continue;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            if (headers < 3) {
                th_decode_headerin(&out.info, &comment, &out.setup, &packet);
                ++headers;
            } else {
                out.data.emplace_back(packet.packet, packet.packet + packet.bytes);
            }
        }
    }
    if (serial >= 0)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    th_comment_clear(&comment);
    if (headers < 3 || out.data.empty()) {
        std::fprintf(stderr, "bench: %s holds no Theora stream\n", kMovie);
        std::exit(1);
    }
    return out;
}

// libtheora alone: every packet decoded and its picture asked for.
void DecodeAlone(TheoraPackets& packets)
{
    th_dec_ctx* decoder = th_decode_alloc(&packets.info, packets.setup);
    ogg_int64_t number = 3;
    for (std::vector<unsigned char>& data : packets.data) {
        ogg_packet packet{};
        packet.packet = data.data();
        packet.bytes = static_cast<long>(data.size());
        packet.packetno = number++;
        packet.granulepos = -1;
        ogg_int64_t granule = 0;
        th_decode_packetin(decoder, &packet, &granule);
        th_ycbcr_buffer picture;
        th_decode_ycbcr_out(decoder, picture);
        benchmark::DoNotOptimize(picture[0].data);
    }
    th_decode_free(decoder);
}

// Every frame in turn, taken and popped as soon as it is there; the clock moves one
// frame period after each, so no frame is ever late or dropped. While the workers
// are behind, the main thread waits for them without holding their lock.
long PlayThrough(video::CVideoManager& manager, const std::vector<uint8_t>& bytes)
{
    video::CVideoClip* clip = manager.CreateVideoClipFromMemory(bytes, video::OutputMode::Argb, kMovie);
    if (!clip)
        std::exit(1);
    const float step = 1.0f / clip->GetFps();
    g_movieFps = clip->GetFps();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    long frames = 0;
    while (!clip->IsDone()) {
        const video::CVideoFrame* frame = clip->GetNextFrame();
        if (!frame) {
            if (std::chrono::steady_clock::now() > giveUp) {
                std::fprintf(stderr, "bench: no frame after %ld\n", frames);
                std::exit(1);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            continue;
        }
        benchmark::DoNotOptimize(frame->GetPixels()[0]);
        clip->PopFrame();
        ++frames;
        manager.Update(step);
    }
    manager.DestroyVideoClip(clip);
    return frames;
}

// Each round runs the three in turn: libtheora alone, the synchronous manager (the
// cost on one thread), and the manager with two workers as the game makes it (the
// time the movie waits).
void MovieThroughTheManager(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = ReadMovie();
    TheoraPackets packets = Demultiplex(bytes);
    video::CVideoManager synchronous(0);
    video::CVideoManager twoWorkers(2);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        DecodeAlone(packets);
        g_decode.push_back(Since(start));
        start = std::chrono::steady_clock::now();
        g_frames = PlayThrough(synchronous, bytes);
        g_manager.push_back(Since(start));
        start = std::chrono::steady_clock::now();
        PlayThrough(twoWorkers, bytes);
        g_twoWorkers.push_back(Since(start));
    }
    state.counters["frames"] = static_cast<double>(g_frames);
    state.counters["decode_ms"] = Median(g_decode) * 1000;
    state.counters["manager_ms"] = Median(g_manager) * 1000;
    state.counters["two_workers_ms"] = Median(g_twoWorkers) * 1000;
    th_setup_free(packets.setup);
    th_info_clear(&packets.info);
}

BENCHMARK(MovieThroughTheManager)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseRealTime();

// The bounds on what damage costs a reader: the wheel with 400 MB of zeros after it (a
// sparse file) and with 4 MiB of false page starts (a valid page after every 255 of
// them) after it, opened; and with 8 MiB of them in its middle, played to its end in
// the synchronous mode; each against the wheel alone in the same rounds.
struct CraftedClip {
    const char* what;
    std::string damage;
    bool inTheMiddle;
    uintmax_t zerosAfter;
    bool play;
    std::vector<double> plainTimes{}, times{}; // seconds of each round: the wheel alone, the crafted one
};

std::vector<CraftedClip> g_crafted;

double OpenOrPlay(video::CVideoManager& manager, const char* name, bool play)
{
    const auto start = std::chrono::steady_clock::now();
    video::CVideoClip* clip = manager.CreateVideoClip(name, video::OutputMode::Rgba);
    if (!clip)
        std::exit(1);
    for (int step = 0; play && !clip->IsDone() && step < 100000; ++step) {
        if (clip->GetNextFrame())
            clip->PopFrame();
        manager.Update(1.0f / clip->GetFps());
    }
    manager.DestroyVideoClip(clip);
    return Since(start);
}

void CraftedClips(benchmark::State& state)
{
    namespace fs = std::filesystem;
    g_crafted = {
        {"400 MB of zeros after the wheel, opened", "", false, uintmax_t(400) << 20, false},
        {"4 MiB of false page starts after the wheel, opened", testing_support::FalseStartsWithResets(4 << 20), false,
         0, false},
        {"8 MiB of false page starts inside the wheel, played", testing_support::FalseStartsWithResets(8 << 20), true,
         0, true},
    };
    const fs::path folder = fs::temp_directory_path() / ("marrowick-bench-tail-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ifstream in(std::string(MARROWICK_GAME_DIR) + "/video/wheel.ogg", std::ios::binary);
    const std::string wheel((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(folder / "plain.ogg", std::ios::binary) << wheel;
    for (size_t i = 0; i < g_crafted.size(); ++i) {
        const CraftedClip& c = g_crafted[i];
        const size_t middle = c.inTheMiddle ? wheel.find("OggS", wheel.size() / 2) : wheel.size();
        const fs::path path = folder / ("crafted" + std::to_string(i) + ".ogg");
        std::ofstream(path, std::ios::binary) << wheel.substr(0, middle) << c.damage << wheel.substr(middle);
        if (c.zerosAfter > 0)
            fs::resize_file(path, fs::file_size(path) + c.zerosAfter);
    }
    const std::string gameFolder = sys::GameFolder();
    sys::SetGameFolder(folder.string());
    video::CVideoManager manager(0);
    std::fflush(stderr);
    for (auto _ : state) {
        for (size_t i = 0; i < g_crafted.size(); ++i) {
            CraftedClip& c = g_crafted[i];
            c.plainTimes.push_back(OpenOrPlay(manager, "plain.ogg", c.play));
            c.times.push_back(OpenOrPlay(manager, ("crafted" + std::to_string(i) + ".ogg").c_str(), c.play));
        }
    }
    sys::SetGameFolder(gameFolder);
    fs::remove_all(folder);
}

BENCHMARK(CraftedClips)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!UseSampleGame())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_decode.empty()) {
        const double twoWorkers = MedianRatio(g_twoWorkers);
        std::printf("%ld frames of %s, median of %zu rounds; libtheora's decode alone %.1f ms\n", g_frames, kMovie,
                    g_decode.size(), Median(g_decode) * 1000);
        std::printf("through the manager on two workers %.1f ms: ratio %.2f (target <= 1.2) %s\n",
                    Median(g_twoWorkers) * 1000, twoWorkers, twoWorkers <= 1.2 ? "ok" : "ABOVE TARGET");
        std::printf("through the manager on one thread (synchronous) %.1f ms: ratio %.2f\n",
                    Median(g_manager) * 1000, MedianRatio(g_manager));
        const double fps = g_frames / Median(g_twoWorkers);
        std::printf("two workers deliver %.0f frames a second; the movie plays %.0f: %s\n", fps, g_movieFps,
                    fps >= g_movieFps ? "ok" : "TOO SLOW");
    }
    for (const CraftedClip& c : g_crafted) {
        const double plain = Median(c.plainTimes), crafted = Median(c.times);
        std::printf("%s: %.1f ms, alone %.1f ms: ratio %.2f (target <= 3) %s\n", c.what, crafted * 1000,
                    plain * 1000, crafted / plain, crafted <= 3 * plain ? "ok" : "ABOVE TARGET");
    }
    return 0;
}
