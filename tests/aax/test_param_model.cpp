// The parameter model: linear taper, steps, number display, text parsing, and the parameter's own
// behaviour towards the host's automation delegate.
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_CParameterManager.h"

#include "test_effect_fakehost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Non-finite inputs for the tables and tests below.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();

    /** The library's automation-delegate interface over the recording host delegate. */
    struct RecordingDelegate : AAX_IAutomationDelegate
    {
        // Every delegate call is added here as one line of text, and the tests compare these lines
        // in order.
        fakehost::Log log;
        // The value PostSetValueRequest answers. Set it to an error to make the host refuse a
        // change.
        AAX_Result requestResult = AAX_SUCCESS;

        AAX_Result RegisterParameter (AAX_CParamID id) override   { log.Add (std::string ("register ") + id); return AAX_SUCCESS; }
        AAX_Result UnregisterParameter (AAX_CParamID id) override { log.Add (std::string ("unregister ") + id); return AAX_SUCCESS; }
        // The interface declares the post methods const, hence the const_cast needed to log them.
        AAX_Result PostSetValueRequest (AAX_CParamID id, double v) const override
        {
            const_cast<fakehost::Log&> (log).Add (std::string ("request ") + id + " " + fakehost::Number (v));
            return requestResult;
        }
        AAX_Result PostCurrentValue (AAX_CParamID id, double v) const override
        {
            const_cast<fakehost::Log&> (log).Add (std::string ("current ") + id + " " + fakehost::Number (v));
            return AAX_SUCCESS;
        }
        AAX_Result PostTouchRequest (AAX_CParamID id) override   { log.Add (std::string ("touch ") + id); return AAX_SUCCESS; }
        AAX_Result PostReleaseRequest (AAX_CParamID id) override { log.Add (std::string ("release ") + id); return AAX_SUCCESS; }
        // Always reports the parameter as untouched.
        AAX_Result GetTouchState (AAX_CParamID, AAX_CBoolean* t) override { *t = 0; return AAX_SUCCESS; }
    };

    // Builds an automatable float parameter with a linear taper between minValue and maxValue and
    // a three-decimal display. Its name is always Gain, whatever the identifier.
    std::unique_ptr<AAX_CParameter<float>> MakeFloat (const char* id = "Gain", float defaultValue = 0.5f,
                                                       float minValue = 0.0f, float maxValue = 1.0f)
    {
        return std::make_unique<AAX_CParameter<float>> (id, AAX_CString ("Gain"), defaultValue,
                                                        AAX_CLinearTaperDelegate<float, 0> (minValue, maxValue),
                                                        AAX_CNumberDisplayDelegate<float, 3>(), true);
    }

    using Events = std::vector<std::string>;
}

//==============================================================================
struct TaperCase { float min, max; double normalized; float real; };

class LinearTaperToReal : public ::testing::TestWithParam<TaperCase> {};

TEST_P (LinearTaperToReal, maps_normalised_to_a_real_value_inside_the_range)
{
    const auto c = GetParam();
    const AAX_CLinearTaperDelegate<float, 0> taper (c.min, c.max);
    const float real = taper.NormalizedToReal (c.normalized);

    EXPECT_FALSE (std::isnan (real));
    // FLOAT_EQ allows a few units of rounding in the taper's arithmetic.
    EXPECT_FLOAT_EQ (real, c.real) << "min " << c.min << " max " << c.max << " normalised " << c.normalized;
}

// Worked rows: 20 + 0.5 × (20000 − 20) = 10010, and with min 10 and max 0, 0.25 gives 10 + 0.25 ×
// (0 − 10) = 7.5. Normalised values outside 0 to 1 clamp, and equal ends always give that value.
// In the last row the span, 6e38, is beyond the float range, yet a clamped 1e300 must still give
// exactly the maximum.
INSTANTIATE_TEST_SUITE_P (Table, LinearTaperToReal, ::testing::Values (
    TaperCase { 0, 1, 0.0, 0.0f },  TaperCase { 0, 1, 1.0, 1.0f },  TaperCase { 0, 1, 0.25, 0.25f },
    TaperCase { 0, 1, 1.5, 1.0f },  TaperCase { 0, 1, -0.2, 0.0f },
    TaperCase { 20, 20000, 0.5, 10010.0f },
    TaperCase { 10, 0, 0.25, 7.5f }, TaperCase { 10, 0, 1.5, 0.0f }, TaperCase { 10, 0, -1, 10.0f },
    TaperCase { 3, 3, 0.9, 3.0f },
    // values that are not numbers: NaN goes to the minimum, infinities clamp
    TaperCase { 0, 1, kNaN, 0.0f }, TaperCase { 0, 1, kInf, 1.0f }, TaperCase { 0, 1, -kInf, 0.0f },
    TaperCase { 10, 0, kNaN, 10.0f }, TaperCase { 10, 0, kInf, 0.0f }, TaperCase { 3, 3, kNaN, 3.0f },
    TaperCase { -3.0e38f, 3.0e38f, 1.0e300, 3.0e38f }));

