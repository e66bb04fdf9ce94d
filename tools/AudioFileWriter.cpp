#include "AudioFileWriter.h"

#include "CommandLine.h"
#include "OutputDestination.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vorn2::cli
{
namespace
{
constexpr int bytesPerSample = 4;

struct Bytes
{
    std::vector<uint8_t> out;

    Bytes& text (const char* four) { out.insert (out.end(), four, four + 4); return *this; }
    Bytes& le16 (uint32_t v) { for (int i = 0; i < 2; ++i) out.push_back ((uint8_t) (v >> (8 * i))); return *this; }
    Bytes& le32 (uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back ((uint8_t) (v >> (8 * i))); return *this; }
    Bytes& le64 (uint64_t v) { for (int i = 0; i < 8; ++i) out.push_back ((uint8_t) (v >> (8 * i))); return *this; }
    Bytes& be16 (uint32_t v) { for (int i = 1; i >= 0; --i) out.push_back ((uint8_t) (v >> (8 * i))); return *this; }
    Bytes& be32 (uint32_t v) { for (int i = 3; i >= 0; --i) out.push_back ((uint8_t) (v >> (8 * i))); return *this; }
    Bytes& be64 (uint64_t v) { for (int i = 7; i >= 0; --i) out.push_back ((uint8_t) (v >> (8 * i))); return *this; }
    Bytes& zeros (size_t n) { out.insert (out.end(), n, 0); return *this; }
};

// What the WAV header takes beyond the audio: RIFF and WAVE, a 52-byte JUNK chunk (room for the RF64
// size chunk, as the framework's writer leaves), the 16-byte format chunk and the data chunk's header.
constexpr uint64_t wavHeaderBytes = 12 + 60 + 24 + 8;
constexpr uint64_t largestRiffSize = 0xffffffffu;

// FORM and AIFC, the version chunk, the format chunk with its compression name, the sound-data chunk's
// header with its offset and block size.
constexpr char floatCompressionName[] = "32-bit floating point";
constexpr uint64_t aiffHeaderBytes = 12 + 12 + (8 + 22 + sizeof (floatCompressionName)) + 16;

uint64_t audioBytes (int channels, int64_t frames) { return (uint64_t) frames * (uint64_t) channels * bytesPerSample; }

std::vector<uint8_t> wavHeader (int channels, double sampleRate, int64_t frames)
{
    const auto data = audioBytes (channels, frames);
    const auto bytesPerFrame = (uint32_t) (channels * bytesPerSample);
    Bytes b;

    // The same bytes as the framework's writer below 4 GB; past that, RF64 with the true sizes (the
    // framework's writer wraps the RIFF size for the last 96 bytes below 4 GB and counts no frames).
    if (wavHeaderBytes - 8 + data <= largestRiffSize)
    {
        b.text ("RIFF").le32 ((uint32_t) (wavHeaderBytes - 8 + data)).text ("WAVE");
        b.text ("JUNK").le32 (52).zeros (52);
    }
    else
    {
        b.text ("RF64").le32 (0xffffffffu).text ("WAVE");
        b.text ("ds64").le32 (28).le64 (wavHeaderBytes - 8 - 24 + data).le64 (data).le64 ((uint64_t) frames).le32 (0);
    }

    b.text ("fmt ").le32 (16).le16 (3 /* IEEE float */).le16 ((uint32_t) channels);
    b.le32 ((uint32_t) (int) sampleRate).le32 ((uint32_t) (int) ((double) bytesPerFrame * sampleRate));
    b.le16 (bytesPerFrame).le16 (8 * bytesPerSample);
    b.text ("data").le32 (data <= largestRiffSize - (wavHeaderBytes - 8) ? (uint32_t) data : 0xffffffffu);
    return b.out;
}

/** An IEEE 754 80-bit extended number, as AIFF keeps its sample rate. */
void appendExtended (Bytes& b, double value)
{
    int exponent = 0;
    const double mantissa = std::frexp (value, &exponent);   // value = mantissa * 2^exponent, mantissa in [0.5, 1)
    b.be16 ((uint32_t) (exponent - 1 + 16383));
    b.be64 ((uint64_t) std::ldexp (mantissa, 64));
}

std::vector<uint8_t> aiffHeader (int channels, double sampleRate, int64_t frames)
{
    const auto data = audioBytes (channels, frames);
    Bytes b;
    b.text ("FORM").be32 ((uint32_t) (aiffHeaderBytes - 8 + data)).text ("AIFC");
    b.text ("FVER").be32 (4).be32 (0xa2805140u);
    b.text ("COMM").be32 ((uint32_t) (22 + sizeof (floatCompressionName)));
    b.be16 ((uint32_t) channels).be32 ((uint32_t) frames).be16 (8 * bytesPerSample);
    appendExtended (b, sampleRate);
    b.text ("fl32");
    b.out.push_back ((uint8_t) (sizeof (floatCompressionName) - 1));   // a Pascal string, padded to even
    b.out.insert (b.out.end(), floatCompressionName, floatCompressionName + sizeof (floatCompressionName) - 1);
    b.text ("SSND").be32 ((uint32_t) (8 + data)).be32 (0).be32 (0);
    return b.out;
}
} // namespace

AudioFileFormat audioFileFormatFor (const juce::File& output)
{
    const auto extension = output.getFileExtension().toLowerCase();
    if (extension.isEmpty() || extension == ".wav" || extension == ".wave")
        return AudioFileFormat::wav;
    if (extension == ".aif" || extension == ".aiff")
        return AudioFileFormat::aiff;

    throw UsageError ("--out " + output.getFileName().toStdString() + ": the extension decides the format; use .wav (or none) for WAV, .aif or .aiff for AIFF");
}

void checkFormatHolds (AudioFileFormat format, const juce::File& output, int channels, int64_t frames)
{
    if (format == AudioFileFormat::aiff && audioBytes (channels, frames) > largestRiffSize - (aiffHeaderBytes - 8))
        throw UsageError ("--out " + output.getFileName().toStdString() + ": " + std::to_string (frames)
                          + " frames do not fit in an AIFF file (4 GB at most); write a .wav, which switches to RF64");
}

std::vector<uint8_t> AudioFileWriter::header (AudioFileFormat format, int channels, double sampleRate, int64_t frames)
{
    return format == AudioFileFormat::wav ? wavHeader (channels, sampleRate, frames) : aiffHeader (channels, sampleRate, frames);
}

AudioFileWriter::AudioFileWriter (OutputDestination& d, AudioFileFormat f, int numChannels, double sampleRate, int64_t frames)
    : destination (d), format (f), channels (numChannels), framesAnnounced (frames)
{
    const auto bytes = header (format, channels, sampleRate, frames);
    destination.write (bytes.data(), bytes.size());
}

void AudioFileWriter::write (const float* const* audio, int numSamples)
{
    if (numSamples > framesAnnounced - framesWritten)
        throw RunError ("the render produced more audio than it announced");

    interleaved.resize ((size_t) numSamples * (size_t) channels * bytesPerSample);
    auto* to = interleaved.data();
    const bool bigEndian = format == AudioFileFormat::aiff;

    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < channels; ++c)
        {
            const float sample = audio[c][i];
            largest = std::max (largest, std::abs (sample));

            uint32_t bits;
            std::memcpy (&bits, &sample, sizeof (bits));
            for (int b = 0; b < 4; ++b)
                *to++ = (uint8_t) (bits >> (8 * (bigEndian ? 3 - b : b)));
        }

    destination.write (interleaved.data(), interleaved.size());
    framesWritten += numSamples;
}

void AudioFileWriter::finish()
{
    if (framesWritten != framesAnnounced)
        throw RunError ("the render ended after " + std::to_string (framesWritten) + " of " + std::to_string (framesAnnounced) + " frames");
}
} // namespace vorn2::cli
