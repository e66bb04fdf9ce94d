#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn2::cli
{
/** Things about a render that keep it but that its user should hear of. Each answers the text of one
    warning line (printed after "vorn2: warning: "), or nothing. */

/** The crossovers crossed: the middle band, which the pump and the compressor shape, lies between them. */
std::optional<std::string> crossoverWarning (double lowMidHz, double midHighHz);

/** The same from every parameter's normalised value as the render ran (ID, value), converted to hertz
    by the parameters' own ranges. */
std::optional<std::string> crossoverWarning (const std::vector<std::pair<std::string, double>>& normalisedValues);

/** An output peak above full scale, which integer samples cannot hold (float samples can). */
std::optional<std::string> clippingWarning (float peak, bool integerOutput);

/** A state file that the plug-in took without changing its state. */
std::string ignoredStateWarning (const juce::File& stateFile);
} // namespace vorn2::cli