// RealToNormalized clamps the real value into the range before mapping, and NaN maps to 0.
TEST (LinearTaper, real_to_normalised_constrains_first_and_settles_odd_inputs)
{
    const AAX_CLinearTaperDelegate<float, 0> unit (0, 1);
    EXPECT_DOUBLE_EQ (unit.RealToNormalized (2.0f), 1.0);
    EXPECT_DOUBLE_EQ (unit.RealToNormalized (-1.0f), 0.0);
    EXPECT_DOUBLE_EQ (unit.RealToNormalized (0.25f), 0.25);
    EXPECT_DOUBLE_EQ (unit.RealToNormalized (std::numeric_limits<float>::quiet_NaN()), 0.0);
    EXPECT_DOUBLE_EQ (unit.RealToNormalized (std::numeric_limits<float>::infinity()), 1.0);

    const AAX_CLinearTaperDelegate<float, 0> flat (3, 3);
    // A range with no width maps every real value to 0.5.
    EXPECT_DOUBLE_EQ (flat.RealToNormalized (-100.0f), 0.5);
    EXPECT_DOUBLE_EQ (flat.RealToNormalized (3.0f), 0.5);

    const AAX_CLinearTaperDelegate<float, 0> reversed (10, 0);
    // Constraining works with the ends in either order, so 12 becomes 10 and -1 becomes 0.
    EXPECT_FLOAT_EQ (reversed.ConstrainRealValue (12.0f), 10.0f);
    EXPECT_FLOAT_EQ (reversed.ConstrainRealValue (-1.0f), 0.0f);
    // (2.5 − 10) / (0 − 10) = 0.75.
    EXPECT_DOUBLE_EQ (reversed.RealToNormalized (2.5f), 0.75);
    // The getters return the ends as constructed, without swapping them.
    EXPECT_FLOAT_EQ (reversed.GetMinimumValue(), 10.0f);
    EXPECT_FLOAT_EQ (reversed.GetMaximumValue(), 0.0f);
}

//==============================================================================
class StepRoundTrip : public ::testing::TestWithParam<uint32_t> {};

TEST_P (StepRoundTrip, every_step_survives_normalised_and_real_values)
{
    const uint32_t steps = GetParam();
    auto parameter = MakeFloat();
    parameter->SetNumberOfSteps (steps);

    // For each step, the normalised value must be in range and map back to the same step.
    for (int32_t step = 0; step < (int32_t) steps; ++step)
    {
        const double normalized = parameter->GetNormalizedValueFromStep (step);
        ASSERT_GE (normalized, 0.0);
        ASSERT_LE (normalized, 1.0);
        ASSERT_EQ (parameter->GetStepValueFromNormalizedValue (normalized), step) << steps << " steps, step " << step;

        // through the stored value too: normalised -> real float -> normalised -> step
        parameter->SetStepValue (step);
        // Storing the step passes through the real float value, so rounding there must not move it
        // to a neighbouring step.
        ASSERT_EQ (parameter->GetStepValue(), step) << steps << " steps, stored step " << step;
    }

    // Out-of-range steps clamp to the ends.
    EXPECT_EQ (parameter->GetNormalizedValueFromStep (-5), 0.0);
    EXPECT_EQ (parameter->GetNormalizedValueFromStep ((int32_t) steps + 5), 1.0);
    // Normalised values clamp too: above 1 or infinity gives the last step, and below 0 or NaN
    // gives step 0.
    EXPECT_EQ (parameter->GetStepValueFromNormalizedValue (1.7), (int32_t) steps - 1);
    EXPECT_EQ (parameter->GetStepValueFromNormalizedValue (-0.3), 0);
    EXPECT_EQ (parameter->GetStepValueFromNormalizedValue (kNaN), 0);
    EXPECT_EQ (parameter->GetStepValueFromNormalizedValue (kInf), (int32_t) steps - 1);
}

