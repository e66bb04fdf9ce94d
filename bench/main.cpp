// Benchmarks of the engine. After the usual table, prints the processor's cost as a ratio of the bare
// chain's for each pair of runs with the same arguments.
#include "BenchMain.h"

#include <iostream>
#include <string>

int main (int argc, char** argv)
{
    return vorn2::bench::runBenchmarks (argc, argv, [] (const vorn2::bench::PerSampleReporter& reporter)
    {
        const auto& perSample = reporter.perSample();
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
    });
}
