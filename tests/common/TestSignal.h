#pragma once
// The signal the end-to-end tests send through every form of the plug-in, and the check that two forms
// gave the same samples.
#include <gtest/gtest.h>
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

/** Fails at the first sample where `a` and `b` differ, naming its channel and index. */
inline void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                FAIL() << "channel " << c << " sample " << i << ": " << a.getSample (c, i) << " != " << b.getSample (c, i);
}
} // namespace vorn2::test
