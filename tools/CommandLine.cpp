#include "CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace vorn2::cli
{
std::string ArgumentReader::valueFor (const std::string& option)
{
    if (atEnd())
        throw UsageError (option + " needs a value");

    return next();
}

namespace
{
/** True when `text` is a plain decimal number: an optional sign, digits with an optional point, and an
    optional exponent. strtod alone would also take hexadecimal, "inf", "nan" and leading blanks, none
    of which a user means on a command line. */
bool isDecimal (const std::string& text)
{
    size_t i = 0;
    const auto digitsFrom = [&text, &i]
    {
        const auto first = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - first;
    };

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;

    auto mantissaDigits = digitsFrom();
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        mantissaDigits += digitsFrom();
    }
    if (mantissaDigits == 0)
        return false;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digitsFrom() == 0)
            return false;
    }
    return i == text.size();
}
} // namespace

double parseNumber (const std::string& text, const std::string& what, double minimum, double maximum)
{
    if (! isDecimal (text))
        throw UsageError (what + ": '" + text + "' is not a number");

    errno = 0;
    const auto value = std::strtod (text.c_str(), nullptr);

    if (errno == ERANGE || ! std::isfinite (value))
        throw UsageError (what + ": '" + text + "' is not a number");

    if (value < minimum || value > maximum)
        throw UsageError (what + ": " + text + " is out of range (" + juce::String (minimum).toStdString() + " to "
                          + juce::String (maximum).toStdString() + ")");

    return value;
}

int parseInteger (const std::string& text, const std::string& what, int minimum, int maximum)
{
    const auto value = parseNumber (text, what, minimum, maximum);

    if (value != std::floor (value))
        throw UsageError (what + ": '" + text + "' is not a whole number");

    return static_cast<int> (value);
}

namespace
{
juce::String listOfIDs (juce::AudioProcessor& processor)
{
    juce::StringArray ids;
    for (auto* p : processor.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            ids.add (withID->paramID);
    return ids.joinIntoString (", ");
}
} // namespace

namespace
{
/** The value of `valueText` in the parameter's own units. */
float parseValue (juce::RangedAudioParameter& parameter, const std::string& valueText, const std::string& what)
{
    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        const auto word = juce::String (valueText).toLowerCase();

        if (word == "on" || word == "true" || word == "1")
            return 1.0f;
        if (word == "off" || word == "false" || word == "0")
            return 0.0f;

        throw UsageError (what + ": '" + valueText + "' is not a switch value (on, off, true, false, 1, 0)");
    }

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        const auto index = choice->choices.indexOf (juce::String (valueText));

        if (index >= 0)
            return static_cast<float> (index);

        try
        {
            return static_cast<float> (parseInteger (valueText, what, 0, choice->choices.size() - 1));
        }
        catch (const UsageError&)
        {
            throw UsageError (what + ": '" + valueText + "' is neither a choice (" + choice->choices.joinIntoString (", ").toStdString()
                              + ") nor its index 0 to " + std::to_string (choice->choices.size() - 1));
        }
    }

    // A parameter that moves in whole steps from a whole start (the crossovers, in hertz) takes whole
    // numbers only, as the whole-number options do.
    const auto& range = parameter.getNormalisableRange();
    if (range.interval == 1.0f && range.start == std::floor (range.start) && range.end == std::floor (range.end))
        return static_cast<float> (parseInteger (valueText, what, static_cast<int> (range.start), static_cast<int> (range.end)));

    return static_cast<float> (parseNumber (valueText, what, range.start, range.end));
}
} // namespace

ParameterSetting parseParameterSetting (const std::string& text, juce::AudioProcessor& processor)
{
    const auto equals = text.find ('=');

    if (equals == std::string::npos || equals == 0)
        throw UsageError ("--set takes ID=VALUE, got '" + text + "'");

    const juce::String id (text.substr (0, equals));
    const auto valueText = text.substr (equals + 1);
    const auto what = "--set " + id.toStdString();

    juce::RangedAudioParameter* parameter = nullptr;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == id)
            parameter = ranged;

    if (parameter == nullptr)
        throw UsageError ("unknown parameter '" + id.toStdString() + "'; valid IDs: " + listOfIDs (processor).toStdString());

    const auto value = parseValue (*parameter, valueText, what);
    return { id, value, parameter->convertTo0to1 (value) };
}

} // namespace vorn2::cli
