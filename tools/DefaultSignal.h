#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vorn2::cli
{
/** The built-in test loop: four bars of kick, bass, a sustained chord pad and off-beat hats at the given
    tempo, repeated to fill `numSamples`. The pad is sustained so that the pump is plainly heard. */
juce::AudioBuffer<float> makeDefaultSignal (double sampleRate, int numChannels, int numSamples, double tempoBpm);
} // namespace vorn2::cli
