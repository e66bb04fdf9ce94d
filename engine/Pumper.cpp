#include "Pumper.h"

Pumper::Pumper (juce::AudioProcessorValueTreeState&, double*, float*, bool*) {}

void Pumper::prepare (const juce::dsp::ProcessSpec&) {}

void Pumper::process (const juce::dsp::ProcessContextReplacing<float>&) {}

void Pumper::reset() {}
