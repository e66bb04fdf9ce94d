/*
 * Runs the plug-in's audio path and host glue: the constructor builds the parameter tree, caches
 * parameter pointers and loads the "default" preset; prepareToPlay sizes the filters, band
 * buffers, compressor, pumper and gain for the host's rate and block size. Each processBlock
 * silences non-finite input, reads the transport and cuts the block into slices no longer than the
 * prepared size. Each slice is split into three Linkwitz-Riley bands, the middle band is pumped
 * and optionally compressed, the bands are summed, metered and gained. Host state is saved and
 * restored under stateLock, which the preset manager shares.
 */
#include "PluginProcessor.h"

#include "OutsideXml.h"
#include "ParameterIDs.h"
#include "ParameterState.h"
#include "PluginEditor.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
const juce::Identifier presetNameProperty { "presetName" };
using ParameterState::lookUp;
} // namespace

//==============================================================================
GuipluginAudioProcessor::GuipluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "Vorn2", createParameterLayout()),
      pumper (valueTreeState, &hostBpm, &ppqPosition, &isPlaying)
{
    // Gives the tree its presetName property before the preset manager is built on that tree.
    valueTreeState.state.setProperty (presetNameProperty, juce::String(), nullptr);
    presetManager = std::make_unique<PresetManager> (valueTreeState, stateLock);

    // Cached once so the audio thread reads parameters through pointers instead of looking them up
    // by ID for every block.
    lowMidCrossoverParam = lookUp<juce::AudioParameterFloat> (valueTreeState, ParameterIDs::lowMidCrossoverFreq);
    midHighCrossoverParam = lookUp<juce::AudioParameterFloat> (valueTreeState, ParameterIDs::midHighCrossoverFreq);
    gainParam = lookUp<juce::AudioParameterFloat> (valueTreeState, ParameterIDs::flushGain);
    compThresholdParam = lookUp<juce::AudioParameterFloat> (valueTreeState, ParameterIDs::flushComp);
    flushOnParam = lookUp<juce::AudioParameterBool> (valueTreeState, ParameterIDs::flushOn);
    compOnParam = lookUp<juce::AudioParameterBool> (valueTreeState, ParameterIDs::compOn);

    using FilterType = juce::dsp::LinkwitzRileyFilterType;
    // Types are fixed here; cutoffs are set again for every slice in processSlice.
    lowpassLowMid.setType (FilterType::lowpass);
    lowpassMidHigh.setType (FilterType::lowpass);
    highpassLowMid.setType (FilterType::highpass);
    highpassMidHigh.setType (FilterType::highpass);
    allpassMidHigh.setType (FilterType::allpass);

    // Made here rather than at the first preparation, so that a block that arrives too early finds
    // them; every preparation resets them for its sample rate.
    for (auto& follower : levelFollowers)
        follower = std::make_unique<PeakFollower> (44100.0f);

    // Runs last, after the parameter pointers and filters are set up.
    presetManager->loadPreset ("default");
}