INSTANTIATE_TEST_SUITE_P (Counts, StepRoundTrip, ::testing::Values (2u, 3u, 9u, 128u, 2048u));

TEST (Steps, half_way_rounds_up_and_fewer_than_two_steps_do_nothing)
{
    // A new parameter has 128 steps, so 0.5 spans 127 intervals.
    auto parameter = MakeFloat();
    EXPECT_EQ (parameter->GetStepValueFromNormalizedValue (0.5), 64);   // 63.5 + 0.5
    parameter->SetNumberOfSteps (2);
    // With 2 steps, 0.5 × 1 = 0.5 rounds up to step 1.
    EXPECT_EQ (parameter->GetStepValueFromNormalizedValue (0.5), 1);

    // With a single step, setting a step changes nothing and every conversion gives 0.
    parameter->SetNumberOfSteps (1);
    const float before = parameter->GetValue();
    parameter->SetStepValue (1);
    EXPECT_FLOAT_EQ (parameter->GetValue(), before);
    EXPECT_EQ (parameter->GetNormalizedValueFromStep (1), 0.0);
    EXPECT_EQ (parameter->GetStepValueFromNormalizedValue (0.9), 0);

    parameter->SetNumberOfSteps (0);   // reported, ignored
    // The count stays at the 1 set above.
    EXPECT_EQ (parameter->GetNumberOfSteps(), 1u);

    parameter->SetNumberOfSteps (4294967295u);   // beyond int32 steps: answers stay in range
    // With 4294967295 steps, 1.0 maps to step 4294967294, which is clamped to INT32_MAX.
    EXPECT_EQ (parameter->GetStepValueFromNormalizedValue (1.0), std::numeric_limits<int32_t>::max());
}

//==============================================================================
struct DisplayCase { float value; int32_t maxChars; const char* text; };

class NumberDisplayByLength : public ::testing::TestWithParam<DisplayCase> {};

TEST_P (NumberDisplayByLength, cuts_the_text_and_drops_a_dangling_point)
{
    const auto c = GetParam();
    const AAX_CNumberDisplayDelegate<float, 3> display;
    // Starts with text, so each row shows that the result replaces it, even when the result is
    // empty.
    AAX_CString text ("left over");

    EXPECT_TRUE (display.ValueToString (c.value, c.maxChars, &text));
    EXPECT_STREQ (text.Get(), c.text) << c.value << " in " << c.maxChars;
}

// Three decimals give 0.250. A limit cuts the text from the end and drops a point left last: 2
// characters give "0." and then "0", and 3 characters of 12.500 give "12." and then "12". A limit
// of 0 or less gives an empty string.
INSTANTIATE_TEST_SUITE_P (Table, NumberDisplayByLength, ::testing::Values (
    DisplayCase { 0.25f, 10, "0.250" }, DisplayCase { 0.25f, 5, "0.250" }, DisplayCase { 0.25f, 4, "0.25" },
    DisplayCase { 0.25f, 3, "0.2" },    DisplayCase { 0.25f, 2, "0" },     DisplayCase { 0.25f, 1, "0" },
    DisplayCase { 0.25f, 0, "" },       DisplayCase { 0.25f, -4, "" },
    DisplayCase { 12.5f, 3, "12" },     DisplayCase { -2.0f, 10, "-2.000" }, DisplayCase { -2.0f, 3, "-2" },
    DisplayCase { 1.0f, 2, "1" },       DisplayCase { 100.0f, 4, "100" }));

TEST (NumberDisplay, full_text_has_three_decimals)
{
    const AAX_CNumberDisplayDelegate<float, 3> display;
    AAX_CString text;
    // Without a length limit, the full three-decimal text is produced.
    EXPECT_TRUE (display.ValueToString (2.0f, &text));
    EXPECT_STREQ (text.Get(), "2.000");
    EXPECT_TRUE (display.ValueToString (-0.5f, &text));
    EXPECT_STREQ (text.Get(), "-0.500");
}

struct ParseCase { const char* text; bool ok; float value; };

class StringToValue : public ::testing::TestWithParam<ParseCase> {};

