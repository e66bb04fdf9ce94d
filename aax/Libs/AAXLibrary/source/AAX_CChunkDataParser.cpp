/*
 * Serializes named numeric and text values into a plug-in chunk and reads them back. Add calls
 * collect entries in order; ComputeChunkSize sizes the record, and GetChunkData writes a four-byte
 * marker followed by one entry per value. Each entry is a two-character type tag, the name and a
 * zero, padded to four bytes, then the value in big-endian order, padded to a multiple of four.
 * ParseChunk rebuilds the entry list from a record and keeps the chunk version and the result. The
 * typed getters find entries through FindEntry, whose search resumes after the previous hit, and
 * succeed only when the stored type matches.
 */
#include "AAX_CChunkDataParser.h"

#include "AAX_Assert.h"
#include "AAX_Errors.h"
#include "AAX_Trace.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <limits>
#include <stdexcept>

namespace
{
    // Every record begins with these bytes; a record that is no longer than them, or that does not
    // start with them, parses as NoData.
    constexpr unsigned char kMarker[4] = { 1, 1, 1, 1 };
    constexpr size_t kMaxTagAndNameLength = 255;
    constexpr AAX_Result kChunkWriteFailed = -333;

    // Rounds up to a multiple of four: 5 gives 8, and 8 stays 8. Because every part is padded this
    // way, each entry starts at an offset that is a multiple of four.
    constexpr size_t RoundUp4 (size_t n) { return (n + 3) & ~size_t (3); }

    // Bytes a value takes after its name, padding included. A 16-bit value still takes 4; "abc"
    // takes 4, while "abcd" takes 8 because of its terminating zero.
    size_t ValueSize (const AAX_SChunkValue& entry)
    {
        switch (entry.mType)
        {
            case AAX_eChunkValueType_Float:
            case AAX_eChunkValueType_Int32:
            case AAX_eChunkValueType_Int16:  return 4;
            case AAX_eChunkValueType_Double: return 8;
            case AAX_eChunkValueType_String: return RoundUp4 (entry.mText.Length() + size_t (1));
            default:                         return 0;
        }
    }

    // The parser looks only at the first character of the tag; a null tag makes GetChunkData
    // throw.
    const char* Tag (int32_t type)
    {
        switch (type)
        {
            case AAX_eChunkValueType_Float:  return "f_";
            case AAX_eChunkValueType_Int32:  return "l_";
            case AAX_eChunkValueType_Double: return "d_";
            case AAX_eChunkValueType_Int16:  return "s_";
            case AAX_eChunkValueType_String: return "r_";
            default:                         return nullptr;
        }
    }

    // Writes the most significant byte first, whatever the machine's byte order: 0x0102 with width
    // 2 gives 01 02.
    void WriteBigEndian (unsigned char* target, uint64_t value, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            target[i] = (unsigned char) (value >> (8 * (width - 1 - i)));
    }

    uint64_t ReadBigEndian (const unsigned char* source, size_t width)
    {
        uint64_t value = 0;

        for (size_t i = 0; i < width; ++i)
            value = (value << 8) | source[i];

        return value;
    }

    /** Length of the zero-terminated text at data[position], looking at no more than limit bytes;
        false when no zero lies within them. */
    bool TextLength (const unsigned char* data, size_t position, size_t limit, size_t& length)
    {
        const void* zero = std::memchr (data + position, 0, limit);

        if (zero == nullptr)
            return false;

        length = (size_t) (static_cast<const unsigned char*> (zero) - (data + position));
        return true;
    }

    AAX_CString TextOf (const unsigned char* begin, size_t length)
    {
        return AAX_CString (std::string (reinterpret_cast<const char*> (begin), length).c_str());
    }
}

//==============================================================================
void AAX_CChunkDataParser::Reset()
{
    mEntries.clear();
    mLastFoundIndex = -1;
    mChunkVersion = -1;
}

