// Shared by the tests of Vorn2.vst3: the bundle loaded through our VST3 host on one side, the engine's
// processor driven directly on the other, a signal that exercises both and a transport that plays.
#pragma once

#include "PluginProcessor.h"
#include "DirectProcessor.h"
#include "TestSignal.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace vorn2::vst3test
{
inline juce::File bundle() { return juce::File (VORN2_VST3_BUNDLE); }

/** Vorn2.vst3 with `channels` in and out, prepared for `sampleRate` and blocks up to `blockSize`. */
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (int channels = 2, double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto plugin = vst3host::load (bundle(), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;

    if (plugin == nullptr)
        return nullptr;

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (plugin->setBusesLayout (layout)) << channels << " channels";
    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

/** The plug-in's own 17 parameters as the host sees them (the host bypass, which the VST3 client adds,
    left out), in host order. */
inline juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;

    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            parameters.add (parameter);

    return parameters;
}

/** The VST3 parameter ID the framework's client gives a parameter ID (its hash, as the ID a host keys
    automation and projects on). */
inline juce::String vst3ParameterID (const juce::String& id)
{
    return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}

using test::makeSignal;

/** A host's transport: playing at `bpm` from the start, at the sample `position` the host sets before
    each block. */
struct PlayingTransport : juce::AudioPlayHead
{
    double bpm = 120.0, sampleRate = 48000.0;
    bool playing = true;
    juce::int64 position = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setTimeInSamples (position);
        info.setTimeInSeconds ((double) position / sampleRate);
        info.setPpqPosition ((double) position / sampleRate * bpm / 60.0);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        return info;
    }
};

/** `input` in blocks of `blockSize` (the last one shorter) through `processor`, with the transport (at
    120 BPM, playing or stopped) at each block's start. */
inline juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize,
                                        double sampleRate = 48000.0, bool playing = true)
{
    PlayingTransport transport;
    transport.sampleRate = sampleRate;
    transport.playing = playing;
    processor.setPlayHead (&transport);

    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        transport.position = start;
        processor.processBlock (block, midi);
        midi.clear();
    }
    processor.setPlayHead (nullptr);
    return output;
}

/** Normalised values by parameter ID, set on the plug-in through the host's parameters. */
inline void setThroughHost (juce::AudioPluginInstance& plugin, const std::map<std::string, float>& settings)
{
    for (const auto& [id, value] : settings)
    {
        bool found = false;
        for (auto* parameter : ownParameters (plugin))
            if (auto* withID = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
                withID != nullptr && withID->getParameterID() == vst3ParameterID (id))
            {
                parameter->setValueNotifyingHost (value);
                found = true;
            }
        EXPECT_TRUE (found) << id;
    }
}

/** The processor itself, with the same settings and preparation as the VST3 client gives it. */
inline std::unique_ptr<juce::AudioProcessor> makeDirect (int channels, double sampleRate, int blockSize,
                                                         const std::map<std::string, float>& settings)
{
    auto processor = test::makeProcessorWith (channels, settings);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

using test::expectIdentical;

/** The largest difference between two buffers of the same shape. */
inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float difference = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            difference = std::max (difference, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return difference;
}
} // namespace vorn2::vst3test