GuipluginAudioProcessor::~GuipluginAudioProcessor() = default;

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout GuipluginAudioProcessor::createParameterLayout()
{
    using Range = juce::NormalisableRange<float>;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Every parameter gets version 0 in its ID and uses its identifier as both ID and display
    // name.
    auto addSwitch = [&layout] (const juce::Identifier& id, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id.toString(), 0 }, id.toString(), defaultValue));
    };
    // Skew 1.0 keeps each range linear: for flushGain, a normalised 0.5 is 0 dB, halfway between
    // -12 and 12.
    auto addFloat = [&layout] (const juce::Identifier& id, float start, float end, float step, float defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id.toString(), 0 }, id.toString(),
                                                                 Range { start, end, step, 1.0f }, defaultValue));
    };
    auto addDivision = [&layout] (const juce::Identifier& id)
    {
        // Index 3 of rateDivisions is the default division.
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id.toString(), 0 }, id.toString(), rateDivisions, 3));
    };

    addSwitch (ParameterIDs::flushOn, true);
    addSwitch (ParameterIDs::compOn, false);
    addSwitch (ParameterIDs::flushSyncOn, true);
    addFloat (ParameterIDs::flushDepth, 0.0f, 1.0f, 0.01f, 0.5f);
    addFloat (ParameterIDs::flushGain, -12.0f, 12.0f, 0.1f, 0.0f);
    addFloat (ParameterIDs::flushComp, -5.0f, 48.0f, 0.1f, 0.0f);
    addFloat (ParameterIDs::flushAtackBias, 0.0f, 2.0f, 0.01f, 0.5f);
    addFloat (ParameterIDs::flushReleaseBias, 0.0f, 2.0f, 0.01f, 0.5f);
    addFloat (ParameterIDs::flushAtackAngleStart, 0.0f, 1.0f, 0.01f, 0.1f);
    addFloat (ParameterIDs::flushAtackAngleEnd, 0.0f, 1.0f, 0.01f, 1.0f);
    addFloat (ParameterIDs::flushReleaseAngleStart, 0.0f, 1.0f, 0.01f, 0.1f);
    addFloat (ParameterIDs::flushReleaseAngleEnd, 0.0f, 1.0f, 0.01f, 1.0f);
    addFloat (ParameterIDs::flushRate, 0.01f, 20.0f, 0.01f, 5.0f);
    addDivision (ParameterIDs::flushRateSync);
    // With the defaults 20 Hz and 20000 Hz, the middle band spans almost the whole audible range.
    addFloat (ParameterIDs::lowMidCrossoverFreq, 20.0f, 20000.0f, 1.0f, 20.0f);
    addFloat (ParameterIDs::midHighCrossoverFreq, 20.0f, 20000.0f, 1.0f, 20000.0f);
    addDivision (ParameterIDs::timeRateSync);

    return layout;
}

//==============================================================================
const juce::String GuipluginAudioProcessor::getName() const { return "Vorn2"; }
double GuipluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool GuipluginAudioProcessor::acceptsMidi() const { return false; }
bool GuipluginAudioProcessor::producesMidi() const { return false; }
bool GuipluginAudioProcessor::isMidiEffect() const { return false; }
bool GuipluginAudioProcessor::hasEditor() const { return true; }
int GuipluginAudioProcessor::getNumPrograms() { return 1; }
int GuipluginAudioProcessor::getCurrentProgram() { return 0; }
void GuipluginAudioProcessor::setCurrentProgram (int) {}
const juce::String GuipluginAudioProcessor::getProgramName (int) { return {}; }
void GuipluginAudioProcessor::changeProgramName (int, const juce::String&) {}
void GuipluginAudioProcessor::releaseResources() {}

juce::AudioProcessorEditor* GuipluginAudioProcessor::createEditor()
{
    return new GuipluginAudioProcessorEditor (*this);
}

// Only matched mono or matched stereo is accepted; for example, mono in with stereo out returns
// false.
bool GuipluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void GuipluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Held so that a save never interleaves with a preset load or a restore that replaces the
    // tree.
    const juce::ScopedLock lock (stateLock);

    if (auto xml = valueTreeState.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void GuipluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The blob: magic, length of the text, the text. The text read is the smaller of that length
    // and what is there; anything else is not a state and changes nothing.
    constexpr int headerBytes = 8;
    constexpr juce::uint32 stateMagic = 0x21324356;

    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return;

    // The second 32-bit little-endian word is taken as signed, so a stored length of 0x80000000 or
    // more becomes negative and is rejected below.
    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (length <= 0)
        return;

    // For example, 100 bytes given with a stored length of 200 reads only the 92 bytes after the
    // header.
    const auto available = juce::jmin (sizeInBytes - headerBytes, length);
    const auto tree = OutsideXml::readTree (juce::addBytesToPointer (data, headerBytes), static_cast<size_t> (available));

    if (! tree.isValid())
        return;

    // Parsing is done above without the lock; only the swap of the tree holds it.
    const juce::ScopedLock lock (stateLock);
    ParameterState::replaceFromOutside (valueTreeState, tree);
}

