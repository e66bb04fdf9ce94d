// The check of an LV2 host's state text before the framework decodes it: never reads past the text,
// and whatever it lets through decodes into at most the largest state, of exactly the length it names.
#include "LV2StateText.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The bytes in a buffer of their own size, so that a read past them is a finding.
    const std::string text (reinterpret_cast<const char*> (data), size);
    auto* copy = static_cast<char*> (std::malloc (size == 0 ? 1 : size));
    if (size > 0)
        std::memcpy (copy, text.data(), size);

    if (vorn2::plugins::isWellFormedStateText (copy, size))
    {
        const auto dot = text.find ('.');
        const auto length = std::stoull (text.substr (0, dot));
        if (length == 0 || length > vorn2::plugins::largestStateBytes())
            std::abort();

        juce::MemoryBlock block;
        const auto end = text.find ('\0');
        block.fromBase64Encoding (juce::String (text.substr (0, end == std::string::npos ? text.size() : end)));
        if (block.getSize() != length)
            std::abort();
    }

    std::free (copy);
    return 0;
}
