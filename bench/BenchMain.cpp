/*
 * Runs the benchmarks the command line selects, with a reporter that prints the console table and
 * keeps each run's ns_per_sample by name. runBenchmarks keeps JUCE's GUI framework up for the
 * whole run and hands the filled reporter to printRatios before shutting the library down.
 */
#include "BenchMain.h"

#include <juce_events/juce_events.h>

namespace vorn2::bench
{
void PerSampleReporter::ReportRuns (const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns (runs);
    for (const auto& run : runs)
        if (const auto found = run.counters.find ("ns_per_sample"); found != run.counters.end())
            values[run.benchmark_name()] = found->second;
}

std::optional<double> PerSampleReporter::find (const std::string& name) const
{
    // The median aggregate is tried before the plain name, so with repetitions the median wins.
    for (const auto& key : { name + "_median", name })
        if (const auto found = values.find (key); found != values.end())
            return found->second;

    return std::nullopt;
}

int runBenchmarks (int argc, char** argv, const std::function<void (const PerSampleReporter&)>& printRatios)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    PerSampleReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printRatios (reporter);
    benchmark::Shutdown();
    return 0;
}
} // namespace vorn2::bench
