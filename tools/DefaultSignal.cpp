#include "DefaultSignal.h"

#include <cmath>
#include <cstring>

namespace vorn2::cli
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// Am - F - C - G, one bar each.
constexpr int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 55, 64 }, { 55, 59, 62 } };
constexpr int bassRoots[4] = { 33, 29, 36, 31 };

/** The library's sine: what the loop has always been made of. */
struct LibrarySine
{
    double operator() (double x) const { return std::sin (x); }
};

/** A sine within 1e-15 of the library's for |x| below 1e8, about ten times cheaper. The argument is
    reduced by pi/2 in three parts: the first two have 27 bits, so that n times each is exact for n
    below 2^26, and the third carries the rest; fdlibm's kernels take it from there. */
struct QuickSine
{
    static constexpr double largest = 1.0e8;   // n stays below 2^26

    double operator() (double x) const
    {
        if (! (std::abs (x) < largest))
            return std::sin (x);

        constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
        constexpr double part1 = 0x1.921fb54000000p+0, part2 = 0x1.10b4610000000p-30, part3 = 0x1.a62633145c06ep-58;
        constexpr double shifter = 0x1.8p52;   // adding it rounds to a whole number, kept in the low bits

        const double shifted = x * twoOverPi + shifter;
        const double n = shifted - shifter;
        uint64_t bits;
        std::memcpy (&bits, &shifted, sizeof (bits));

        const double r = ((x - n * part1) - n * part2) - n * part3;
        const double z = r * r;

        double y;
        if ((bits & 1) == 0)
            y = r + r * z * (-1.66666666666666324348e-01 + z * (8.33333333332248946124e-03 + z * (-1.98412698298579493134e-04
                    + z * (2.75573137070700676789e-06 + z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
        else
            y = 1.0 - 0.5 * z + z * z * (4.16666666666666019037e-02 + z * (-1.38888888888741095749e-03 + z * (2.48015872894767294178e-05
                    + z * (-2.75573143513906633035e-07 + z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));

        return (bits & 2) == 0 ? y : -y;
    }
};

/** A band-limited-enough sawtooth from a few harmonics: soft, and free of aliasing at any rate. */
template <class Sine>
double softSaw (double phase, Sine sine)
{
    double sum = 0.0;
    for (int k = 1; k <= 8; ++k)
        sum += sine (twoPi * k * phase) / k;
    return sum * 0.55;
}

/** What every channel shares at one sample: kick, bass and hats. */
template <class Sine>
double sharedPart (int bar, double beats, double beatPhase, double t, double beatTime, double hatNoise,
                   double samplesPerBeat, double sampleRate, const double* bassHz, Sine sine)
{
    // Kick: a falling sine on every beat.
    const double kickFrequency = 50.0 + 110.0 * std::exp (-beatTime * 30.0);
    const double kick = sine (twoPi * kickFrequency * beatTime) * std::exp (-beatTime * 9.0) * 0.8;

    // Bass: eighth notes on the chord's root.
    const double eighthPhase = beats * 2.0 - std::floor (beats * 2.0);
    const double bassEnvelope = std::exp (-eighthPhase * 3.0);
    const double bass = softSaw (bassHz[bar] * t, sine) * bassEnvelope * 0.22;

    // Hats on the off-beats.
    const double offBeat = beatPhase >= 0.5 ? (beatPhase - 0.5) * samplesPerBeat / sampleRate : 1.0;
    const double hat = hatNoise * std::exp (-offBeat * 60.0) * 0.12;

    return kick + bass + hat;
}

template <class Sine>
double channelSample (double shared, const double (&voicesHz)[3][2], int channel, double t, Sine sine)
{
    double pad = 0.0;
    for (int voice = 0; voice < 3; ++voice)
        pad += softSaw (voicesHz[voice][channel] * t, sine);

    return (shared + pad * 0.09) * 0.8;
}
} // namespace

DefaultSignal::DefaultSignal (double rate, int channels, double tempoBpm)
    : sampleRate (rate), samplesPerBeat (rate * 60.0 / tempoBpm), numChannels (channels)
{
    for (int bar = 0; bar < 4; ++bar)
    {
        bassHz[bar] = midiToHz (bassRoots[bar]);
        for (int voice = 0; voice < 3; ++voice)
            for (int channel = 0; channel < 2; ++channel)
                chordHz[bar][voice][channel] = midiToHz (chords[bar][voice]) * (channel == 0 ? 0.998 : 1.002);
    }
}

void DefaultSignal::fill (float* const* channels, int numSamples)
{
    // The quick sine differs from the library's by far less than this at the output; where the output's
    // float rounding could fall either way within it, the sample is made again with the library's sine,
    // so that the loop stays the same to the bit.
    constexpr double tolerance = 1.0e-11;

    for (int i = 0; i < numSamples; ++i, ++position)
    {
        const double beats = (double) position / samplesPerBeat;
        const int bar = static_cast<int> (beats / 4.0) % 4;
        const double beatPhase = beats - std::floor (beats);
        const double t = (double) position / sampleRate;
        const double beatTime = beatPhase * samplesPerBeat / sampleRate;
        const double hatNoise = noise.nextFloat() * 2.0 - 1.0;

        const double quickShared = sharedPart (bar, beats, beatPhase, t, beatTime, hatNoise, samplesPerBeat, sampleRate, bassHz, QuickSine());
        double exactShared = 0.0;
        bool exactSharedMade = false;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const double quick = channelSample (quickShared, chordHz[bar], channel, t, QuickSine());

            if (static_cast<float> (quick - tolerance) == static_cast<float> (quick + tolerance))
            {
                channels[channel][i] = static_cast<float> (quick);
                continue;
            }

            if (! exactSharedMade)
            {
                exactShared = sharedPart (bar, beats, beatPhase, t, beatTime, hatNoise, samplesPerBeat, sampleRate, bassHz, LibrarySine());
                exactSharedMade = true;
            }
            channels[channel][i] = static_cast<float> (channelSample (exactShared, chordHz[bar], channel, t, LibrarySine()));
        }
    }
}

juce::AudioBuffer<float> makeDefaultSignal (double sampleRate, int numChannels, int numSamples, double tempoBpm)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    DefaultSignal (sampleRate, numChannels, tempoBpm).fill (buffer.getArrayOfWritePointers(), numSamples);
    return buffer;
}
} // namespace vorn2::cli
