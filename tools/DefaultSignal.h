#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn2::cli
{
/** The built-in test loop: four bars of kick, bass, a sustained chord pad and off-beat hats at the given
    tempo, repeated for as long as it is asked. The pad is sustained so that the pump is plainly heard.
    Made block by block; any split into blocks gives the same samples. */
class DefaultSignal
{
public:
    DefaultSignal (double sampleRate, int numChannels, double tempoBpm);
    ~DefaultSignal();

    /** Writes the next numSamples samples of each channel (a long block on a few threads at once). */
    void fill (float* const* channels, int numSamples);

private:
    class Workers;
    void fillRange (float* const* channels, int from, int to) const;

    double sampleRate, samplesPerBeat;
    int numChannels;
    int64_t position = 0;
    juce::Random noise { 1234 };
    std::vector<double> hatNoise;
    std::unique_ptr<Workers> workers;
    double chordHz[4][3][2];    // bar, voice, channel (detuned a little per channel for width)
    double bassHz[4];
};

/** The loop made whole into one buffer. */
juce::AudioBuffer<float> makeDefaultSignal (double sampleRate, int numChannels, int numSamples, double tempoBpm);
} // namespace vorn2::cli