TEST_P (StringToValue, reads_a_number_from_the_start)
{
    const auto c = GetParam();
    const AAX_CNumberDisplayDelegate<float, 3> display;
    // Starts at 99, so the rows show that a failed parse still sets the value to 0.
    float value = 99.0f;

    EXPECT_EQ (display.StringToValue (AAX_CString (c.text), &value), c.ok) << "'" << c.text << "'";
    EXPECT_FLOAT_EQ (value, c.value) << "'" << c.text << "'";
    EXPECT_TRUE (std::isfinite (value));
}

// Leading whitespace is skipped and text after the number is ignored. Text with no number, an
// empty string, "nan" and a lone sign all fail.
INSTANTIATE_TEST_SUITE_P (Table, StringToValue, ::testing::Values (
    ParseCase { "0.25", true, 0.25f }, ParseCase { "12.5dB", true, 12.5f }, ParseCase { "  -3", true, -3.0f },
    ParseCase { "\t1e-2x", true, 0.01f }, ParseCase { "abc", false, 0.0f }, ParseCase { "", false, 0.0f },
    ParseCase { "nan", false, 0.0f }, ParseCase { "-", false, 0.0f },
    // beyond float range: the largest float of that sign, never an infinity
    ParseCase { "1e300", true, std::numeric_limits<float>::max() },
    ParseCase { "-1e300", true, std::numeric_limits<float>::lowest() }));

TEST (ParameterText, normalised_values_to_text_and_back_through_the_parameter)
{
    // A parameter from 20 to 20000, so 0.5 gives 20 + 0.5 × 19980 = 10010.
    auto parameter = MakeFloat ("Freq", 1000.0f, 20.0f, 20000.0f);
    AAX_CString text;

    EXPECT_TRUE (parameter->GetStringFromNormalizedValue (0.5, 10, text));
    EXPECT_STREQ (text.Get(), "10010.000");
    // 10010.000 cut to 5 characters is 10010.
    EXPECT_TRUE (parameter->GetStringFromNormalizedValue (0.5, 5, text));
    EXPECT_STREQ (text.Get(), "10010");
    // NaN maps to the minimum, 20.
    EXPECT_TRUE (parameter->GetStringFromNormalizedValue (kNaN, text));
    EXPECT_STREQ (text.Get(), "20.000");

    double normalized = -1;
    // The unit text is ignored, and 20000 is the maximum, so the result is 1.0.
    EXPECT_TRUE (parameter->GetNormalizedValueFromString (AAX_CString ("20000 Hz"), &normalized));
    EXPECT_DOUBLE_EQ (normalized, 1.0);
    // The parse clamps to the largest float, which the taper then constrains to 20000.
    EXPECT_TRUE (parameter->GetNormalizedValueFromString (AAX_CString ("1e300"), &normalized));
    EXPECT_DOUBLE_EQ (normalized, 1.0);
    normalized = -1;
    // A failed parse leaves the out value untouched.
    EXPECT_FALSE (parameter->GetNormalizedValueFromString (AAX_CString ("loud"), &normalized));
    EXPECT_EQ (normalized, -1);

    // A failed parse leaves the stored value at its default of 1000.
    EXPECT_FALSE (parameter->SetValueFromString (AAX_CString ("loud")));
    EXPECT_FLOAT_EQ (parameter->GetValue(), 1000.0f);
    // No automation delegate is set, so the value changes at once.
    EXPECT_TRUE (parameter->SetValueFromString (AAX_CString ("440")));
    EXPECT_FLOAT_EQ (parameter->GetValue(), 440.0f);

    AAX_CString valueText;
    EXPECT_TRUE (parameter->GetValueString (3, &valueText));   // the length limit does not apply here
    EXPECT_STREQ (valueText.Get(), "440.000");

    auto reversed = MakeFloat ("Rev", 5.0f, 10.0f, 0.0f);
    // With the minimum above the maximum, this call answers false.
    EXPECT_FALSE (reversed->GetStringFromNormalizedValue (0.5, text));
}

