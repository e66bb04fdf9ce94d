/*
 * Builds a default Linkwitz-Riley filter and returns its cutoff frequency truncated to int.
 */
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
int probe() { juce::dsp::LinkwitzRileyFilter<float> f; return (int) f.getCutoffFrequency(); }
