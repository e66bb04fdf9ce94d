// Shared pieces of the end-to-end tests: the real module through the test host on one side, the engine's
// processor driven directly on the other, and a signal that exercises both.
#pragma once

#include "ModuleRender.h"
#include "PluginProcessor.h"
#include "DirectProcessor.h"
#include "TestSignal.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn2::moduletest
{
inline std::unique_ptr<testhost::ModuleHost> openModule()
{
    std::string error;
    auto host = testhost::ModuleHost::Open (VORN2_MODULE_PATH, error);
    EXPECT_NE (host, nullptr) << error;
    return host;
}

using test::makeSignal;

/** Blocks of the given size (the last one shorter) through the module instance. */
inline juce::AudioBuffer<float> renderThroughModule (testhost::ModuleInstance& instance, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, input.getNumSamples() - start);
        std::vector<const float*> in;
        std::vector<float*> out;
        for (int c = 0; c < input.getNumChannels(); ++c)
        {
            in.push_back (input.getReadPointer (c, start));
            out.push_back (output.getWritePointer (c, start));
        }
        EXPECT_EQ (instance.Process (in.data(), out.data(), n), AAX_SUCCESS);
    }
    return output;
}

/** The play head a host reports through the module: positions quantised to 960000 ticks a quarter. */
struct TickPlayHead : juce::AudioPlayHead
{
    double bpm = 120.0, sampleRate = 48000.0;
    bool playing = true;
    int64_t position = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        const auto ticks = (int64_t) std::llround ((double) position / sampleRate * bpm / 60.0 * 960000.0);
        info.setPpqPosition (playing ? (double) ticks / 960000.0 : 0.0);
        info.setTimeInSamples (position);
        return info;
    }
};

/** The same blocks through the processor itself, prepared as the framework's wrapper prepares it. The
    settings are normalised values by parameter ID. */
inline juce::AudioBuffer<float> renderDirect (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                              const std::map<std::string, double>& settings = {}, bool bypassed = false)
{
    const auto processor = test::makeProcessorWith (input.getNumChannels(), settings);

    TickPlayHead playHead;
    playHead.sampleRate = sampleRate;
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (sampleRate, 1024);
    processor->prepareToPlay (sampleRate, 1024);
    if (blockSize > 1024)
    {
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        playHead.position = start;
        if (bypassed)
            processor->processBlockBypassed (block, midi);
        else
            processor->processBlock (block, midi);
    }
    processor->setPlayHead (nullptr);
    return output;
}

using test::expectIdentical;

inline std::vector<std::string> closeModule (testhost::ModuleHost& host) { return host.Close(); }
}