//==============================================================================
TEST (Parameter, fresh_parameter_state)
{
    // 1.5 lies above the 0 to 1 range, so the stored value is constrained to 1 and the normalised
    // default is 1.
    auto parameter = MakeFloat ("Gain", 1.5f);   // default beyond the range

    EXPECT_EQ (parameter->GetNumberOfSteps(), 128u);
    EXPECT_EQ (parameter->GetType(), AAX_eParameterType_Continuous);
    EXPECT_EQ (parameter->GetOrientation(), 0);
    EXPECT_FLOAT_EQ (parameter->GetValue(), 1.0f);                  // constrained
    EXPECT_DOUBLE_EQ (parameter->GetNormalizedDefaultValue(), 1.0);
    EXPECT_STREQ (parameter->Identifier(), "Gain");
    EXPECT_TRUE (parameter->Automatable());

    float asFloat = 0; bool asBool = true; int32_t asInt = 7; double asDouble = 7;
    // Only the float getter succeeds. The others answer false and leave their outputs unchanged,
    // so asBool stays true and asInt stays 7.
    EXPECT_TRUE (parameter->GetValueAsFloat (&asFloat));
    EXPECT_FALSE (parameter->GetValueAsBool (&asBool));
    EXPECT_FALSE (parameter->GetValueAsInt32 (&asInt));
    EXPECT_FALSE (parameter->GetValueAsDouble (&asDouble));
    EXPECT_TRUE (asBool);
    EXPECT_EQ (asInt, 7);
    // Setters for other types fail too and leave the value at 1.
    EXPECT_FALSE (parameter->SetValueWithDouble (0.1));
    EXPECT_FALSE (parameter->SetValueWithBool (false));
    EXPECT_FLOAT_EQ (parameter->GetValue(), 1.0f);

    AAX_CString text;
    EXPECT_TRUE (parameter->GetValueAsString (&text));
    EXPECT_STREQ (text.Get(), "1.000");
    EXPECT_FALSE (parameter->GetValueAsString (nullptr));

    // The clone is a separate object owned here, carrying the value 1 and the identifier.
    std::unique_ptr<AAX_IParameterValue> snapshot (parameter->CloneValue());
    float snapshotValue = 0;
    EXPECT_TRUE (snapshot->GetValueAsFloat (&snapshotValue));
    EXPECT_FLOAT_EQ (snapshotValue, 1.0f);
    EXPECT_STREQ (snapshot->Identifier(), "Gain");
}

TEST (Parameter, long_identifier_is_cut_to_31_characters_and_reported)
{
    // Collects the parameter's assertion reports in a log for this scope.
    fakehost::ScopedHostServices services;
    const std::string forty (40, 'x');
    auto parameter = MakeFloat (forty.c_str());
    // A 40-character identifier is cut to its first 31 characters, and one assertion is reported.
    EXPECT_EQ (std::string (parameter->Identifier()), std::string (31, 'x'));
    EXPECT_EQ (services.log.Take(), (Events { "assert aax/Interfaces/AAX_CParameter.h len < eParemeterDefaultMaxIdentifierSize" }));

    // Exactly 31 characters fit, with no report.
    auto fits = MakeFloat (std::string (31, 'y').c_str());
    EXPECT_EQ (std::string (fits->Identifier()), std::string (31, 'y'));
    EXPECT_TRUE (services.log.Take().empty());
}

TEST (Parameter, zero_steps_are_reported_and_ignored)
{
    fakehost::ScopedHostServices services;
    auto parameter = MakeFloat();
    parameter->SetNumberOfSteps (0);
    // On a fresh parameter the count stays at the default of 128.
    EXPECT_EQ (parameter->GetNumberOfSteps(), 128u);
    EXPECT_EQ (services.log.Take(), (Events { "assert aax/Interfaces/AAX_CParameter.h 0 < numSteps" }));
}

TEST (Parameter, non_finite_values_never_become_the_stored_value)
{
    auto parameter = MakeFloat ("Gain", 0.5f);

    // 1e300 is finite as a double but not as a float.
    for (double odd : { kNaN, kInf, -kInf, 1e300 })
    {
        parameter->UpdateNormalizedValue (odd);
        EXPECT_TRUE (std::isfinite (parameter->GetValue())) << odd;
        parameter->SetNormalizedValue (odd);
        EXPECT_TRUE (std::isfinite (parameter->GetValue())) << odd;
        parameter->SetValueWithFloat ((float) odd);
        EXPECT_TRUE (std::isfinite (parameter->GetValue())) << odd;
        // Every setter leaves the value finite and inside 0 to 1.
        EXPECT_GE (parameter->GetValue(), 0.0f);
        EXPECT_LE (parameter->GetValue(), 1.0f);
    }

    parameter->SetNormalizedDefaultValue (kNaN);
    // A NaN default is stored as 0.
    EXPECT_DOUBLE_EQ (parameter->GetNormalizedDefaultValue(), 0.0);
}

