/*
 * Reads one command's arguments in order and turns option texts into checked numbers and plug-in
 * parameter values, reporting every bad input as a UsageError. ArgumentReader keeps a cursor into
 * the arguments, the option just read and any value attached to it after '='. The caller calls
 * next, then valueFor or repeatableValueFor if that option takes a value, and checks atEnd before
 * each round, so an attached value nobody took is refused. parseNumber admits only plain decimals
 * before strtod sees them, and parseInteger and parseValue build on it. parseParameterSetting
 * finds a parameter by ID and returns its value both in its own units and normalised.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace vorn2::cli
{
bool ArgumentReader::atEnd()
{
    // While arguments remain, no check is made here; the following call to next refuses an unused
    // attached value instead.
    if (position < arguments.size())
        return false;

    // An attached value left on the last option is refused here, so a trailing "--stopped=1"
    // fails.
    refuseUnusedValue();
    return true;
}

std::string ArgumentReader::next()
{
    // The refusal comes before option and attached are overwritten, so the message names the
    // previous option and its value.
    refuseUnusedValue();
    option = arguments[position++];
    attached.reset();

    // Only a long option carries its value after '='; anything else is taken as it stands.
    if (const auto equals = option.find ('='); option.rfind ("--", 0) == 0 && equals != std::string::npos)
    {
        // The split is at the first '=', so "--gain=-3" gives option "--gain" with value "-3", and
        // "--set=a=b" keeps "a=b" whole as the value.
        attached = option.substr (equals + 1);
        option.erase (equals);
    }
    return option;
}

std::string ArgumentReader::repeatableValueFor (const std::string& name)
{
    if (attached.has_value())
    {
        // Taking the attached value empties it, so refuseUnusedValue later finds nothing to object
        // to.
        auto value = std::move (*attached);
        attached.reset();
        return value;
    }

    // With no attached value, the next argument is the value whatever it looks like, even one
    // starting with "--".
    if (position >= arguments.size())
        throw UsageError (name + " needs a value");

    return arguments[position++];
}

std::string ArgumentReader::valueFor (const std::string& name)
{
    // Names are recorded after the '=' is split off, so "--bits=16" followed by "--bits 24" is
    // caught as a repeat.
    if (std::find (given.begin(), given.end(), name) != given.end())
        throw UsageError (name + " is given twice; it takes one value");

    given.push_back (name);
    return repeatableValueFor (name);
}

void ArgumentReader::refuseUnusedValue() const
{
    if (attached.has_value())
        throw UsageError (option + " takes no value (got '" + option + "=" + *attached + "')");
}

namespace
{
/** True when `text` is a plain decimal number: an optional sign, digits with an optional point, and an
    optional exponent. strtod alone would also take hexadecimal, "inf", "nan" and leading blanks, none
    of which a user means on a command line. */
bool isDecimal (const std::string& text)
{
    // The lambda advances the shared index i past a run of digits and returns how many it passed.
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
    // ".5" and "5." pass because the digit counts on both sides of the point are added; ".", "+"
    // and "" fail.
    if (mantissaDigits == 0)
        return false;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // An exponent needs at least one digit, so "1e" and "1e+" are refused.
        if (digitsFrom() == 0)
            return false;
    }
    // Anything left over, such as "12abc" or "5 ", makes the text not a number.
    return i == text.size();
}
} // namespace

double parseNumber (const std::string& text, const std::string& what, double minimum, double maximum)
{
    if (! isDecimal (text))
        throw UsageError (what + ": '" + text + "' is not a number");

    // errno is cleared first because strtod only sets it on failure and would otherwise leave an
    // earlier ERANGE in place.
    errno = 0;
    const auto value = std::strtod (text.c_str(), nullptr);

    // "1e999" overflows and "1e-400" underflows; both set ERANGE and are reported as not a number.
    if (errno == ERANGE || ! std::isfinite (value))
        throw UsageError (what + ": '" + text + "' is not a number");

    if (value < minimum || value > maximum)
        throw UsageError (what + ": " + text + " is out of range (" + juce::String (minimum).toStdString() + " to "
                          + juce::String (maximum).toStdString() + ")");

    return value;
}

