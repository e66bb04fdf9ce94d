#pragma once
// Audio as the end-to-end tests pass it between a plug-in format and the `vorn2` command: channels of
// samples, WAV files in a test's scratch folder, `vorn2 render` over them with parameters in their own
// units and a transport, and two renders compared to the bit.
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

/** A framework buffer as channels of samples, and back. */
inline Signal toSignal (const juce::AudioBuffer<float>& buffer)
{
    Signal signal ((size_t) buffer.getNumChannels());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        signal[(size_t) c].assign (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return signal;
}

inline juce::AudioBuffer<float> toBuffer (const Signal& signal)
{
    juce::AudioBuffer<float> buffer ((int) signal.size(), signal.empty() ? 0 : (int) signal.front().size());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.copyFrom (c, 0, signal[(size_t) c].data(), buffer.getNumSamples());
    return buffer;
}

/** A parameter set the same way in `vorn2 render` and in a plug-in host. */
struct Setting
{
    std::string id;
    std::string text;   // as `vorn2 render --set` takes it
    float value;        // the same in the parameter's own units (a choice's index), as an LV2 host sends it
};

/** Every stage busy in free mode, at values no default or step lands on: rate, depth, shape,
    crossovers, compressor and output gain. */
inline std::vector<Setting> oddFreeSettings()
{
    return { { "FlushSyncOn", "off", 0.0f }, { "FlushRate", "7.3", 7.3f }, { "FlushDepth", "0.87", 0.87f },
             { "FlushAtackBias", "1.37", 1.37f }, { "FlushReleaseBias", "0.23", 0.23f },
             { "FlushAtackAngleStart", "0.05", 0.05f }, { "FlushReleaseAngleEnd", "0.8", 0.8f },
             { "LowMidCrossoverFreq", "150", 150.0f }, { "MidHighCrossoverFreq", "2500", 2500.0f },
             { "CompOn", "on", 1.0f }, { "FlushComp", "18.5", 18.5f }, { "FlushGain", "-2.5", -2.5f } };
}

/** The synced pump at 1/16, deep and sharp. */
inline std::vector<Setting> deepSixteenthsSettings()
{
    return { { "TimeRateSync", "1/16", 1.0f }, { "FlushDepth", "1", 1.0f }, { "FlushAtackBias", "1.5", 1.5f } };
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
    return toSignal (buffer);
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

/** `vorn2 render` of `input` (a WAV file in `dir`) in blocks of `block`, with `settings`, at 120 BPM
    playing from the start or with the transport stopped; the output as read back, empty on failure. */
inline Signal renderWithVorn2 (const juce::File& dir, const juce::String& input, const std::vector<Setting>& settings,
                               int block, bool playing)
{
    juce::StringArray args { "render", "--in", input, "--out", "ref.wav", "--block", juce::String (block) };
    if (! playing)
        args.add ("--stopped");
    for (const auto& s : settings)
        args.addArray ({ "--set", juce::String (s.id + "=" + s.text) });
    dir.getChildFile ("ref.wav").deleteFile();
    const auto run = runVorn2 (args, dir);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    return readWav (dir.getChildFile ("ref.wav"));
}
} // namespace vorn2::test
