#pragma once

#include "CommandLine.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vorn2::cli
{
struct ShowOptions
{
    std::optional<double> scale;           // none: the remembered scale
    std::optional<double> seconds;         // none: until the window is closed (1 s with --screenshot)
    juce::File screenshot;                 // none: no picture
    std::vector<std::string> settings;     // ID=VALUE, checked against the processor
};

/** Reads the options of `vorn2 show`; throws UsageError. */
ShowOptions parseShowOptions (const std::vector<std::string>& args);

/** Runs `vorn2 show`: the plug-in's window in a desktop window while the processor runs on the
    built-in loop in real time. Returns the exit code; throws UsageError and RunError. */
int runShow (const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const showUsage;
} // namespace vorn2::cli
