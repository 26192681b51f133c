#pragma once
// Prints, after the usual table, the ratio of each measured benchmark to its baseline or peer from
// the same run: wall time and CPU time, each the median of the repetitions. The machines are shared,
// so the target is judged on CPU time; wall time is shown beside it. A baseline whose work is all
// done by a server (this process only waits) is judged on wall time instead.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct Ratio {
    std::string measured;
    std::string baseline;
    double target;
    bool onWall = false;
};

// Every benchmark of these programs runs this many times; the ratios use the medians.
constexpr int kRepetitions = 5;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            times_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }

    // Returns false when a ratio misses its target.
    bool PrintRatios() const
    {
        bool allMet = true;
        for (const Ratio& r : ratios_) {
            auto m = times_.find(r.measured), b = times_.find(r.baseline);
            if (m == times_.end() || b == times_.end()) continue;
            const double wall = m->second.wall / b->second.wall;
            const double cpu = m->second.cpu / b->second.cpu;
            const bool met = (r.onWall ? wall : cpu) <= r.target;
            allMet = allMet && met;
            std::printf("ratio %-36s / %-36s cpu %6.2f  wall %6.2f  (target <= %.1f on %s) %s\n", r.measured.c_str(),
                        r.baseline.c_str(), cpu, wall, r.target, r.onWall ? "wall" : "cpu", met ? "met" : "MISSED");
        }
        return allMet;
    }

private:
    struct Times {
        double wall;
        double cpu;
    };
    std::vector<Ratio> ratios_;
    std::map<std::string, Times> times_;
};

// Reads the command line with one default of ours first: the repetitions of every case run
// interleaved at random, so that a busy spell of the shared machine falls on a case and its
// baseline alike instead of on whichever ran then. A flag given on the command line wins.
inline void InitializeInterleaved(int* argc, char** argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static std::vector<char*> args;
    args.assign(argv, argv + *argc);
    args.insert(args.begin() + 1, interleave);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
}

// The usual settings of a benchmark here: milliseconds, medians of kRepetitions, whole-process CPU.
inline benchmark::internal::Benchmark* Measured(benchmark::internal::Benchmark* b)
{
    return b->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MeasureProcessCPUTime()->UseRealTime();
}
