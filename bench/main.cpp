// Benchmarks of the engine. After the usual table, prints the processor's cost as a ratio of the bare
// chain's for each pair of runs with the same arguments.
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <map>
#include <string>

namespace
{
/** Collects "ns_per_sample" per benchmark name so that ratios can be printed at the end. */
struct RatioReporter : benchmark::ConsoleReporter
{
    std::map<std::string, double> perSample;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (auto it = run.counters.find ("ns_per_sample"); it != run.counters.end())
                perSample[run.benchmark_name()] = it->second;
    }

    void printRatios() const
    {
        std::cout << "\nratio to the bare chain (ns/sample):\n";
        for (const auto& [name, value] : perSample)
        {
            const auto slash = name.find ('/');
            if (slash == std::string::npos || name.rfind ("BM_BareChain", 0) == 0)
                continue;

            const auto args = name.substr (slash);
            const auto bare = perSample.find ("BM_BareChain" + args.substr (0, args.find ("/", args.find ("comp:"))));
            if (bare != perSample.end() && bare->second > 0.0)
                std::cout << "  " << name << ": " << value / bare->second << "x\n";
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
