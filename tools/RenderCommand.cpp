#include "RenderCommand.h"

#include "AudioFileWriter.h"
#include "DefaultSignal.h"
#include "InputFiles.h"
#include "OutputDestination.h"
#include "ModuleCommands.h"
#include "RenderWarnings.h"
#include "SameFile.h"
#include "StateFile.h"
#include "PluginProcessor.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <iomanip>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace vorn2::cli
{
const char* const renderUsage =
    "usage: vorn2 render [--in FILE] [--out FILE] [--seconds S] [--sample-rate SR] [--channels 1|2]\n"
    "                    [--block N] [--tempo BPM] [--stopped] [--bypass] [--set ID=VALUE ...]\n"
    "                    [--state-in FILE] [--state-out FILE]\n"
    "Renders audio offline through the plug-in module Vorn2.aaxdll, driven as an AAX host drives it.\n"
    "Without --in it renders a built-in loop (8 s by default).\n"
    "  --in FILE          a mono or stereo WAV, RF64, AIFF or AIFC file (known by its header)\n"
    "  --out FILE         32-bit float WAV (no extension, .wav, .wave) or AIFF (.aif, .aiff); a device or\n"
    "                     FIFO is written into (default: vorn2-render.wav)\n"
    "  --seconds S        length of the built-in loop (0.001 to 3600); with --in, renders at most S seconds\n"
    "  --sample-rate SR   the built-in loop's rate in whole hertz, 8000 to 384000 (default 48000)\n"
    "  --channels 1|2     the built-in loop's channels (default 2)\n"
    "  --block N          samples per block handed to the plug-in, 1 to 65536 (default 512)\n"
    "  --tempo BPM        the transport's tempo, 1 to 999 (default 120)\n"
    "  --stopped          the transport does not play\n"
    "  --bypass           turn the host bypass on for the whole render\n"
    "  --set ID=VALUE     set a parameter in its own units (listed below); may be repeated\n"
    "  --state-in/-out    restore/save the plug-in's state (both of its chunks) in a state file\n"
    "Every valued option is also written --name=VALUE; each but --set is given at most once. --in, --out,\n"
    "--state-in and --state-out name different files (a state file may be read and then saved over).\n"
    "A warning (\"vorn2: warning: ...\") keeps the render: crossovers crossed, a state the plug-in\n"
    "ignored, an integer output clipped above full scale.\n"
    "How deep the pump dips at each division, tempo and rate: README.md, \"How deep the pump dips\".\n"
    "Exit codes: 0 done, 1 the render failed, 2 the command line was wrong.\n";

namespace
{
juce::File fileArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

/** Makes the next stretch of the render's input (read from the file or made by the loop) on a thread
    of its own while the module processes this one; asks for the same stretches the render asks for. */
class ReadAhead
{
public:
    using Source = std::function<void (float* const* into, int numSamples)>;

    ReadAhead (Source sourceToUse, int numChannels, int64_t totalFrames)
        : source (std::move (sourceToUse)), channels (numChannels), total (totalFrames) {}

    void read (float* const* into, int numSamples)
    {
        if (! pending.valid())
            start (numSamples);

        pending.get();   // the source's RunError, if any, arrives here
        jassert (numSamples == pendingLength);
        for (int c = 0; c < channels; ++c)
            std::copy (storage[(size_t) c].begin(), storage[(size_t) c].begin() + numSamples, into[c]);

        done += numSamples;
        if (done < total)
            start ((int) std::min<int64_t> (numSamples, total - done));
    }

private:
    void start (int numSamples)
    {
        storage.resize ((size_t) channels);
        pointers.clear();
        for (auto& channel : storage)
        {
            channel.resize ((size_t) numSamples);
            pointers.push_back (channel.data());
        }
        pendingLength = numSamples;
        pending = std::async (std::launch::async, [this, numSamples] { source (pointers.data(), numSamples); });
    }

    Source source;
    int channels;
    int64_t total, done = 0;
    std::vector<std::vector<float>> storage;
    std::vector<float*> pointers;
    int pendingLength = 0;
    std::future<void> pending;   // last: finished before the storage it writes goes
};

/** Runs one step of the stream; a RunError becomes the line that stops the render. */
template <class Step>
bool asStreamStep (Step&& step, std::string& error)
{
    try
    {
        step();
        return true;
    }
    catch (const RunError& e)
    {
        error = e.what();
        return false;
    }
}

class ProgressBar
{
public:
    ProgressBar (std::ostream& stream, bool enabled) : err (stream), show (enabled) {}

    void update (double fraction)
    {
        if (! show)
            return;

        const auto now = std::chrono::steady_clock::now();
        if (now - start < std::chrono::milliseconds (300) || now - lastDraw < std::chrono::milliseconds (100))
            return;

        lastDraw = now;
        drawn = true;
        const int width = 40;
        const int filled = static_cast<int> (fraction * width);
        err << "\r[" << std::string (static_cast<size_t> (filled), '#') << std::string (static_cast<size_t> (width - filled), ' ') << "] "
            << std::setw (3) << static_cast<int> (fraction * 100.0) << "%" << std::flush;
    }

    void finish()
    {
        if (drawn)
            err << "\r" << std::string (48, ' ') << "\r" << std::flush;
    }

private:
    std::ostream& err;
    bool show;
    bool drawn = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), lastDraw;
};
/** Refuses, before any file is read or made, a file that would be replaced while it is read, or by the
    other output. A state file may be read and then replaced by the state saved after the render. */
void refuseFilesInTwoRoles (const RenderOptions& options)
{
    const NamedFile in { "--in", options.input }, stateIn { "--state-in", options.stateIn };
    const NamedFile out { "--out", options.output, true }, stateOut { "--state-out", options.stateOut, true };
    refuseSameFile (in, out);
    refuseSameFile (in, stateOut);
    refuseSameFile (stateIn, out);
    refuseSameFile (out, stateOut);
}
} // namespace

