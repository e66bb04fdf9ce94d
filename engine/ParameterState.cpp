#include "ParameterState.h"

#include <cmath>

namespace ParameterState
{
namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

juce::ValueTree findChildFor (const juce::ValueTree& root, const juce::String& paramID)
{
    for (const auto& child : root)
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == paramID)
            return child;

    return {};
}
} // namespace

juce::ValueTree completeIncomingState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree incoming)
{
    for (auto* p : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged == nullptr)
            continue;

        const auto& range = ranged->getNormalisableRange();
        auto child = findChildFor (incoming, ranged->paramID);

        if (! child.isValid())
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idProperty, ranged->paramID, nullptr);
            child.setProperty (valueProperty, range.convertFrom0to1 (ranged->getValue()), nullptr);
            incoming.appendChild (child, nullptr);
            continue;
        }

        if (! child.hasProperty (valueProperty))
            continue;

        const auto value = static_cast<float> (static_cast<double> (child.getProperty (valueProperty)));

        if (! std::isfinite (value))
            child.setProperty (valueProperty, range.convertFrom0to1 (ranged->getDefaultValue()), nullptr);
    }

    return incoming;
}

void replaceFromOutside (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& incoming)
{
    parameters.replaceState (completeIncomingState (parameters, incoming));
}
} // namespace ParameterState
