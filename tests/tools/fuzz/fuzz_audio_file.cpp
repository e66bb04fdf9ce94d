// libFuzzer entry for the render tool's reader of input files. Each input is the whole content of a
// file given with --in. Whatever it holds, reading must end with a RunError or with audio the render
// can take: one or two channels, at least one frame, a rate in range, and no more samples than the
// file has bytes (a header's claims allocate nothing beyond what the file holds); the audio is then read
// through block by block.
#include "CommandLine.h"
#include "InputFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* input, size_t length)
{
    const auto& file = inputFile();
    if (! file.replaceWithData (input, length))
        fail ("cannot write the input file");

    try
    {
        vorn2::cli::AudioInputFile audio (file);
        const auto channels = audio.numChannels();
        const auto rate = audio.sampleRate();

        if (channels < 1 || channels > 2 || audio.lengthInFrames() < 1)
            fail ("audio accepted with no frames, or with a channel count the render cannot take");
        if (! (rate >= vorn2::cli::minimumSampleRate && rate <= vorn2::cli::maximumSampleRate))
            fail ("audio accepted at a sample rate out of range");
        if ((size_t) audio.lengthInFrames() * (size_t) channels > length)
            fail ("more samples than the file has bytes");

        // Read through in blocks, as the render does.
        std::vector<float> left (4096), right (4096);
        float* into[] = { left.data(), right.data() };
        for (int64_t done = 0; done < audio.lengthInFrames(); done += 4096)
            audio.read (into, 4096);
    }
    catch (const vorn2::cli::RunError&)
    {
    }
    return 0;
}
