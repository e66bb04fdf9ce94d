// libFuzzer entry for the render tool's reader of input files, which goes through libsndfile. Each input
// is the whole content of an audio file (any format: WAV, RF64, W64, AIFF, CAF, FLAC, Ogg, Opus, MP3 and
// whatever else the library knows), read twice: as a file given with --in, and as standard input, a
// stream handed over in pieces of changing sizes with only its first bytes kept to look back in.
// Whatever it holds, reading must end with a RunError or with audio the render can take: one or two
// channels at a rate in range, read through a stretch at a time, never more per read than asked.
#include "CommandLine.h"
#include "InputFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

/** The one file each input is written to, in a folder of the run's own. */
const juce::File& inputFile()
{
    static const juce::File file = []
    {
        std::string pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("vorn2-fuzz-audio-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            fail ("cannot make a folder for the input file");
        return juce::File (pattern).getChildFile ("input.wav");
    }();
    return file;
}
/** Reads the audio through as the render does, up to a bound (a few bytes of FLAC can hold hours). */
void readThrough (vorn2::cli::AudioInputFile& audio)
{
    const auto channels = audio.numChannels();
    const auto rate = audio.sampleRate();
    if (channels < 1 || channels > 2)
        fail ("audio accepted with a channel count the render cannot take");
    if (! (rate >= vorn2::cli::minimumSampleRate && rate <= vorn2::cli::maximumSampleRate))
        fail ("audio accepted at a sample rate out of range");
    if (audio.lengthInFrames().has_value() && *audio.lengthInFrames() < 1)
        fail ("audio accepted with no frames");

    constexpr int stretch = 4096;
    std::vector<float> left (stretch), right (stretch);
    float* into[] = { left.data(), right.data() };
    for (int64_t done = 0; done < (1 << 20);)
    {
        const auto got = audio.read (into, stretch);
        if (got < 0 || got > stretch)
            fail ("a read answered more than it was asked for");
        if (got == 0)
            break;
        done += got;
    }
}
} // namespace

// Debian's libsndfile (1.2.0) leaks the Vorbis state it set up when an Ogg Vorbis file fails to open
// part-way: the allocation is made and lost inside sf_open_virtual, whose failure hands the caller
// nothing to free. It is the library's own; only this program passes over it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* input, size_t length)
{
    const auto& file = inputFile();
    if (! file.replaceWithData (input, length))
        fail ("cannot write the input file");

    try
    {
        vorn2::cli::AudioInputFile audio (file);
        readThrough (audio);
    }
    catch (const vorn2::cli::RunError&)
    {
    }

    // The same bytes as a stream, in pieces whose sizes follow the bytes themselves: once with the
    // window standard input has (these inputs end inside it), once with one of 512 bytes, past which
    // the stream is read once, in order, without a length.
    for (const int64_t window : { vorn2::cli::streamHeaderWindowBytes, (int64_t) 512 })
    {
        size_t position = 0;
        auto pieces = [&] (void* into, int64_t bytes) -> int64_t
        {
            if (position >= length)
                return 0;
            const auto piece = std::min<size_t> ({ (size_t) bytes, length - position, (size_t) 1 + input[position % length] * 7u });
            std::memcpy (into, input + position, piece);
            position += piece;
            return (int64_t) piece;
        };
        try
        {
            vorn2::cli::AudioInputFile audio ("standard input", pieces, window);
            readThrough (audio);
        }
        catch (const vorn2::cli::RunError&)
        {
        }
    }
    return 0;
}
