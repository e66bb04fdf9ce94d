#include "DefaultSignal.h"

#include <cmath>

namespace vorn2::cli
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

/** A band-limited-enough sawtooth from a few harmonics: soft, and free of aliasing at any rate. */
double softSaw (double phase)
{
    double sum = 0.0;
    for (int k = 1; k <= 8; ++k)
        sum += std::sin (twoPi * k * phase) / k;
    return sum * 0.55;
}
} // namespace

juce::AudioBuffer<float> makeDefaultSignal (double sampleRate, int numChannels, int numSamples, double tempoBpm)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    // Am - F - C - G, one bar each.
    const int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 55, 64 }, { 55, 59, 62 } };
    const int bassRoots[4] = { 33, 29, 36, 31 };
    const double samplesPerBeat = sampleRate * 60.0 / tempoBpm;
    juce::Random noise (1234);

    for (int i = 0; i < numSamples; ++i)
    {
        const double beats = i / samplesPerBeat;
        const int bar = static_cast<int> (beats / 4.0) % 4;
        const double beatPhase = beats - std::floor (beats);
        const double t = i / sampleRate;
        const double beatTime = beatPhase * samplesPerBeat / sampleRate;

        // Kick: a falling sine on every beat.
        const double kickFrequency = 50.0 + 110.0 * std::exp (-beatTime * 30.0);
        const double kick = std::sin (twoPi * kickFrequency * beatTime) * std::exp (-beatTime * 9.0) * 0.8;

        // Bass: eighth notes on the chord's root.
        const double eighthPhase = beats * 2.0 - std::floor (beats * 2.0);
        const double bassEnvelope = std::exp (-eighthPhase * 3.0);
        const double bass = softSaw (midiToHz (bassRoots[bar]) * t) * bassEnvelope * 0.22;

        // Hats on the off-beats.
        const double offBeat = beatPhase >= 0.5 ? (beatPhase - 0.5) * samplesPerBeat / sampleRate : 1.0;
        const double hat = (noise.nextFloat() * 2.0 - 1.0) * std::exp (-offBeat * 60.0) * 0.12;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            // The pad is detuned a little per channel for width.
            const double detune = channel == 0 ? 0.998 : 1.002;
            double pad = 0.0;
            for (int voice = 0; voice < 3; ++voice)
                pad += softSaw (midiToHz (chords[bar][voice]) * detune * t);

            const double sample = kick + bass + hat + pad * 0.09;
            buffer.setSample (channel, i, static_cast<float> (sample * 0.8));
        }
    }

    return buffer;
}
} // namespace vorn2::cli