RenderOptions parseRenderOptions (const std::vector<std::string>& args)
{
    RenderOptions options;
    options.output = fileArgument ("vorn2-render.wav");
    ArgumentReader reader (args);

    while (! reader.atEnd())
    {
        const auto option = reader.next();

        if (option == "--in")
            options.input = fileArgument (reader.valueFor (option));
        else if (option == "--out")
            options.output = fileArgument (reader.valueFor (option));
        else if (option == "--seconds")
        {
            options.seconds = parseNumber (reader.valueFor (option), option, 0.001, 3600.0);
            options.secondsGiven = true;
        }
        else if (option == "--sample-rate")
        {
            options.sampleRate = parseInteger (reader.valueFor (option), option, (int) minimumSampleRate, (int) maximumSampleRate);
            options.sampleRateGiven = true;
        }
        else if (option == "--channels")
        {
            options.channels = parseInteger (reader.valueFor (option), option, 1, 2);
            options.channelsGiven = true;
        }
        else if (option == "--block")
            options.blockSize = parseInteger (reader.valueFor (option), option, 1, 65536);
        else if (option == "--tempo")
            options.tempo = parseNumber (reader.valueFor (option), option, 1.0, 999.0);
        else if (option == "--stopped")
            options.playing = false;
        else if (option == "--bypass")
            options.bypass = true;
        else if (option == "--set")
            options.settings.push_back (reader.repeatableValueFor (option));
        else if (option == "--state-in")
            options.stateIn = fileArgument (reader.valueFor (option));
        else if (option == "--state-out")
            options.stateOut = fileArgument (reader.valueFor (option));
        else
            throw UsageError ("render: unknown option '" + option + "'");
    }

    if (options.input != juce::File() && (options.sampleRateGiven || options.channelsGiven))
        throw UsageError ("--sample-rate and --channels describe the built-in signal; with --in the file's own are used");

    audioFileFormatFor (options.output);

    return options;
}

