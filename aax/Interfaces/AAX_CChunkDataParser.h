// The typed key/value format of the library's own state chunk ('elck', "Complete Controls State").
//
// Data area (offsets from its start, values most significant byte first):
//   01 01 01 01                       marker
//   then per entry, starting at a multiple of 4:
//     tag (2 chars: "f_" float, "l_" int32, "d_" double, "s_" int16, "r_" text), name, 00,
//     zero padding to a multiple of 4, value:
//       float / int32: 4 bytes; double: 8 bytes; int16: 2 bytes + 2 zero bytes;
//       text: its bytes, 00, zero padding to a multiple of 4.
//   Nothing follows the last entry.
#pragma once

#include "AAX.h"
#include "AAX_CString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/** Type of one chunk entry. 0 marks an entry read with a tag that is none of the others. */
enum AAX_EChunkValueType : int32_t
{
    AAX_eChunkValueType_Unknown = 0,
    AAX_eChunkValueType_Float   = 1,
    AAX_eChunkValueType_Int32   = 2,
    AAX_eChunkValueType_Double  = 3,
    AAX_eChunkValueType_Int16   = 4,
    AAX_eChunkValueType_String  = 5
};

/** How far ParseChunk got with a record. */
enum AAX_EChunkParseResult : int32_t
{
    /** Every byte of the data area was read as entries (an entry with a tag of no known type is
        kept without a value). */
    AAX_eChunkParseResult_Whole   = 0,
    /** No entries: the data area is 4 bytes or less, or does not begin with the marker. */
    AAX_eChunkParseResult_NoData  = 1,
    /** The record could not be read whole: a size that is negative or beyond the record, a text
        without its terminating zero, or a value running past the end. Whatever entries were read are
        kept, but they are not the record's content. */
    AAX_eChunkParseResult_Damaged = 2
};

/** One entry: type, name and value (an int32 sign-extended, a float's bits in the low half, an
    int16 in the low 16 bits, or a double's bits); the text of a text entry. */
struct AAX_SChunkValue
{
    int32_t mType = AAX_eChunkValueType_Unknown;
    AAX_CString mName;
    uint64_t mValue = 0;
    AAX_CString mText;
};

/** Builds, sizes, writes and reads the typed chunk. Not thread-safe: its owner serialises access. */
class AAX_CChunkDataParser
{
public:
    AAX_CChunkDataParser() = default;
    virtual ~AAX_CChunkDataParser() = default;

    /** Empties the entries; the version becomes -1. */
    void Reset();

    void AddInt32 (const char* name, int32_t value);
    void AddDouble (const char* name, double value);
    void AddString (const char* name, AAX_CString value);

    /** Size of the data area the entries need: 4 + the sum over entries of roundup4(name + 3) +
        value size. -1 when that exceeds the int32 range. */
    int32_t ComputeChunkSize() const;

    /** Writes the data area and the size field of chunk, whose data area must hold
        ComputeChunkSize() bytes. Nothing is ever written past that size; an entry that would pass
        it, or an unwritable entry, is traced and answered with -333, leaving the size field as it
        was. */
    AAX_Result GetChunkData (AAX_SPlugInChunk* chunk) const;

    /** Replaces the entries with those read from chunk, trusting its size field for the extent of
        the data area (the host allocated the record with it). */
    AAX_EChunkParseResult ParseChunk (const AAX_SPlugInChunk* chunk);

    /** As above, where the data area is known to hold at most dataCapacity bytes: a size field
        beyond that is damage, and nothing past it is read. */
    AAX_EChunkParseResult ParseChunk (const AAX_SPlugInChunk* chunk, size_t dataCapacity);

    /** Index of the entry named name, or -1. The search resumes after the last hit and wraps, so
        reading entries in the order they were written costs one comparison each. */
    int32_t FindEntry (const AAX_CString& name);

    /** Value of the entry named name (null counts as empty) when it has the getter's type; false and
        out untouched otherwise. */
    bool GetInt32 (const char* name, int32_t* out);
    bool GetDouble (const char* name, double* out);
    bool GetString (const char* name, AAX_IString* out);

    int32_t GetChunkVersion() const                       { return mChunkVersion; }
    const std::vector<AAX_SChunkValue>& GetEntries() const { return mEntries; }
    AAX_EChunkParseResult GetLastParseResult() const      { return mLastParseResult; }

private:
    AAX_EChunkParseResult Parse (const AAX_SPlugInChunk* chunk, size_t dataCapacity);

    int32_t mLastFoundIndex = -1;
    int32_t mChunkVersion = -1;
    std::vector<AAX_SChunkValue> mEntries;
    AAX_EChunkParseResult mLastParseResult = AAX_eChunkParseResult_NoData;
};
