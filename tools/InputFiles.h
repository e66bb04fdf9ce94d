#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn2::cli
{
/** The sample rates `vorn2 render` works at, for the built-in signal and for input files alike. */
constexpr double minimumSampleRate = 8000.0;
constexpr double maximumSampleRate = 384000.0;

/** The largest state file `--state-in` reads: far above the few kilobytes a state takes. */
constexpr int64_t maximumStateFileBytes = 1 << 20;

/** Why `file` cannot be opened as an input of ours, or nothing when it is a regular file (a link to
    one is followed). Devices, FIFOs and folders are refused before anything reads from them. */
std::optional<std::string> problemWithRegularFile (const juce::File& file);

/** Reads a regular file of at most `maximumBytes`; throws RunError with one line otherwise. */
std::vector<uint8_t> readSmallRegularFile (const juce::File& file, int64_t maximumBytes);

/** Walks the chunks of a WAV (RIFF, RF64) or AIFF (AIFF, AIFC) file before any reader is made for it:
    every chunk must lie inside the file, the format and audio-data chunks must be there, and the
    audio data must hold at least one frame. Answers what is wrong ("it has no audio data chunk"), or nothing.
    Reads only the chunk headers; allocates nothing for what a header claims. */
std::optional<std::string> problemWithAudioFileLayout (const juce::File& file);

/** Reads a mono or stereo WAV or AIFF input file whole, after the checks above, and sets `sampleRate`
    to its rate (8000 to 384000 Hz); throws RunError with one line naming what is wrong otherwise. */
juce::AudioBuffer<float> readAudioInput (const juce::File& file, double& sampleRate);
} // namespace vorn2::cli