RenderSummary render (const RenderOptions& options, std::ostream& err)
{
    refuseFilesInTwoRoles (options);

    std::unique_ptr<GuipluginAudioProcessor> processor (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));

    // Every setting is checked before anything is rendered or written.
    std::vector<ParameterSetting> settings;
    for (const auto& text : options.settings)
        settings.push_back (parseParameterSetting (text, *processor));
    processor.reset();

    const auto format = audioFileFormatFor (options.output);
    std::optional<AudioInputFile> input;
    std::optional<DefaultSignal> loop;
    RenderSummary summary;

    if (options.input != juce::File())
    {
        input.emplace (options.input);
        summary.sampleRate = input->sampleRate();
        summary.channels = input->numChannels();
        summary.frames = input->lengthInFrames();
        if (options.secondsGiven)
            summary.frames = std::min<int64_t> (summary.frames, std::llround (options.seconds * summary.sampleRate));
    }
    else
    {
        summary.sampleRate = options.sampleRate;
        summary.channels = options.channels;
        summary.frames = std::llround (options.seconds * options.sampleRate);
        loop.emplace (options.sampleRate, options.channels, options.tempo);
    }

    checkFormatHolds (format, options.output, summary.channels, summary.frames);

    std::vector<uint8_t> stateIn;
    if (options.stateIn != juce::File())
        stateIn = readSmallRegularFile (options.stateIn, largestStateFileBytes());

    // Every destination is checked (and opened) before the render starts, so that a render that cannot
    // be kept is not made; the state is written only once the audio is in place.
    OutputDestination audioOut (options.output);
    std::optional<OutputDestination> stateOut;
    if (options.stateOut != juce::File())
        stateOut.emplace (options.stateOut);

    AudioFileWriter writer (audioOut, format, summary.channels, summary.sampleRate, summary.frames);

    // The render goes through the plug-in module as a host drives it: loaded through its exports,
    // registered, one instance initialised, settings as host automation, blocks through the registered
    // process procedure. The signal streams through it block by block, from the file or the loop to
    // the output.
    vorn2::testhost::ModuleRenderJob job;
    job.modulePath = VORN2_MODULE_PATH;
    job.channels = summary.channels;
    job.sampleRate = summary.sampleRate;
    job.blockSize = options.blockSize;
    job.tempo = options.tempo;
    job.playing = options.playing;
    job.bypass = options.bypass;

    for (const auto& setting : settings)
        job.settings.emplace_back (setting.id.toStdString(), setting.normalised);

    if (options.stateIn != juce::File())
        job.stateIn = &stateIn;
    job.wantStateOut = stateOut.has_value();

    ProgressBar progress (err, isatty (STDERR_FILENO) != 0);
    job.progress = [&progress] (double done) { progress.update (done); };

    ReadAhead readAhead ([&] (float* const* into, int numSamples)
                         {
                             if (input.has_value())
                                 input->read (into, numSamples);
                             else
                                 loop->fill (into, numSamples);
                         },
                         summary.channels, summary.frames);

    vorn2::testhost::ModuleRenderStream stream;
    stream.read = [&readAhead] (float* const* into, int numSamples, std::string& error)
    {
        return asStreamStep ([&] { readAhead.read (into, numSamples); }, error);
    };
    stream.write = [&writer] (const float* const* from, int numSamples, std::string& error)
    {
        return asStreamStep ([&] { writer.write (from, numSamples); }, error);
    };

    const auto started = std::chrono::steady_clock::now();
    const auto result = vorn2::testhost::renderWithModule (job, summary.frames, stream);
    progress.finish();

    if (! result.ok)
        throw RunError (result.error);

    writer.finish();
    audioOut.commit();

    if (stateOut.has_value())
    {
        stateOut->write (result.stateOut.data(), result.stateOut.size());
        stateOut->commit();
    }

    summary.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    summary.processingSeconds = result.processingSeconds;
    summary.peak = writer.peak();

    if (const auto crossed = crossoverWarning (result.parameters))
        summary.warnings.push_back (*crossed);
    if (result.stateIgnored)
        summary.warnings.push_back (ignoredStateWarning (options.stateIn));
    return summary;
}

int runRender (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const auto options = parseRenderOptions (args);
    const auto summary = render (options, err);

    for (const auto& warning : summary.warnings)
        err << "vorn2: warning: " << warning << std::endl;
    if (const auto clipped = clippingWarning (summary.peak, summary.integerOutput))
        err << "vorn2: warning: " << *clipped << std::endl;

    const auto seconds = (double) summary.frames / summary.sampleRate;
    const auto elapsed = summary.wallSeconds;
    out << "rendered " << summary.frames << " frames (" << std::fixed << std::setprecision (2) << seconds << " s, "
        << summary.channels << " ch, " << static_cast<int> (summary.sampleRate) << " Hz) in " << std::setprecision (3) << elapsed
        << " s, " << std::setprecision (1) << (elapsed > 0.0 ? seconds / elapsed : 0.0) << "x realtime, peak "
        << std::setprecision (2) << juce::Decibels::gainToDecibels (summary.peak, -150.0f) << " dBFS -> "
        << options.output.getFullPathName() << std::endl;
    return 0;
}
} // namespace vorn2::cli
