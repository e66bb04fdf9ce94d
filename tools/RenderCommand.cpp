#include "RenderCommand.h"

#include "DefaultSignal.h"
#include "InputFiles.h"
#include "ModuleCommands.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <unistd.h>

namespace vorn2::cli
{
const char* const renderUsage =
    "usage: vorn2 render [--in FILE] [--out FILE] [--seconds S] [--sample-rate SR] [--channels 1|2]\n"
    "                    [--block N] [--tempo BPM] [--stopped] [--bypass] [--set ID=VALUE ...]\n"
    "                    [--state-in FILE] [--state-out FILE]\n"
    "Renders audio offline through the plug-in module Vorn2.aaxdll, driven as an AAX host drives it.\n"
    "Without --in it renders a built-in loop (8 s by default).\n"
    "  --bypass           turn the host bypass on for the whole render\n"
    "  --state-in/-out    restore/save the plug-in's state (both of its chunks) in a state file\n";

namespace
{
juce::File fileArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

/** Writes the WAV next to its destination first and moves it into place only when it is complete. */
void writeOutput (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr || stream->failedToOpen())
            throw RunError ("cannot write '" + file.getFullPathName().toStdString() + "'");

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> streamForWriter (stream.release());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (streamForWriter.get(), sampleRate,
                                                                              static_cast<unsigned> (audio.getNumChannels()), 32, {}, 0));
        if (writer == nullptr)
            throw RunError ("cannot write '" + file.getFullPathName().toStdString() + "' as 32-bit float WAV");

        streamForWriter.release(); // the writer owns the stream now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            throw RunError ("cannot write '" + file.getFullPathName().toStdString() + "': write failed");

        if (! writer->flush())
            throw RunError ("cannot write '" + file.getFullPathName().toStdString() + "': flush failed");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        throw RunError ("cannot write '" + file.getFullPathName().toStdString() + "'");
}

void writeFileAtomically (const juce::File& file, const juce::MemoryBlock& data)
{
    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    if (! temporary.getFile().replaceWithData (data.getData(), data.getSize()) || ! temporary.overwriteTargetFileWithTemporary())
        throw RunError ("cannot write '" + file.getFullPathName().toStdString() + "'");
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
            options.settings.push_back (reader.valueFor (option));
        else if (option == "--state-in")
            options.stateIn = fileArgument (reader.valueFor (option));
        else if (option == "--state-out")
            options.stateOut = fileArgument (reader.valueFor (option));
        else
            throw UsageError ("render: unknown option '" + option + "'");
    }

    if (options.input != juce::File() && (options.sampleRateGiven || options.channelsGiven))
        throw UsageError ("--sample-rate and --channels describe the built-in signal; with --in the file's own are used");

    return options;
}

int runRender (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const auto options = parseRenderOptions (args);

    std::unique_ptr<GuipluginAudioProcessor> processor (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));

    // Every setting is checked before anything is rendered or written.
    std::vector<ParameterSetting> settings;
    for (const auto& text : options.settings)
        settings.push_back (parseParameterSetting (text, *processor));

    double sampleRate = options.sampleRate;
    juce::AudioBuffer<float> audio;

    if (options.input != juce::File())
    {
        audio = readAudioInput (options.input, sampleRate);

        if (options.secondsGiven)
            audio.setSize (audio.getNumChannels(), juce::jmin (audio.getNumSamples(), static_cast<int> (std::lround (options.seconds * sampleRate))), true);
    }
    else
    {
        audio = makeDefaultSignal (sampleRate, options.channels, static_cast<int> (std::lround (options.seconds * sampleRate)), options.tempo);
    }

    // The render goes through the plug-in module as a host drives it: loaded through its exports,
    // registered, one instance initialised, settings as host automation, blocks through the registered
    // process procedure.
    vorn2::testhost::ModuleRenderJob job;
    job.modulePath = VORN2_MODULE_PATH;
    job.channels = audio.getNumChannels();
    job.sampleRate = sampleRate;
    job.blockSize = options.blockSize;
    job.tempo = options.tempo;
    job.playing = options.playing;
    job.bypass = options.bypass;

    for (const auto& setting : settings)
        job.settings.emplace_back (setting.id.toStdString(), setting.normalised);

    std::vector<uint8_t> stateIn;
    if (options.stateIn != juce::File())
    {
        stateIn = readSmallRegularFile (options.stateIn, maximumStateFileBytes);
        job.stateIn = &stateIn;
    }
    job.wantStateOut = options.stateOut != juce::File();

    ProgressBar progress (err, isatty (STDERR_FILENO) != 0);
    job.progress = [&progress] (double done) { progress.update (done); };

    const auto started = std::chrono::steady_clock::now();
    const auto total = audio.getNumSamples();
    const auto result = vorn2::testhost::renderWithModule (job, audio.getArrayOfReadPointers(), audio.getArrayOfWritePointers(), total);
    progress.finish();

    if (! result.ok)
        throw RunError (result.error);

    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

    if (options.stateOut != juce::File())
        writeFileAtomically (options.stateOut, juce::MemoryBlock (result.stateOut.data(), result.stateOut.size()));

    writeOutput (options.output, audio, sampleRate);

    const auto peak = audio.getNumSamples() > 0 ? audio.getMagnitude (0, audio.getNumSamples()) : 0.0f;
    const auto seconds = total / sampleRate;
    out << "rendered " << total << " frames (" << std::fixed << std::setprecision (2) << seconds << " s, "
        << audio.getNumChannels() << " ch, " << static_cast<int> (sampleRate) << " Hz) in " << std::setprecision (3) << elapsed
        << " s, " << std::setprecision (1) << (elapsed > 0.0 ? seconds / elapsed : 0.0) << "x realtime, peak "
        << std::setprecision (2) << juce::Decibels::gainToDecibels (peak, -150.0f) << " dBFS -> "
        << options.output.getFullPathName() << std::endl;
    return 0;
}
} // namespace vorn2::cli
