/*
 * Support for the benchmarks. fillWithNoise gives repeatable input and reportPerSample turns
 * iteration time into nanoseconds per sample. BareChain is a three-band crossover with a
 * compressor on the middle band and a final gain. ProcessorRig drives the plugin processor one
 * block at a time while advancing a play head.
 */
#include "BenchSupport.h"

namespace vorn2::bench
{
void fillWithNoise (juce::AudioBuffer<float>& buffer)
{
    // The fixed seed makes every run process the same samples, each in the range [-0.25, 0.25).
    juce::Random random (42);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (random.nextFloat() - 0.5f) * 0.5f);
}

void reportPerSample (benchmark::State& state, int blockSize)
{
    // The rate is the value times iterations divided by time, and inverting it gives nanoseconds
    // per sample. For example, 1000 iterations of 512 samples in 0.0512 s give 512e-9 × 1000 /
    // 0.0512 = 0.01, inverted to 100.
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (blockSize) * 1.0e-9,
                                                          benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BareChain::prepare (int blockSize)
{
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (blockSize), numChannels };
    using Type = juce::dsp::LinkwitzRileyFilterType;
    lowpassLowMid.setType (Type::lowpass);
    lowpassMidHigh.setType (Type::lowpass);
    highpassLowMid.setType (Type::highpass);
    highpassMidHigh.setType (Type::highpass);
    allpassMidHigh.setType (Type::allpass);

    // Every filter is prepared before any cutoff is set.
    for (auto* f : { &lowpassLowMid, &allpassMidHigh, &highpassLowMid, &lowpassMidHigh, &highpassMidHigh })
        f->prepare (spec);

    // The low/mid split sits at 20 Hz and the mid/high split at 20 kHz.
    lowpassLowMid.setCutoffFrequency (20.0f);
    highpassLowMid.setCutoffFrequency (20.0f);
    for (auto* f : { &allpassMidHigh, &lowpassMidHigh, &highpassMidHigh })
        f->setCutoffFrequency (20000.0f);

    compressor.prepare (spec);
    // The compressor runs at a 0 dB threshold, a 3:1 ratio, 11 ms attack and 54 ms release; gain
    // ramps over 20 ms toward unity.
    compressor.setThreshold (0.0f);
    compressor.setRatio (3.0f);
    compressor.setAttack (11.0f);
    compressor.setRelease (54.0f);
    gain.prepare (spec);
    gain.setRampDurationSeconds (0.02);
    gain.setGainLinear (1.0f);

    // The band buffers hold exactly blockSize samples, so process must not be given a longer
    // buffer.
    for (auto* band : { &low, &mid, &high })
        band->setSize (numChannels, blockSize);
}

void BareChain::process (juce::AudioBuffer<float>& buffer)
{
    const auto n = buffer.getNumSamples();
    // Each band gets its own copy of the input, and the buffer must have at least numChannels
    // channels.
    for (auto* band : { &low, &mid, &high })
        for (int c = 0; c < numChannels; ++c)
            band->copyFrom (c, 0, buffer, c, 0, n);

    juce::dsp::AudioBlock<float> l (low), m (mid), h (high), out (buffer);
    lowpassLowMid.process (juce::dsp::ProcessContextReplacing<float> (l));
    // The low band goes through the mid/high allpass so its phase matches the two bands split at
    // that crossover.
    allpassMidHigh.process (juce::dsp::ProcessContextReplacing<float> (l));
    highpassLowMid.process (juce::dsp::ProcessContextReplacing<float> (m));
    // The high band is copied from the highpassed signal before that signal is lowpassed into the
    // mid band.
    h.copyFrom (m);
    lowpassMidHigh.process (juce::dsp::ProcessContextReplacing<float> (m));
    highpassMidHigh.process (juce::dsp::ProcessContextReplacing<float> (h));

    if (compressorOn)
        compressor.process (juce::dsp::ProcessContextReplacing<float> (m));

    // The three bands are summed back into the caller's buffer before the gain.
    out.copyFrom (l);
    out.add (m);
    out.add (h);
    gain.process (juce::dsp::ProcessContextReplacing<float> (out));
}

ProcessorRig::ProcessorRig (int blockSize)
    : processor (static_cast<GuipluginAudioProcessor*> (createPluginFilter())), buffer (numChannels, blockSize)
{
    // The play head is attached before prepareToPlay, so the processor sees it from its first
    // block on.
    processor->setPlayHead (&playHead);
    processor->prepareToPlay (sampleRate, blockSize);
    fillWithNoise (buffer);
}

// Detached here so the processor keeps no pointer to this rig's play head.
ProcessorRig::~ProcessorRig() { processor->setPlayHead (nullptr); }

void ProcessorRig::set (const juce::String& id, float value)
{
    auto* p = processor->getValueTreeState().getParameter (id);
    // The value is given in the parameter's own range and converted to 0..1 before the host is
    // notified.
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

void ProcessorRig::processOneBlock()
{
    processor->processBlock (buffer, midi);
    // Advances two quarter notes per second of audio, that is 120 quarter notes per minute; with a
    // sample rate of 48000.0, a 480-sample block adds 0.02.
    playHead.ppq += buffer.getNumSamples() / sampleRate * 2.0;
}
} // namespace vorn2::bench