int parseInteger (const std::string& text, const std::string& what, int minimum, int maximum)
{
    // The range is checked on the double first, so "7.0" passes as 7 while "2.5" in range is
    // refused as not whole.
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
    // Parameters without a paramID are left out of the list.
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
        // A text of the choice always means that text ("2" is the division 2, not the third choice);
        // an index is written with '#', so the two can never be mistaken for each other.
        if (const auto index = choice->choices.indexOf (juce::String (valueText)); index >= 0)
            return static_cast<float> (index);

        // A text that matched no choice falls through to the checks below; last is the highest
        // valid index.
        const auto last = choice->choices.size() - 1;
        const auto texts = choice->choices.joinIntoString (", ").toStdString();
        const auto indexes = "#0 to #" + std::to_string (last);

        // Any failure after '#', such as "#x" or an index past last, is rethrown with a message
        // about indexes.
        if (valueText.rfind ('#', 0) == 0)
        {
            try
            {
                return static_cast<float> (parseInteger (valueText.substr (1), what, 0, last));
            }
            catch (const UsageError&)
            {
                throw UsageError (what + ": '" + valueText + "' is not an index of the choice (" + indexes + ")");
            }
        }

        // A bare number is never taken as an index. With choices 1/4, 1/8, 1/16 and text "1", the
        // hint says to write #1 for 1/8.
        if (isDecimal (valueText))
        {
            auto hint = std::string ("an index is written with '#' (") + indexes + ")";
            const auto number = std::strtod (valueText.c_str(), nullptr);
            if (number >= 0 && number <= last && number == std::floor (number))
            {
                const auto index = static_cast<int> (number);
                hint = "for the choice at index " + std::to_string (index) + " (" + choice->choices[index].toStdString() + ") write #"
                     + std::to_string (index);
            }
            throw UsageError (what + ": '" + valueText + "' is not one of the choice's texts (" + texts + "); " + hint);
        }

        throw UsageError (what + ": '" + valueText + "' is not one of the choice's texts (" + texts + ") nor an index (" + indexes + ")");
    }

    // A parameter that moves in whole steps from a whole start (the crossovers, in hertz) takes whole
    // numbers only, as the whole-number options do.
    const auto& range = parameter.getNormalisableRange();
    // A range such as 20 to 20000 with interval 1 goes through parseInteger, so "100.5" is
    // refused.
    if (range.interval == 1.0f && range.start == std::floor (range.start) && range.end == std::floor (range.end))
        return static_cast<float> (parseInteger (valueText, what, static_cast<int> (range.start), static_cast<int> (range.end)));

    return static_cast<float> (parseNumber (valueText, what, range.start, range.end));
}
} // namespace

ParameterSetting parseParameterSetting (const std::string& text, juce::AudioProcessor& processor)
{
    // The first '=' splits ID from value, so the value may itself contain '='; a missing or
    // leading '=' is refused.
    const auto equals = text.find ('=');

    if (equals == std::string::npos || equals == 0)
        throw UsageError ("--set takes ID=VALUE, got '" + text + "'");

    const juce::String id (text.substr (0, equals));
    const auto valueText = text.substr (equals + 1);
    const auto what = "--set " + id.toStdString();

    juce::RangedAudioParameter* parameter = nullptr;
    // The loop does not stop at a match, so if two parameters shared an ID the last would be used.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == id)
            parameter = ranged;

    if (parameter == nullptr)
        throw UsageError ("unknown parameter '" + id.toStdString() + "'; valid IDs: " + listOfIDs (processor).toStdString());

    const auto value = parseValue (*parameter, valueText, what);
    return { id, value, parameter->convertTo0to1 (value) };
}

} // namespace vorn2::cli
