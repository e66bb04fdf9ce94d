#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

/** The stage that pumps the middle band with the gain curve. (Pass-through until the curve
    generator joins it.) */
class Pumper : public juce::dsp::ProcessorBase
{
public:
    Pumper (juce::AudioProcessorValueTreeState& state, double* hostBpm, float* ppqPosition, bool* isPlaying);
    ~Pumper() override = default;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;
};
