/*
 * Connects the pump's parameters to its gain-curve generator. The constructor looks each parameter
 * object up once and hands the generator the host tempo, position and playing pointers, plus the
 * gain history it fills. Every processed block copies the parameters' current values into the
 * generator's atomic fields, then lets it change the band in place.
 */
#include "Pumper.h"

#include "ParameterIDs.h"
#include "ParameterState.h"

using ParameterState::lookUp;

Pumper::Pumper (juce::AudioProcessorValueTreeState& state, double* hostBpm, float* ppqPosition, bool* isPlaying)
    : lfo (hostBpm, ppqPosition, isPlaying, &gainHistory)
{
    // "FlushRateSync" is not read: the pump's division follows "TimeRateSync" only.
    rateParam = lookUp<juce::AudioParameterFloat> (state, ParameterIDs::flushRate);
    depthParam = lookUp<juce::AudioParameterFloat> (state, ParameterIDs::flushDepth);
    attackBiasParam = lookUp<juce::AudioParameterFloat> (state, ParameterIDs::flushAtackBias);
    releaseBiasParam = lookUp<juce::AudioParameterFloat> (state, ParameterIDs::flushReleaseBias);
    attackAngleStartParam = lookUp<juce::AudioParameterFloat> (state, ParameterIDs::flushAtackAngleStart);
    attackAngleEndParam = lookUp<juce::AudioParameterFloat> (state, ParameterIDs::flushAtackAngleEnd);
    releaseAngleStartParam = lookUp<juce::AudioParameterFloat> (state, ParameterIDs::flushReleaseAngleStart);
    releaseAngleEndParam = lookUp<juce::AudioParameterFloat> (state, ParameterIDs::flushReleaseAngleEnd);
    syncDivisionParam = lookUp<juce::AudioParameterChoice> (state, ParameterIDs::timeRateSync);
    syncOnParam = lookUp<juce::AudioParameterBool> (state, ParameterIDs::flushSyncOn);
    flushOnParam = lookUp<juce::AudioParameterBool> (state, ParameterIDs::flushOn);
}

void Pumper::prepare (const juce::dsp::ProcessSpec& spec)
{
    lfo.prepare (spec);
}

void Pumper::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // When the pump is off, the block passes through untouched and no new values reach the
    // generator, so it keeps the last ones stored.
    if (! flushOnParam->get())
        return;

    lfo.rateHz.store (rateParam->get());
    // The choice's index, not its text, is handed over as a float.
    lfo.syncIndex.store (static_cast<float> (syncDivisionParam->getIndex()));
    lfo.depth.store (depthParam->get());
    lfo.attackBias.store (attackBiasParam->get());
    lfo.releaseBias.store (releaseBiasParam->get());
    lfo.attackAngleStart.store (attackAngleStartParam->get());
    lfo.attackAngleEnd.store (attackAngleEndParam->get());
    lfo.releaseAngleStart.store (releaseAngleStartParam->get());
    lfo.releaseAngleEnd.store (releaseAngleEndParam->get());
    lfo.syncOn.store (syncOnParam->get());

    // Runs only after every store above, so this block uses this block's values.
    lfo.process (context);
}

// Leaves the generator's state alone.
void Pumper::reset() {}
