// The typed chunk format: sizes, the exact bytes written, and reading them back.
#include "AAX_CChunkDataParser.h"
#include "AAX_Errors.h"

#include "test_chunk_record.h"
#include "test_effect_fakehost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using Bytes = std::vector<unsigned char>;
using chunktest::Record;

namespace
{
    // Every data area the writer makes starts with these four bytes; without them a parse yields
    // no entries.
    const Bytes kMarker { 1, 1, 1, 1 };

    Bytes Concat (std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    }

    /** The bytes of one data area written from parser, through a record of exactly the computed size. */
    Bytes Write (const AAX_CChunkDataParser& parser)
    {
        const int32_t size = parser.ComputeChunkSize();
        Record record ((size_t) size);
        // fSize starts at -7 so the check below shows that GetChunkData writes the size itself.
        record.Get()->fSize = -7;
        EXPECT_EQ (parser.GetChunkData (record.Get()), AAX_SUCCESS);
        EXPECT_EQ (record.Get()->fSize, size);
        return record.Bytes();
    }

    // "l_Steps" -2, "d_Gain" 0.5, "r_T" "ab", "f_F" 1.5, "s_S" 7
    const Bytes kIntEntry    { 'l', '_', 'S', 't', 'e', 'p', 's', 0,   0xFF, 0xFF, 0xFF, 0xFE };
    // Tag, name and zero are padded to four bytes before the value, here 2 + 4 + 1 = 7 padded to
    // 8. The eight value bytes run most significant first, as in kIntEntry.
    const Bytes kDoubleEntry { 'd', '_', 'G', 'a', 'i', 'n', 0, 0,     0x3F, 0xE0, 0, 0, 0, 0, 0, 0 };
    // A text value is its characters, a zero, then padding to four: "ab" takes 2 + 1 + 1 = 4
    // bytes.
    const Bytes kTextEntry   { 'r', '_', 'T', 0,                       'a', 'b', 0, 0 };
    // A float value takes four bytes.
    const Bytes kFloatEntry  { 'f', '_', 'F', 0,                       0x3F, 0xC0, 0, 0 };
    // A short value takes two bytes, and two zeros of padding keep the next entry on a four-byte
    // boundary.
    const Bytes kShortEntry  { 's', '_', 'S', 0,                       0x00, 0x07, 0, 0 };
}

TEST (ChunkFormat, sizes_count_marker_names_padding_and_values)
{
    AAX_CChunkDataParser parser;
    // An empty parser still writes the marker.
    EXPECT_EQ (parser.ComputeChunkSize(), 4);

    parser.AddDouble ("G", 0.5);
    EXPECT_EQ (parser.ComputeChunkSize(), 16);   // 4 + (d _ G 0) + 8

    parser.Reset();
    // 4 for the marker, 4 for r, _, T and zero, and 4 for "ab" with its zero and pad, giving 12.
    parser.AddString ("T", AAX_CString ("ab"));
    EXPECT_EQ (parser.ComputeChunkSize(), 12);

    parser.Reset();
    parser.AddInt32 ("Steps", 3);                  // tag + 5 + zero = 8, no padding
    parser.AddString ("Text", AAX_CString (""));   // 8 + 4
    EXPECT_EQ (parser.ComputeChunkSize(), 4 + 12 + 12);
}

TEST (ChunkFormat, golden_bytes_of_every_kind_the_writer_makes)
{
    AAX_CChunkDataParser parser;
    parser.AddInt32 ("Steps", -2);
    parser.AddDouble ("Gain", 0.5);
    parser.AddString ("T", AAX_CString ("ab"));

    // Entries follow the marker in the order they were added.
    EXPECT_EQ (Write (parser), Concat ({ kMarker, kIntEntry, kDoubleEntry, kTextEntry }));
}

TEST (ChunkFormat, the_documented_single_double_entry)
{
    AAX_CChunkDataParser parser;
    parser.AddDouble ("Gain", 0.5);
    // kMarker followed by kDoubleEntry, written out byte by byte.
    EXPECT_EQ (Write (parser), (Bytes { 1, 1, 1, 1, 0x64, 0x5F, 0x47, 0x61, 0x69, 0x6E, 0, 0,
                                        0x3F, 0xE0, 0, 0, 0, 0, 0, 0 }));
}