void AAX_CChunkDataParser::AddInt32 (const char* name, int32_t value)
{
    AAX_SChunkValue entry;
    entry.mType = AAX_eChunkValueType_Int32;
    entry.mName = AAX_CString (name);
    // Sign-extended to 64 bits: -2 becomes all ones except the last bit, is written as FF FF FF
    // FE, and parses back to the same 64-bit value.
    entry.mValue = (uint64_t) (int64_t) value;
    mEntries.push_back (std::move (entry));
}

void AAX_CChunkDataParser::AddDouble (const char* name, double value)
{
    AAX_SChunkValue entry;
    entry.mType = AAX_eChunkValueType_Double;
    entry.mName = AAX_CString (name);
    // The double's bit pattern is kept in the integer field and written as eight big-endian bytes.
    std::memcpy (&entry.mValue, &value, sizeof (value));
    mEntries.push_back (std::move (entry));
}

void AAX_CChunkDataParser::AddString (const char* name, AAX_CString value)
{
    AAX_SChunkValue entry;
    entry.mType = AAX_eChunkValueType_String;
    entry.mName = AAX_CString (name);
    entry.mText = value;
    mEntries.push_back (std::move (entry));
}

int32_t AAX_CChunkDataParser::ComputeChunkSize() const
{
    // Example: an int32 named "gain" and a double named "x" give 4 + (8 + 4) + (4 + 8) = 28 bytes;
    // the +3 below counts the two tag characters and the zero.
    uint64_t total = sizeof (kMarker);

    for (const auto& entry : mEntries)
    {
        total += RoundUp4 (entry.mName.Length() + size_t (3)) + ValueSize (entry);

        // Checked after each entry, so a size beyond what the int32 fSize can hold gives -1, which
        // GetChunkData rejects as smaller than the marker.
        if (total > (uint64_t) std::numeric_limits<int32_t>::max())
            return -1;
    }

    return (int32_t) total;
}

//==============================================================================
AAX_Result AAX_CChunkDataParser::GetChunkData (AAX_SPlugInChunk* chunk) const
{
    try
    {
        const int32_t total = ComputeChunkSize();

        if (total < (int32_t) sizeof (kMarker))
            throw std::out_of_range ("aborting: chunk data will overflow buffer");

        // The caller must supply fData with room for at least total bytes.
        auto* data = reinterpret_cast<unsigned char*> (chunk->fData);
        // Zeroing first supplies every name terminator, all padding and the two spare bytes of a
        // 16-bit value.
        std::memset (data, 0, (size_t) total);
        std::memcpy (data, kMarker, sizeof (kMarker));
        size_t position = sizeof (kMarker);

        for (const auto& entry : mEntries)
        {
            const char* tag = Tag (entry.mType);

            if (tag == nullptr)
                throw std::invalid_argument ("entry without a writable type");

            const size_t nameLength = entry.mName.Length();
            const size_t valueStart = position + RoundUp4 (nameLength + 3);

            // Stops before writing any part of an entry that would pass total.
            if (valueStart + ValueSize (entry) > (size_t) total)
                throw std::out_of_range ("aborting: chunk data will overflow buffer");

            std::memcpy (data + position, tag, 2);
            std::memcpy (data + position + 2, entry.mName.Get(), nameLength);   // zero and padding already there

            switch (entry.mType)
            {
                case AAX_eChunkValueType_Float:
                // Masking keeps the low 32 bits, which is enough to restore a sign-extended int32
                // when it is read back.
                case AAX_eChunkValueType_Int32:  WriteBigEndian (data + valueStart, entry.mValue & 0xffffffffu, 4); break;
                case AAX_eChunkValueType_Int16:  WriteBigEndian (data + valueStart, entry.mValue & 0xffffu, 2); break;
                case AAX_eChunkValueType_Double: WriteBigEndian (data + valueStart, entry.mValue, 8); break;
                case AAX_eChunkValueType_String: std::memcpy (data + valueStart, entry.mText.Get(), entry.mText.Length()); break;
                default: break;
            }

            position = valueStart + ValueSize (entry);
        }

        // fSize is set only on success; after a failure the buffer may hold part of a record.
        chunk->fSize = total;
        return AAX_SUCCESS;
    }
    catch (const std::exception& e)
    {
        // A missing or empty message falls back to fixed text; other thrown types are dropped
        // silently, and both paths return kChunkWriteFailed.
        const char* message = e.what();
        AAX_Trace (AAX_eTracePriority_Failure, "AAX_CChunkDataParser::GetChunkData ERROR: %s",
                   message != nullptr && *message != 0 ? message : "Unknown exception");
    }
    catch (...)
    {
    }

    return kChunkWriteFailed;
}

