// Damaged 0x656C636Bu chunks from saved projects: every truncation, flipped bytes, long names, unknown tags,
// a missing marker, impossible sizes and values no parameter can take. None may crash or read past
// the record (run this under AddressSanitizer and UndefinedBehaviorSanitizer), and a chunk that
// cannot be read whole, or that carries such a value, changes nothing.
#include "AAX_CChunkDataParser.h"
#include "AAX_CEffectParameters.h"

#include "test_chunk_record.h"
#include "test_effect_fakehost.h"
#include "test_effect_sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;
using chunktest::Record;

namespace
{
    constexpr AAX_CTypeID kElck = 0x656C636B;

    /** State A is saved; the effect is then put into state B, which every damaged chunk of A must
        leave alone (or replace whole, where the damage leaves a readable chunk). */
    class DamagedChunks : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            host.automation.echoTo = &effect;
            ASSERT_EQ (effect.Initialize (&host), AAX_SUCCESS);

            SetAll (stateA);
            uint32_t size = 0;
            ASSERT_EQ (effect.GetChunkSize (kElck, &size), AAX_SUCCESS);
            Record record (size);
            ASSERT_EQ (effect.GetChunk (kElck, record.Get()), AAX_SUCCESS);
            saved = record.Bytes();

            // entry boundaries, from the known layout: "d_<id>" zero-padded to 4, then 8 bytes
            size_t position = 4;
            for (const auto& spec : sample::Specs())
            {
                tagOffsets.push_back (position);
                position += ((2 + std::strlen (spec.identifier) + 1 + 3) & ~size_t (3));
                valueOffsets.push_back (position);
                position += 8;
                entryEnds.push_back (position);
            }
            ASSERT_EQ (position, saved.size());
        }

        void TearDown() override { effect.Uninitialize(); }

        void SetAll (const std::vector<double>& values)
        {
            for (size_t i = 0; i < values.size(); ++i)
                ASSERT_EQ (effect.SetParameterNormalizedValue (sample::Specs()[i].identifier, values[i]), AAX_SUCCESS);
        }

        std::vector<float> Values()
        {
            std::vector<float> values;
            for (const auto& spec : sample::Specs())
                values.push_back (effect.Value (spec.identifier));
            return values;
        }

        static std::vector<float> AsFloats (const std::vector<double>& values)
        {
            return std::vector<float> (values.begin(), values.end());
        }

        /** Puts the effect into state B, restores data (with a size field of its own length) and
            answers the result. */
        AAX_Result Restore (const Bytes& data, int32_t sizeField)
        {
            SetAll (stateB);
            Record record = Record::WithData (data);
            record.Get()->fSize = sizeField;
            return effect.SetChunk (kElck, record.Get());
        }

        AAX_Result Restore (const Bytes& data) { return Restore (data, (int32_t) data.size()); }

        void ExpectUnchanged (const std::string& what)
        {
            EXPECT_EQ (Values(), AsFloats (stateB)) << what;
        }

        Bytes WithValue (size_t entry, double value) const
        {
            Bytes data = saved;
            uint64_t bits = 0;
            std::memcpy (&bits, &value, sizeof (bits));
            for (int i = 0; i < 8; ++i)
                data[valueOffsets[entry] + (size_t) i] = (unsigned char) (bits >> (56 - 8 * i));
            return data;
        }

        fakehost::Host host;
        sample::Effect effect;
        const std::vector<double> stateA { 0.0, 0.125, 0.875, 0.625 };
        const std::vector<double> stateB { 1.0, 0.25, 0.5, 0.75 };
        Bytes saved;
        std::vector<size_t> tagOffsets, valueOffsets, entryEnds;
    };
}

TEST_F (DamagedChunks, the_undamaged_chunk_restores_state_a)
{
    EXPECT_EQ (Restore (saved), AAX_SUCCESS);
    EXPECT_EQ (Values(), AsFloats (stateA));
}

TEST_F (DamagedChunks, every_truncation_applies_nothing_unless_it_falls_between_entries)
{
    for (size_t length = 0; length < saved.size(); ++length)
    {
        const Bytes cut (saved.begin(), saved.begin() + (long) length);
        const AAX_Result result = Restore (cut);

        size_t wholeEntries = 0;
        while (wholeEntries < entryEnds.size() && entryEnds[wholeEntries] <= length)
            ++wholeEntries;

        const bool betweenEntries = length <= 4 || (wholeEntries > 0 && entryEnds[wholeEntries - 1] == length);

        if (! betweenEntries)
        {
            EXPECT_EQ (result, AAX_ERROR_MALFORMED_CHUNK) << "cut at " << length;
            ExpectUnchanged ("cut at " + std::to_string (length));
        }
        else
        {
            // A chunk that simply holds fewer entries: those present are restored, the rest keep
            // their values.
            EXPECT_EQ (result, AAX_SUCCESS) << "cut at " << length;
            const auto values = Values();
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ (values[i], (float) (i < wholeEntries && length > 4 ? stateA[i] : stateB[i]))
                    << "cut at " << length << ", parameter " << i;
        }
    }
}

