#pragma once
// Prints, after the usual table, the ratio of each measured benchmark to its baseline from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct Ratio {
    std::string measured;
    std::string baseline;
    double target;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    // Returns false when a ratio misses its target.
    bool PrintRatios() const
    {
        bool allMet = true;
        for (const Ratio& r : ratios_) {
            auto m = times_.find(r.measured), b = times_.find(r.baseline);
            if (m == times_.end() || b == times_.end()) continue;
            const double ratio = m->second / b->second;
            const bool met = ratio <= r.target;
            allMet = allMet && met;
            std::printf("ratio %-32s / %-32s = %.2f (target <= %.1f) %s\n", r.measured.c_str(), r.baseline.c_str(), ratio,
                        r.target, met ? "met" : "MISSED");
        }
        return allMet;
    }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> times_;
};
