#pragma once

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace vorn2::bench
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

/** The framework's DSP objects the processor is built from, in the processor's order, with nothing
    around them: the floor against which the processor's own cost is read. */
struct BareChain
{
    juce::dsp::LinkwitzRileyFilter<float> lowpassLowMid, allpassMidHigh, highpassLowMid, lowpassMidHigh, highpassMidHigh;
    juce::dsp::Compressor<float> compressor;
    juce::dsp::Gain<float> gain;
    juce::AudioBuffer<float> low, mid, high;
    bool compressorOn = false;

    void prepare (int blockSize);
    void process (juce::AudioBuffer<float>& buffer);
};

/** A play head at 120 BPM that advances with the audio. */
struct BenchPlayHead : juce::AudioPlayHead
{
    double ppq = 0.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }
};

/** A prepared stereo processor at 48 kHz with a block of noise to feed it. */
struct ProcessorRig
{
    explicit ProcessorRig (int blockSize);
    ~ProcessorRig();

    void set (const juce::String& id, float value);
    void processOneBlock();

    std::unique_ptr<GuipluginAudioProcessor> processor;
    BenchPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** Fills a buffer with low-level noise (kept away from denormals). */
void fillWithNoise (juce::AudioBuffer<float>& buffer);

/** Reports nanoseconds per sample as a counter of the benchmark. */
void reportPerSample (benchmark::State& state, int blockSize);
} // namespace vorn2::bench
