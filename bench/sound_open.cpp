// The cost bounds of reading crafted sound files, each against the same sound without
// the damage, in the same rounds: a sample music track streamed with 400 MB of zeros
// after it (a sparse file) and with 4 MiB of false page starts (a valid page after every
// 255 of them) after it, opened; with 1 MiB of them in its middle, played to its end;
// and the sample movie's soundtrack with 64 MiB of zeros after it, opened as the movie
// player opens it. Each ratio should stay a small number (target <= 3): a file costs
// about its good bytes, whatever follows or interrupts them.
#include "bench_ratio.h"

#include "backend/audio/output.h"
#include "backend/sys/loosefile.h"
#include "sound/soundmanager.h"
#include "support/oggdamage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 9;
constexpr int kMixRate = 48000;

struct Row {
    const char* what;
    const char* source; // under the sample game's folder
    bool play;          // to its end, not only opened
    std::string damage;
    bool inTheMiddle;
    uintmax_t zerosAfter;
};

std::map<std::string, std::vector<double>> g_times;
std::vector<std::string> g_rows;

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The damage goes in at a page start near the middle.
std::string Crafted(const std::string& sound, const Row& row)
{
    if (!row.inTheMiddle)
        return sound + row.damage;
    const size_t middle = sound.find("OggS", sound.size() / 2);
    return sound.substr(0, middle) + row.damage + sound.substr(middle);
}

// Opens the stream (or plays it to its end) and gives the seconds it took.
double Once(CSoundManager& manager, const std::string& path, bool play)
{
    std::vector<int16_t> out(2 * 4096);
    const auto start = std::chrono::steady_clock::now();
    if (!manager.Play(path.c_str(), 2, true, false, true)) {
        std::fprintf(stderr, "bench: cannot play %s\n", path.c_str());
        std::exit(1);
    }
    while (play && manager.GetGroupCount(2) > 0) {
        manager.GetDevice()->Render(out.data(), 4096);
        manager.Update();
    }
    const double seconds = Since(start);
    manager.StopByName(path.c_str());
    return seconds;
}

void CraftedSoundFiles(benchmark::State& state)
{
    const Row rows[] = {
        {"400 MB of zeros after a music track, opened", "streams/music/track_1.ogg", false, "", false, uintmax_t(400) << 20},
        {"4 MiB of false page starts after a music track, opened", "streams/music/track_1.ogg", false,
         testing_support::FalseStartsWithResets(4 << 20), false, 0},
        {"1 MiB of false page starts inside a music track, played", "streams/music/track_1.ogg", true,
         testing_support::FalseStartsWithResets(1 << 20), true, 0},
        {"64 MiB of zeros after the movie, its soundtrack opened", "movies/outro.ogg", false, "", false,
         uintmax_t(64) << 20},
    };
    const fs::path folder = fs::temp_directory_path() / ("marrowick-bench-sound-" + std::to_string(getpid()));
    fs::create_directories(folder);
    int index = 0;
    for (const Row& row : rows) {
        const std::string sound = ReadWhole(fs::path(MARROWICK_GAME_DIR) / row.source);
        std::ofstream(folder / ("plain" + std::to_string(index) + ".ogg"), std::ios::binary) << sound;
        const fs::path crafted = folder / ("crafted" + std::to_string(index) + ".ogg");
        std::ofstream(crafted, std::ios::binary) << Crafted(sound, row);
        if (row.zerosAfter > 0)
            fs::resize_file(crafted, fs::file_size(crafted) + row.zerosAfter);
        ++index;
    }
    const std::string gameFolder = sys::GameFolder();
    sys::SetGameFolder(folder.string());
    audio::SetOfflineMode(true, kMixRate);
    CSoundManager manager;
    g_SoundManager = &manager;
    if (!manager.Init())
        std::exit(1);
    for (auto _ : state) {
        index = 0;
        for (const Row& row : rows) {
            const std::string number = std::to_string(index++);
            g_times[std::string(row.what) + " plain"].push_back(Once(manager, "plain" + number + ".ogg", row.play));
            g_times[std::string(row.what) + " crafted"].push_back(Once(manager, "crafted" + number + ".ogg", row.play));
        }
    }
    g_SoundManager = nullptr;
    sys::SetGameFolder(gameFolder);
    fs::remove_all(folder);
    for (const Row& row : rows)
        g_rows.push_back(row.what);
}

BENCHMARK(CraftedSoundFiles)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& row : g_rows) {
        const double plain = Median(g_times[row + " plain"]), crafted = Median(g_times[row + " crafted"]);
        std::printf("%s: %.2f ms, without the damage %.2f ms: ratio %.2f (target <= 3) %s\n", row.c_str(),
                    crafted * 1000, plain * 1000, crafted / plain, crafted <= 3 * plain ? "ok" : "ABOVE TARGET");
    }
    return 0;
}
