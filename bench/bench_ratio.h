// Runs the registered benchmarks and then prints, for each pair, the time of the
// engine's path over the time of its raw baseline measured in the same run; and the
// step that benchmarks reading the sample game take first.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const std::string& engine, const std::string& baseline, double target) const
    {
        const auto e = m_times.find(engine);
        const auto b = m_times.find(baseline);
        if (e == m_times.end() || b == m_times.end() || b->second <= 0)
            return;
        const double ratio = e->second / b->second;
        std::printf("ratio %s / %s: %.2f (target %.1f) %s\n", engine.c_str(), baseline.c_str(), ratio, target,
                    ratio <= target ? "ok" : "ABOVE TARGET");
    }

private:
    std::map<std::string, double> m_times;
};

// The benchmark program's main: runs everything, then prints each pair's ratio.
inline int RunWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs,
                         double target)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [engine, baseline] : pairs)
        reporter.PrintRatio(engine, baseline, target);
    benchmark::Shutdown();
    return 0;
}

// Benchmarks that read the sample game work in its folder; false, after a message,
// when it has not been built.
inline bool EnterGameFolder()
{
    if (chdir(MARROWICK_GAME_DIR) == 0)
        return true;
    std::fprintf(stderr, "bench: no game folder %s (build the sample game first)\n", MARROWICK_GAME_DIR);
    return false;
}

// main's usual start for them: the game folder, then every registered benchmark.
inline bool RunInGameFolder(int argc, char** argv)
{
    if (!EnterGameFolder())
        return false;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}
