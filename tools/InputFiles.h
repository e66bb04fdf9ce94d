#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn2::cli
{
/** The sample rates `vorn2 render` works at, for the built-in signal and for input files alike. */
constexpr double minimumSampleRate = 8000.0;
constexpr double maximumSampleRate = 384000.0;

/** Reads a regular file of at most `maximumBytes`; throws RunError with one line otherwise. */
std::vector<uint8_t> readSmallRegularFile (const juce::File& file, int64_t maximumBytes);

/** How much of a stream's start is kept so that the library can look back while it reads the header;
    past it a stream is read straight through. */
constexpr int64_t streamHeaderWindowBytes = 4 << 20;

/** An input of `vorn2 render`: any mono or stereo audio file that libsndfile reads (WAV also extensible,
    RF64, W64, AIFF/AIFC, CAF, FLAC, Ogg Vorbis, Opus, MP3 and the rest), known by its content whatever
    its name, at 8000 to 384000 Hz, read a stretch at a time.

    A file is opened once, without waiting, checked on that descriptor (a regular file or a FIFO; a
    folder or a device is refused) and read from it throughout. A FIFO or standard input is read as it
    streams: its first streamHeaderWindowBytes are read before the library sees it and kept for the
    library to look back in (a stream that ends within them is read as a file of that length), the rest
    is read once, in order. Waits on a stream end when the command is interrupted. Every problem throws
    RunError with one line naming the input. */
class AudioInputFile
{
public:
    /** Reads a named file (a regular file or a FIFO). */
    explicit AudioInputFile (const juce::File& file);

    /** Reads standard input (a pipe, a FIFO, a file or a socket; never a terminal). */
    struct StandardInput {};
    explicit AudioInputFile (StandardInput);

    /** Reads a stream that `readSome` hands over in order (up to the bytes asked; 0 at its end), as
        standard input is read, keeping `headerWindowBytes` of its start; `shownName` names it in messages. */
    AudioInputFile (std::string shownName, std::function<int64_t (void* into, int64_t bytes)> readSome,
                    int64_t headerWindowBytes = streamHeaderWindowBytes);

    ~AudioInputFile();

    AudioInputFile (const AudioInputFile&) = delete;
    AudioInputFile& operator= (const AudioInputFile&) = delete;

    int numChannels() const noexcept { return channels; }
    double sampleRate() const noexcept { return rate; }

    /** The frames the input says it holds, when it says so believably (a stream may not know). */
    std::optional<int64_t> lengthInFrames() const noexcept { return frames; }

    /** The name used in messages ('take.wav', standard input). */
    const std::string& shownName() const noexcept { return name; }

    /** Reads up to numSamples frames into numChannels() channels; answers how many came, fewer only at
        the end of the input. Throws RunError (or Interrupted while waiting on a stream). */
    int read (float* const* into, int numSamples);

    class Source;

private:
    void open();

    std::string name;
    std::unique_ptr<Source> source;
    struct Library;
    std::unique_ptr<Library> library;
    std::vector<float> interleaved;
    int channels = 0;
    double rate = 0.0;
    std::optional<int64_t> frames;
    bool ended = false;
};
} // namespace vorn2::cli
