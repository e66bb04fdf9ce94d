#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace juce { class AudioFormatReader; }

namespace vorn2::cli
{
/** The sample rates `vorn2 render` works at, for the built-in signal and for input files alike. */
constexpr double minimumSampleRate = 8000.0;
constexpr double maximumSampleRate = 384000.0;

/** Reads a regular file of at most `maximumBytes`; throws RunError with one line otherwise. */
std::vector<uint8_t> readSmallRegularFile (const juce::File& file, int64_t maximumBytes);

/** The container an audio file's first twelve bytes name, whatever the file is called. */
enum class AudioContainer { none, wav, aiff };
AudioContainer audioContainerOf (const uint8_t* firstBytes, size_t length);

/** Walks the chunks of a WAV (RIFF, RF64) or AIFF (AIFF, AIFC) file open on `descriptor` before any
    reader is made for it: every chunk must lie inside the file, the format and audio-data chunks must
    be there, and the audio data must hold at least one frame. Answers what is wrong ("it has no audio
    data chunk"), or nothing. Reads only the chunk headers; allocates nothing for what a header claims. */
std::optional<std::string> problemWithAudioFileLayout (int descriptor);

/** An input file of `vorn2 render`: a mono or stereo WAV, RF64, AIFF or AIFC file (known by its header)
    at 8000 to 384000 Hz, read block by block. It is opened once, without waiting (a FIFO swapped in
    cannot block the render), checked on that descriptor, and read from it throughout. Throws RunError
    with one line naming what is wrong. */
class AudioInputFile
{
public:
    explicit AudioInputFile (const juce::File& file);
    ~AudioInputFile();

    AudioInputFile (const AudioInputFile&) = delete;
    AudioInputFile& operator= (const AudioInputFile&) = delete;

    int numChannels() const noexcept { return channels; }
    double sampleRate() const noexcept { return rate; }
    int64_t lengthInFrames() const noexcept { return frames; }

    /** Reads the next numSamples frames (at most what is left) into numChannels() channels. */
    void read (float* const* into, int numSamples);

private:
    /** Closes the file however the constructor ends. */
    struct Descriptor
    {
        int fd = -1;
        ~Descriptor();
    };

    std::string name;
    Descriptor file;      // outlives the reader, which reads through it
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> block;
    int channels = 0;
    double rate = 0.0;
    int64_t frames = 0, position = 0;
};
} // namespace vorn2::cli
