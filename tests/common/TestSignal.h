#pragma once
// The signal the end-to-end tests send through every form of the plug-in.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace vorn2::test
{
/** A few seconds' worth of low, middle and high content with level changes. */
inline juce::AudioBuffer<float> makeSignal (int channels, int samples, double sampleRate)
{
    juce::AudioBuffer<float> signal (channels, samples);
    juce::Random random (1234);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
        {
            const double t = i / sampleRate;
            const double envelope = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1.5 * t);
            signal.setSample (c, i, (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * (60.0 + 7 * c) * t)
                                             + 0.3 * envelope * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t)
                                             + 0.1 * (random.nextFloat() * 2.0f - 1.0f)));
        }
    return signal;
}
} // namespace vorn2::test
