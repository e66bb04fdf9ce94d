#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace vorn2::cli
{
class OutputDestination;

enum class AudioFileFormat
{
    wav,    // RIFF WAVE, RF64 once the audio passes what RIFF sizes can hold
    aiff    // AIFF-C holding 32-bit float
};

/** The format an output's name asks for: no extension, .wav or .wave write WAV; .aif or .aiff write
    AIFF (letter case aside). Any other extension is a UsageError. */
AudioFileFormat audioFileFormatFor (const juce::File& output);

/** Throws UsageError when `frames` of `channels` 32-bit samples do not fit in the format (AIFF sizes
    are 32-bit; WAV switches to RF64 and holds anything a file can). */
void checkFormatHolds (AudioFileFormat format, const juce::File& output, int channels, int64_t frames);

/** Writes 32-bit float audio whose length is known before it starts, straight through to its
    destination: the header goes first and is never revisited, so a FIFO or a device takes the same
    bytes as a file. A WAV below 4 GB is byte for byte what the framework's WAV writer makes. */
class AudioFileWriter
{
public:
    AudioFileWriter (OutputDestination& destination, AudioFileFormat format, int channels, double sampleRate, int64_t frames);

    /** Appends numSamples frames; throws RunError when that would pass the announced length. */
    void write (const float* const* channels, int numSamples);

    /** Checks that exactly the announced frames came; the destination is committed by its owner. */
    void finish();

    /** The largest magnitude written so far. */
    float peak() const noexcept { return largest; }

    /** The header alone, for checks of its layout. */
    static std::vector<uint8_t> header (AudioFileFormat format, int channels, double sampleRate, int64_t frames);

private:
    OutputDestination& destination;
    AudioFileFormat format;
    int channels;
    int64_t framesAnnounced, framesWritten = 0;
    std::vector<uint8_t> interleaved;
    float largest = 0.0f;
};
} // namespace vorn2::cli
