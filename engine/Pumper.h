#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "GainHistoryBuffer.h"
#include "LFO.h"

/** The stage that pumps the middle band: at every block it hands the pump's parameters to the
    gain-curve generator, which multiplies the band by the gain curve and fills the gain history. */
class Pumper : public juce::dsp::ProcessorBase
{
public:
    /** The three pointers lead to the processor's copy of the host transport, refreshed at the start
        of every block; the parameters are looked up in `state` once. */
    Pumper (juce::AudioProcessorValueTreeState& state, double* hostBpm, float* ppqPosition, bool* isPlaying);
    ~Pumper() override = default;

    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** On the audio thread, once per block, over the middle band; changes it in place. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Does nothing: the curve's phase, period, envelope and cross-fade run on. */
    void reset() override;

    /** The running gain curve, for the gain-curve display (read through its read interface). */
    GainHistoryBuffer gainHistory;

private:
    LFO lfo;
    juce::AudioParameterFloat* rateParam = nullptr;
    juce::AudioParameterFloat* depthParam = nullptr;
    juce::AudioParameterFloat* attackBiasParam = nullptr;
    juce::AudioParameterFloat* releaseBiasParam = nullptr;
    juce::AudioParameterFloat* attackAngleStartParam = nullptr;
    juce::AudioParameterFloat* attackAngleEndParam = nullptr;
    juce::AudioParameterFloat* releaseAngleStartParam = nullptr;
    juce::AudioParameterFloat* releaseAngleEndParam = nullptr;
    juce::AudioParameterChoice* syncDivisionParam = nullptr;
    juce::AudioParameterBool* syncOnParam = nullptr;
    juce::AudioParameterBool* flushOnParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pumper)
};
