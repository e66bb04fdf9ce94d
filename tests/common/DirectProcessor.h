#pragma once
// The processor itself, made as a plug-in format's client makes it, for the tests that compare a format
// with the processor driven directly.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <string>

namespace vorn2::test
{
/** A processor in the mono (1) or stereo layout, each parameter named in `settings` (by ID) set to the
    normalised value given. Neither prepared nor given a play head. */
template <typename Value>
std::unique_ptr<juce::AudioProcessor> makeProcessorWith (int channels, const std::map<std::string, Value>& settings)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (processor->setBusesLayout (layout));

    for (auto* parameter : processor->getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (auto found = settings.find (withID->paramID.toStdString()); found != settings.end())
                parameter->setValue ((float) found->second);

    return processor;
}
} // namespace vorn2::test
