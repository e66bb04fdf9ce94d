// The 17 parameters through VST3 as `vorn2 render --help` lists them: IDs (the VST3 IDs the framework
// derives from them), host order, ranges and steps, defaults and choice texts, all automatable, and the
// host bypass the client adds beside them.
#include "ParameterHelp.h"
#include "Vst3TestSupport.h"

using namespace vorn2;

namespace
{
/** "-12 to 12 in steps of 0.1" -> { -12, 12 }. */
std::pair<double, double> rangeOf (const std::string& values)
{
    const auto text = juce::String (values);
    return { text.upToFirstOccurrenceOf (" to ", false, false).getDoubleValue(),
             text.fromFirstOccurrenceOf (" to ", false, false).upToFirstOccurrenceOf (" ", false, false).trimCharactersAtEnd (",").getDoubleValue() };
}
} // namespace

TEST (Vst3Parameters, AreTheRenderHelpTableInHostOrderWithItsRangesDefaultsAndChoiceTexts)
{
    auto plugin = vst3test::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto facts = cli::parameterFacts();
    ASSERT_EQ (facts.size(), 17u);

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    const auto hosted = vst3test::ownParameters (*plugin);
    const auto own = processor->getParameters();
    ASSERT_EQ (hosted.size(), 17);
    ASSERT_EQ (own.size(), 17);

    for (int i = 0; i < 17; ++i)
    {
        const auto& fact = facts[(size_t) i];
        SCOPED_TRACE (fact.id);
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (hosted[i]);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (own[i]);
        ASSERT_NE (parameter, nullptr);
        ASSERT_NE (ranged, nullptr);
        ASSERT_EQ (ranged->paramID.toStdString(), fact.id);

        EXPECT_EQ (parameter->getParameterID(), vst3test::vst3ParameterID (fact.id));
        EXPECT_EQ (parameter->getName (100), ranged->getName (100));
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_EQ (parameter->getDefaultValue(), ranged->getDefaultValue());
        // (VST3 has no switch as such: a switch is a parameter of two steps.)
        EXPECT_EQ (parameter->isDiscrete(), ranged->isDiscrete());
        EXPECT_EQ (parameter->getLabel(), ranged->getLabel());

        // The texts the host shows come from the plug-in's own parameter.
        for (const float value : { 0.0f, 0.3f, 0.5f, 0.77f, 1.0f, ranged->getDefaultValue() })
            EXPECT_EQ (parameter->getText (value, 100), ranged->getText (value, 100)) << value;

        const auto defaultText = parameter->getText (parameter->getDefaultValue(), 100);

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
        {
            // Every choice, at its step's value, and the default by its text.
            ASSERT_EQ (parameter->getNumSteps(), choice->choices.size());
            EXPECT_EQ (fact.values.rfind (choice->choices.joinIntoString (" ").toStdString(), 0), 0u) << fact.values;
            for (int step = 0; step < choice->choices.size(); ++step)
                EXPECT_EQ (parameter->getText ((float) step / (float) (choice->choices.size() - 1), 100), choice->choices[step]);
            EXPECT_EQ (defaultText.toStdString(), fact.defaultValue);
        }
        else if (ranged->isBoolean())
        {
            EXPECT_EQ (parameter->getNumSteps(), 2);
            EXPECT_EQ (fact.values, "on or off");
            EXPECT_EQ (defaultText.toLowerCase().toStdString(), fact.defaultValue);
        }
        else
        {
            // A continuous range: its ends and its default as the host shows them.
            const auto [start, end] = rangeOf (fact.values);
            const auto& range = ranged->getNormalisableRange();
            EXPECT_NEAR (parameter->getText (0.0f, 100).getDoubleValue(), start, 0.01);
            EXPECT_NEAR (parameter->getText (1.0f, 100).getDoubleValue(), end, 0.01);
            EXPECT_NEAR (defaultText.getDoubleValue(), std::stod (fact.defaultValue), 0.01);
            EXPECT_NEAR (range.convertFrom0to1 (parameter->getDefaultValue()), std::stod (fact.defaultValue), 1e-4);
            if (range.interval > 0.0f)
            {
                // One step of the range is one step of the value the plug-in reads.
                const auto step = range.interval / (range.end - range.start);
                EXPECT_NEAR (range.convertFrom0to1 (step) - range.start, range.interval, 1e-4);
            }
        }
    }

    // The host's bypass, which the VST3 client adds as the format asks.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (plugin->getParameters().size(), 18);
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST (Vst3Parameters, AValueSetByTheHostReachesThePluginAndComesBackInItsState)
{
    auto plugin = vst3test::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    vst3test::setThroughHost (*plugin, { { "FlushDepth", 0.25f }, { "TimeRateSync", 0.5f }, { "CompOn", 1.0f } });

    // The changes travel to the component with the next block, as in a host's automation.
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);

    const auto state = vst3host::componentState (*plugin);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setStateInformation (state.getData(), (int) state.getSize());

    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        if (ranged->paramID == "FlushDepth")
            EXPECT_EQ (ranged->getValue(), 0.25f);
        else if (ranged->paramID == "TimeRateSync")
            EXPECT_EQ (ranged->getCurrentValueAsText(), "1/2");
        else if (ranged->paramID == "CompOn")
            EXPECT_EQ (ranged->getValue(), 1.0f);
        else
            EXPECT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->paramID;
    }
}
