#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Rules shared by every path that replaces the whole parameter tree from outside data (a host
    state, a preset file). */
namespace ParameterState
{
/** Looks a parameter up once by ID, as its concrete class, for readers that keep the pointer (the audio
    thread reads its atomic value from then on). */
template <typename ParameterType>
ParameterType* lookUp (juce::AudioProcessorValueTreeState& state, const juce::Identifier& id)
{
    auto* parameter = dynamic_cast<ParameterType*> (state.getParameter (id.toString()));
    jassert (parameter != nullptr);
    return parameter;
}

/** Prepares a tree that came from outside before it replaces the state of `parameters`:
    - of several children carrying one parameter's ID (the framework looks at the ID, not the
      type, and applies the last), the last stays, made a "PARAM" if it is of another type, and the
      others go, so that the tree and every later save hold one "PARAM" per parameter;
    - a child's "value" becomes a number, read strictly (`OutsideXml::readNumber`); a value that is
      no number, or not finite as a float, gives the parameter its default instead, so nothing
      non-finite ever reaches a parameter and the framework never reads the text itself; a child
      without "value" gets the default too, as the framework would give it;
    - that number is then the one the parameter will hold (within its range, on its steps), so the
      framework finds nothing to write back and the tree is saved exactly as it was checked;
    - a parameter that has no child in `incoming` gets one holding its current value, so that it
      keeps that value (and keeps it in every later save). */
juce::ValueTree completeIncomingState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree incoming);

/** Whether `document`, saved as a host state (one line) and as a preset file (indented), reads back
    through `OutsideXml::readTree`: the reader's limits count what is saved, so what a restore or a
    load accepts is never saved into something that the next restore or load refuses. */
bool savesReadably (const juce::XmlElement& document);

/** `completeIncomingState`, then `replaceState`, but only when the completed tree saves readably
    (counted with "presetName", which the preset store adds when it is missing); returns whether the
    state was replaced. Otherwise nothing changes. */
bool replaceFromOutside (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& incoming);
} // namespace ParameterState
