#pragma once

// Small helpers of the render tests around libsndfile, the library the render reads and writes with:
// making test files in every format, reading outputs back, and running commands beside vorn2.
#include <juce_core/juce_core.h>

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace vorn2::test
{
/** Interleaved audio as libsndfile hands it over. */
struct Sound
{
    int channels = 0, sampleRate = 0, format = 0;
    std::vector<float> samples;       // interleaved
    std::vector<int> integers;        // interleaved, full 32-bit scale (when asked for)
    int64_t frames() const { return channels > 0 ? (int64_t) samples.size() / channels : 0; }
};

/** Writes `samples` (interleaved) as a file of libsndfile's `format`; false when the library refuses. */
inline bool writeSound (const juce::File& file, int format, int channels, int sampleRate, const std::vector<float>& samples)
{
    SF_INFO info {};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format;
    SNDFILE* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (sound == nullptr)
        return false;
    const auto frames = (sf_count_t) samples.size() / channels;
    const bool ok = sf_writef_float (sound, samples.data(), frames) == frames;
    return sf_close (sound) == 0 && ok;
}

/** Reads a whole file back through libsndfile (as floats, and as integers when `integers`). */
inline Sound readSound (const juce::File& file, bool integers = false)
{
    Sound sound;
    SF_INFO info {};
    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (handle == nullptr)
        return sound;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    sound.format = info.format;
    std::vector<float> block (4096 * (size_t) info.channels);
    sf_count_t got;
    while ((got = sf_readf_float (handle, block.data(), 4096)) > 0)
        sound.samples.insert (sound.samples.end(), block.begin(), block.begin() + got * info.channels);
    if (integers)
    {
        sf_seek (handle, 0, SEEK_SET);
        std::vector<int> ints (4096 * (size_t) info.channels);
        while ((got = sf_readf_int (handle, ints.data(), 4096)) > 0)
            sound.integers.insert (sound.integers.end(), ints.begin(), ints.begin() + got * info.channels);
    }
    sf_close (handle);
    return sound;
}

/** A test signal with headroom: two sines and a little noise, different per channel. */
inline std::vector<float> testSignal (int channels, int sampleRate, int frames, float level = 0.4f)
{
    std::vector<float> samples ((size_t) (frames * channels));
    juce::Random random (7);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[(size_t) (i * channels + c)] = level * (0.6f * std::sin (2.0f * 3.14159265f * (220.0f + 110.0f * (float) c) * (float) i / (float) sampleRate)
                                                            + 0.3f * std::sin (2.0f * 3.14159265f * 3000.0f * (float) i / (float) sampleRate)
                                                            + 0.1f * (random.nextFloat() * 2.0f - 1.0f));
    return samples;
}

/** How a shell command ended, with what it printed (stdout and stderr together unless redirected). */
struct ShellRun
{
    int exitCode = -1;
    juce::String output;
};

/** Runs `command` with bash in `directory`; VORN2 in it names the vorn2 command under test. */
inline ShellRun runShell (const juce::String& command, const juce::File& directory)
{
    const auto script = "cd " + directory.getFullPathName().quoted ('\'') + " && VORN2=" + juce::String (VORN2_EXE).quoted ('\'')
                        + " && " + command;
    const auto full = "bash -c '" + script.replace ("'", "'\\''") + "' 2>&1";
    ShellRun run;
    if (auto* pipe = popen (full.toRawUTF8(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread (buffer, 1, sizeof (buffer), pipe)) > 0)
            run.output += juce::String::fromUTF8 (buffer, (int) n);
        const auto status = pclose (pipe);
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
    juce::StringArray lines;
    lines.addLines (run.output.trim());
    lines.removeString ("JUCE v" + juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "." + juce::String (JUCE_BUILDNUMBER));
    lines.removeEmptyStrings();
    run.output = lines.joinIntoString ("\n");
    return run;
}

/** Runs job(0..count-1) on a few threads (each job mostly waits for a vorn2 process of its own). */
inline void inParallel (int count, const std::function<void (int)>& job)
{
    std::atomic<int> next { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back ([&]
        {
            for (int i; (i = next++) < count;)
                job (i);
        });
    for (auto& worker : workers)
        worker.join();
}
} // namespace vorn2::test
