#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "PeakFollower.h"
#include "PresetManager.h"
#include "Pumper.h"

#include <array>
#include <atomic>
#include <memory>

/** The plug-in's processor: splits the signal into three bands, pumps and optionally compresses the
    middle band, sums the bands and applies the smoothed output gain. One per insert. */
class GuipluginAudioProcessor : public juce::AudioProcessor
{
public:
    /** The peak levels of output channels 0 and 1 before the output gain, written by the audio thread
        once per sample while "FlushOn" is on and read without locks by the level meter. */
    struct MeterLevels
    {
        std::atomic<float> levelLeft { 0.0f };
        std::atomic<float> levelRight { 0.0f };
    };

    GuipluginAudioProcessor();
    ~GuipluginAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** The 17 parameters in host order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }

    /** Taken by every operation that reads or replaces the whole tree (host state, presets), never by
        the audio thread, so that a save never sees half a restore. */
    juce::CriticalSection& getStateLock() noexcept { return stateLock; }

    /** Highest crossover frequency the filters are given, as a fraction of the sample rate: at half
        the rate the Linkwitz-Riley sections become unstable. It lets the top of the crossover range
        (20000 Hz) through unchanged at 44.1 kHz and above, so it acts only at lower rates. */
    static constexpr double maxCrossoverFraction = 0.49;

    MeterLevels meterLevels;

private:
    juce::CriticalSection stateLock;
    juce::AudioProcessorValueTreeState valueTreeState;

public:
    /** The preset store, used by the editor's preset bar; built after the tree and destroyed before it. */
    std::unique_ptr<PresetManager> presetManager;

private:
    std::array<std::unique_ptr<PeakFollower>, 2> levelFollowers;
    double hostBpm = 120.0;
    float ppqPosition = 0.0f;
    bool isPlaying = false;

public:
    Pumper pumper;

private:
    juce::dsp::LinkwitzRileyFilter<float> lowpassLowMid, allpassMidHigh, highpassLowMid, lowpassMidHigh, highpassMidHigh;
    juce::AudioParameterFloat* lowMidCrossoverParam = nullptr;
    juce::AudioParameterFloat* midHighCrossoverParam = nullptr;
    juce::AudioParameterFloat* gainParam = nullptr;
    juce::AudioParameterFloat* compThresholdParam = nullptr;
    juce::AudioBuffer<float> lowBand, midBand, highBand;
    juce::dsp::Gain<float> outputGain;
    juce::dsp::Compressor<float> compressor;
    juce::AudioParameterBool* flushOnParam = nullptr;
    juce::AudioParameterBool* compOnParam = nullptr;

    int preparedBlockSize = 0;
    double preparedSampleRate = 0.0;

    void processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void updateTransport();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuipluginAudioProcessor)
};

// createPluginFilter(), the plug-in's factory function, is declared by the framework; the caller owns
// the new processor.
