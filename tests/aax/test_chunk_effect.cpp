// The 0x656C636Bu chunk through the effect-parameters base: size, get, set and compare as the host calls
// them, save-restore-save, and a host that cannot take restored values.
#include "AAX_CEffectParameters.h"

#include "test_chunk_record.h"
#include "test_effect_fakehost.h"
#include "test_effect_sample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;
using chunktest::Record;

namespace
{
    // The one chunk ID the effect lists and accepts; size, get and set return
    // AAX_ERROR_INVALID_CHUNK_ID for any other ID.
    constexpr AAX_CTypeID kElck = 0x656C636B;

    /** An initialised sample effect whose host answers every set-value request at once. */
    struct HostedEffect
    {
        // withAutomation goes to the fake host; false gives a host without an automation delegate,
        // and then SetChunk fails with AAX_ERROR_NULL_OBJECT.
        explicit HostedEffect (bool withAutomation = true) : host (withAutomation)
        {
            // Pointing the host's automation at this effect turns each set-value request into an
            // applied value at once, so Set and SetChunk change Value before they return; the
            // gesture test clears it to see the requests alone.
            host.automation.echoTo = &effect;
            EXPECT_EQ (effect.Initialize (&host), AAX_SUCCESS);
            // Empties what Initialize logged, so each test's log holds only its own traffic, as
            // the marker test needs when it expects an empty log.
            host.log.Take();
        }

        ~HostedEffect() { effect.Uninitialize(); }

        void Set (const char* id, double normalized) { EXPECT_EQ (effect.SetParameterNormalizedValue (id, normalized), AAX_SUCCESS); }

        /** Size, then chunk, as the host asks for them. */
        Record Save()
        {
            uint32_t size = 0;
            EXPECT_EQ (effect.GetChunkSize (kElck, &size), AAX_SUCCESS);
            // The data area is exactly size bytes and fSize already says so, so any write past
            // what GetChunkSize promised lands outside the allocation.
            Record record (size);
            record.Get()->fChunkID = kElck;
            EXPECT_EQ (effect.GetChunk (kElck, record.Get()), AAX_SUCCESS);
            // GetChunk fills in fSize itself, and it must equal the size GetChunkSize just
            // reported.
            EXPECT_EQ (record.Get()->fSize, (int32_t) size);
            return record;
        }

        fakehost::Host host;
        sample::Effect effect;
    };

    // Builds one double entry as the effect writes it: 'd', '_', the name, a zero, zero padding to
    // a multiple of four, then the value's eight bytes. For "FlushOn" that is 2 + 7 + 1 = 10
    // bytes, padded to 12, plus 8, so 20.
    Bytes DoubleEntry (const std::string& name, double value)
    {
        Bytes entry { 'd', '_' };
        entry.insert (entry.end(), name.begin(), name.end());
        entry.push_back (0);
        // Padding counts from the entry's start; after the four-byte marker and whole four-byte
        // entries, each value therefore starts on a four-byte boundary of the data area.
        while (entry.size() % 4 != 0)
            entry.push_back (0);
        uint64_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        // Shifting from 56 down to 0 emits the most significant byte first.
        for (int shift = 56; shift >= 0; shift -= 8)
            entry.push_back ((unsigned char) (bits >> shift));
        return entry;
    }
}

TEST (ControlsChunk, holds_one_double_entry_per_parameter_but_the_bypass_in_registration_order)
{
    HostedEffect hosted;
    hosted.Set ("FlushDepth", 0.75);
    Record record = hosted.Save();

    // The four bytes of 1 open the data area before the first entry.
    Bytes expected { 1, 1, 1, 1 };
    // Registration order. FlushDepth has the value set above, the others keep the values the
    // sample effect starts with, and the bypass has no entry.
    for (const auto& [id, value] : std::vector<std::pair<std::string, double>> {
             { "FlushOn", 1.0 }, { "FlushDepth", 0.75 }, { "FlushGain", 0.25 }, { "TimeRateSync", 0.375 } })
    {
        const Bytes entry = DoubleEntry (id, value);
        expected.insert (expected.end(), entry.begin(), entry.end());
    }

    EXPECT_EQ (record.Bytes(), expected);
    EXPECT_STREQ (record.Get()->fName, "Complete Controls State");
    EXPECT_EQ (record.Get()->fVersion, -1);
    EXPECT_EQ (hosted.effect.ChunkedParameters(), 4);
}

