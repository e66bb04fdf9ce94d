#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorn2::bench
{
/** The console table as usual, and the "ns_per_sample" counter of every run kept by the run's name
    (aggregates of repetitions by their own names, e.g. "BM_X/block:32_median"), so that ratios can be
    printed after the table. */
class PerSampleReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override;

    /** Every run's ns_per_sample by name; with repetitions, a name holds its last repetition. */
    const std::map<std::string, double>& perSample() const noexcept { return values; }

    /** A benchmark's ns_per_sample: the median of its repetitions where there were any, else its run. */
    std::optional<double> find (const std::string& name) const;

private:
    std::map<std::string, double> values;
};

/** The main() of a benchmark program: runs the benchmarks the command line selects with the framework
    up, then prints the ratios with `printRatios`. */
int runBenchmarks (int argc, char** argv, const std::function<void (const PerSampleReporter&)>& printRatios);
} // namespace vorn2::bench
