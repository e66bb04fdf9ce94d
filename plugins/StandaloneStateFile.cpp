/*
 * Reads a picked state file through the checked small-file reader and hands its bytes to the
 * processor, or returns a short reason why not.
 */
#include "StandaloneStateFile.h"

#include <limits>
#include <string>

namespace StandaloneStateFile
{
// Makes the int size cast below lossless.
static_assert (maxBytes <= static_cast<size_t> (std::numeric_limits<int>::max()));

std::optional<juce::String> load (juce::AudioProcessor& processor, const juce::File& file)
{
    std::string problem;
    const auto content = OutsideXml::readSmallRegularFile (file, maxBytes, &problem);

    if (! content.has_value())
        return juce::String (problem);

    if (content->isEmpty())
        return juce::String ("it is empty");

    processor.setStateInformation (content->getData(), static_cast<int> (content->getSize()));
    return std::nullopt;
}
} // namespace StandaloneStateFile
