// Chunk records in memory of exactly the size they claim, so that AddressSanitizer catches any read
// or write past the data area.
#pragma once

#include "AAX.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace chunktest
{
    constexpr size_t kHeaderSize = offsetof (AAX_SPlugInChunk, fData);

    class Record
    {
    public:
        /** A record whose data area holds exactly dataBytes bytes. */
        explicit Record (size_t dataBytes)
            : mCapacity (dataBytes), mMemory (new unsigned char[kHeaderSize + dataBytes])
        {
            std::memset (mMemory.get(), 0, kHeaderSize + dataBytes);
            Get()->fSize = (int32_t) dataBytes;
        }

        /** A record holding these data bytes, with a size field that says so. */
        static Record WithData (const std::vector<unsigned char>& data, AAX_CTypeID type = 0x656C636B)
        {
            Record record (data.size());
            if (! data.empty())
                std::memcpy (record.Data(), data.data(), data.size());
            record.Get()->fChunkID = type;
            return record;
        }

        AAX_SPlugInChunk* Get() const         { return reinterpret_cast<AAX_SPlugInChunk*> (mMemory.get()); }
        unsigned char* Data() const           { return mMemory.get() + kHeaderSize; }
        size_t Capacity() const               { return mCapacity; }

        std::vector<unsigned char> Bytes() const
        {
            const size_t n = Get()->fSize > 0 ? std::min ((size_t) Get()->fSize, mCapacity) : 0;
            return std::vector<unsigned char> (Data(), Data() + n);
        }

    private:
        size_t mCapacity;
        std::unique_ptr<unsigned char[]> mMemory;
    };
}
