// libFuzzer entry for the readers of the command line's numbers, of `--set ID=VALUE` and of render's
// options. The first byte picks the reader (and the option), the rest is the argument as typed. Whatever it holds, the
// reader must end with a UsageError or with a value the option can take: a decimal text's value, within
// the range, whole where the option is whole, and for --set a parameter value within the parameter's
// range, a choice's own text meaning that text and an index only after '#'. Render's options read the
// same whether the value follows as `--name VALUE` or as `--name=VALUE`.
#include "CommandLine.h"
#include "ParameterHelp.h"
#include "RenderCommand.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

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

/** What parseRenderOptions made of `args`: its UsageError, or everything it read. */
std::string renderOptionsOf (const std::vector<std::string>& args)
{
    try
    {
        const auto o = vorn2::cli::parseRenderOptions (args);
        std::string text = o.input.getFullPathName().toStdString() + "|" + o.output.getFullPathName().toStdString() + "|"
                         + std::to_string (o.seconds) + std::to_string (o.sampleRate) + std::to_string (o.channels)
                         + std::to_string (o.blockSize) + std::to_string (o.tempo) + "|" + o.stateIn.getFullPathName().toStdString()
                         + "|" + o.stateOut.getFullPathName().toStdString() + "|";
        for (const auto& setting : o.settings)
            text += setting + ";";
        return text;
    }
    catch (const vorn2::cli::UsageError& e)
    {
        return std::string ("error: ") + e.what();
    }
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

    // 100 to 111 pick one of render's options (the seeds kept before that reader came keep their reader).
    const auto reader = input[0] >= 100 && input[0] < 112 ? 3 : input[0] % 3;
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
        else if (reader == 3)
        {
            const char* const options[] = { "--in", "--out", "--seconds", "--sample-rate", "--channels", "--block",
                                            "--tempo", "--set", "--state-in", "--state-out", "--stopped", "--bypass" };
            const std::string option = options[(size_t) (input[0] - 100) % std::size (options)];
            const auto spaced = renderOptionsOf ({ option, text });
            const auto attached = renderOptionsOf ({ option + "=" + text });
            const auto takesValue = option != "--stopped" && option != "--bypass";
            if (takesValue && spaced != attached)
                fail ("--name VALUE and --name=VALUE read differently", text);
            if (! takesValue && attached.rfind ("error: ", 0) != 0)
                fail ("a value taken by an option that takes none", text);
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
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            {
                const auto valueText = text.substr (text.find ('=') + 1);
                const auto asText = choice->choices.indexOf (juce::String (valueText));
                if (asText >= 0 ? setting.value != (float) asText : valueText.rfind ('#', 0) != 0)
                    fail ("a choice's text taken for another choice, or an index without '#'", text);
            }
        }
    }
    catch (const vorn2::cli::UsageError&)
    {
    }
    return 0;
}
