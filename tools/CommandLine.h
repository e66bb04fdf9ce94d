#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn2::cli
{
/** A problem with what the user asked for: reported as one line, exit code 2. */
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** Something went wrong while doing what was asked (unreadable file, failed write): exit code 1. */
struct RunError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** Walks the arguments of one command, option by option. */
class ArgumentReader
{
public:
    explicit ArgumentReader (std::vector<std::string> args) : arguments (std::move (args)) {}

    bool atEnd() const { return position >= arguments.size(); }
    std::string next() { return arguments[position++]; }
    std::string valueFor (const std::string& option);

private:
    std::vector<std::string> arguments;
    size_t position = 0;
};

/** A decimal number (sign, digits, point, exponent: no hexadecimal, no "inf" or "nan") that must be all of
    the text and lie within [minimum, maximum]; parseInteger also insists on a whole value. */
double parseNumber (const std::string& text, const std::string& what, double minimum, double maximum);
int parseInteger (const std::string& text, const std::string& what, int minimum, int maximum);

/** One `--set ID=VALUE`: the parameter and its new value, checked against the parameter's kind and
    range; `value` is in the parameter's own units, `normalised` as the host sends it (0..1). */
struct ParameterSetting
{
    juce::String id;
    float value = 0.0f;
    double normalised = 0.0;
};

/** Parses `ID=VALUE` against the processor's parameters: a switch takes on/off/true/false/1/0, a choice
    its index or its text (such as 1/4), a number must lie in the parameter's range. */
ParameterSetting parseParameterSetting (const std::string& text, juce::AudioProcessor& processor);
} // namespace vorn2::cli