TEST (Parameter, shortened_names_pick_the_longest_that_fits)
{
    auto parameter = MakeFloat();
    parameter->SetName (AAX_CString ("Flush Depth"));
    // With no shortened names stored, the full name is returned whatever the length.
    EXPECT_STREQ (parameter->ShortenedName (3).Get(), "Flush Depth");   // none stored

    parameter->AddShortenedName (AAX_CString ("FlDp"));
    parameter->AddShortenedName (AAX_CString ("Dpth"));                 // same length: replaces
    parameter->AddShortenedName (AAX_CString ("Depth"));

    // The full name, 11 characters, is itself a candidate: it fits both 20 and 11, and a negative
    // length also gives it.
    EXPECT_STREQ (parameter->ShortenedName (20).Get(), "Flush Depth");
    EXPECT_STREQ (parameter->ShortenedName (11).Get(), "Flush Depth");
    EXPECT_STREQ (parameter->ShortenedName (-1).Get(), "Flush Depth");
    // 6 allows Depth (5 characters) but not the full name, and 4 allows only Dpth.
    EXPECT_STREQ (parameter->ShortenedName (6).Get(), "Depth");
    EXPECT_STREQ (parameter->ShortenedName (4).Get(), "Dpth");
    EXPECT_STREQ (parameter->ShortenedName (2).Get(), "Dpth");           // every one longer: the shortest

    // Clearing leaves only the full name.
    parameter->ClearShortenedNames();
    EXPECT_STREQ (parameter->ShortenedName (4).Get(), "Flush Depth");
}

TEST (ParameterAutomation, registration_gesture_and_unregistration_reach_the_host)
{
    // Declared outside the inner scope, so the log outlives the parameter and shows its
    // unregistration.
    RecordingDelegate host;
    {
        auto parameter = MakeFloat ("Gain", 0.5f);
        EXPECT_TRUE (host.log.Take().empty()) << "a new parameter reports nothing";

        // Setting the delegate registers the parameter with it.
        parameter->SetAutomationDelegate (&host);
        // With a delegate, setting a value becomes a touch, request and release sequence, and the
        // stored value is left unchanged.
        parameter->SetNormalizedValue (0.75);
        EXPECT_FLOAT_EQ (parameter->GetValue(), 0.5f) << "the value waits for the host";

        parameter->UpdateNormalizedValue (0.75);   // the host's answer
        EXPECT_FLOAT_EQ (parameter->GetValue(), 0.75f);
        parameter->UpdateNormalizedValue (0.75);   // same value again: nothing to report
    }

    // The update with a new value posts it as current, the repeat posts nothing, and destruction
    // at the end of the scope unregisters.
    EXPECT_EQ (host.log.Take(), (Events { "register Gain", "touch Gain", "request Gain 0.75", "release Gain",
                                          "current Gain 0.75", "unregister Gain" }));
}

TEST (ParameterAutomation, refused_request_is_answered_false_and_changes_nothing)
{
    RecordingDelegate host;
    // The host refuses every set-value request.
    host.requestResult = AAX_ERROR_NULL_OBJECT;
    auto parameter = MakeFloat ("Gain", 0.5f);
    parameter->SetAutomationDelegate (&host);

    // The refusal propagates: the bool setter answers false and SetValue returns the delegate's
    // error.
    EXPECT_FALSE (parameter->SetValueWithFloat (0.1f));
    EXPECT_EQ (parameter->SetValue (0.1f), AAX_ERROR_NULL_OBJECT);
    EXPECT_FLOAT_EQ (parameter->GetValue(), 0.5f);
}

