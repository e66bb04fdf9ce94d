#include "ParameterState.h"

#include "OutsideXml.h"
#include "PresetManager.h"

#include <cmath>
#include <limits>

namespace ParameterState
{
namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

/** The value a stored "value" gives a parameter: the number it holds when that is finite as a float,
    otherwise the parameter's default (also for text that is no number at all). */
double storedValueFor (const juce::var& stored, const juce::RangedAudioParameter& parameter)
{
    std::optional<double> number;

    if (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool())
        number = static_cast<double> (stored);
    else if (stored.isString())
        number = OutsideXml::readNumber (stored.toString());

    const auto largestFloat = static_cast<double> (std::numeric_limits<float>::max());

    if (number.has_value() && std::isfinite (*number) && std::abs (*number) <= largestFloat)
        return *number;

    return parameter.getNormalisableRange().convertFrom0to1 (parameter.getDefaultValue());
}

/** The value `parameter` holds once it is set to `value`, as the framework sets it: limited to the
    range and put on a step. */
double heldValueFor (double value, const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (static_cast<float> (value)));
}

bool readsBack (const juce::XmlElement& document, const juce::XmlElement::TextFormat& format)
{
    juce::MemoryOutputStream text;
    document.writeTo (text, format);
    return OutsideXml::readTree (text.getData(), text.getDataSize()).isValid();
}
} // namespace

juce::ValueTree completeIncomingState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree incoming)
{
    for (auto* p : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged == nullptr)
            continue;

        // The framework gives a parameter the value of the last direct child carrying its ID, of
        // whatever type, so that one stays (made a "PARAM" if it is not) and any earlier ones go: the
        // tree, and every later save, hold one "PARAM" per parameter.
        juce::ValueTree child;

        for (int i = incoming.getNumChildren(); --i >= 0;)
        {
            auto candidate = incoming.getChild (i);

            if (candidate.getProperty (idProperty).toString() != ranged->paramID)
                continue;

            if (child.isValid())
            {
                incoming.removeChild (i, nullptr);
            }
            else if (! candidate.hasType (paramType))
            {
                child = juce::ValueTree (paramType);
                child.copyPropertiesAndChildrenFrom (candidate, nullptr);
                incoming.removeChild (i, nullptr);
                incoming.addChild (child, i, nullptr);
            }
            else
            {
                child = candidate;
            }
        }

        if (! child.isValid())
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idProperty, ranged->paramID, nullptr);
            child.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
            incoming.appendChild (child, nullptr);
            continue;
        }

        // Stored as a number, so that the framework never reads the text itself.
        child.setProperty (valueProperty, heldValueFor (storedValueFor (child.getProperty (valueProperty), *ranged), *ranged), nullptr);
    }

    return incoming;
}

bool savesReadably (const juce::XmlElement& document)
{
    // The host state is written on one line, a preset file indented (see AudioProcessor::copyXmlToBinary
    // and PresetManager::savePreset).
    return readsBack (document, juce::XmlElement::TextFormat().singleLine())
        && readsBack (document, juce::XmlElement::TextFormat());
}

bool replaceFromOutside (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& incoming)
{
    const auto completed = completeIncomingState (parameters, incoming);
    const juce::Identifier presetName { PresetManager::presetNameProperty };
    auto asSaved = completed.createXml();

    if (asSaved == nullptr)
        return false;

    if (! asSaved->hasAttribute (presetName.toString()))
        asSaved->setAttribute (presetName, juce::String());

    if (! savesReadably (*asSaved))
        return false;

    parameters.replaceState (completed);
    return true;
}
} // namespace ParameterState
