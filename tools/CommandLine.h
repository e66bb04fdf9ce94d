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

/** Walks the options of one command as GNU tools take them: a valued option is written `--name value`
    or `--name=value`, a single-valued option may be given once, and an option that takes no value
    refuses `--name=value`. */
class ArgumentReader
{
public:
    explicit ArgumentReader (std::vector<std::string> args) : arguments (std::move (args)) {}

    /** True once every argument is read; refuses a value written to the option just read (`--stopped=1`)
        when that option took none. */
    bool atEnd();

    /** The next option's name (of `--name=value`, the part before the '='; the value waits for
        valueFor). Refuses a value written to the previous option when that took none. */
    std::string next();

    /** The value of the single-valued option just read, from after its '=' or the next argument;
        throws UsageError when there is none or when the option was already given. */
    std::string valueFor (const std::string& option);

    /** The same for an option that may be given again and again (`--set`). */
    std::string repeatableValueFor (const std::string& option);

private:
    void refuseUnusedValue() const;

    std::vector<std::string> arguments;
    size_t position = 0;
    std::string option;                     // the option just read
    std::optional<std::string> attached;    // its `=value`, until taken
    std::vector<std::string> given;         // single-valued options read so far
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
    its text (such as 1/4, or 2, which is the text "2") or `#` and its index (#3), a number must lie in
    the parameter's range. */
ParameterSetting parseParameterSetting (const std::string& text, juce::AudioProcessor& processor);
} // namespace vorn2::cli