TEST (ParameterAutomation, taper_change_preserving_the_real_value_reports_the_next_update)
{
    RecordingDelegate host;
    auto parameter = MakeFloat ("Gain", 0.5f);
    parameter->SetAutomationDelegate (&host);
    // Discards the registration entry.
    host.log.Take();

    // Preserving the real value 0.5 in the new 0 to 2 range gives the normalised 0.25, which is
    // requested from the host.
    parameter->SetTaperDelegate (AAX_CLinearTaperDelegate<float, 0> (0.0f, 2.0f), true);
    EXPECT_EQ (host.log.Take(), (Events { "touch Gain", "request Gain 0.25", "release Gain" }));

    parameter->UpdateNormalizedValue (0.25);   // same real value, but the report is pending
    EXPECT_EQ (host.log.Take(), (Events { "current Gain 0.25" }));
    // With the pending report done, a repeat posts nothing.
    parameter->UpdateNormalizedValue (0.25);
    EXPECT_TRUE (host.log.Take().empty());

    // Changing the display posts the current value again.
    parameter->SetDisplayDelegate (AAX_CNumberDisplayDelegate<float, 1>());
    EXPECT_EQ (host.log.Take(), (Events { "current Gain 0.25" }));
    AAX_CString text;
    parameter->GetValueString (&text);
    // The one-decimal display shows the real value, 0.5.
    EXPECT_STREQ (text.Get(), "0.5");

    parameter->SetTaperDelegate (AAX_CLinearTaperDelegate<double, 0> (0.0, 4.0), false);   // another value type: ignored
    EXPECT_TRUE (host.log.Take().empty());
    // The normalised value stays at 0.25.
    EXPECT_DOUBLE_EQ (parameter->GetNormalizedValue(), 0.25);
}

TEST (ParameterAutomation, nan_from_the_host_is_not_echoed_back)
{
    RecordingDelegate host;
    auto parameter = MakeFloat ("Gain", 0.5f);
    parameter->SetAutomationDelegate (&host);
    host.log.Take();

    // NaN maps to the minimum, 0, and that value is reported instead of NaN.
    parameter->UpdateNormalizedValue (kNaN);
    EXPECT_FLOAT_EQ (parameter->GetValue(), 0.0f);
    EXPECT_EQ (host.log.Take(), (Events { "current Gain 0" }));
}

//==============================================================================
TEST (ParameterRegistry, keeps_the_first_of_two_equal_identifiers)
{
    RecordingDelegate host;
    AAX_CParameterRegistry registry;
    registry.SetAutomationDelegate (&host);

    auto first = MakeFloat ("Gain");
    auto second = MakeFloat ("Gain");
    // Handed to the registry, which keeps it, while second stays owned by its unique_ptr.
    auto* firstRaw = first.release();
    registry.AddParameter (firstRaw);
    registry.AddParameter (second.get());   // ignored: the caller keeps it
    // A null parameter is ignored.
    registry.AddParameter (nullptr);

    EXPECT_EQ (registry.NumParameters(), 1);
    EXPECT_EQ (registry.GetParameter ("Gain"), firstRaw);
    EXPECT_EQ (registry.GetParameterByID ("Gain"), firstRaw);
    // Only the first parameter is registered with the host.
    EXPECT_EQ (host.log.Take(), (Events { "register Gain" }));
}

TEST (ParameterRegistry, lookups_by_index_and_identifier)
{
    AAX_CParameterRegistry registry;
    registry.AddParameter (MakeFloat ("A").release());
    registry.AddParameter (MakeFloat ("B").release());

    // Indices outside 0 to count − 1 give null.
    EXPECT_EQ (registry.GetParameter (-1), nullptr);
    EXPECT_EQ (registry.GetParameter (2), nullptr);
    EXPECT_STREQ (registry.GetParameter (1)->Identifier(), "B");
    EXPECT_EQ (registry.GetParameterIndex ("B"), 1);
    // Identifier lookups are case-sensitive, and a null identifier gives -1 or null.
    EXPECT_EQ (registry.GetParameterIndex ("b"), -1);
    EXPECT_EQ (registry.GetParameterIndex (nullptr), -1);
    EXPECT_EQ (registry.GetParameter ((const char*) nullptr), nullptr);
    EXPECT_EQ (registry.GetParameter ("C"), nullptr);
}

TEST (ParameterRegistry, removing_all_unregisters_each_parameter)
{
    RecordingDelegate host;
    AAX_CParameterRegistry registry;
    registry.SetAutomationDelegate (&host);
    registry.AddParameter (MakeFloat ("A").release());
    registry.AddParameter (MakeFloat ("B").release());
    host.log.Take();

    // Each parameter is unregistered in the order it was added, and the registry ends empty.
    registry.RemoveAllParameters();
    EXPECT_EQ (registry.NumParameters(), 0);
    EXPECT_EQ (registry.GetParameter ("A"), nullptr);
    EXPECT_EQ (host.log.Take(), (Events { "unregister A", "unregister B" }));
}