TEST (ChunkFormat, every_entry_kind_reads_back_and_rewrites_to_the_same_bytes)
{
    const Bytes data = Concat ({ kMarker, kIntEntry, kDoubleEntry, kTextEntry, kFloatEntry, kShortEntry });
    Record record = Record::WithData (data);
    // The version sits in the record header, not in the data, and ParseChunk hands it to
    // GetChunkVersion.
    record.Get()->fVersion = 7;

    AAX_CChunkDataParser parser;
    // ASSERT stops the test here, before the entries are indexed.
    ASSERT_EQ (parser.ParseChunk (record.Get()), AAX_eChunkParseResult_Whole);
    EXPECT_EQ (parser.GetChunkVersion(), 7);

    const auto& entries = parser.GetEntries();
    ASSERT_EQ (entries.size(), 5u);
    EXPECT_EQ (entries[0].mType, AAX_eChunkValueType_Int32);
    EXPECT_EQ (entries[1].mType, AAX_eChunkValueType_Double);
    EXPECT_EQ (entries[2].mType, AAX_eChunkValueType_String);
    EXPECT_EQ (entries[3].mType, AAX_eChunkValueType_Float);
    EXPECT_EQ (entries[4].mType, AAX_eChunkValueType_Int16);
    EXPECT_STREQ (entries[3].mName.Get(), "F");

    float floatValue = 0;
    // A float entry keeps its raw 32 bits in mValue; memcpy turns them back into 1.5f.
    const uint32_t floatBits = (uint32_t) entries[3].mValue;
    std::memcpy (&floatValue, &floatBits, sizeof (floatValue));
    EXPECT_EQ (floatValue, 1.5f);
    // A short entry keeps the number itself.
    EXPECT_EQ (entries[4].mValue, 7u);

    int32_t steps = 0;
    double gain = 0;
    AAX_CString text;
    EXPECT_TRUE (parser.GetInt32 ("Steps", &steps));
    EXPECT_EQ (steps, -2);
    EXPECT_TRUE (parser.GetDouble ("Gain", &gain));
    EXPECT_EQ (gain, 0.5);
    EXPECT_TRUE (parser.GetString ("T", &text));
    EXPECT_STREQ (text.Get(), "ab");

    // Reading and rewriting all five kinds gives the same size and the same bytes.
    EXPECT_EQ (parser.ComputeChunkSize(), (int32_t) data.size());
    EXPECT_EQ (Write (parser), data);
}

TEST (ChunkFormat, getters_answer_only_for_their_own_type)
{
    AAX_CChunkDataParser parser;
    parser.AddInt32 ("X", 5);
    parser.AddDouble ("Y", 2.0);

    double asDouble = -1;
    int32_t asInt = -1;
    AAX_CString asText ("kept");
    // The first three names exist only under another type, and Z does not exist at all; every
    // failure leaves its output untouched.
    EXPECT_FALSE (parser.GetDouble ("X", &asDouble));
    EXPECT_FALSE (parser.GetInt32 ("Y", &asInt));
    EXPECT_FALSE (parser.GetString ("X", &asText));
    EXPECT_FALSE (parser.GetDouble ("Z", &asDouble));
    EXPECT_EQ (asDouble, -1);
    EXPECT_EQ (asInt, -1);
    EXPECT_STREQ (asText.Get(), "kept");

    parser.AddDouble (nullptr, 9.0);   // a null name is the empty name
    EXPECT_TRUE (parser.GetDouble (nullptr, &asDouble));
    EXPECT_EQ (asDouble, 9.0);
}

TEST (ChunkFormat, search_resumes_after_the_last_hit_and_wraps)
{
    AAX_CChunkDataParser parser;
    for (const char* name : { "A", "B", "C", "D" })
        parser.AddInt32 (name, 1);

    EXPECT_EQ (parser.FindEntry (AAX_CString ("A")), 0);
    EXPECT_EQ (parser.FindEntry (AAX_CString ("B")), 1);
    EXPECT_EQ (parser.FindEntry (AAX_CString ("C")), 2);
    EXPECT_EQ (parser.FindEntry (AAX_CString ("D")), 3);
    EXPECT_EQ (parser.FindEntry (AAX_CString ("A")), 0);
    // Each search starts after the previous hit. After C at 2, the search for B runs past D and
    // wraps to index 0.
    EXPECT_EQ (parser.FindEntry (AAX_CString ("C")), 2);
    EXPECT_EQ (parser.FindEntry (AAX_CString ("B")), 1);   // wraps round
    // Names not present give -1, and matching is case-sensitive, so b does not find B.
    EXPECT_EQ (parser.FindEntry (AAX_CString ("E")), -1);
    EXPECT_EQ (parser.FindEntry (AAX_CString ("b")), -1);
}

TEST (ChunkFormat, text_entry_reading_continues_right_after_its_pad_byte)
{
    // The double after the text can be read only if the reader skips exactly the text's four value
    // bytes.
    Record record = Record::WithData (Concat ({ kMarker, kTextEntry, kDoubleEntry }));
    AAX_CChunkDataParser parser;
    ASSERT_EQ (parser.ParseChunk (record.Get()), AAX_eChunkParseResult_Whole);
    double gain = 0;
    EXPECT_TRUE (parser.GetDouble ("Gain", &gain));
    EXPECT_EQ (gain, 0.5);
}

