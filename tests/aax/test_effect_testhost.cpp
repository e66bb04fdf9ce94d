// The effect-parameters base against the project's test host: automation gestures and restores as
// the host's automation delegate records them, the bypass packet as its controller receives it, and
// every host reference given back.
#include "AAX_CEffectParameters.h"
#include "FakeHost.h"

#include "test_chunk_record.h"
#include "test_effect_sample.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vorn2::testhost::HostConfig;
using vorn2::testhost::HostSession;
using Calls = std::vector<std::string>;

namespace
{
    // Chunk ID under which Save asks for the base's parameter state and SetChunk restores it; both
    // tests use it on both sides, so a saved record always matches what the restore is asked for.
    constexpr AAX_CTypeID kElck = 0x656C636Bu;

    // Asks for the size first, allocates a record of exactly that size and stamps the chunk ID
    // into it before GetChunk fills it; EXPECT rather than ASSERT lets a failing call still return
    // a record, so the caller's later checks still run.
    chunktest::Record Save (sample::Effect& effect)
    {
        uint32_t size = 0;
        EXPECT_EQ (effect.GetChunkSize (kElck, &size), AAX_SUCCESS);
        chunktest::Record record (size);
        record.Get()->fChunkID = kElck;
        EXPECT_EQ (effect.GetChunk (kElck, record.Get()), AAX_SUCCESS);
        return record;
    }
}

TEST (EffectOnTestHost, gestures_restores_and_bypass_packets_as_the_host_records_them)
{
    HostSession session;
    {
        auto* effect = sample::CreateReferenced();
        ASSERT_EQ (effect->Initialize (session.HostUnknown()), AAX_SUCCESS);

        auto& delegate = session.AutomationDelegate();
        // Registration follows EffectInit's order: the four specs, then the bypass parameter last.
        EXPECT_EQ (delegate.calls, (Calls { "RegisterParameter(FlushOn)", "RegisterParameter(FlushDepth)", "RegisterParameter(FlushGain)",
                                           "RegisterParameter(TimeRateSync)", "RegisterParameter(MasterBypassID)" }));
        delegate.calls.clear();

        // a gesture from the window, then the host's answer
        EXPECT_EQ (effect->TouchParameter ("FlushGain"), AAX_SUCCESS);
        EXPECT_EQ (effect->SetParameterNormalizedValue ("FlushGain", 0.5), AAX_SUCCESS);
        EXPECT_EQ (effect->ReleaseParameter ("FlushGain"), AAX_SUCCESS);
        EXPECT_EQ (effect->UpdateParameterNormalizedValue ("FlushGain", 0.5, AAX_eUpdateSource_Parameter), AAX_SUCCESS);
        // The expected log maps each call: TouchParameter and ReleaseParameter post one request
        // each, SetParameterNormalizedValue wraps its value in its own touch and release, and only
        // the host-side update posts the current value.
        EXPECT_EQ (delegate.calls, (Calls { "PostTouchRequest(FlushGain)",
                                           "PostTouchRequest(FlushGain)", "PostSetValueRequest(FlushGain,0.500000)", "PostReleaseRequest(FlushGain)",
                                           "PostReleaseRequest(FlushGain)", "PostCurrentValue(FlushGain,0.500000)" }));
        delegate.calls.clear();

        // a restore of the saved state travels as one complete gesture per parameter
        chunktest::Record saved = Save (*effect);
        EXPECT_EQ (effect->SetChunk (kElck, saved.Get()), AAX_SUCCESS);
        // Twelve entries are four gestures of three calls each; FlushGain is third in registration
        // order, so its gesture sits at indices 6 to 8 and carries the 0.5 set earlier.
        EXPECT_EQ (delegate.calls.size(), 12u);
        EXPECT_EQ (delegate.calls[6], "PostTouchRequest(FlushGain)");
        EXPECT_EQ (delegate.calls[7], "PostSetValueRequest(FlushGain,0.500000)");
        EXPECT_EQ (delegate.calls[8], "PostReleaseRequest(FlushGain)");

        // the bypass packet: at the first coefficients, and after the host switches the bypass on
        EXPECT_EQ (effect->GenerateCoefficients(), AAX_SUCCESS);
        // Switching the bypass through the host path is what makes the second GenerateCoefficients
        // send bytes different from the first on the same field.
        EXPECT_EQ (effect->UpdateParameterNormalizedValue (cDefaultMasterBypassID, 1.0, AAX_eUpdateSource_Parameter), AAX_SUCCESS);
        EXPECT_EQ (effect->GenerateCoefficients(), AAX_SUCCESS);

        const auto& packets = session.Controller().packets;
        // One packet per GenerateCoefficients call, each on field 3 as registered through
        // kBypassField.
        ASSERT_EQ (packets.size(), 2u);
        EXPECT_EQ (packets[0].field, 3);
        EXPECT_EQ (packets[0].bytes, (std::vector<uint8_t> { 0x00, 0x00, 0x00, 0x00 }));
        EXPECT_EQ (packets[1].field, 3);
        EXPECT_EQ (packets[1].bytes, (std::vector<uint8_t> { 0x00, 0x00, 0x80, 0x3F }));

        // Releasing without Uninitialize is the case checked after the block: the last release
        // must itself hand back every host reference the effect took.
        static_cast<AAX_IACFEffectParameters*> (effect)->Release();   // without Uninitialize
    }

    EXPECT_TRUE (session.OutstandingReferences().empty());
}

TEST (EffectOnTestHost, a_host_without_automation_delegate_hears_that_the_restore_did_nothing)
{
    HostConfig config;
    config.offersAutomationDelegate = false;
    HostSession session (config);

    sample::Effect source;
    HostSession sourceSession;
    ASSERT_EQ (source.Initialize (sourceSession.HostUnknown()), AAX_SUCCESS);
    // The source runs on its own session that does offer a delegate, so its update is accepted
    // before the chunk is saved.
    ASSERT_EQ (source.UpdateParameterNormalizedValue ("FlushDepth", 0.9, AAX_eUpdateSource_Unspecified), AAX_SUCCESS);
    chunktest::Record saved = Save (source);

    sample::Effect target;
    ASSERT_EQ (target.Initialize (session.HostUnknown()), AAX_SUCCESS);
    // Without an automation delegate the restore reports AAX_ERROR_NULL_OBJECT, and FlushDepth
    // keeps its 0.5 default from Specs.
    EXPECT_EQ (target.SetChunk (kElck, saved.Get()), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (target.Value ("FlushDepth"), 0.5f);
    EXPECT_TRUE (session.AutomationDelegate().calls.empty());

    // Both effects live on the stack, so Uninitialize alone must hand back what each session gave.
    target.Uninitialize();
    source.Uninitialize();
    EXPECT_TRUE (session.OutstandingReferences().empty());
    EXPECT_TRUE (sourceSession.OutstandingReferences().empty());
}
