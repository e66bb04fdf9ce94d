// What the LV2 tests share: the bundle in lilv, a short test signal as a WAV file, `vorn2 render` over
// it, and audio compared to the bit.
#pragma once

#include "LV2Host.h"
#include "RunVorn2.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vorn2::test
{
using Signal = std::vector<std::vector<float>>;   // channels of samples

/** A test signal of 1 or 2 channels: a bass note and a chord under a little noise, with the level
    moving, so that every band, the compressor and the pump have something to do. */
inline Signal makeTestSignal (double sampleRate, int frames, size_t channels = 2)
{
    Signal signal (channels, std::vector<float> (static_cast<size_t> (frames)));
    juce::Random noise (2024);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        const double envelope = 0.6 + 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * t);
        const double tone = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t)
                            + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t)
                            + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 660.0 * t)
                            + 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 5000.0 * t);
        for (size_t c = 0; c < channels; ++c)
            signal[c][static_cast<size_t> (i)] = static_cast<float> (envelope * tone + 0.02 * (noise.nextFloat() - 0.5f) * (1.0 + (double) c));
    }
    return signal;
}

inline bool writeWav (const juce::File& file, const Signal& signal, double sampleRate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                          (unsigned int) signal.size(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    std::vector<const float*> channels;
    for (const auto& c : signal)
        channels.push_back (c.data());
    // 32-bit WAV from the framework's writer is float when written from float data.
    return writer->writeFromFloatArrays (channels.data(), (int) channels.size(), (int) signal.front().size());
}

inline Signal readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    Signal signal ((size_t) buffer.getNumChannels());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        signal[(size_t) c].assign (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return signal;
}

/** Where two signals first differ (channel, sample), or -1 when they are equal to the bit. */
inline std::pair<int, long> firstDifference (const Signal& a, const Signal& b)
{
    if (a.size() != b.size())
        return { 0, -2 };
    for (size_t c = 0; c < a.size(); ++c)
    {
        if (a[c].size() != b[c].size())
            return { (int) c, -2 };
        for (size_t i = 0; i < a[c].size(); ++i)
            if (std::memcmp (&a[c][i], &b[c][i], sizeof (float)) != 0)
                return { (int) c, (long) i };
    }
    return { -1, -1 };
}

#define EXPECT_SAME_AUDIO(a, b)                                                                          \
    do {                                                                                                 \
        const auto difference = ::vorn2::test::firstDifference (a, b);                                   \
        EXPECT_EQ (difference.second, -1) << "first difference: channel " << difference.first            \
                                          << ", sample " << difference.second;                           \
    } while (false)

/** One of the bundle's two plug-ins: stereo, or mono with one audio input and one output. Both name
    their parameters after the stereo plug-in's URI. */
struct BundlePlugin
{
    const char* name;
    const char* uri;
    int channels;
};

inline const BundlePlugin stereoPlugin { "stereo", VORN2_LV2_URI, 2 };
inline const BundlePlugin monoPlugin { "mono", VORN2_LV2_MONO_URI, 1 };

/** A test with one of the bundle's plug-ins (plugin(): the stereo one unless a test says otherwise)
    loaded in lilv and a scratch folder. */
struct LV2Test : Vorn2CommandTest
{
    static constexpr double sampleRate = 48000.0;

    std::unique_ptr<lv2host::World> world;

    virtual const BundlePlugin& plugin() const { return stereoPlugin; }

    void SetUp() override
    {
        Vorn2CommandTest::SetUp();
        world = std::make_unique<lv2host::World> (VORN2_LV2_BUNDLE, plugin().uri, VORN2_LV2_URI);
        ASSERT_TRUE (world->ok()) << "lilv does not find " << plugin().uri << " in " << VORN2_LV2_BUNDLE;
    }

    void TearDown() override
    {
        world.reset();
        Vorn2CommandTest::TearDown();
    }
};
} // namespace vorn2::test