//==============================================================================
AAX_EChunkParseResult AAX_CChunkDataParser::ParseChunk (const AAX_SPlugInChunk* chunk)
{
    // The chunk's own fSize serves as the capacity, so a negative size parses as Damaged and a
    // zero size as NoData.
    const size_t trusted = chunk != nullptr && chunk->fSize > 0 ? (size_t) chunk->fSize : 0;
    return ParseChunk (chunk, trusted);
}

// Callers that know the real size of fData pass it here, so that an fSize larger than the buffer
// is rejected as Damaged.
AAX_EChunkParseResult AAX_CChunkDataParser::ParseChunk (const AAX_SPlugInChunk* chunk, size_t dataCapacity)
{
    mLastParseResult = Parse (chunk, dataCapacity);
    return mLastParseResult;
}

AAX_EChunkParseResult AAX_CChunkDataParser::Parse (const AAX_SPlugInChunk* chunk, size_t dataCapacity)
{
    // Clears earlier entries; a Damaged result still leaves behind the entries read before the
    // damaged one.
    Reset();

    if (chunk == nullptr)
        return AAX_eChunkParseResult_Damaged;

    // Recorded before the size checks, so NoData and Damaged records still report their version;
    // only a null chunk leaves it at -1.
    mChunkVersion = chunk->fVersion;

    if (chunk->fSize < 0 || (size_t) chunk->fSize > dataCapacity)
        return AAX_eChunkParseResult_Damaged;

    const size_t size = (size_t) chunk->fSize;
    const auto* data = reinterpret_cast<const unsigned char*> (chunk->fData);

    if (size <= sizeof (kMarker) || std::memcmp (data, kMarker, sizeof (kMarker)) != 0)
        return AAX_eChunkParseResult_NoData;

    size_t position = sizeof (kMarker);

    while (position < size)
    {
        // Tag and name: a zero-terminated text of at most 255 characters, wholly inside the data.
        const size_t limit = std::min (size - position, kMaxTagAndNameLength + 1);
        size_t textLength = 0;

        // Fails when the tag and name run longer than 255 characters or are cut off by the end of
        // the data.
        if (! TextLength (data, position, limit, textLength))
            return AAX_eChunkParseResult_Damaged;

        AAX_SChunkValue entry;
        entry.mName = textLength > 2 ? TextOf (data + position + 2, textLength - 2) : AAX_CString();

        // A zero byte, such as padding, gives tag zero and therefore an unknown entry whose value
        // starts four bytes further on.
        const char tag = textLength > 0 ? (char) data[position] : '\0';
        // Example: "l_gain" at position 4 has textLength 6, so its value starts at RoundUp4(11) =
        // 12 and the entry ends at 16.
        const size_t valueStart = RoundUp4 (position + textLength + 1);
        size_t next = valueStart;

        // valueStart is compared first so that size - valueStart cannot wrap around.
        auto valueFits = [&] (size_t width) { return valueStart <= size && width <= size - valueStart; };

        switch (tag)
        {
            case 'd':
                if (! valueFits (8)) return AAX_eChunkParseResult_Damaged;
                entry.mType = AAX_eChunkValueType_Double;
                entry.mValue = ReadBigEndian (data + valueStart, 8);
                next = valueStart + 8;
                break;

            case 'f':
            case 'l':
                if (! valueFits (4)) return AAX_eChunkParseResult_Damaged;
                entry.mType = tag == 'f' ? AAX_eChunkValueType_Float : AAX_eChunkValueType_Int32;
                entry.mValue = ReadBigEndian (data + valueStart, 4);
                // Only 'l' is sign-extended, matching AddInt32; 'f' keeps the raw 32 bits.
                if (tag == 'l')
                    entry.mValue = (uint64_t) (int64_t) (int32_t) (uint32_t) entry.mValue;
                next = valueStart + 4;
                break;

            case 's':
                if (! valueFits (2)) return AAX_eChunkParseResult_Damaged;
                entry.mType = AAX_eChunkValueType_Int16;
                entry.mValue = ReadBigEndian (data + valueStart, 2);
                // Two bytes are read but four are skipped, which is the slot the writer reserves
                // for this type.
                next = valueStart + 4;
                break;

            case 'r':
            {
                size_t length = 0;

                if (valueStart >= size || ! TextLength (data, valueStart, size - valueStart, length))
                    return AAX_eChunkParseResult_Damaged;

                entry.mType = AAX_eChunkValueType_String;
                entry.mText = TextOf (data + valueStart, length);
                next = RoundUp4 (valueStart + length + 1);
                break;
            }

            default:
                // A tag of a later writer (or a zero byte of padding): the entry is kept without a
                // value and reading goes on at its value start, so that the entries around it are
                // still read.
                entry.mType = AAX_eChunkValueType_Unknown;
                break;
        }

        // An entry must move reading on, and its value with its padding must lie inside the data
        // (a record cut inside the padding of its last entry is cut all the same). An unknown tag
        // only moves to its value start, which may lie past the end.
        if (next <= position || (entry.mType != AAX_eChunkValueType_Unknown && next > size))
            return AAX_eChunkParseResult_Damaged;

        mEntries.push_back (std::move (entry));
        position = next;
    }

    return AAX_eChunkParseResult_Whole;
}

