// The effect-parameters base as the host drives it: initialisation, lookups, values and texts,
// automation gestures as the host's delegate records them, change counting, tear-down in any order
// and exceptions kept from the host.
#include "AAX_CEffectParameters.h"
#include "CACFUnknown.h"

#include "test_effect_fakehost.h"
#include "test_effect_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using Events = std::vector<std::string>;

namespace
{
    // Builds the host, then the effect, and initialises the effect against the host. Members are
    // destroyed in reverse order, so the effect is torn down while the host it calls during
    // tear-down still exists.
    struct Hosted
    {
        Hosted()
        {
            // A failure here is recorded, but the test goes on with a possibly uninitialised
            // effect.
            EXPECT_EQ (effect.Initialize (&host), AAX_SUCCESS);
        }

        fakehost::Host host;
        sample::Effect effect;
    };
}

// The five registrations arrive in parameter order with the bypass last. The expected chunk count
// of 4 against five parameters means one parameter, the bypass, is kept out.
TEST (EffectParameters, initialise_registers_every_parameter_and_keeps_the_bypass_out_of_the_chunk)
{
    Hosted hosted;
    EXPECT_EQ (hosted.host.log.Take(), (Events { "register FlushOn", "register FlushDepth", "register FlushGain",
                                                 "register TimeRateSync", "register MasterBypassID" }));

    int32_t count = 0;
    EXPECT_EQ (hosted.effect.GetNumberOfParameters (&count), AAX_SUCCESS);
    EXPECT_EQ (count, 5);
    EXPECT_EQ (hosted.effect.ChunkedParameters(), 4);

    AAX_CString bypass;
    EXPECT_EQ (hosted.effect.GetMasterBypassParameter (&bypass), AAX_SUCCESS);
    EXPECT_STREQ (bypass.Get(), "MasterBypassID");

    // Starts non-empty, so the test can see that a failed lookup empties the output.
    AAX_CString id ("x");
    EXPECT_EQ (hosted.effect.GetParameterIDFromIndex (1, &id), AAX_SUCCESS);
    EXPECT_STREQ (id.Get(), "FlushDepth");
    // Index 5 is one past the last of the five parameters, so the lookup fails.
    EXPECT_EQ (hosted.effect.GetParameterIDFromIndex (5, &id), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_STREQ (id.Get(), "");
    EXPECT_EQ (hosted.effect.GetParameterIDFromIndex (-1, &id), AAX_ERROR_INVALID_PARAMETER_ID);

    // Seeded with 7, so the test sees success write 2 and each failure write -1.
    int32_t index = 7;
    EXPECT_EQ (hosted.effect.GetParameterIndex ("FlushGain", &index), AAX_SUCCESS);
    EXPECT_EQ (index, 2);
    // The lookup is case-sensitive: the same letters in lower case are not found.
    EXPECT_EQ (hosted.effect.GetParameterIndex ("flushgain", &index), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (index, -1);
    EXPECT_EQ (hosted.effect.GetParameterIndex (nullptr, &index), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (index, -1);

    // Uninitialize unregisters every parameter in registration order and leaves the registry
    // empty.
    hosted.effect.Uninitialize();
    EXPECT_EQ (hosted.host.log.Take(), (Events { "unregister FlushOn", "unregister FlushDepth", "unregister FlushGain",
                                                 "unregister TimeRateSync", "unregister MasterBypassID" }));
    EXPECT_EQ (hosted.effect.GetNumberOfParameters (&count), AAX_SUCCESS);
    EXPECT_EQ (count, 0);
}

TEST (EffectParameters, parameter_information_and_unknown_identifiers)
{
    Hosted hosted;
    auto& effect = hosted.effect;
    // Each output is seeded with a value no call should produce, so the test can see it being
    // overwritten.
    AAX_CBoolean automatable = 9;
    int32_t steps = 0;
    AAX_EParameterType type = AAX_eParameterType_Continuous;
    AAX_EParameterOrientation orientation = 5;
    double value = -1;
    // A non-null value that is never dereferenced, so the test can see a failed lookup write null.
    AAX_IParameter* parameter = reinterpret_cast<AAX_IParameter*> (1);
    AAX_CString name ("x");

    EXPECT_EQ (effect.GetParameterIsAutomatable ("FlushGain", &automatable), AAX_SUCCESS);
    EXPECT_EQ (automatable, 1);
    EXPECT_EQ (effect.GetParameterIsAutomatable ("Nope", &automatable), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (automatable, 0);
    EXPECT_EQ (effect.GetParameterNumberOfSteps ("TimeRateSync", &steps), AAX_SUCCESS);
    EXPECT_EQ (steps, 9);
    EXPECT_EQ (effect.GetParameterType ("FlushOn", &type), AAX_SUCCESS);
    EXPECT_EQ (type, AAX_eParameterType_Discrete);
    EXPECT_EQ (effect.GetParameterOrientation ("FlushOn", &orientation), AAX_SUCCESS);
    EXPECT_EQ (orientation, 0);
    EXPECT_EQ (effect.GetParameterDefaultNormalizedValue ("FlushGain", &value), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (value, 0.25);
    EXPECT_EQ (effect.SetParameterDefaultNormalizedValue ("FlushGain", 0.5), AAX_SUCCESS);
    EXPECT_EQ (effect.GetParameterDefaultNormalizedValue ("FlushGain", &value), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (value, 0.5);
    EXPECT_EQ (effect.GetParameterName ("FlushGain", &name), AAX_SUCCESS);
    EXPECT_STREQ (name.Get(), "Flush Gain");
    // Unlike the other lookups, an unknown identifier here succeeds and yields an empty name.
    EXPECT_EQ (effect.GetParameterName ("Nope", &name), AAX_SUCCESS);
    EXPECT_STREQ (name.Get(), "");

    EXPECT_EQ (effect.GetParameter ("Nope", &parameter), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (parameter, nullptr);
    EXPECT_EQ (effect.GetParameter ("FlushGain", &parameter), AAX_SUCCESS);
    EXPECT_STREQ (parameter->Identifier(), "FlushGain");

    // Every remaining operation answers an unknown identifier with the invalid-id error. The
    // initializer list runs all the calls before the loop checks any result.
    for (auto result : { effect.GetParameterNumberOfSteps ("Nope", &steps), effect.GetParameterType ("Nope", &type),
                         effect.GetParameterOrientation ("Nope", &orientation),
                         effect.GetParameterDefaultNormalizedValue ("Nope", &value),
                         effect.SetParameterDefaultNormalizedValue ("Nope", 0.5),
                         effect.GetParameterNormalizedValue ("Nope", &value), effect.SetParameterNormalizedValue ("Nope", 0.5),
                         effect.SetParameterNormalizedRelative ("Nope", 0.5), effect.TouchParameter ("Nope"),
                         effect.ReleaseParameter ("Nope"), effect.UpdateParameterNormalizedValue ("Nope", 0.5, AAX_eUpdateSource_Unspecified),
                         effect.UpdateParameterNormalizedRelative ("Nope", 0.1), effect.GetParameterValueString ("Nope", &name, 8) })
        EXPECT_EQ (result, AAX_ERROR_INVALID_PARAMETER_ID);

    int32_t info = 5;
    // Value info is unimplemented in the base class, yet the output is still zeroed.
    EXPECT_EQ (effect.GetParameterValueInfo ("FlushGain", 0, &info), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (info, 0);
}

TEST (EffectParameters, texts_of_values_and_values_of_texts)
{
    Hosted hosted;
    auto& effect = hosted.effect;
    AAX_CString text;
    double value = -1;

    // With room for 10 characters the gain prints with three decimals as "0.250". With room for 2
    // the text is cut to "0".
    EXPECT_EQ (effect.GetParameterStringFromValue ("FlushGain", 0.25, &text, 10), AAX_SUCCESS);
    EXPECT_STREQ (text.Get(), "0.250");
    EXPECT_EQ (effect.GetParameterStringFromValue ("FlushGain", 0.25, &text, 2), AAX_SUCCESS);
    EXPECT_STREQ (text.Get(), "0");
    // Formats the current value, still the default 0.25, and yields the full "0.250" even with 3
    // as the last argument.
    EXPECT_EQ (effect.GetParameterValueString ("FlushGain", &text, 3), AAX_SUCCESS);
    EXPECT_STREQ (text.Get(), "0.250");

    // The leading number is parsed and the trailing unit text is ignored. Text with no number
    // fails and leaves the output untouched.
    EXPECT_EQ (effect.GetParameterValueFromString ("FlushGain", &value, AAX_CString ("0.75 dB")), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (value, 0.75);
    value = -1;
    EXPECT_EQ (effect.GetParameterValueFromString ("FlushGain", &value, AAX_CString ("loud")), AAX_ERROR_INVALID_STRING_CONVERSION);
    EXPECT_EQ (value, -1);
}

// One row of the table: the requested length and the name expected back.
struct NameCase { int32_t length; const char* expected; };

class NameOfLength : public ::testing::TestWithParam<NameCase> {};

// The name "Gain\nGn" has two lines, and the longest line that fits is returned. Traced through
// the table: 3 skips "Gain" and gives "Gn"; 1 fits neither, so "Gn" is cut to "G"; 0 and -3 give
// an empty name.
TEST_P (NameOfLength, hands_out_the_longest_line_that_fits)
{
    Hosted hosted;
    AAX_IParameter* parameter = nullptr;
    ASSERT_EQ (hosted.effect.GetParameter ("FlushGain", &parameter), AAX_SUCCESS);
    parameter->SetName (AAX_CString ("Gain\nGn"));
    // Removes any shortened names held earlier, so only the two lines set above are candidates.
    parameter->ClearShortenedNames();

    AAX_CString name ("old");
    EXPECT_EQ (hosted.effect.GetParameterNameOfLength ("FlushGain", &name, GetParam().length), AAX_SUCCESS);
    EXPECT_STREQ (name.Get(), GetParam().expected) << "length " << GetParam().length;
}

INSTANTIATE_TEST_SUITE_P (Table, NameOfLength, ::testing::Values (
    NameCase { 3, "Gn" }, NameCase { 10, "Gain" }, NameCase { 4, "Gain" }, NameCase { 2, "Gn" },
    NameCase { 1, "G" }, NameCase { 0, "" }, NameCase { -3, "" }));

TEST (EffectParameters, name_of_length_for_unknown_ids_and_without_output)
{
    // An unknown identifier succeeds with an empty name. A null output fails with the
    // string-conversion error and writes nothing.
    Hosted hosted;
    AAX_CString name ("old");
    EXPECT_EQ (hosted.effect.GetParameterNameOfLength ("Nope", &name, 4), AAX_SUCCESS);
    EXPECT_STREQ (name.Get(), "");
    EXPECT_EQ (hosted.effect.GetParameterNameOfLength ("FlushGain", nullptr, 4), AAX_ERROR_INVALID_STRING_CONVERSION);
    EXPECT_EQ (hosted.effect.GetParameterNameOfLength ("FlushGain", &name, 4), AAX_SUCCESS);
    EXPECT_STREQ (name.Get(), "Flus");   // the shortened name the wrapper adds
}

//==============================================================================
TEST (EffectAutomation, a_change_from_the_plug_in_is_a_complete_gesture_and_the_host_answer_sets_it)
{
    // Discards the registration events, so later checks see only the gesture.
    Hosted hosted;
    hosted.host.log.Take();

    // With no echo from the host, the request is wrapped in its own touch and release, and the
    // value stays at its default 0.25.
    EXPECT_EQ (hosted.effect.SetParameterNormalizedValue ("FlushGain", 0.5), AAX_SUCCESS);
    EXPECT_EQ (hosted.host.log.Take(), (Events { "touch FlushGain", "request FlushGain 0.5", "release FlushGain" }));
    EXPECT_EQ (hosted.effect.Value ("FlushGain"), 0.25f);

    // An update from the host sets the value, and the effect reports it back to the host as
    // current.
    EXPECT_EQ (hosted.effect.UpdateParameterNormalizedValue ("FlushGain", 0.5, AAX_eUpdateSource_Parameter), AAX_SUCCESS);
    EXPECT_EQ (hosted.host.log.Take(), (Events { "current FlushGain 0.5" }));
    EXPECT_EQ (hosted.effect.Value ("FlushGain"), 0.5f);

    // a drag from the window: touch, several values, release
    EXPECT_EQ (hosted.effect.TouchParameter ("FlushDepth"), AAX_SUCCESS);
    // From here on the delegate answers each request by updating the effect at once.
    hosted.host.automation.echoTo = &hosted.effect;
    EXPECT_EQ (hosted.effect.SetParameterNormalizedValue ("FlushDepth", 0.6), AAX_SUCCESS);
    EXPECT_EQ (hosted.effect.SetParameterNormalizedValue ("FlushDepth", 0.7), AAX_SUCCESS);
    EXPECT_EQ (hosted.effect.ReleaseParameter ("FlushDepth"), AAX_SUCCESS);
    // The outer touch and release come from the drag. Each set value is still wrapped in its own
    // touch and release, and "current" arrives inside because the echo runs during the request.
    EXPECT_EQ (hosted.host.log.Take(), (Events {
        "touch FlushDepth",
        "touch FlushDepth", "request FlushDepth 0.6", "current FlushDepth 0.6", "release FlushDepth",
        "touch FlushDepth", "request FlushDepth 0.7", "current FlushDepth 0.7", "release FlushDepth",
        "release FlushDepth" }));
    // A touch state from the host is accepted for an identifier that has just been released.
    EXPECT_EQ (hosted.effect.UpdateParameterTouch ("FlushDepth", 1), AAX_SUCCESS);
}

// Traced below: 0.25 to 0.5 counts as one change. Repeating 0.5 does not count, nor does
// FlushDepth, which is already 0.5. NaN moves the gain to 0, which is the second change.
TEST (EffectAutomation, only_real_changes_are_counted)
{
    Hosted hosted;
    int32_t changes = -1;
    EXPECT_EQ (hosted.effect.GetNumberOfChanges (&changes), AAX_SUCCESS);
    EXPECT_EQ (changes, 0);

    hosted.effect.UpdateParameterNormalizedValue ("FlushGain", 0.5, AAX_eUpdateSource_Unspecified);
    hosted.effect.UpdateParameterNormalizedValue ("FlushGain", 0.5, AAX_eUpdateSource_Unspecified);
    hosted.effect.UpdateParameterNormalizedValue ("FlushDepth", 0.5, AAX_eUpdateSource_Unspecified);   // already 0.5
    EXPECT_EQ (hosted.effect.GetNumberOfChanges (&changes), AAX_SUCCESS);
    EXPECT_EQ (changes, 1);

    hosted.effect.UpdateParameterNormalizedValue ("FlushGain", std::numeric_limits<double>::quiet_NaN(), AAX_eUpdateSource_Unspecified);
    EXPECT_EQ (hosted.effect.GetNumberOfChanges (&changes), AAX_SUCCESS);
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (hosted.effect.Value ("FlushGain"), 0.0f) << "the taper settles NaN at the minimum";
}

TEST (EffectAutomation, relative_changes_clamp_to_the_unit_range)
{
    Hosted hosted;
    // Echo is needed so the request from SetParameterNormalizedRelative actually changes the
    // value.
    hosted.host.automation.echoTo = &hosted.effect;

    // Traced: 0.25 + 5.0 clamps to 1.0; then 1.0 - 0.25 gives 0.75; then 0.75 - 3.0 clamps to 0.0.
    EXPECT_EQ (hosted.effect.SetParameterNormalizedRelative ("FlushGain", 5.0), AAX_SUCCESS);
    EXPECT_EQ (hosted.effect.Value ("FlushGain"), 1.0f);
    EXPECT_EQ (hosted.effect.UpdateParameterNormalizedRelative ("FlushGain", -0.25), AAX_SUCCESS);
    EXPECT_EQ (hosted.effect.Value ("FlushGain"), 0.75f);
    EXPECT_EQ (hosted.effect.UpdateParameterNormalizedRelative ("FlushGain", -3.0), AAX_SUCCESS);
    EXPECT_EQ (hosted.effect.Value ("FlushGain"), 0.0f);
}

// With this sample none of the three notifications reaches the host, whether the payload is valid,
// null or short, as the empty log shows.
TEST (EffectAutomation, preview_notification_switches_the_preview_parameter_only_when_there_is_one)
{
    Hosted hosted;
    hosted.host.log.Take();
    const int32_t on = 1;
    EXPECT_EQ (hosted.effect.NotificationReceived (cPreviewNotificationID, &on, sizeof (on)), AAX_SUCCESS);
    EXPECT_EQ (hosted.effect.NotificationReceived (cPreviewNotificationID, nullptr, 0), AAX_SUCCESS);
    // A 2-byte payload is shorter than the int32_t the notification carries.
    EXPECT_EQ (hosted.effect.NotificationReceived (cPreviewNotificationID, &on, 2), AAX_SUCCESS);   // too short to read
    EXPECT_TRUE (hosted.host.log.Take().empty());
}

TEST (EffectParameters, base_defaults_of_the_remaining_operations)
{
    Hosted hosted;
    auto& effect = hosted.effect;
    float curve = 0;
    uint32_t written = 9, meter = 0;
    unsigned char field[6] = { 1, 2, 3, 4, 5, 6 };
    AAX_CMidiPacket packet {};

    // The base reset zero-fills every byte of the field, whatever its size.
    EXPECT_EQ (effect.ResetFieldData (0, field, sizeof (field)), AAX_SUCCESS);
    EXPECT_EQ (std::vector<unsigned char> (field, field + 6), std::vector<unsigned char> (6, 0));
    EXPECT_EQ (effect.TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ (effect.GetCurveData (0x45512020u, &curve, 1, &curve), AAX_ERROR_UNIMPLEMENTED);
    // The base accepts the request but reports that no bytes were written.
    EXPECT_EQ (effect.GetCustomData (0x61626364u, 4, field, &written), AAX_SUCCESS);
    EXPECT_EQ (written, 0u);
    EXPECT_EQ (effect.SetCustomData (0x61626364u, 4, field), AAX_SUCCESS);
    EXPECT_EQ (effect.DoMIDITransfers(), AAX_SUCCESS);
    EXPECT_EQ (effect.RenderAudio_Hybrid (nullptr), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (effect.UpdateMIDINodes (0, packet), AAX_SUCCESS);
    EXPECT_EQ (effect.UpdateControlMIDINodes (0, packet), AAX_SUCCESS);
    EXPECT_EQ (effect.GetCurveDataMeterIds (0x45512020u, &meter, &meter), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (effect.GetCurveDataDisplayRange (0x45512020u, &curve, &curve, &curve, &curve), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (effect.UpdatePageTable (0, 0, nullptr, nullptr), AAX_SUCCESS);   // no page table: nothing to do
}

//==============================================================================
TEST (EffectLifetime, interface_queries_answer_the_same_object_and_release_deletes_it)
{
    // LiveObjectCount tracks CACFUnknown objects, so the difference around the new shows exactly
    // one object created.
    const auto before = CACFUnknown::LiveObjectCount();
    auto* effect = new sample::Effect();
    EXPECT_EQ (CACFUnknown::LiveObjectCount(), before + 1);

    void* first = nullptr;
    // All four interface versions answer the same pointer, and each query adds one reference. A
    // count of 4 afterwards shows the new object started at zero.
    for (const auto& iid : { IID_IAAXEffectParametersV1, IID_IAAXEffectParametersV2, IID_IAAXEffectParametersV3, IID_IAAXEffectParametersV4 })
    {
        void* out = nullptr;
        ASSERT_EQ (effect->QueryInterface (iid, &out), ACF_OK);
        if (first == nullptr)
            first = out;
        EXPECT_EQ (out, first);
    }
    EXPECT_EQ (first, static_cast<AAX_IACFEffectParameters*> (effect));
    EXPECT_EQ (effect->GetRefCount(), 4);

    // Seeded non-null, so the test sees the failed query write null.
    void* gui = reinterpret_cast<void*> (1);
    EXPECT_EQ (effect->QueryInterface (IID_IAAXEffectGUIV1, &gui), ACF_E_NOINTERFACE);
    EXPECT_EQ (gui, nullptr);

    // Dropping the four references taken by the queries deletes the object, which brings the live
    // count back to where it was.
    for (int i = 0; i < 4; ++i)
        static_cast<AAX_IACFEffectParameters*> (first)->Release();

    EXPECT_EQ (CACFUnknown::LiveObjectCount(), before);
}

// Dropping the last reference without calling Uninitialize still unregisters every parameter and
// gives back the references held on the host's objects.
TEST (EffectLifetime, released_without_uninitialise_unregisters_and_frees_the_host_wrappers)
{
    fakehost::Host host;
    const auto before = CACFUnknown::LiveObjectCount();
    auto* effect = sample::CreateReferenced();
    ASSERT_EQ (effect->Initialize (&host), AAX_SUCCESS);
    // Positive counts show that Initialize holds references on the controller and the delegate.
    // Both must fall back to zero after the final release.
    EXPECT_GT (host.controller.refs.load(), 0);
    EXPECT_GT (host.automation.refs.load(), 0);
    host.log.Take();

    static_cast<AAX_IACFEffectParameters*> (effect)->Release();

    EXPECT_EQ (CACFUnknown::LiveObjectCount(), before);
    EXPECT_EQ (host.log.Take(), (Events { "unregister FlushOn", "unregister FlushDepth", "unregister FlushGain",
                                          "unregister TimeRateSync", "unregister MasterBypassID" }));
    EXPECT_EQ (host.controller.refs.load(), 0);
    EXPECT_EQ (host.automation.refs.load(), 0);
}

namespace
{
    /** One parameter, no bypass, and more identifiers kept out of the chunk than there are. */
    struct OverExcluded : AAX_CEffectParameters
    {
        // Adds one parameter, then excludes three identifiers, one of them unknown and one null.
        // Along with the bypass identifier, which is empty here, this drives the chunk count below
        // zero.
        AAX_Result EffectInit() override
        {
            mParameterManager.AddParameter (sample::MakeParameter ("Only", "Only", 0.5f, 128));
            ExcludeFromChunk ("Only");
            ExcludeFromChunk ("Other");
            ExcludeFromChunk (nullptr);
            return AAX_SUCCESS;
        }
        // Exposes the protected chunk count to the test.
        int32_t Chunked() const { return mNumChunkedParameters; }
    };
}

TEST (EffectLifetime, more_exclusions_than_parameters_are_reported)
{
    // Declared first, so it is installed before Initialize reports its assertion and is removed
    // only after the effect is gone.
    fakehost::ScopedHostServices services;
    fakehost::Host host;
    OverExcluded effect;
    EXPECT_EQ (effect.Initialize (&host), AAX_SUCCESS);
    EXPECT_EQ (effect.Chunked(), -2);   // "Only", "Other" and the empty bypass identifier
    EXPECT_EQ (services.log.Take(), (Events {
        "assert aax/Libs/AAXLibrary/source/AAX_CEffectParameters.cpp mNumChunkedParameters >= 0" }));

    // Seeded non-empty, so the test sees that an effect without a bypass hands back an empty
    // identifier.
    AAX_CString bypass ("x");
    effect.GetMasterBypassParameter (&bypass);
    EXPECT_STREQ (bypass.Get(), "");
    effect.Uninitialize();
}

// A second Initialize first tears down the first setup. The ten events are five unregisters
// followed by five registers, and EffectInit runs again.
TEST (EffectLifetime, initialise_twice_starts_afresh)
{
    fakehost::Host host;
    sample::Effect effect;
    ASSERT_EQ (effect.Initialize (&host), AAX_SUCCESS);
    host.log.Take();
    ASSERT_EQ (effect.Initialize (&host), AAX_SUCCESS);

    const auto events = host.log.Take();
    EXPECT_EQ (events.size(), 10u);
    EXPECT_EQ (events.front(), "unregister FlushOn");
    EXPECT_EQ (events.back(), "register MasterBypassID");
    EXPECT_EQ (effect.effectInitCalls, 2);

    int32_t count = 0;
    effect.GetNumberOfParameters (&count);
    EXPECT_EQ (count, 5);
    EXPECT_EQ (effect.ChunkedParameters(), 4);

    // one bypass packet, posted once
    EXPECT_EQ (effect.GenerateCoefficients(), AAX_SUCCESS);
    // One GenerateCoefficients yields a single packet, not one per Initialize.
    EXPECT_EQ (host.controller.TakePosts().size(), 1u);

    // A second Uninitialize still succeeds, and afterwards the controller holds no references.
    EXPECT_EQ (effect.Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ (effect.Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ (host.controller.refs.load(), 0);
}

namespace
{
    // Throws from EffectInit on demand; otherwise it defers to the sample's setup.
    struct Throwing : sample::Effect
    {
        bool throwInInit = false;
        AAX_Result EffectInit() override
        {
            if (throwInInit)
                throw std::runtime_error ("broken");
            return sample::Effect::EffectInit();
        }
    };

    // A linear taper that throws for normalized values above 0.9.
    struct ThrowingTaper : AAX_CLinearTaperDelegate<float, 0>
    {
        // Returns the same derived type, so a copy of the taper still throws.
        ThrowingTaper* Clone() const override { return new ThrowingTaper (*this); }
        float NormalizedToReal (double x) const override
        {
            if (x > 0.9)
                throw std::logic_error ("no");
            return AAX_CLinearTaperDelegate<float, 0>::NormalizedToReal (x);
        }
    };
}

TEST (EffectExceptions, nothing_thrown_inside_reaches_the_host)
{
    fakehost::Host host;
    Throwing effect;
    effect.throwInInit = true;
    // The exception comes back as an error code instead of leaving Initialize.
    EXPECT_EQ (effect.Initialize (&host), AAX_ERROR_UNKNOWN_EXCEPTION);

    effect.throwInInit = false;
    // After the failed attempt, a fresh Initialize on the same object succeeds.
    ASSERT_EQ (effect.Initialize (&host), AAX_SUCCESS);

    auto* odd = new AAX_CParameter<float> ("Odd", AAX_CString ("Odd"), 0.5f, ThrowingTaper(),
                                           AAX_CNumberDisplayDelegate<float, 3>(), true);
    effect.Registry().AddParameter (odd);

    double value = 0;
    AAX_CString text;
    // Every path that converts 0.95 to a real value throws and returns the exception code. Because
    // none of them stored anything, the value remains at its 0.5 default.
    EXPECT_EQ (effect.UpdateParameterNormalizedValue ("Odd", 0.95, AAX_eUpdateSource_Unspecified), AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_EQ (effect.SetParameterNormalizedValue ("Odd", 0.95), AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_EQ (effect.GetParameterStringFromValue ("Odd", 0.95, &text, 8), AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_EQ (effect.GetParameterNormalizedValue ("Odd", &value), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (value, 0.5);
}
