// The check of the standalone application's settings file: never reads past the text; whatever it lets
// through is safe for what the framework's standalone holder does with it (its XML parser on the device
// set-up, its base64 decoder on the state), and saves into a text that reads back to the same values.
#include "StandaloneSettings.h"

#include "LV2StateText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The bytes in a buffer of their own size, so that a read past them is a finding.
    auto* copy = static_cast<char*> (std::malloc (size == 0 ? 1 : size));
    if (size > 0)
        std::memcpy (copy, data, size);

    if (const auto values = StandaloneSettings::readText (copy, size))
    {
        const auto setup = (*values)["audioSetup"];
        if (setup.isNotEmpty())
        {
            const auto xml = juce::parseXML (setup);
            if (xml == nullptr)
                std::abort();
            (void) xml->getStringAttribute ("deviceType");
            (void) xml->getDoubleAttribute ("audioDeviceRate");
        }

        const auto stateText = (*values)["filterState"];
        if (stateText.isNotEmpty())
        {
            juce::MemoryBlock state;
            if (! state.fromBase64Encoding (stateText) || state.getSize() == 0
                || state.getSize() > vorn2::plugins::largestStateBytes())
                std::abort();
        }

        // What the application saves reads back, to the same values.
        const auto text = StandaloneSettings::writeText (*values);
        const auto again = StandaloneSettings::readText (text.data(), text.size());
        if (! again.has_value() || *again != *values)
            std::abort();
    }

    std::free (copy);
    return 0;
}
