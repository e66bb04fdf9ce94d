/*
 * Checks the parameter set that a fresh processor exposes to the host: count, order, IDs used as
 * display names, empty labels, ranges and defaults. It also checks how set values snap and clamp,
 * where the switch turns on, and the two rate-division choice parameters. Each check builds its
 * own processor with makeProcessor, so values set in one case never carry into the next.
 */
#include "EngineFixtures.h"
#include "ParameterIDs.h"

#include <gtest/gtest.h>

using namespace vorn2::test;

namespace
{
// One row per parameter, in host order, so row i is compared against parameters[i]. Ranges and
// defaults are in plain units.
struct ParameterRow
{
    const char* id;
    float start, end, defaultValue;
};

// Host order, ranges and defaults as a fresh instance has them.
const ParameterRow parameterTable[] = {
    { "FlushOn", 0, 1, 1 },
    { "CompOn", 0, 1, 0 },
    { "FlushSyncOn", 0, 1, 1 },
    { "FlushDepth", 0, 1, 0.5f },
    { "FlushGain", -12, 12, 0 },
    { "FlushComp", -5, 48, 0 },
    { "FlushAtackBias", 0, 2, 0.5f },
    { "FlushReleaseBias", 0, 2, 0.5f },
    { "FlushAtackAngleStart", 0, 1, 0.1f },
    { "FlushAtackAngleEnd", 0, 1, 1.0f },
    { "FlushReleaseAngleStart", 0, 1, 0.1f },
    { "FlushReleaseAngleEnd", 0, 1, 1.0f },
    { "FlushRate", 0.01f, 20, 5.0f },
    { "FlushRateSync", 0, 8, 3 },
    { "LowMidCrossoverFreq", 20, 20000, 20 },
    { "MidHighCrossoverFreq", 20, 20000, 20000 },
    { "TimeRateSync", 0, 8, 3 },
};
} // namespace

TEST (ParameterSet, HostSeesSeventeenParametersInOrderWithRangesAndDefaults)
{
    auto processor = makeProcessor();
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), 17);

    for (int i = 0; i < 17; ++i)
    {
        const auto& row = parameterTable[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr) << row.id;
        EXPECT_EQ (p->paramID, row.id);
        EXPECT_EQ (p->getName (100), row.id) << "display name is the ID";
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, row.start) << row.id;
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, row.end) << row.id;
        // getParameter is compared with plain-unit defaults such as 20000, so it reads values in
        // the range's own units, not the host's 0 to 1.
        EXPECT_NEAR (getParameter (*processor, row.id), row.defaultValue, 1e-6) << row.id;
    }
}

TEST (ParameterSet, ValuesSnapToTheStepFromTheRangeStartAndClamp)
{
    struct Case { const char* id; float set, expected; };
    // FlushRate values outside 0.01 to 20 clamp to the nearer end. FlushGain, stepping by 0.1 from
    // -12, takes 0.04 to 0.0 and 0.06 to 0.1. FlushComp, stepping by 1 from -5, takes -4.96 to -5.
    const Case cases[] = {
        { "FlushRate", 0.005f, 0.01f },
        { "FlushRate", 25.0f, 20.0f },
        { "FlushGain", 0.04f, 0.0f },
        { "FlushGain", 0.06f, 0.1f },
        { "LowMidCrossoverFreq", 1234.4f, 1234.0f },
        { "LowMidCrossoverFreq", 1234.6f, 1235.0f },
        { "FlushComp", -4.96f, -5.0f },
        { "TimeRateSync", 7.6f, 8.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case, so no earlier set value affects the next.
        auto processor = makeProcessor();
        auto* p = processor->getValueTreeState().getParameter (c.id);
        // convertTo0to1 maps the plain value into the normalised range the host sets, so any
        // snapping happens on the way back.
        p->setValueNotifyingHost (p->convertTo0to1 (c.set));
        EXPECT_NEAR (getParameter (*processor, c.id), c.expected, 1e-4) << c.id << " set to " << c.set;
    }
}

TEST (ParameterSet, SwitchCountsAsOnFromOneHalf)
{
    auto processor = makeProcessor();
    auto* flushOn = dynamic_cast<juce::AudioParameterBool*> (processor->getValueTreeState().getParameter ("FlushOn"));
    // 0.5 counts as on and 0.49 as off.
    flushOn->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (flushOn->get());
    flushOn->setValueNotifyingHost (0.49f);
    EXPECT_FALSE (flushOn->get());
}

TEST (ParameterSet, DivisionChoicesAndTheNameThatIsNoParameter)
{
    auto processor = makeProcessor();
    auto& state = processor->getValueTreeState();

    for (auto* id : { "FlushRateSync", "TimeRateSync" })
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->choices, rateDivisions);
        // The default choice index 3 from the table names "1/4" in rateDivisions.
        EXPECT_EQ (choice->getCurrentChoiceName(), "1/4");
    }

    EXPECT_EQ (rateDivisions[0], "1/32");
    EXPECT_EQ (rateDivisions[8], "8");
    // flushMix has an ID but no parameter in the tree state, so the lookup returns null.
    EXPECT_EQ (state.getParameter (ParameterIDs::flushMix.toString()), nullptr);
}
