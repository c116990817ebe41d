// Runs the registered benchmarks and then prints, for each pair, the time of the
// engine's path over the time of its raw baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Seconds since a time.
inline double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle value (the upper of the two middle ones), 0 for none.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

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

// A pair of benchmarks and the most the first may take of the second's time.
struct RatioGoal {
    std::string engine;
    std::string baseline;
    double target = 1.0;
};

// The benchmark program's main: runs everything, then prints each pair's ratio.
inline int RunWithRatios(int argc, char** argv, const std::vector<RatioGoal>& goals)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const RatioGoal& goal : goals)
        reporter.PrintRatio(goal.engine, goal.baseline, goal.target);
    benchmark::Shutdown();
    return 0;
}

// Every pair with the same target.
inline int RunWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs,
                         double target)
{
    std::vector<RatioGoal> goals;
    for (const auto& [engine, baseline] : pairs)
        goals.push_back({engine, baseline, target});
    return RunWithRatios(argc, argv, goals);
}
