// Ten streamed sounds played for 60 seconds of output through the sound manager and the
// software mixer (decoding, refills, resampling and mixing, one step per 60 Hz frame),
// against decoding the same files for the same length with ov_read alone. Prints the
// ratio; the mixer should add at most a quarter to the decode.
#include "backend/audio/output.h"
#include "sound/soundmanager.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_ratio.h"

namespace {

constexpr int kSeconds = 60;
constexpr int kFrameBlock = 367;

const char* const kStreams[] = {
    "streams\\music\\track_1.ogg", "streams\\music\\track_2.ogg", "streams\\music\\track_3.ogg",
    "streams\\music\\track_4.ogg", "streams\\ambient\\village.ogg", "streams\\ambient\\hall.ogg",
    "streams\\music\\track_1.ogg", "streams\\music\\track_2.ogg", "streams\\music\\track_3.ogg",
    "streams\\music\\track_4.ogg",
};

double g_bestMix = 0.0;
double g_bestDecode = 0.0;
double g_bestMixerAlone = 0.0;

std::string HostPath(const char* gamePath)
{
    std::string path(gamePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void KeepBest(double& best, double seconds)
{
    if (best == 0.0 || seconds < best)
        best = seconds;
}

// Decodes the file over and over, opening it each time, until it has given the frames
// that kSeconds of playing take.
void DecodeFor(const std::string& path, std::vector<char>& buffer)
{
    long long wanted = -1;
    while (wanted != 0) {
        OggVorbis_File file;
        if (ov_fopen(path.c_str(), &file) != 0) {
            std::fprintf(stderr, "bench: cannot open %s\n", path.c_str());
            std::exit(1);
        }
        const vorbis_info* info = ov_info(&file, -1);
        if (wanted < 0)
            wanted = static_cast<long long>(info->rate) * kSeconds * info->channels * 2;
        int bitstream = 0;
        long n;
        while (wanted > 0 && (n = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &bitstream)) > 0)
            wanted -= std::min<long long>(n, wanted);
        ov_clear(&file);
    }
}

void DecodeOnly(benchmark::State& state)
{
    std::vector<char> buffer(262144);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const char* path : kStreams)
            DecodeFor(HostPath(path), buffer);
        KeepBest(g_bestDecode, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void MixTenStreams(benchmark::State& state)
{
    audio::SetOfflineMode(true);
    std::vector<int16_t> out(kFrameBlock * 2);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CSoundManager manager;
        if (!manager.Init())
            std::exit(1);
        for (const char* path : kStreams) {
            if (!manager.Play(path, 4, true, true, true)) {
                std::fprintf(stderr, "bench: cannot play %s\n", path);
                std::exit(1);
            }
        }
        for (long frames = 0; frames < static_cast<long>(audio::kMixRate) * kSeconds; frames += kFrameBlock) {
            manager.GetDevice()->Render(out.data(), kFrameBlock);
            manager.Update();
        }
        benchmark::DoNotOptimize(out.data());
        KeepBest(g_bestMix, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// The mixer's own share: ten looping buffers of decoded-sized data, nothing decoded.
void MixerAlone(benchmark::State& state)
{
    audio::CDevice device;
    std::vector<std::unique_ptr<audio::CBuffer>> buffers;
    for (int i = 0; i < 10; ++i) {
        audio::BufferFormat format{i % 3 == 0 ? 1 : 2, i % 2 == 0 ? 22050 : 44100};
        buffers.push_back(device.CreateBuffer(format, 0x80000));
        buffers.back()->SetVolume(-600);
        buffers.back()->Play(true);
    }
    std::vector<int16_t> out(kFrameBlock * 2);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (long frames = 0; frames < static_cast<long>(audio::kMixRate) * kSeconds; frames += kFrameBlock)
            device.Render(out.data(), kFrameBlock);
        benchmark::DoNotOptimize(out.data());
        KeepBest(g_bestMixerAlone, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MixTenStreams)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MixerAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (!RunInGameFolder(argc, argv))
        return 1;
    if (g_bestDecode > 0.0 && g_bestMix > 0.0)
        std::printf("ten streams for %d s: mixed %.1f ms, decoded alone %.1f ms, ratio %.2f (target <= 1.25)\n",
                    kSeconds, g_bestMix * 1000, g_bestDecode * 1000, g_bestMix / g_bestDecode);
    if (g_bestMixerAlone > 0.0)
        std::printf("the mixer alone, ten buffers for %d s: %.1f ms\n", kSeconds, g_bestMixerAlone * 1000);
    return 0;
}
