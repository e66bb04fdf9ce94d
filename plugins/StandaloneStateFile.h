#pragma once

#include "OutsideXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <optional>

/** The standalone application's "Load a saved state...": a file the user picked, which may be anything
    (a FIFO, a device, a huge file), read through the checked reader of small regular files. */
namespace StandaloneStateFile
{
/** The largest state the processor's reader takes, as a file: the header (magic and length), the
    largest text and the closing zero byte. */
constexpr size_t maxBytes = 8 + OutsideXml::maxTextBytes + 1;

/** Hands the content of `file` to `processor`'s own state reader when it is a regular file of at most
    `maxBytes`, read once and never waiting on a FIFO or a device. Nothing when it was handed over;
    otherwise why it was not ("it is a folder"), and the processor is left as it was. */
std::optional<juce::String> load (juce::AudioProcessor& processor, const juce::File& file);
} // namespace StandaloneStateFile
