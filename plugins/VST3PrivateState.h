// The few bytes the framework's VST3 client appends to the plug-in's state for itself: the host bypass,
// written as a small binary value tree ("JUCEPrivateData" with one property "Bypass"). The client's own
// reader of that tree trusts the counts in it (a claimed number of children is allocated before
// anything is read), so the client is built to read it here instead, within the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorn2::vst3
{
/** Reads what the framework's binary value-tree writer writes for the client's private data and says
    whether it holds "Bypass" switched on. Anything else, or anything that runs past `size`, is read as
    not bypassed, the value a state without that data has. */
inline bool bypassFromPrivateState (const void* data, int size) noexcept
{
    if (data == nullptr || size <= 0)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto* const end = bytes + size;

    // A zero-terminated text, wholly inside the bytes.
    const auto readText = [&] (const char*& text) -> bool
    {
        const auto* terminator = static_cast<const unsigned char*> (std::memchr (bytes, 0, (size_t) (end - bytes)));

        if (terminator == nullptr)
            return false;

        text = reinterpret_cast<const char*> (bytes);
        bytes = terminator + 1;
        return true;
    };

    // The writer's compressed integer: a count byte (top bit: negative) and up to four little-endian bytes.
    const auto readCount = [&] (std::uint32_t& value) -> bool
    {
        if (bytes == end)
            return false;

        const auto countByte = *bytes++;
        const auto numBytes = countByte & 0x7fu;

        if ((countByte & 0x80u) != 0 || numBytes > 4 || (size_t) (end - bytes) < numBytes)
            return false;

        value = 0;

        for (unsigned i = 0; i < numBytes; ++i)
            value |= (std::uint32_t) bytes[i] << (8 * i);

        bytes += numBytes;
        return true;
    };

    const char* type = nullptr;
    std::uint32_t numProperties = 0;

    if (! readText (type) || std::strcmp (type, "JUCEPrivateData") != 0 || ! readCount (numProperties))
        return false;

    bool bypassed = false;

    for (std::uint32_t i = 0; i < numProperties; ++i)
    {
        const char* name = nullptr;
        std::uint32_t valueBytes = 0;

        // Each value: its length, then a type marker and what the type needs.
        if (! readText (name) || ! readCount (valueBytes) || valueBytes == 0 || (size_t) (end - bytes) < valueBytes)
            return false;

        constexpr unsigned char boolTrue = 2, boolFalse = 3;

        if (std::strcmp (name, "Bypass") == 0)
        {
            if (valueBytes != 1 || (bytes[0] != boolTrue && bytes[0] != boolFalse))
                return false;

            bypassed = bytes[0] == boolTrue;
        }

        bytes += valueBytes;
    }

    return bypassed;
}
} // namespace vorn2::vst3
