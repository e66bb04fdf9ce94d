/*
 * Builds the text of the render's warnings; each function returns it for runRender to print, or
 * nothing when there is nothing to say.
 */
#include "RenderWarnings.h"

#include "ParameterHelp.h"
#include "ParameterIDs.h"

#include <iomanip>
#include <sstream>

namespace vorn2::cli
{
std::optional<std::string> crossoverWarning (double lowMidHz, double midHighHz)
{
    // Equal crossovers give no warning; only a low-mid above the mid-high does.
    if (lowMidHz <= midHighHz)
        return std::nullopt;

    std::ostringstream text;
    text << ParameterIDs::lowMidCrossoverFreq.toString() << " (" << lowMidHz << " Hz) is above "
         << ParameterIDs::midHighCrossoverFreq.toString() << " (" << midHighHz
         << " Hz): the middle band, which the pump and the compressor shape, is all but empty";
    return text.str();
}

std::optional<std::string> crossoverWarning (const std::vector<std::pair<std::string, double>>& normalisedValues)
{
    // A fresh parameter layout supplies each parameter's range, so normalised values turn into
    // hertz the same way the plug-in's parameters convert them.
    ParameterLayoutHolder layout;
    std::optional<double> lowMid, midHigh;

    for (auto* p : layout.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
            for (const auto& [id, value] : normalisedValues)
                if (parameter->paramID == juce::String (id))
                {
                    const auto hertz = (double) parameter->convertFrom0to1 ((float) value);
                    if (parameter->paramID == ParameterIDs::lowMidCrossoverFreq.toString())
                        lowMid = hertz;
                    else if (parameter->paramID == ParameterIDs::midHighCrossoverFreq.toString())
                        midHigh = hertz;
                }

    // If either crossover is missing from the values, there is no warning.
    if (! lowMid.has_value() || ! midHigh.has_value())
        return std::nullopt;

    return crossoverWarning (*lowMid, *midHigh);
}

std::optional<std::string> clippingWarning (float peak, bool integerOutput)
{
    // Written as !(peak > 1) so that a NaN peak, like a peak of exactly 1, gives no warning;
    // example: a peak of 1.5 reads +3.52 dBFS.
    if (! integerOutput || ! (peak > 1.0f))
        return std::nullopt;

    std::ostringstream text;
    text << "the output peaks at +" << std::fixed << std::setprecision (2) << juce::Decibels::gainToDecibels (peak)
         << " dBFS, above full scale: its integer samples are clipped there (lower FlushGain, or write float samples)";
    return text.str();
}

std::string ignoredStateWarning (const juce::File& stateFile)
{
    return "the plug-in ignored the state in " + stateFile.getFullPathName().toStdString();
}
} // namespace vorn2::cli