//==============================================================================
void GuipluginAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto numChannels = getTotalNumOutputChannels();
    // jmax keeps a block size or channel count of 0 from reaching the DSP objects as 0; it becomes
    // 1.
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (juce::jmax (1, maximumExpectedSamplesPerBlock)),
                                        static_cast<juce::uint32> (juce::jmax (1, numChannels)) };

    compressor.prepare (spec);
    pumper.prepare (spec);

    for (auto* filter : { &lowpassLowMid, &lowpassMidHigh, &highpassLowMid, &highpassMidHigh, &allpassMidHigh })
        filter->prepare (spec);

    for (auto* band : { &lowBand, &midBand, &highBand })
        band->setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize));

    for (auto& follower : levelFollowers)
        follower->reset (static_cast<float> (sampleRate));

    outputGain.prepare (spec);
    outputGain.setRampDurationSeconds (0.02);

    preparedSampleRate = sampleRate;
    // Written last: processBlock treats 0 as not prepared and passes such blocks through.
    preparedBlockSize = static_cast<int> (spec.maximumBlockSize);
}

namespace
{
/** True when every sample is finite. A float is not finite exactly when all its exponent bits are
    set, and then adding one to the exponent carries into the top bit: one add and one or per
    sample, no branch, so the check costs next to nothing. */
bool allFinite (const float* samples, int numSamples) noexcept
{
    std::uint32_t carries = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        // Clearing the sign bit and adding one to the exponent field: infinity 0x7f800000 becomes
        // 0x80000000 and sets the top bit, while the largest finite value 0x7f7fffff becomes
        // 0x7fffffff and does not.
        carries |= (bits & 0x7fffffffu) + 0x00800000u;
    }

    return (carries & 0x80000000u) == 0;
}

/** Turns NaN and infinite samples into silence and leaves every finite sample as it is. */
void silenceNonFinite (float* samples, int numSamples) noexcept
{
    if (allFinite (samples, numSamples))
        return;

    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}
} // namespace

void GuipluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // With FlushOn off the block leaves untouched and the meter levels keep their last values.
    if (! flushOnParam->get())
        return;

    // Nothing is ready before the first preparation: such a block passes untouched.
    if (preparedBlockSize == 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    // Output channels that have no input would otherwise hold whatever the host left in them.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // A single NaN or infinite sample from the host would stay in the filters', the compressor's
    // and the level followers' memory for the rest of the session: it becomes silence first.
    for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), midBand.getNumChannels()); ++channel)
        silenceNonFinite (buffer.getWritePointer (channel), buffer.getNumSamples());

    const auto gainDb = gainParam->get();
    // The 20 ms ramp set in prepareToPlay smooths a change of gain; -100 dB or lower counts as
    // silence.
    outputGain.setGainLinear (juce::Decibels::decibelsToGain (gainDb, -100.0f));

    // Read once for the whole block; the slices below advance ppqPosition from this reading.
    updateTransport();

    // A host should prepare for a longer block first; if one does not, the block is processed in
    // slices that fit the band buffers rather than allocating here.
    const auto blockStartPpq = static_cast<double> (ppqPosition);

    // For example, a 1000-sample block with a prepared size of 512 runs as slices of 512 and 488
    // samples.
    for (int start = 0; start < buffer.getNumSamples(); start += preparedBlockSize)
    {
        // Each slice sees the transport where it starts, so a synced curve runs on rather than repeating.
        if (start > 0 && isPlaying)
            ppqPosition = static_cast<float> (blockStartPpq + start * hostBpm / 60.0 / preparedSampleRate);

        processSlice (buffer, start, juce::jmin (preparedBlockSize, buffer.getNumSamples() - start));
    }
}

void GuipluginAudioProcessor::updateTransport()
{
    // Defaults used when there is no play head or it gives no position: 120 bpm, beat 0, stopped.
    hostBpm = 120.0;
    ppqPosition = 0.0f;
    isPlaying = false;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            hostBpm = position->getBpm().orFallback (120.0);
            ppqPosition = static_cast<float> (position->getPpqPosition().orFallback (0.0));
            isPlaying = position->getIsPlaying();
        }
    }
}

