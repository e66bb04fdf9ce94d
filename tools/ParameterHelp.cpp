/*
 * Describes the processor's parameters for the command line. A throwaway ParameterLayoutHolder
 * supplies each ranged parameter's range, choices and default, and the tool's own unit and
 * sentence come from a table keyed by ID. parameterFacts is the one source both outputs read:
 * parameterHelp pads the facts into aligned plain-text columns, and parameterTable prints them as
 * Markdown rows with the sentence added. Each call builds the layout anew, so nothing is kept
 * between calls.
 */
#include "ParameterHelp.h"

#include "PluginProcessor.h"

#include <iomanip>
#include <map>
#include <sstream>

namespace vorn2::cli
{
// The tree is built from the same createParameterLayout the processor uses, with no undo manager.
ParameterLayoutHolder::ParameterLayoutHolder()
    : state (*this, nullptr, "Vorn2", GuipluginAudioProcessor::createParameterLayout())
{
}

namespace
{
// The unit and the sentence for one parameter ID, held as literals; an empty unit prints as an
// empty column.
struct Words
{
    const char* unit;
    const char* what;
};

// What each parameter does, in the words a user setting it needs. Keyed by ID, so a parameter added to
// the layout without words here shows up with an empty sentence, which the tests catch.
const std::map<std::string, Words> wordsFor {
    { "FlushOn", { "", "The whole effect; off passes the signal through untouched." } },
    { "CompOn", { "", "The compressor on the middle band (ratio 3, attack 11 ms, release 54 ms)." } },
    { "FlushSyncOn", { "", "On: the pump's cycle is a note division (TimeRateSync) at the host tempo, and while the transport is "
                           "stopped the pump rests at full gain. Off: the pump runs free at FlushRate." } },
    { "FlushDepth", { "", "How deep the pump dips the middle band: 0 leaves it alone, 1 follows the gain curve all the way." } },
    { "FlushGain", { "dB", "Output gain; a change glides over 0.02 s." } },
    { "FlushComp", { "dB", "The compressor's threshold, this many dB below full scale (negative values put it above)." } },
    { "FlushAtackBias", { "", "Shape of the gain curve's rising half (attack)." } },
    { "FlushReleaseBias", { "", "Shape of the gain curve's falling half (release)." } },
    { "FlushAtackAngleStart", { "", "Start of the attack window within the rising half." } },
    { "FlushAtackAngleEnd", { "", "End of the attack window within the rising half." } },
    { "FlushReleaseAngleStart", { "", "Start of the release window within the falling half." } },
    { "FlushReleaseAngleEnd", { "", "End of the release window within the falling half." } },
    { "FlushRate", { "Hz", "The pump's free rate, used while FlushSyncOn is off." } },
    { "FlushRateSync", { "note division", "Kept for hosts and presets (the window's sync-rate knob); it does not change the sound: "
                                          "TimeRateSync sets the division." } },
    { "LowMidCrossoverFreq", { "Hz", "Lower crossover: where the middle band begins." } },
    { "MidHighCrossoverFreq", { "Hz", "Upper crossover: where the middle band ends." } },
    { "TimeRateSync", { "note division", "Length of one pump cycle while FlushSyncOn is on: 1/4 is a quarter note, 1 is four." } },
};

// Six significant digits, so a stored float such as 0.1 prints as 0.1 rather than 0.100000001, and
// 20000 stays 20000.
std::string number (float value)
{
    std::ostringstream text;
    text << std::setprecision (6) << static_cast<double> (value);
    return text.str();
}
} // namespace

std::vector<ParameterFacts> parameterFacts()
{
    // A fresh holder on every call; its parameters come in the order the layout added them.
    ParameterLayoutHolder holder;
    std::vector<ParameterFacts> facts;

    for (auto* p : holder.getParameters())
    {
        // A parameter that is not a RangedAudioParameter has no ID or range to read and is left
        // out.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;

        ParameterFacts f;
        f.id = parameter->paramID.toStdString();
        // getDefaultValue is normalised to 0..1, so it is mapped back into the parameter's own
        // range: on a linear range -12 to 12, a normalised 0.5 gives 0.
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

        // A switch's range is 0 to 1, so a default at 0.5 or above reads as on.
        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            f.values = "on or off";
            f.defaultValue = defaultValue >= 0.5f ? "on" : "off";
        }
        else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            // The last index is the count less one: nine choices end in "(or #0 to #8)".
            f.values = choice->choices.joinIntoString (" ").toStdString() + " (or #0 to #" + std::to_string (choice->choices.size() - 1) + ")";
            // The converted default is rounded to the nearest index before the choice text is
            // looked up.
            f.defaultValue = choice->choices[juce::roundToInt (defaultValue)].toStdString();
        }
        else
        {
            const auto& range = parameter->getNormalisableRange();
            f.values = number (range.start) + " to " + number (range.end);
            // An interval of 0 means any value in the range, so no step is named.
            if (range.interval > 0.0f)
                f.values += range.interval == 1.0f ? ", whole numbers" : " in steps of " + number (range.interval);
            f.defaultValue = number (defaultValue);
        }

        // An ID missing from wordsFor keeps an empty unit and sentence.
        if (const auto found = wordsFor.find (f.id); found != wordsFor.end())
        {
            f.unit = found->second.unit;
            f.what = found->second.what;
        }
        facts.push_back (std::move (f));
    }
    return facts;
}

std::string parameterHelp()
{
    const auto facts = parameterFacts();
    // The starting widths are the lengths of the header words "ID", "values" and "default", so the
    // header row always fits its columns.
    size_t idWidth = 2, valuesWidth = 6, defaultWidth = 7;
    for (const auto& f : facts)
    {
        idWidth = std::max (idWidth, f.id.size());
        valuesWidth = std::max (valuesWidth, f.values.size());
        defaultWidth = std::max (defaultWidth, f.defaultValue.size());
    }

    std::ostringstream text;
    text << "Parameters for --set ID=VALUE, in host order. A switch also takes true/false/1/0. A choice takes its\n"
            "text, or # and its index: TimeRateSync=2 is the text 2, TimeRateSync=#3 the fourth choice (1/4).\n";
    const auto row = [&] (const std::string& id, const std::string& values, const std::string& defaultValue, const std::string& unit)
    {
        std::ostringstream line;
        line << "  " << std::left << std::setw ((int) idWidth) << id << "  " << std::setw ((int) valuesWidth) << values << "  "
             << std::setw ((int) defaultWidth) << defaultValue << "  " << unit;
        auto s = line.str();
        // The last column has no width, so a row with an empty unit would otherwise end in the
        // separator's two spaces.
        s.erase (s.find_last_not_of (' ') + 1);
        text << s << "\n";
    };
    row ("ID", "values", "default", "unit");
    for (const auto& f : facts)
        row (f.id, f.values, f.defaultValue, f.unit);
    return text.str();
}

std::string parameterTable()
{
    std::ostringstream text;
    text << "| ID | values | default | unit | what it does |\n"
            "|---|---|---|---|---|\n";
    for (const auto& f : parameterFacts())
        text << "| `" << f.id << "` | " << f.values << " | " << f.defaultValue << " | " << f.unit << " | " << f.what << " |\n";
    return text.str();
}
} // namespace vorn2::cli
