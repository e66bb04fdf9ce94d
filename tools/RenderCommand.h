#pragma once

#include "CommandLine.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vorn2::cli
{
struct RenderOptions
{
    juce::File input;                      // none: the built-in loop
    bool inputFromStdin = false;           // --in -
    juce::File output;
    bool outputToStdout = false;           // --out -
    std::string type;                      // --type: the output's format whatever its name
    std::string bits;                      // --bits 16|24|32|float (empty: the format's default)
    bool dither = true;                    // --no-dither turns it off
    std::optional<double> quality;         // --quality 0..10, lossy formats
    double seconds = 8.0;
    bool secondsGiven = false;
    double sampleRate = 48000.0;
    bool sampleRateGiven = false;
    int channels = 2;
    bool channelsGiven = false;
    int blockSize = 512;
    double tempo = 120.0;
    bool playing = true;
    bool bypass = false;
    std::vector<std::string> settings;     // ID=VALUE, checked against the processor
    juce::File stateIn, stateOut;
};

/** Reads the options of `vorn2 render`; throws UsageError. */
RenderOptions parseRenderOptions (const std::vector<std::string>& args);

/** What one render made. */
struct RenderSummary
{
    int64_t frames = 0;
    int channels = 0;
    double sampleRate = 0.0;
    double wallSeconds = 0.0;           // from loading the module to the output in place
    double processingSeconds = 0.0;     // inside the module's process procedure
    double moduleStartSeconds = 0.0;    // of the wall time: loading the module and readying its instance
    float peak = 0.0f;                  // the largest magnitude of the output, before it was encoded
    bool integerOutput = false;         // written as integers, where samples beyond full scale clip
    int64_t clippedSamples = 0;         // integer output: the samples clipped at full scale
    std::string outputDescription;      // "FLAC, 24-bit"
    std::vector<std::string> warnings;  // what the user should hear of a render that is kept
};

/** Renders as `vorn2 render` does with these options, streaming from the input (or the built-in loop)
    through the module to the output; progress goes to `err`. Throws UsageError, RunError, or
    Interrupted when SIGINT, SIGTERM or SIGHUP stopped it (nothing it made is left). */
RenderSummary render (const RenderOptions& options, std::ostream& err);

/** Runs `vorn2 render`; returns the exit code. Progress and errors go to `err`, the summary to `out`
    (to `err` when the audio goes to standard output). */
int runRender (const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const renderUsage;
} // namespace vorn2::cli
