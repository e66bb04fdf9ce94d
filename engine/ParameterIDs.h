#pragma once

#include <juce_core/juce_core.h>

/** The parameters' identities towards the host, in stored states and in preset files. The spellings
    are part of every saved project ("Atack" with one t). Each unit that includes this header has its
    own copy of the constants. */
namespace ParameterIDs
{
static const juce::Identifier flushOn { "FlushOn" };
static const juce::Identifier compOn { "CompOn" };
static const juce::Identifier flushSyncOn { "FlushSyncOn" };
static const juce::Identifier flushDepth { "FlushDepth" };
static const juce::Identifier flushGain { "FlushGain" };
static const juce::Identifier flushAtackBias { "FlushAtackBias" };
static const juce::Identifier flushReleaseBias { "FlushReleaseBias" };
static const juce::Identifier flushAtackAngleStart { "FlushAtackAngleStart" };
static const juce::Identifier flushAtackAngleEnd { "FlushAtackAngleEnd" };
static const juce::Identifier flushReleaseAngleStart { "FlushReleaseAngleStart" };
static const juce::Identifier flushReleaseAngleEnd { "FlushReleaseAngleEnd" };
static const juce::Identifier flushComp { "FlushComp" };
/** Names no parameter: a lookup of it in the tree finds nothing. */
static const juce::Identifier flushMix { "FlushMix" };
static const juce::Identifier flushRate { "FlushRate" };
static const juce::Identifier flushRateSync { "FlushRateSync" };
static const juce::Identifier timeRateSync { "TimeRateSync" };
static const juce::Identifier lowMidCrossoverFreq { "LowMidCrossoverFreq" };
static const juce::Identifier midHighCrossoverFreq { "MidHighCrossoverFreq" };
} // namespace ParameterIDs

/** The note divisions of the tempo-locked pump, index 0 to 8: the choices of "FlushRateSync" and
    "TimeRateSync" and the items of the window's division box. */
static const juce::StringArray rateDivisions { "1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8" };
