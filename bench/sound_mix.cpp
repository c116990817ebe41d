// Ten streamed sounds played for 60 seconds of output through the sound manager and the
// software mixer (decoding, refills, resampling and mixing, one step per 60 Hz frame),
// against decoding the same files for the same length with ov_read alone. The sources
// are the sample game's streams made again at 44100 Hz, as recorded music usually is,
// and the mix runs at 48000 Hz, as output devices usually do, so every stream is
// resampled. Prints the ratio; the mixer should add at most 30 % to the decode.
#include "backend/audio/output.h"
#include "backend/sys/loosefile.h"
#include "sound/soundmanager.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr int kSeconds = 60;
constexpr int kMixRate = 48000;
constexpr int kSourceRate = 44100;
constexpr int kFrameBlock = kMixRate / 60;

// The sample's streams (sample/sounds/sounds.txt) at the source rate.
const char* const kRecipes = "streams/music/track_1.ogg    music   4.0 2 44100 1\n"
                             "streams/music/track_2.ogg    music   4.0 2 44100 2\n"
                             "streams/music/track_3.ogg    music   4.0 2 44100 3\n"
                             "streams/music/track_4.ogg    music   4.0 2 44100 4\n"
                             "streams/ambient/village.ogg  ambient 4.0 2 44100 0.3\n"
                             "streams/ambient/hall.ogg     ambient 3.0 1 44100 0.1\n";

const char* const kStreams[] = {
    "streams\\music\\track_1.ogg", "streams\\music\\track_2.ogg", "streams\\music\\track_3.ogg",
    "streams\\music\\track_4.ogg", "streams\\ambient\\village.ogg", "streams\\ambient\\hall.ogg",
    "streams\\music\\track_1.ogg", "streams\\music\\track_2.ogg", "streams\\music\\track_3.ogg",
    "streams\\music\\track_4.ogg",
};

double g_bestMix = 0.0;
double g_bestDecode = 0.0;
double g_bestMixerAlone = 0.0;


// The thread's own processor time: other work on the machine does not count.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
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

double DecodeOnce(std::vector<char>& buffer)
{
    const double start = ThreadSeconds();
    for (const char* path : kStreams)
        DecodeFor(sys::GameFolderPath(path), buffer);
    return ThreadSeconds() - start;
}

double MixOnce(std::vector<int16_t>& out)
{
    const double start = ThreadSeconds();
    CSoundManager manager;
    g_SoundManager = &manager;
    if (!manager.Init())
        std::exit(1);
    for (const char* path : kStreams) {
        if (!manager.Play(path, 4, true, true, true)) {
            std::fprintf(stderr, "bench: cannot play %s\n", path);
            std::exit(1);
        }
    }
    for (long frames = 0; frames < static_cast<long>(kMixRate) * kSeconds; frames += kFrameBlock) {
        manager.GetDevice()->Render(out.data(), kFrameBlock);
        manager.Update();
    }
    benchmark::DoNotOptimize(out.data());
    return ThreadSeconds() - start;
}

// The two in turn, so that both see the same load on a busy machine.
void DecodeThenMix(benchmark::State& state)
{
    audio::SetOfflineMode(true, kMixRate);
    std::vector<char> buffer(262144);
    std::vector<int16_t> out(kFrameBlock * 2);
    for (auto _ : state) {
        KeepBest(g_bestDecode, DecodeOnce(buffer));
        KeepBest(g_bestMix, MixOnce(out));
    }
    state.counters["decode_ms"] = g_bestDecode * 1000;
    state.counters["mixed_ms"] = g_bestMix * 1000;
}

// The mixer's own share: ten looping buffers of streamed size, nothing decoded.
void MixerAlone(benchmark::State& state)
{
    audio::CDevice device(kMixRate);
    std::vector<std::unique_ptr<audio::CBuffer>> buffers;
    for (int i = 0; i < 10; ++i) {
        audio::BufferFormat format{i == 9 ? 1 : 2, kSourceRate};
        buffers.push_back(device.CreateBuffer(format, 0x80000));
        buffers.back()->SetVolume(-600);
        buffers.back()->Play(true);
    }
    std::vector<int16_t> out(kFrameBlock * 2);
    for (auto _ : state) {
        const double start = ThreadSeconds();
        for (long frames = 0; frames < static_cast<long>(kMixRate) * kSeconds; frames += kFrameBlock)
            device.Render(out.data(), kFrameBlock);
        benchmark::DoNotOptimize(out.data());
        KeepBest(g_bestMixerAlone, ThreadSeconds() - start);
    }
}

BENCHMARK(DecodeThenMix)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MixerAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// Makes the streams with the project's generator in a fresh folder, the game folder.
bool MakeSources(std::filesystem::path& folder)
{
    char pattern[] = "/tmp/marrowick-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    folder = pattern;
    std::ofstream(folder / "recipes.txt") << kRecipes;
    const std::string command = std::string("'") + MARROWICK_BIN_DIR + "/sound-gen' sample '" +
                                (folder / "recipes.txt").string() + "' '" + folder.string() + "'";
    if (std::system(command.c_str()) != 0)
        return false;
    sys::SetGameFolder(folder.string());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path folder;
    if (!MakeSources(folder)) {
        std::fprintf(stderr, "bench: cannot make the %d Hz streams\n", kSourceRate);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (g_bestDecode > 0.0 && g_bestMix > 0.0)
        std::printf("ten streams of %d Hz for %d s mixed at %d Hz: %.1f ms, decoded alone %.1f ms, ratio %.2f "
                    "(target <= 1.3)\n",
                    kSourceRate, kSeconds, kMixRate, g_bestMix * 1000, g_bestDecode * 1000, g_bestMix / g_bestDecode);
    if (g_bestMixerAlone > 0.0)
        std::printf("the mixer alone, ten buffers for %d s: %.1f ms\n", kSeconds, g_bestMixerAlone * 1000);
    return 0;
}