TEST_F (DamagedChunks, flipped_bytes_never_half_apply_a_chunk_it_rejects)
{
    for (size_t position = 0; position < saved.size(); ++position)
    {
        for (unsigned char mask : { (unsigned char) 0xFF, (unsigned char) 0x01, (unsigned char) 0x80 })
        {
            Bytes flipped = saved;
            flipped[position] ^= mask;
            const std::string what = "byte " + std::to_string (position) + " ^ " + std::to_string (mask);

            const AAX_Result result = Restore (flipped);
            ASSERT_TRUE (result == AAX_SUCCESS || result == AAX_ERROR_MALFORMED_CHUNK) << what;

            const auto values = Values();
            for (float value : values)
            {
                EXPECT_TRUE (std::isfinite (value)) << what;
                EXPECT_GE (value, 0.0f) << what;
                EXPECT_LE (value, 1.0f) << what;
            }

            if (result == AAX_ERROR_MALFORMED_CHUNK)
                ExpectUnchanged (what);

            if (position < 4)
                ExpectUnchanged (what + " (marker)");

            // A tag of no known type leaves its own parameter alone.
            const auto tag = std::find (tagOffsets.begin(), tagOffsets.end(), position);
            if (tag != tagOffsets.end())
            {
                const auto entry = (size_t) (tag - tagOffsets.begin());
                EXPECT_EQ (values[entry], (float) stateB[entry]) << what << " (tag)";
            }
        }
    }
}

TEST_F (DamagedChunks, names_without_an_end_apply_nothing)
{
    // a 300-character name without its zero, first and last
    Bytes longName { 'd', '_' };
    longName.insert (longName.end(), 300, 'N');

    Bytes first { 1, 1, 1, 1 };
    first.insert (first.end(), longName.begin(), longName.end());
    first.insert (first.end(), saved.begin() + 4, saved.end());
    EXPECT_EQ (Restore (first), AAX_ERROR_MALFORMED_CHUNK);
    ExpectUnchanged ("long name first");

    Bytes last = saved;
    last.insert (last.end(), longName.begin(), longName.end());
    EXPECT_EQ (Restore (last), AAX_ERROR_MALFORMED_CHUNK);
    ExpectUnchanged ("long name last");

    // a 254-character name with its zero is still a name
    Bytes fits = saved;
    Bytes named { 'd', '_' };
    named.insert (named.end(), 253, 'M');
    named.push_back (0);
    while (named.size() % 4 != 0)
        named.push_back (0);
    named.insert (named.end(), 8, 0);
    fits.insert (fits.end(), named.begin(), named.end());
    EXPECT_EQ (Restore (fits), AAX_SUCCESS);
    EXPECT_EQ (Values(), AsFloats (stateA));
}

TEST_F (DamagedChunks, unknown_tags_are_passed_over_and_the_known_entries_restored)
{
    // An entry of a tag no reader knows keeps no value; reading goes on at its value start, so the
    // entries around it are read as written.
    const Bytes zEntry { 'z', '_', 'N', 'e', 'w', 0, 0, 0 };
    auto insertedAt = [&] (size_t offset, const Bytes& extra)
    {
        Bytes data = saved;
        data.insert (data.begin() + (long) offset, extra.begin(), extra.end());
        return data;
    };

    struct Case { const char* what; Bytes data; };
    const Case cases[] = {
        { "one trailing zero byte", insertedAt (saved.size(), { 0 }) },
        { "four trailing zero bytes", insertedAt (saved.size(), { 0, 0, 0, 0 }) },
        { "a z_ entry before the first", insertedAt (tagOffsets[0], zEntry) },
        { "a z_ entry between two", insertedAt (tagOffsets[2], zEntry) },
        { "a z_ entry after the last", insertedAt (saved.size(), zEntry) },
        { "a tag of one character", insertedAt (tagOffsets[1], { 'q', 0, 0, 0 }) },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Restore (c.data), AAX_SUCCESS) << c.what;
        EXPECT_EQ (Values(), AsFloats (stateA)) << c.what;
    }

    // The entry whose tag is unknown restores nothing; the others are restored. (The values of state
    // A each hold a zero byte early, so the reader is back on the entries right after them.)
    for (char tag : { 'z', 'D', '\x01', 'x' })
    {
        Bytes data = saved;
        data[tagOffsets[1]] = (unsigned char) tag;
        EXPECT_EQ (Restore (data), AAX_SUCCESS) << (int) tag;
        auto expected = AsFloats (stateA);
        expected[1] = (float) stateB[1];
        EXPECT_EQ (Values(), expected) << "tag " << (int) tag;
    }
}

