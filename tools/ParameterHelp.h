#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace vorn2::cli
{
/** The processor's parameters and nothing else: the help (and the fuzzing of --set) needs them, not an
    engine that would look for the user's presets on the way. */
class ParameterLayoutHolder final : public juce::AudioProcessor
{
public:
    ParameterLayoutHolder();

    const juce::String getName() const override { return "Vorn2"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** The parameter tree, as the processor's own is made. */
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return state; }

private:
    juce::AudioProcessorValueTreeState state;
};

/** What a user needs to know to set one parameter with `--set ID=VALUE`. The ID, the values it takes
    and its default are read from the processor's own parameter layout, so they cannot drift from it;
    the unit and the sentence on what it does are this tool's words for it. */
struct ParameterFacts
{
    std::string id;
    std::string values;        // "on or off", "-12 to 12 in steps of 0.1", "1/32 1/16 ... (or #0 to #8)"
    std::string defaultValue;  // in the parameter's own units, or its choice text
    std::string unit;          // "dB", "Hz", "note division", or empty
    std::string what;
};

/** The processor's parameters in host order. */
std::vector<ParameterFacts> parameterFacts();

/** The parameter list that `vorn2 render --help` prints after the options. */
std::string parameterHelp();

/** The same facts as a Markdown table, one row per parameter, as the README holds it. */
std::string parameterTable();
} // namespace vorn2::cli
