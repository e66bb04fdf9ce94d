// The built-in loop is made block by block with a quick sine checked against the library's; it must
// stay the same to the bit as the loop the tool has always made, whatever the split into blocks.
#include "DefaultSignal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The loop as it was first written: the library's sine and power everywhere, made whole. */
juce::AudioBuffer<float> referenceLoop (double sampleRate, int numChannels, int numSamples, double tempoBpm)
{
    // Each case's result must match this reference to the bit, since the check below compares
    // floats with != rather than a tolerance.
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    // Equal-tempered note to Hz, with note 69 at 440 Hz: note 57 gives 440 * 2^((57 - 69) / 12) =
    // 220 Hz.
    auto midiToHz = [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); };
    // Phase is in cycles, so callers pass frequency times seconds; eight harmonics at amplitude
    // 1/k, scaled by 0.55.
    auto softSaw = [] (double phase)
    {
        double sum = 0.0;
        for (int k = 1; k <= 8; ++k)
            sum += std::sin (twoPi * k * phase) / k;
        return sum * 0.55;
    };

    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    const int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 55, 64 }, { 55, 59, 62 } };
    const int bassRoots[4] = { 33, 29, 36, 31 };
    // At 8000 Hz and 120 bpm this is 8000 * 60 / 120 = 4000 samples per beat.
    const double samplesPerBeat = sampleRate * 60.0 / tempoBpm;
    // Fixed seed: every call draws the same noise sequence, so the reference is reproducible.
    juce::Random noise (1234);

    for (int i = 0; i < numSamples; ++i)
    {
        const double beats = i / samplesPerBeat;
        // Four beats to a bar, four bars in the cycle: at beat 17.5, 17.5 / 4 = 4.375 truncates to
        // 4, and 4 % 4 gives bar 0.
        const int bar = static_cast<int> (beats / 4.0) % 4;
        const double beatPhase = beats - std::floor (beats);
        const double t = i / sampleRate;
        const double beatTime = beatPhase * samplesPerBeat / sampleRate;
        // Sweeps down from 50 + 110 = 160 Hz at the start of each beat toward 50 Hz.
        const double kickFrequency = 50.0 + 110.0 * std::exp (-beatTime * 30.0);
        const double kick = std::sin (twoPi * kickFrequency * beatTime) * std::exp (-beatTime * 9.0) * 0.8;
        const double eighthPhase = beats * 2.0 - std::floor (beats * 2.0);
        const double bass = softSaw (midiToHz (bassRoots[bar]) * t) * std::exp (-eighthPhase * 3.0) * 0.22;
        // The hat sounds only in the second half of a beat; in the first half, 1.0 second makes
        // exp(-60) all but silent.
        const double offBeat = beatPhase >= 0.5 ? (beatPhase - 0.5) * samplesPerBeat / sampleRate : 1.0;
        // One noise draw per sample, before the channel loop, so every channel gets the same hat
        // and the draw count equals numSamples.
        const double hat = (noise.nextFloat() * 2.0 - 1.0) * std::exp (-offBeat * 60.0) * 0.12;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            // Channel 0 is slightly flat; every other channel is slightly sharp.
            const double detune = channel == 0 ? 0.998 : 1.002;
            double pad = 0.0;
            for (int voice = 0; voice < 3; ++voice)
                pad += softSaw (midiToHz (chords[bar][voice]) * detune * t);
            // The sum is done in double and rounded to float once, so any change in the order of
            // terms can change the last bit.
            buffer.setSample (channel, i, static_cast<float> ((kick + bass + hat + pad * 0.09) * 0.8));
        }
    }
    return buffer;
}
} // namespace

TEST (DefaultSignal, IsTheSameToTheBitAsTheLoopMadeWithTheLibrarySine)
{
    struct Case { double sampleRate; int channels; double seconds; double tempo; int block; };
    const Case cases[] = {
        { 8000.0, 2, 150.0, 120.0, 4096 },    // long enough for large sine arguments
        { 48000.0, 2, 3.0, 97.5, 37 },
        { 44100.0, 1, 2.0, 180.0, 1 },
        { 384000.0, 2, 0.5, 60.0, 65536 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.sampleRate) + " Hz, " + std::to_string (c.channels) + " ch, block " + std::to_string (c.block));
        // For the first case, 150 s * 8000 Hz = 1,200,000 samples.
        const int total = (int) std::lround (c.seconds * c.sampleRate);
        const auto expected = referenceLoop (c.sampleRate, c.channels, total, c.tempo);

        vorn2::cli::DefaultSignal loop (c.sampleRate, c.channels, c.tempo);
        juce::AudioBuffer<float> block (c.channels, c.block);
        int mismatches = 0;
        // The last block can be short: 3 s at 48000 Hz is 144000 samples, which is 3891 blocks of
        // 37 plus one of 33.
        for (int start = 0; start < total; start += c.block)
        {
            const int n = std::min (c.block, total - start);
            loop.fill (block.getArrayOfWritePointers(), n);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    if (block.getSample (ch, i) != expected.getSample (ch, start + i) && ++mismatches < 5)
                        ADD_FAILURE() << "channel " << ch << ", sample " << start + i << ": " << block.getSample (ch, i)
                                      << " where " << expected.getSample (ch, start + i);
        }
        EXPECT_EQ (mismatches, 0);
    }
}