TEST_F (DamagedChunks, missing_marker_applies_nothing)
{
    for (size_t i = 0; i < 4; ++i)
    {
        Bytes bad = saved;
        bad[i] = 2;
        EXPECT_EQ (Restore (bad), AAX_SUCCESS);
        ExpectUnchanged ("marker byte " + std::to_string (i));
    }
}

TEST_F (DamagedChunks, impossible_sizes_apply_nothing)
{
    for (int32_t size : { -1, -4, std::numeric_limits<int32_t>::min() })
    {
        EXPECT_EQ (Restore (saved, size), AAX_ERROR_MALFORMED_CHUNK) << size;
        ExpectUnchanged ("size " + std::to_string (size));
    }

    // Through the host interface the size field is the record's only extent; where the extent is
    // known, a larger size field is refused before anything is read.
    for (int32_t size : { (int32_t) saved.size() + 1, 0x7FFFFFFF })
    {
        Record record = Record::WithData (saved);
        record.Get()->fSize = size;
        AAX_CChunkDataParser parser;
        EXPECT_EQ (parser.ParseChunk (record.Get(), record.Capacity()), AAX_eChunkParseResult_Damaged) << size;
        EXPECT_TRUE (parser.GetEntries().empty());
    }
}

TEST_F (DamagedChunks, values_no_parameter_can_take_apply_nothing)
{
    const double values[] = { std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              1e300, -1e300, 3.5e38 };

    for (size_t entry = 0; entry < valueOffsets.size(); ++entry)
    {
        for (double value : values)
        {
            EXPECT_EQ (Restore (WithValue (entry, value)), AAX_ERROR_MALFORMED_CHUNK) << entry << " " << value;
            ExpectUnchanged ("entry " + std::to_string (entry) + " value " + std::to_string (value));
        }
    }

    // finite values outside 0..1 are taken and settled by the taper
    EXPECT_EQ (Restore (WithValue (2, 7.0)), AAX_SUCCESS);
    EXPECT_EQ (effect.Value ("FlushGain"), 1.0f);
}

TEST (ChunkReader, random_and_mutated_records_are_read_within_their_bounds)
{
    std::mt19937 random (20240517u);   // fixed seed: the run is repeatable
    AAX_CChunkDataParser parser;
    const Bytes seed { 1, 1, 1, 1, 'd', '_', 'G', 0, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0,
                       'r', '_', 'T', 0, 'a', 'b', 0, 0, 's', '_', 'S', 0, 0, 7, 0, 0 };

    for (int round = 0; round < 20000; ++round)
    {
        Bytes data;

        if (round % 2 == 0)
        {
            data = seed;
            const int edits = 1 + (int) (random() % 4);
            for (int e = 0; e < edits; ++e)
                data[random() % data.size()] = (unsigned char) random();
            data.resize (random() % (data.size() + 1));
        }
        else
        {
            data.resize (random() % 64);
            for (auto& byte : data)
                byte = (unsigned char) (random() % 4 == 0 ? random() : "\x01\x01d_rlsf\0"[random() % 9]);
            if (data.size() >= 4 && random() % 2 == 0)
                std::memset (data.data(), 1, 4);
        }

        Record record = Record::WithData (data);
        const auto result = parser.ParseChunk (record.Get());
        ASSERT_TRUE (result == AAX_eChunkParseResult_Whole || result == AAX_eChunkParseResult_NoData
                     || result == AAX_eChunkParseResult_Damaged);

        const auto& entries = parser.GetEntries();
        const bool allKnown = std::none_of (entries.begin(), entries.end(),
                                            [] (const AAX_SChunkValue& e) { return e.mType == AAX_eChunkValueType_Unknown; });

        if (result == AAX_eChunkParseResult_Whole && allKnown)
        {
            // read whole with known entries only means every byte was taken up by an entry: the same
            // entries need exactly as many bytes again, and can be written back
            ASSERT_EQ (parser.ComputeChunkSize(), (int32_t) data.size());
            Record rewritten (data.size());
            ASSERT_EQ (parser.GetChunkData (rewritten.Get()), AAX_SUCCESS);
        }
    }
}