//==============================================================================
int32_t AAX_CChunkDataParser::FindEntry (const AAX_CString& name)
{
    const int32_t count = (int32_t) mEntries.size();

    // A cursor on the last entry restarts the search at the first entry.
    if (mLastFoundIndex >= count - 1)
        mLastFoundIndex = -1;

    auto matches = [&] (int32_t i)
    {
        const AAX_CString& own = mEntries[(size_t) i].mName;
        return own.Length() == name.Length() && std::memcmp (own.Get(), name.Get(), own.Length()) == 0;
    };

    // The search resumes after the last hit and wraps around, so duplicate names come back in
    // turn: two entries named "a" give 0, 1, then 0 again.
    for (int32_t i = mLastFoundIndex + 1; i < count; ++i)
        if (matches (i))
            return mLastFoundIndex = i;

    for (int32_t i = 0; i <= mLastFoundIndex && i < count; ++i)
        if (matches (i))
            return mLastFoundIndex = i;

    return -1;
}

bool AAX_CChunkDataParser::GetInt32 (const char* name, int32_t* out)
{
    const int32_t index = FindEntry (AAX_CString (name));

    // The cursor has already moved even when the type does not match; in that case the output is
    // left untouched.
    if (index < 0 || mEntries[(size_t) index].mType != AAX_eChunkValueType_Int32)
        return false;

    *out = (int32_t) (uint32_t) (mEntries[(size_t) index].mValue & 0xffffffffu);
    return true;
}

bool AAX_CChunkDataParser::GetDouble (const char* name, double* out)
{
    const int32_t index = FindEntry (AAX_CString (name));

    if (index < 0 || mEntries[(size_t) index].mType != AAX_eChunkValueType_Double)
        return false;

    // Restores the bit pattern stored by AddDouble or read from a 'd' entry.
    std::memcpy (out, &mEntries[(size_t) index].mValue, sizeof (double));
    return true;
}

bool AAX_CChunkDataParser::GetString (const char* name, AAX_IString* out)
{
    const int32_t index = FindEntry (AAX_CString (name));

    if (index < 0 || mEntries[(size_t) index].mType != AAX_eChunkValueType_String)
        return false;

    out->Set (mEntries[(size_t) index].mText.Get());
    return true;
}
