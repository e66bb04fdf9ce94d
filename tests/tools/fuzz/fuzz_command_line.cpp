// libFuzzer entry for the readers of the command line's numbers and of `--set ID=VALUE`. The first byte
// picks the reader, the rest is the argument as typed. Whatever it holds, the reader must end with a
// UsageError or with a value the option can take: a decimal text's value, within the range, whole where
// the option is whole, and for --set a parameter value within the parameter's range.
#include "CommandLine.h"
#include "ParameterHelp.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
[[noreturn]] void fail (const char* what, const std::string& text)
{
    std::fprintf (stderr, "fuzz check failed: %s ('%s')\n", what, text.c_str());
    std::abort();
}

/** Only a sign, digits, a point and an exponent make a number a user types on a command line. */
bool looksDecimal (const std::string& text)
{
    return ! text.empty() && text.find_first_not_of ("+-0123456789.eE") == std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* input, size_t length)
{
    if (length == 0)
        return 0;

    // One object, so that it is torn down before the framework's own statics made while it was built.
    struct Session
    {
        juce::ScopedJuceInitialiser_GUI framework;
        vorn2::cli::ParameterLayoutHolder parameters;
    };
    static Session session;
    auto& parameters = session.parameters;

    const auto reader = input[0] % 3;
    const std::string text (reinterpret_cast<const char*> (input + 1), length - 1);

    try
    {
        if (reader == 0)
        {
            const auto value = vorn2::cli::parseNumber (text, "--tempo", -1000.0, 1000.0);
            if (! looksDecimal (text) || ! std::isfinite (value) || value < -1000.0 || value > 1000.0)
                fail ("a number taken that is not a decimal in range", text);
        }
        else if (reader == 1)
        {
            const auto value = vorn2::cli::parseInteger (text, "--block", 1, 65536);
            if (! looksDecimal (text) || value < 1 || value > 65536)
                fail ("a whole number taken that is not a decimal in range", text);
        }
        else
        {
            const auto setting = vorn2::cli::parseParameterSetting (text, parameters);
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
                [&]() -> juce::AudioProcessorParameter* {
                    for (auto* p : parameters.getParameters())
                        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withID != nullptr && withID->paramID == setting.id)
                            return p;
                    return nullptr;
                }());
            if (parameter == nullptr)
                fail ("a setting taken for no parameter", text);
            const auto& range = parameter->getNormalisableRange();
            if (! (setting.value >= range.start && setting.value <= range.end) || ! (setting.normalised >= 0.0 && setting.normalised <= 1.0))
                fail ("a setting taken out of its parameter's range", text);
            if (range.interval == 1.0f && setting.value != std::floor (setting.value))
                fail ("a parameter of whole steps set to a fraction", text);
        }
    }
    catch (const vorn2::cli::UsageError&)
    {
    }
    return 0;
}
