// libFuzzer entry for the chunk reader. Each input is one chunk record from a saved project:
//   first byte even: the rest is the data area, and the size field says so;
//   first byte odd:  the next 4 bytes are the size field (any value), the rest is the data area.
// The record's memory ends exactly at the data area, so AddressSanitizer sees any read past it.
// A record read whole with known entries only must need exactly its own size again and be writable
// back. (An entry of an unknown tag has no value to write back.)
#include "AAX_CChunkDataParser.h"
#include "AAX_Errors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* input, size_t length)
{
    if (length == 0)
        return 0;

    const bool explicitSize = (input[0] & 1) != 0;
    size_t offset = 1;
    int32_t sizeField = 0;

    if (explicitSize)
    {
        if (length < 5)
            return 0;
        std::memcpy (&sizeField, input + 1, sizeof (sizeField));
        offset = 5;
    }

    const size_t dataBytes = length - offset;
    const size_t header = offsetof (AAX_SPlugInChunk, fData);
    std::unique_ptr<unsigned char[]> memory (new unsigned char[header + dataBytes]);
    std::memset (memory.get(), 0, header);
    if (dataBytes > 0)
        std::memcpy (memory.get() + header, input + offset, dataBytes);

    auto* record = reinterpret_cast<AAX_SPlugInChunk*> (memory.get());
    record->fSize = explicitSize ? sizeField : (int32_t) dataBytes;

    AAX_CChunkDataParser parser;
    const auto result = explicitSize ? parser.ParseChunk (record, dataBytes) : parser.ParseChunk (record);

    // every getter on every name read
    for (const auto& entry : parser.GetEntries())
    {
        int32_t asInt = 0;
        double asDouble = 0;
        AAX_CString asText;
        parser.GetInt32 (entry.mName.Get(), &asInt);
        parser.GetDouble (entry.mName.Get(), &asDouble);
        parser.GetString (entry.mName.Get(), &asText);
    }

    bool allKnown = true;
    for (const auto& entry : parser.GetEntries())
        allKnown = allKnown && entry.mType != AAX_eChunkValueType_Unknown;

    if (result == AAX_eChunkParseResult_Whole && allKnown)
    {
        const int32_t size = parser.ComputeChunkSize();

        if (size != record->fSize)
            std::abort();

        std::unique_ptr<unsigned char[]> out (new unsigned char[header + (size_t) size]);
        if (parser.GetChunkData (reinterpret_cast<AAX_SPlugInChunk*> (out.get())) != AAX_SUCCESS)
            std::abort();
    }

    return 0;
}
