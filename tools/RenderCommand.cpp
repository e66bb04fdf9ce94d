/*
 * Implements the render command: parseRenderOptions turns the arguments into RenderOptions, and
 * render checks every file, setting and encoding before anything is written, then streams the
 * input file or the built-in loop through the plug-in module into the output. A ReadAhead thread
 * makes stretches ahead and renderWithModule drives the module through the stream's read and write
 * callbacks. A WriteBehind thread encodes behind the module, and errors in the callbacks become
 * the line that stops the render. Outputs are committed only after the module returns and the last
 * interrupt check has passed, and the state file is committed after the audio. runRender prints
 * the warnings and a one-line summary.
 */
#include "RenderCommand.h"

#include "AudioFileWriter.h"
#include "DefaultSignal.h"
#include "InputFiles.h"
#include "Interrupts.h"
#include "OutputDestination.h"
#include "ReadAhead.h"
#include "ModuleCommands.h"
#include "RenderWarnings.h"
#include "SameFile.h"
#include "StateFile.h"
#include "WriteBehind.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <cmath>
#include <functional>
#include <future>
#include <iomanip>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace vorn2::cli
{
// Printed as the command's help; most of its ranges match the bounds passed to parseNumber and
// parseInteger below.
const char* const renderUsage =
    "usage: vorn2 render [--in FILE|-] [--out FILE|-] [--type FORMAT] [--bits 16|24|32|float] [--no-dither]\n"
    "                    [--quality Q] [--seconds S] [--sample-rate SR] [--channels 1|2] [--block N]\n"
    "                    [--tempo BPM] [--stopped] [--bypass] [--set ID=VALUE ...]\n"
    "                    [--state-in FILE] [--state-out FILE]\n"
    "Renders audio offline through the plug-in module Vorn2.aaxdll, driven as an AAX host drives it.\n"
    "Without --in it renders a built-in loop (8 s by default).\n"
    "  --in FILE          a mono or stereo audio file at 8000 to 384000 Hz, known by its content: WAV (also\n"
    "                     extensible), RF64, W64, AIFF/AIFC, CAF, FLAC, Ogg Vorbis, Opus, MP3 and whatever\n"
    "                     else libsndfile reads; a FIFO is read as it streams; - reads standard input\n"
    "  --out FILE         the extension decides the format: .wav/.wave (or none; RF64 past 4 GB), .aif/.aiff,\n"
    "                     .w64, .caf, .flac, .ogg (Vorbis), .opus; a device or FIFO is written into; - writes\n"
    "                     WAV to standard output (default: vorn2-render.wav)\n"
    "  --type FORMAT      the output's format whatever its name: wav, aiff, w64, caf, flac, ogg, opus\n"
    "  --bits B           16, 24, 32 (integer) or float; default float, 24 for FLAC (16 or 24 only)\n"
    "  --no-dither        round to 16 or 24 bits without the default TPDF dither\n"
    "  --quality Q        Ogg Vorbis and Opus quality, 0 (smallest) to 10 (best)\n"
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
    "Progress and errors go to standard error; the summary to standard output (standard error with --out -).\n"
    "Integer output counts the samples clipped at full scale in the summary.\n"
    "Exit codes: 0 done, 1 the render failed (unreadable input, unwritable output, a reader that went away),\n"
    "2 the command line was wrong; 130, 143, 129 stopped by SIGINT, SIGTERM, SIGHUP (nothing left behind).\n";

namespace
{
juce::File fileArgument (const std::string& path)
{
    // Relative paths resolve against the working directory and an absolute one is kept; "-" also
    // becomes a file here, so callers keep a separate flag for standard input or output.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

/** Runs one step of the stream; a RunError becomes the line that stops the render, an interrupt is
    kept to be thrown again once the module has been shut down. */
template <class Step>
bool asStreamStep (Step&& step, std::string& error, std::optional<Interrupted>& interrupted)
{
    // Only RunError and Interrupted are turned into a false return; any other exception leaves the
    // step and passes through.
    try
    {
        step();
        return true;
    }
    catch (const RunError& e)
    {
        error = e.what();
    }
    catch (const Interrupted& e)
    {
        // The interrupt itself is kept as well as its text, so render can rethrow it as
        // Interrupted once renderWithModule has returned, rather than report it as a RunError.
        interrupted = e;
        error = e.what();
    }
    return false;
}

// Draws either a 40-column bar, when the total is known, or a running count of seconds, always on
// one line rewritten after a carriage return.
class ProgressBar
{
public:
    ProgressBar (std::ostream& stream, bool enabled) : err (stream), show (enabled) {}

    /** `total`: the frames the render will make, when known. */
    void update (int64_t frames, std::optional<int64_t> total, double sampleRate)
    {
        if (! show)
            return;

        const auto now = std::chrono::steady_clock::now();
        // Nothing shows in the first 300 ms, so a short render never draws, and after that the
        // line is redrawn at most every 100 ms.
        if (now - start < std::chrono::milliseconds (300) || now - lastDraw < std::chrono::milliseconds (100))
            return;

        lastDraw = now;
        drawn = true;
        const int width = 40;
        if (total.has_value() && *total > 0)
        {
            // Example: 240000 of 384000 frames gives 0.625, so 25 '#' and 15 spaces, and 62%; the
            // clamp keeps a count past the total at 100%.
            const double fraction = std::clamp ((double) frames / (double) *total, 0.0, 1.0);
            const int filled = static_cast<int> (fraction * width);
            err << "\r[" << std::string (static_cast<size_t> (filled), '#') << std::string (static_cast<size_t> (width - filled), ' ') << "] "
                << std::setw (3) << static_cast<int> (fraction * 100.0) << "%" << std::flush;
        }
        else
        {
            // Spaces first blank whatever longer text was left on the line, since the width of the
            // count changes.
            err << "\r" << std::string (48, ' ') << "\r" << std::fixed << std::setprecision (1) << (double) frames / sampleRate
                << " s rendered" << std::flush;
        }
    }

    void finish()
    {
        // Clears the line only if something was drawn, so a render too short to draw leaves
        // standard error untouched.
        if (drawn)
            err << "\r" << std::string (48, ' ') << "\r" << std::flush;
    }

private:
    std::ostream& err;
    bool show;
    bool drawn = false;
    // start is taken when the bar is made, just before the render begins.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), lastDraw;
};
/** Refuses, before any file is read or made, a file that would be replaced while it is read, or by the
    other output. A state file may be read and then replaced by the state saved after the render. */
void refuseFilesInTwoRoles (const RenderOptions& options)
{
    // "-" is standard input or output, not a file of that name.
    const NamedFile in { "--in", options.inputFromStdin ? juce::File() : options.input }, stateIn { "--state-in", options.stateIn };
    // The outputs are marked written so the message says one output would replace the other; an
    // empty juce::File stands for standard input or output, and refuseSameFile skips it.
    const NamedFile out { "--out", options.outputToStdout ? juce::File() : options.output, true }, stateOut { "--state-out", options.stateOut, true };
    // Four pairs are checked: the two inputs may share a file, and --state-in against --state-out
    // is left out so a state file can be read and then saved over.
    refuseSameFile (in, out);
    refuseSameFile (in, stateOut);
    refuseSameFile (stateIn, out);
    refuseSameFile (out, stateOut);
}
} // namespace

/** The output's format (from --type, else its name; standard output: WAV) and encoding. */
static OutputEncoding outputEncodingFor (const RenderOptions& options)
{
    // --type wins over the name; standard output has no name to go by and is written as WAV.
    const auto& format = ! options.type.empty() ? outputFormatForType (options.type)
                         : options.outputToStdout ? outputFormatForType ("wav")
                                                  : outputFormatFor (options.output);
    return outputEncodingFor (format, options.bits, options.dither, options.quality);
}

RenderOptions parseRenderOptions (const std::vector<std::string>& args)
{
    RenderOptions options;
    // The output used when --out is not given.
    options.output = fileArgument ("vorn2-render.wav");
    ArgumentReader reader (args);

    // Options are taken in the order given; only --set is read with repeatableValueFor, the rest
    // with valueFor.
    while (! reader.atEnd())
    {
        const auto option = reader.next();

        if (option == "--in")
        {
            const auto value = reader.valueFor (option);
            // "-" still goes through fileArgument, so input is non-empty for standard input too,
            // and the check after the loop relies on that.
            options.inputFromStdin = value == "-";
            options.input = fileArgument (value);
        }
        else if (option == "--out")
        {
            const auto value = reader.valueFor (option);
            options.outputToStdout = value == "-";
            options.output = fileArgument (value);
        }
        else if (option == "--type")
            options.type = reader.valueFor (option);
        else if (option == "--bits")
            options.bits = reader.valueFor (option);
        else if (option == "--no-dither")
            options.dither = false;
        else if (option == "--quality")
            options.quality = parseNumber (reader.valueFor (option), option, 0.0, 10.0);
        else if (option == "--seconds")
        {
            // secondsGiven is kept apart from the default of 8 because with --in only an explicit
            // --seconds caps the length.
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

    // This also covers --in -, since input was set from "-" above.
    if (options.input != juce::File() && (options.sampleRateGiven || options.channelsGiven))
        throw UsageError ("--sample-rate and --channels describe the built-in signal; with --in the file's own are used");

    // Called only for its checks, so a bad --type, --bits, --quality or output name is refused
    // while parsing; render works the encoding out again.
    outputEncodingFor (options);

    return options;
}

RenderSummary render (const RenderOptions& options, std::ostream& err)
{
    // Runs before the signal handlers are installed and before any file is opened, so a refused
    // command has nothing to take back.
    refuseFilesInTwoRoles (options);
    // From here on SIGINT, SIGTERM and SIGHUP stop the render at its next stretch, and every file it
    // made is taken back on the way out.
    interrupts::install();

    // This processor is made only so that parseParameterSetting can check each --set against its
    // parameters; it is dropped before the render, which runs the module instead.
    std::unique_ptr<GuipluginAudioProcessor> processor (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));

    // Every setting is checked before anything is rendered or written.
    std::vector<ParameterSetting> settings;
    for (const auto& text : options.settings)
        settings.push_back (parseParameterSetting (text, *processor));
    processor.reset();

    const auto encoding = outputEncodingFor (options);
    const auto outputName = options.outputToStdout ? std::string ("standard output") : "--out " + options.output.getFileName().toStdString();
    std::optional<AudioInputFile> input;
    std::optional<DefaultSignal> loop;
    RenderSummary summary;
    std::optional<int64_t> length;   // the frames to render, when known beforehand

    // --in - leaves input as a file named "-", so inputFromStdin is tested first and standard
    // input is read instead.
    if (options.inputFromStdin || options.input != juce::File())
    {
        if (options.inputFromStdin)
            input.emplace (AudioInputFile::StandardInput {});
        else
            input.emplace (options.input);
        summary.sampleRate = input->sampleRate();
        summary.channels = input->numChannels();
        // lengthInFrames may be empty, as for a stream whose length is not known ahead.
        length = input->lengthInFrames();
        if (options.secondsGiven)
        {
            // Example: --seconds 2.5 at 44100 Hz gives 110250 frames; an unknown length becomes
            // that cap, and a shorter file keeps its own length.
            const auto most = (int64_t) std::llround (options.seconds * summary.sampleRate);
            length = std::min (length.value_or (most), most);
        }
    }
    else
    {
        summary.sampleRate = options.sampleRate;
        summary.channels = options.channels;
        // The loop has no end of its own, so its length is always set: 8 s at 48000 Hz is 384000
        // frames.
        length = std::llround (options.seconds * options.sampleRate);
        loop.emplace (options.sampleRate, options.channels, options.tempo);
    }

    // Runs before any destination is opened, so a refusal here leaves no file behind.
    checkEncodingHolds (encoding, outputName, summary.channels, summary.sampleRate, length);

    std::vector<uint8_t> stateIn;
    // Read whole, bounded by largestStateFileBytes, before the outputs are opened, so a bad state
    // file stops the command before anything is made.
    if (options.stateIn != juce::File())
        stateIn = readSmallRegularFile (options.stateIn, largestStateFileBytes());

    // Every destination is checked (and opened) before the render starts, so that a render that cannot
    // be kept is not made; the state is written only once the audio is in place.
    std::optional<OutputDestination> audioOut;
    if (options.outputToStdout)
        audioOut.emplace (OutputDestination::StandardOutput {});
    else
        audioOut.emplace (options.output);
    std::optional<OutputDestination> stateOut;
    if (options.stateOut != juce::File())
        stateOut.emplace (options.stateOut);

    // The writer writes into audioOut and is declared after it, so it is destroyed first.
    AudioFileWriter writer (*audioOut, encoding, summary.channels, summary.sampleRate, length);

    // The render goes through the plug-in module as a host drives it: loaded through its exports,
    // registered, one instance initialised, settings as host automation, blocks through the registered
    // process procedure. The signal streams through it block by block, from the file or the loop to
    // the output.
    vorn2::testhost::ModuleRenderJob job;
    // Settings go to the module as IDs with the normalised values parseParameterSetting produced.
    job.modulePath = VORN2_MODULE_PATH;
    job.channels = summary.channels;
    job.sampleRate = summary.sampleRate;
    job.blockSize = options.blockSize;
    job.tempo = options.tempo;
    job.playing = options.playing;
    job.bypass = options.bypass;

    for (const auto& setting : settings)
        job.settings.emplace_back (setting.id.toStdString(), setting.normalised);

    // stateIn points into the local vector, which lives until render returns, well past
    // renderWithModule.
    if (options.stateIn != juce::File())
        job.stateIn = &stateIn;
    job.wantStateOut = stateOut.has_value();

    ProgressBar progress (err, isatty (STDERR_FILENO) != 0);
    // Called with the frames done so far; progress, length and summary are captured by reference
    // and all of them outlive the job.
    job.progress = [&progress, &length, &summary] (int64_t done) { progress.update (done, length, summary.sampleRate); };

    // With no known length the cap is the largest int64_t, so the read-ahead runs until the source
    // reports fewer frames than asked.
    const auto most = length.value_or (std::numeric_limits<int64_t>::max());
    // The source runs on the read-ahead's thread. It reads the file, or fills every stretch in
    // full from the loop, which never runs short and is ended only by the cap.
    ReadAhead readAhead ([&] (float* const* into, int numSamples)
                         {
                             if (input.has_value())
                                 return input->read (into, numSamples);
                             loop->fill (into, numSamples);
                             return numSamples;
                         },
                         summary.channels, vorn2::testhost::renderStretchFrames (options.blockSize), most);

    // The output is encoded and written on a thread of its own, behind the module.
    WriteBehind writeBehind ([&writer] (const float* const* from, int numSamples) { writer.write (from, numSamples); },
                             summary.channels, vorn2::testhost::renderStretchFrames (options.blockSize));

    // Either callback sets this when a signal stopped the render; it is looked at only after the
    // module has been shut down.
    std::optional<Interrupted> interrupted;
    vorn2::testhost::ModuleRenderStream stream;
    // numSamples comes in as the stretch asked for and goes out as the frames made, which are
    // fewer only at the end of the input.
    stream.read = [&] (float* const* into, int& numSamples, std::string& error)
    {
        return asStreamStep ([&] { numSamples = readAhead.read (into, numSamples); }, error, interrupted);
    };
    stream.write = [&] (const float* const* from, int numSamples, std::string& error)
    {
        return asStreamStep ([&]
                             {
                                 writeBehind.write (from, numSamples);
                                 // Counts the frames handed on before they are encoded; both the
                                 // summary and the zero-frames check use this count.
                                 summary.frames += numSamples;
                                 interrupts::check();   // a stop asked for ends the render here, at a stretch's end
                             },
                             error, interrupted);
    };

    const auto started = std::chrono::steady_clock::now();
    // Runs the whole render on this thread, calling stream.read and stream.write for each stretch;
    // a false from either stops it with that error text.
    const auto result = vorn2::testhost::renderWithModule (job, most, stream);
    progress.finish();

    // The interrupt is thrown before result is looked at, so a stop always ends as Interrupted and
    // never as a RunError, even though its text was also passed on as the error.
    if (interrupted.has_value())
        throw *interrupted;
    if (! result.ok)
        throw RunError (result.error);
    // An input that ended before its first frame is an error rather than an empty output.
    if (summary.frames == 0)
        throw RunError ("cannot read " + input->shownName() + ": it holds no audio frames");

    // What is still behind is written (a stop is still taken meanwhile); the last moment a stop is
    // taken: from here the outputs are put in place whole.
    writeBehind.finish();
    interrupts::check();
    // Only after the last interrupt check is the encoding finished and the output put in place, so
    // a stop either leaves nothing behind or the whole render is kept.
    writer.finish();
    audioOut->commit();

    if (stateOut.has_value())
    {
        // The module's saved state goes out only after the audio is committed, so a failed audio
        // write never leaves a new state behind.
        stateOut->write (result.stateOut.data(), result.stateOut.size());
        stateOut->commit();
    }

    // Measured from just before the module is loaded to here, after both outputs are in place.
    summary.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    summary.processingSeconds = result.processingSeconds;
    summary.moduleStartSeconds = result.startSeconds;
    summary.peak = writer.peak();

    // Checked on result.parameters, the module's normalised values as the render ran, which
    // RenderWarnings converts to hertz.
    if (const auto crossed = crossoverWarning (result.parameters))
        summary.warnings.push_back (*crossed);
    if (result.stateIgnored)
        summary.warnings.push_back (ignoredStateWarning (options.stateIn));
    summary.integerOutput = encoding.integer();
    summary.clippedSamples = writer.clippedSamples();
    summary.outputDescription = encoding.description();
    return summary;
}

int runRender (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // A UsageError, RunError or Interrupted from either call passes up to the caller; only a
    // finished render returns 0.
    const auto options = parseRenderOptions (args);
    const auto summary = render (options, err);

    for (const auto& warning : summary.warnings)
        err << "vorn2: warning: " << warning << std::endl;
    // A clipping warning is given only for integer output whose peak is above 1.
    if (const auto clipped = clippingWarning (summary.peak, summary.integerOutput))
        err << "vorn2: warning: " << *clipped << std::endl;

    // Standard output carries the audio itself: the summary goes beside the progress.
    auto& to = options.outputToStdout ? err : out;
    // Example: 384000 frames at 48000 Hz is 8.00 s, and if that took 0.5 s it prints 16.0x
    // realtime; a zero elapsed time prints 0.0 instead of dividing by zero.
    const auto seconds = (double) summary.frames / summary.sampleRate;
    const auto elapsed = summary.wallSeconds;
    to << "rendered " << summary.frames << " frames (" << std::fixed << std::setprecision (2) << seconds << " s, "
       << summary.channels << " ch, " << static_cast<int> (summary.sampleRate) << " Hz) in " << std::setprecision (3) << elapsed
       << " s, " << std::setprecision (1) << (elapsed > 0.0 ? seconds / elapsed : 0.0) << "x realtime, peak "
       << std::setprecision (2) << juce::Decibels::gainToDecibels (summary.peak, -150.0f) << " dBFS";
    if (summary.integerOutput)
        to << ", " << summary.clippedSamples << (summary.clippedSamples == 1 ? " sample" : " samples") << " clipped at full scale";
    to << " -> " << (options.outputToStdout ? std::string ("standard output") : options.output.getFullPathName().toStdString())
       << " (" << summary.outputDescription << ")" << std::endl;
    return 0;
}
} // namespace vorn2::cli
