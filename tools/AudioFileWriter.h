#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn2::cli
{
class OutputDestination;

/** The sample format of an output: integers of 16, 24 or 32 bits, or 32-bit float. */
enum class OutputBits { bits16 = 16, bits24 = 24, bits32 = 32, floating = 0 };

/** One format `--out` writes, found by its extension or by `--type`. */
struct OutputFormat
{
    const char* type;                   // as --type takes it: wav, aiff, w64, caf, flac, ogg, opus
    const char* name;                   // as messages give it
    std::vector<const char*> extensions;
    int container;                      // libsndfile's major format
    int lossyCodec;                     // libsndfile's subtype for a lossy format, else 0
    std::vector<OutputBits> depths;     // what --bits may ask for (none: lossy)
    OutputBits defaultDepth;
};

/** Every format `--out` writes, in the order help lists them. */
const std::vector<OutputFormat>& outputFormats();

/** The format for `--type TYPE` (letter case aside); throws UsageError naming the types. */
const OutputFormat& outputFormatForType (const std::string& type);

/** The format an output's name asks for: .wav/.wave (or no extension) WAV, .aif/.aiff AIFF, .w64, .caf,
    .flac, .ogg, .opus (letter case aside). Any other extension is a UsageError. */
const OutputFormat& outputFormatFor (const juce::File& output);

/** What one output is written as. */
struct OutputEncoding
{
    const OutputFormat* format = nullptr;
    OutputBits bits = OutputBits::floating;
    bool dither = true;                 // TPDF dither when reducing to 16 or 24 bits
    std::optional<double> quality;      // 0 to 10, lossy formats only

    bool integer() const noexcept { return format->lossyCodec == 0 && bits != OutputBits::floating; }

    /** "FLAC, 24-bit", "WAV, 32-bit float", "Ogg Vorbis". */
    std::string description() const;
};

/** The encoding that --bits (empty: the format's default), --no-dither and --quality ask for with this
    format; throws UsageError when the format cannot take them. */
OutputEncoding outputEncodingFor (const OutputFormat& format, const std::string& bits, bool dither, std::optional<double> quality);

/** Throws UsageError when the encoding cannot hold this audio (an Opus rate, 4 GB of AIFF). */
void checkEncodingHolds (const OutputEncoding& encoding, const std::string& shownName, int channels, double sampleRate,
                         std::optional<int64_t> frames);

/** Writes audio through libsndfile into an OutputDestination, a stretch at a time. Into a file it is
    written as any file (a WAV turns RF64 past 4 GB); into a FIFO, a device or standard output it is
    written straight through with the header first, its sizes those of `frames` when known and otherwise
    the largest a reader takes, as sox does. Integer samples are rounded (with TPDF dither when asked)
    and those beyond full scale are clipped and counted. */
class AudioFileWriter
{
public:
    AudioFileWriter (OutputDestination& destination, const OutputEncoding& encoding, int channels, double sampleRate,
                     std::optional<int64_t> frames);
    ~AudioFileWriter();

    /** Appends numSamples frames. Throws RunError. */
    void write (const float* const* channels, int numSamples);

    /** Writes out what the library holds and completes the header; the destination is committed by
        its owner. */
    void finish();

    /** The largest magnitude written so far. */
    float peak() const noexcept { return largest; }

    /** Integer output: the samples clipped at full scale so far. */
    int64_t clippedSamples() const noexcept { return clipped; }

    class Sink;

private:
    struct Library;
    std::unique_ptr<Sink> sink;
    std::unique_ptr<Library> library;
    OutputEncoding encoding;
    int channels;
    std::vector<float> floats;
    std::vector<int> integers;
    uint64_t noise = 0x9e3779b97f4a7c15ull;
    float largest = 0.0f;
    int64_t clipped = 0;
};

/** A float WAV header (RIFF or RF64) as libsndfile writes it, rewritten in place at the same length so
    that its format chunk is the 18-byte one readers such as sox expect of a non-PCM format (tag 3, with
    its extension size), the room that frees (the peak chunk, or the extensible part) a JUNK chunk.
    Anything else comes back unchanged. */
std::vector<char> withPlainFloatFormatChunk (const char* header, size_t bytes);
} // namespace vorn2::cli
