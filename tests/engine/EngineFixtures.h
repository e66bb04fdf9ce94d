/*
 * Test helpers: a play head whose tempo, position and playing state are plain fields the test
 * writes, a factory that builds the plugin's processor, and parameter access in plain units
 * through the processor's value-tree state.
 */
#pragma once

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vorn2::test
{
/** A play head whose transport the test sets directly. */
struct FakePlayHead : juce::AudioPlayHead
{
    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = true;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        // With hasPosition false the play head reports no position at all: an empty Optional, not
        // one with unset fields.
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }
};

inline std::unique_ptr<GuipluginAudioProcessor> makeProcessor()
{
    // createPluginFilter returns a base-class pointer; the cast relies on it being a
    // GuipluginAudioProcessor, and the unique_ptr then owns it.
    return std::unique_ptr<GuipluginAudioProcessor> (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));
}

/** Sets a parameter in its own units, as the host would after converting. */
inline void setParameter (juce::AudioProcessor& processor, const juce::String& id, float value)
{
    auto& state = static_cast<GuipluginAudioProcessor&> (processor).getValueTreeState();
    auto* parameter = state.getParameter (id);
    // The id must name an existing parameter, since the pointer is used unchecked; convertTo0to1
    // maps the plain value into the host's normalised range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float getParameter (GuipluginAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}
} // namespace vorn2::test