TEST (ControlsChunk, save_restore_save_is_byte_identical)
{
    HostedEffect source;
    source.Set ("FlushOn", 0.0);
    source.Set ("FlushDepth", 0.123456789);
    source.Set ("FlushGain", 1.0);
    source.Set ("TimeRateSync", 0.625);
    // The bypass is set in the source only to show that it does not travel.
    source.Set (cDefaultMasterBypassID, 1.0);
    Record saved = source.Save();

    HostedEffect target;
    // The target echoes requests, so the restored values are in place when SetChunk returns.
    EXPECT_EQ (target.effect.SetChunk (kElck, saved.Get()), AAX_SUCCESS);

    for (const auto& spec : sample::Specs())
        EXPECT_EQ (target.effect.Value (spec.identifier), source.effect.Value (spec.identifier)) << spec.identifier;

    EXPECT_EQ (target.effect.Value (cDefaultMasterBypassID), 0.0f) << "the bypass is not part of the chunk";
    // Resaving the restored state gives the same bytes, so every double comes back exactly as
    // saved.
    EXPECT_EQ (target.Save().Bytes(), saved.Bytes());

    // equal starts at 0, so a pass shows that CompareActiveChunk set it.
    AAX_CBoolean equal = 0;
    EXPECT_EQ (target.effect.CompareActiveChunk (saved.Get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1);
}

TEST (ControlsChunk, restore_travels_to_the_host_as_complete_gestures)
{
    HostedEffect source;
    source.Set ("FlushGain", 0.5);
    Record saved = source.Save();

    HostedEffect target;
    // With the echo cleared, the host only logs requests and no value changes.
    target.host.automation.echoTo = nullptr;   // record only
    EXPECT_EQ (target.effect.SetChunk (kElck, saved.Get()), AAX_SUCCESS);

    // Each entry becomes touch, request and release in chunk order. Every chunked parameter is
    // sent, including those already at the restored value.
    EXPECT_EQ (target.host.log.Take(), (std::vector<std::string> {
        "touch FlushOn",      "request FlushOn 1",        "release FlushOn",
        "touch FlushDepth",   "request FlushDepth 0.5",   "release FlushDepth",
        "touch FlushGain",    "request FlushGain 0.5",    "release FlushGain",
        "touch TimeRateSync", "request TimeRateSync 0.375", "release TimeRateSync" }));
    // 0.25 is FlushGain's starting value, as the first test's expected bytes show.
    EXPECT_EQ (target.effect.Value ("FlushGain"), 0.25f) << "the value waits for the host's update";
}

TEST (ControlsChunk, get_without_a_matching_size_request_is_refused)
{
    HostedEffect hosted;
    // 64 data bytes, fSize 99 and no size request before it: GetChunk refuses and leaves the size
    // field and the zeroed data as they were.
    Record record (64);
    record.Get()->fSize = 99;
    EXPECT_EQ (hosted.effect.GetChunk (kElck, record.Get()), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ (record.Get()->fSize, 99);
    EXPECT_EQ (record.Bytes(), Bytes (64, 0)) << "nothing written";

    uint32_t size = 0;
    EXPECT_EQ (hosted.effect.GetChunkSize (kElck, &size), AAX_SUCCESS);
    Record sized (size);
    EXPECT_EQ (hosted.effect.GetChunk (kElck, sized.Get()), AAX_SUCCESS);
    // A new value keeps every entry's length, so the size from the earlier request still matches.
    hosted.Set ("FlushGain", 0.9);   // same size: still fine
    EXPECT_EQ (hosted.effect.GetChunk (kElck, sized.Get()), AAX_SUCCESS);
}

TEST (ControlsChunk, other_chunk_types_and_indices)
{
    HostedEffect hosted;
    // size and id start at 5 so that the checks show the effect zeroing them on failure.
    uint32_t size = 5;
    Record record (16);

    EXPECT_EQ (hosted.effect.GetChunkSize (0x6A756365u, &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ (size, 0u);
    EXPECT_EQ (hosted.effect.GetChunk (0x6A756365u, record.Get()), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ (hosted.effect.SetChunk (0x6A756365u, record.Get()), AAX_ERROR_INVALID_CHUNK_ID);

    record.Get()->fChunkID = 0x6A756365u;
    AAX_CBoolean equal = 0;
    // A chunk ID the effect does not keep compares as equal, with success.
    EXPECT_EQ (hosted.effect.CompareActiveChunk (record.Get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1);

    int32_t count = 0;
    AAX_CTypeID id = 5;
    EXPECT_EQ (hosted.effect.GetNumberOfChunks (&count), AAX_SUCCESS);
    EXPECT_EQ (count, 1);
    EXPECT_EQ (hosted.effect.GetChunkIDFromIndex (0, &id), AAX_SUCCESS);
    EXPECT_EQ (id, kElck);
    // Only index 0 exists; index 1 is refused and id is cleared.
    EXPECT_EQ (hosted.effect.GetChunkIDFromIndex (1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    EXPECT_EQ (id, 0u);
}

TEST (ControlsChunk, chunk_without_marker_changes_nothing)
{
    HostedEffect source;
    source.Set ("FlushGain", 0.9);
    Record saved = source.Save();
    // Zeroing the first marker byte leaves no readable entries. SetChunk still reports success,
    // but it sets nothing and sends nothing to the host.
    saved.Data()[0] = 0;

    HostedEffect target;
    EXPECT_EQ (target.effect.SetChunk (kElck, saved.Get()), AAX_SUCCESS);
    EXPECT_EQ (target.effect.Value ("FlushGain"), 0.25f);
    EXPECT_TRUE (target.host.log.Take().empty());
}

TEST (ControlsChunk, compare_sees_a_change_beyond_float_rounding)
{
    HostedEffect hosted;
    Record saved = hosted.Save();
    AAX_CBoolean equal = 0;

    EXPECT_EQ (hosted.effect.CompareActiveChunk (saved.Get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1);

    // The bypass is not in the chunk, so changing it leaves the compare equal.
    hosted.Set (cDefaultMasterBypassID, 1.0);   // not in the chunk
    EXPECT_EQ (hosted.effect.CompareActiveChunk (saved.Get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1);

    // 0.5001 is 1e-4 away from the saved 0.5, far more than a float's step near 0.5 of about 6e-8,
    // so the compare reports a change.
    hosted.Set ("FlushDepth", 0.5001);
    EXPECT_EQ (hosted.effect.CompareActiveChunk (saved.Get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 0);

    // Back at 0.5, only the shortened size differs.
    hosted.Set ("FlushDepth", 0.5);
    saved.Get()->fSize -= 3;   // cut inside the last entry
    // A chunk whose last double is cut short compares as not equal.
    EXPECT_EQ (hosted.effect.CompareActiveChunk (saved.Get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 0);
}

TEST (ControlsChunk, host_without_automation_delegate_hears_that_nothing_was_restored)
{
    HostedEffect source;
    source.Set ("FlushGain", 0.9);
    Record saved = source.Save();

    HostedEffect target (false);
    // With no automation delegate, SetChunk reports AAX_ERROR_NULL_OBJECT and the target keeps its
    // starting value.
    EXPECT_EQ (target.effect.SetChunk (kElck, saved.Get()), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (target.effect.Value ("FlushGain"), 0.25f);
}