TEST (ChunkFormat, four_bytes_or_no_marker_give_no_entries)
{
    AAX_CChunkDataParser parser;
    Record markerOnly = Record::WithData (kMarker);
    // A marker with nothing after it reports NoData, not Whole.
    EXPECT_EQ (parser.ParseChunk (markerOnly.Get()), AAX_eChunkParseResult_NoData);
    EXPECT_TRUE (parser.GetEntries().empty());

    Bytes noMarker = Concat ({ kMarker, kDoubleEntry });
    // One changed marker byte makes the whole area NoData, even though a complete entry follows.
    noMarker[2] = 0;
    Record record = Record::WithData (noMarker);
    EXPECT_EQ (parser.ParseChunk (record.Get()), AAX_eChunkParseResult_NoData);
    EXPECT_TRUE (parser.GetEntries().empty());

    Record full = Record::WithData (Concat ({ kMarker, kDoubleEntry }));
    // fSize 4 hides the entry that is present in memory, so only the marker is seen.
    full.Get()->fSize = 4;
    EXPECT_EQ (parser.ParseChunk (full.Get()), AAX_eChunkParseResult_NoData);
    EXPECT_TRUE (parser.GetEntries().empty());
}

TEST (ChunkFormat, tags_are_known_by_their_first_character)
{
    Bytes oddSecond = Concat ({ kMarker, kDoubleEntry });
    // Only the tag's first character decides the type; the second is not checked.
    oddSecond[5] = '?';   // "d?Gain"
    Record record = Record::WithData (oddSecond);
    AAX_CChunkDataParser parser;
    ASSERT_EQ (parser.ParseChunk (record.Get()), AAX_eChunkParseResult_Whole);
    ASSERT_EQ (parser.GetEntries().size(), 1u);
    EXPECT_EQ (parser.GetEntries()[0].mType, AAX_eChunkValueType_Double);
}

TEST (ChunkFormat, unknown_tag_keeps_an_empty_entry_and_reading_goes_on)
{
    // "z_Zed" then an int32 entry; reading goes on at the value start of the unknown entry, which
    // here is exactly where the next entry begins.
    const Bytes data = Concat ({ kMarker, Bytes { 'z', '_', 'Z', 'e', 'd', 0, 0, 0 }, kIntEntry });
    Record record = Record::WithData (data);
    AAX_CChunkDataParser parser;

    // The z entry is kept as Unknown with its name, and the int entry after it is still read.
    EXPECT_EQ (parser.ParseChunk (record.Get()), AAX_eChunkParseResult_Whole);
    ASSERT_EQ (parser.GetEntries().size(), 2u);
    EXPECT_EQ (parser.GetEntries()[0].mType, AAX_eChunkValueType_Unknown);
    EXPECT_STREQ (parser.GetEntries()[0].mName.Get(), "Zed");
    int32_t steps = 0;
    EXPECT_TRUE (parser.GetInt32 ("Steps", &steps));
    EXPECT_EQ (steps, -2);

    // such an entry cannot be written back: traced, -333, the size field left alone
    fakehost::ScopedHostServices services;
    Record out ((size_t) parser.ComputeChunkSize());
    out.Get()->fSize = 1234;
    // An Unknown entry has no writable form, so GetChunkData returns -333 and leaves fSize at
    // 1234.
    EXPECT_EQ (parser.GetChunkData (out.Get()), -333);
    EXPECT_EQ (out.Get()->fSize, 1234);
    EXPECT_EQ (services.log.Take(), (std::vector<std::string> {
        "trace 8000000 AAX_CChunkDataParser::GetChunkData ERROR: entry without a writable type" }));
}

TEST (ChunkFormat, size_beyond_the_known_record_is_damage)
{
    Record record = Record::WithData (Concat ({ kMarker, kDoubleEntry }));
    // A size larger than the capacity passed as the second argument is Damaged, and no entries are
    // kept.
    record.Get()->fSize = 0x7FFFFFFF;
    AAX_CChunkDataParser parser;
    EXPECT_EQ (parser.ParseChunk (record.Get(), record.Capacity()), AAX_eChunkParseResult_Damaged);
    EXPECT_TRUE (parser.GetEntries().empty());

    // A negative size and a null record are both Damaged, even with no capacity given.
    record.Get()->fSize = -20;
    EXPECT_EQ (parser.ParseChunk (record.Get()), AAX_eChunkParseResult_Damaged);
    EXPECT_EQ (parser.ParseChunk (nullptr), AAX_eChunkParseResult_Damaged);
}