// Processes samples [startSample, startSample + numSamples) of buffer in place; numSamples never
// exceeds preparedBlockSize, so the band buffers are only shrunk here.
void GuipluginAudioProcessor::processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), midBand.getNumChannels());

    for (auto* band : { &lowBand, &midBand, &highBand })
    {
        // Contents need not be kept because every channel is copied over next; avoidReallocating
        // keeps the audio thread from allocating.
        band->setSize (numChannels, numSamples, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            band->copyFrom (channel, 0, buffer, channel, startSample, numSamples);
    }

    // Cutoffs at or above half the sample rate make the sections unstable; below 44.1 kHz the top
    // of the range gets near there and is held below it.
    const auto maxCutoff = static_cast<float> (preparedSampleRate * maxCrossoverFraction);
    // At 44.1 kHz the limit is about 21609 Hz and 20000 Hz passes; at 32 kHz it is 15680 Hz and
    // clamps the top of the range.
    const auto lowMid = juce::jmin (lowMidCrossoverParam->get(), maxCutoff);
    const auto midHigh = juce::jmin (midHighCrossoverParam->get(), maxCutoff);
    lowpassLowMid.setCutoffFrequency (lowMid);
    highpassLowMid.setCutoffFrequency (lowMid);
    allpassMidHigh.setCutoffFrequency (midHigh);
    lowpassMidHigh.setCutoffFrequency (midHigh);
    highpassMidHigh.setCutoffFrequency (midHigh);

    // The parameter is a depth below 0 dB: 12 gives a threshold of -12 dB, and -5 gives +5 dB.
    compressor.setThreshold (-compThresholdParam->get());
    compressor.setRatio (3.0f);
    compressor.setAttack (11.0f);
    compressor.setRelease (54.0f);

    juce::dsp::AudioBlock<float> low (lowBand), mid (midBand), high (highBand);
    lowpassLowMid.process (juce::dsp::ProcessContextReplacing<float> (low));
    // The allpass at the upper crossover gives the low band the same phase shift the other two
    // bands get from the second split, so the three sum back flat.
    allpassMidHigh.process (juce::dsp::ProcessContextReplacing<float> (low));
    highpassLowMid.process (juce::dsp::ProcessContextReplacing<float> (mid));
    // The high band starts from the copy of the signal above the lower crossover, taken before the
    // mid lowpass changes it.
    high.copyFrom (mid);
    lowpassMidHigh.process (juce::dsp::ProcessContextReplacing<float> (mid));
    highpassMidHigh.process (juce::dsp::ProcessContextReplacing<float> (high));

    // Only the middle band is pumped and compressed; low and high pass through the filters alone.
    pumper.process (juce::dsp::ProcessContextReplacing<float> (mid));

    if (compOnParam->get())
        compressor.process (juce::dsp::ProcessContextReplacing<float> (mid));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = buffer.getWritePointer (channel, startSample);
        juce::FloatVectorOperations::copy (out, lowBand.getReadPointer (channel), numSamples);
        juce::FloatVectorOperations::add (out, midBand.getReadPointer (channel), numSamples);
        juce::FloatVectorOperations::add (out, highBand.getReadPointer (channel), numSamples);
    }

    // Meters read the summed output before the output gain is applied.
    const auto* left = buffer.getReadPointer (0, startSample);
    const auto* right = numChannels > 1 ? buffer.getReadPointer (1, startSample) : nullptr;
    auto& leftFollower = *levelFollowers[0];
    auto& rightFollower = *levelFollowers[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto leftLevel = leftFollower.process (left[i]);
        meterLevels.levelLeft.store (leftLevel, std::memory_order_relaxed);
        // Every sample overwrites the stored level, so the meter sees the level at the slice's
        // last sample; for mono the right meter repeats the left and the right follower is not
        // stepped.
        meterLevels.levelRight.store (right != nullptr ? rightFollower.process (right[i]) : leftLevel, std::memory_order_relaxed);
    }

    // Covers only this slice's samples of the first numChannels channels.
    juce::dsp::AudioBlock<float> output (buffer.getArrayOfWritePointers(), static_cast<size_t> (numChannels),
                                         static_cast<size_t> (startSample), static_cast<size_t> (numSamples));
    outputGain.process (juce::dsp::ProcessContextReplacing<float> (output));
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller owns the new processor.
    return new GuipluginAudioProcessor();
}
