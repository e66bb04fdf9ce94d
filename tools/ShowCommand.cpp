/*
 * Implements the show command: it parses the options, then checks the settings, the screenshot's
 * destination, the display and the window scale before handing a job to showWithModule, which
 * opens the plug-in's window while the module plays the built-in loop. The scale reaches the
 * window not through the job but through the editor's saved settings file, which the window reads
 * when it opens. When a screenshot is asked for, the pixels the job returns are copied into an
 * image, encoded as PNG or JPEG and committed to the destination opened earlier.
 */
#include "ShowCommand.h"

#include "DefaultSignal.h"
#include "ModuleCommands.h"
#include "OutputDestination.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>


namespace vorn2::cli
{
const char* const showUsage =
    "usage: vorn2 show [--scale R] [--seconds S] [--screenshot FILE] [--set ID=VALUE ...]\n"
    "Opens the plug-in's window on the desktop while the plug-in runs on the built-in loop in real time.\n"
    "  --scale R          window scale, 1 is 401 x 854 pixels (default: the remembered scale)\n"
    "  --seconds S        close after S seconds (default: when the window is closed; 1 s with --screenshot)\n"
    "  --screenshot FILE  write a picture of the window when closing: PNG (.png) or JPEG (.jpg, .jpeg);\n"
    "                     where it goes is checked before the window opens\n"
    "  --set ID=VALUE     set a parameter before the window opens (repeatable)\n"
    "Every valued option is also written --name=VALUE; each but --set is given at most once.\n"
    "Exit codes: 0 done, 1 the window or the picture failed, 2 the command line was wrong.\n";

namespace
{
// The loop is always made at this rate and tempo; show has no options for them.
constexpr double sampleRate = 48000.0;
constexpr double tempoBpm = 120.0;

juce::File fileArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

enum class PictureFormat { png, jpeg };

/** The picture format `file`'s extension names; anything else is a UsageError. */
PictureFormat pictureFormatFor (const juce::File& file)
{
    // Compared in lower case, so .PNG and .JPEG are accepted too.
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".png")
        return PictureFormat::png;
    if (extension == ".jpg" || extension == ".jpeg")
        return PictureFormat::jpeg;

    throw UsageError ("--screenshot: '" + file.getFileName().toStdString()
                      + "' names no picture format; write .png for PNG, or .jpg or .jpeg for JPEG");
}

void writeScreenshot (const juce::Image& image, PictureFormat format, OutputDestination& destination)
{
    juce::MemoryBlock encoded;

    {
        // The stream lives in its own block, so it is destroyed, finishing its writes into
        // encoded, before the block's data is written out below.
        juce::MemoryOutputStream stream (encoded, false);
        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpeg;
        // Both encoders are made and the one for format is picked; JPEG is saved at quality 0.95
        // on JUCE's 0 to 1 scale.
        jpeg.setQuality (0.95f);
        auto& encoder = format == PictureFormat::png ? static_cast<juce::ImageFileFormat&> (png) : jpeg;

        if (! encoder.writeImageToStream (image, stream))
            throw RunError ("cannot encode the screenshot");
    }

    destination.write (encoded.getData(), encoded.getSize());
    destination.commit();
}
} // namespace

ShowOptions parseShowOptions (const std::vector<std::string>& args)
{
    ShowOptions options;
    ArgumentReader reader (args);

    while (! reader.atEnd())
    {
        const auto option = reader.next();

        // The lowest scale allowed is whatever sizeRatioFromSetting gives for a setting of 0.01;
        // the highest is 2.
        if (option == "--scale")
            options.scale = parseNumber (reader.valueFor (option), option,
                                         GuipluginAudioProcessorEditor::sizeRatioFromSetting (0.01), 2.0);
        else if (option == "--seconds")
            options.seconds = parseNumber (reader.valueFor (option), option, 0.05, 86400.0);
        else if (option == "--screenshot")
            options.screenshot = fileArgument (reader.valueFor (option));
        else if (option == "--set")
            options.settings.push_back (reader.repeatableValueFor (option));
        else
            throw UsageError ("show: unknown option '" + option + "'");
    }

    if (options.screenshot != juce::File())
    {
        // Called only to refuse a wrong extension at parse time; with a screenshot and no
        // --seconds, the window closes after 1 s.
        pictureFormatFor (options.screenshot);
        if (! options.seconds.has_value())
            options.seconds = 1.0;
    }

    return options;
}

int runShow (const std::vector<std::string>& args, std::ostream& out, std::ostream&)
{
    const auto options = parseShowOptions (args);

    // Settings are checked against the engine's parameters before anything opens.
    std::unique_ptr<GuipluginAudioProcessor> processor (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));
    vorn2::testhost::ModuleShowJob job;
    job.modulePath = VORN2_MODULE_PATH;
    job.sampleRate = sampleRate;

    // Each setting is checked against the processor's parameters and stored as its ID and
    // normalised value.
    for (const auto& text : options.settings)
    {
        const auto setting = parseParameterSetting (text, *processor);
        job.settings.emplace_back (setting.id.toStdString(), setting.normalised);
    }

    // The checking processor is released before the module is loaded for the show.
    processor.reset();

    // Where the picture goes is made ready (its folder there and writable, the name not a folder)
    // before the window opens, so that a picture that cannot be kept costs no run of the window.
    std::optional<OutputDestination> screenshot;
    if (options.screenshot != juce::File())
        screenshot.emplace (options.screenshot);

    const auto* display = std::getenv ("DISPLAY");
    // An empty DISPLAY counts as none.
    if (display == nullptr || *display == 0)
        throw RunError ("show: no display to open the window on (set DISPLAY, or run it under xvfb-run)");

    // The window opens at the remembered scale, so a scale asked for becomes the remembered one, in the
    // file the window reads (the user's own where the all-users one cannot be saved).
    if (options.scale.has_value())
    {
        WindowSettings settings;
        auto& settingsFile = GuipluginAudioProcessorEditor::openSettings (settings);
        // The value stored is sizeRatioFromSetting applied to the scale asked for; if the save
        // fails, the message also says whether the file could be read.
        settingsFile.setValue ("sizeRatio", GuipluginAudioProcessorEditor::sizeRatioFromSetting (*options.scale));
        if (! settingsFile.saveIfNeeded())
            throw RunError ("show: cannot store the window scale in " + settingsFile.getFile().getFullPathName().toStdString()
                            + (settingsFile.wasReadable() ? "" : " (it cannot be read)"));
    }

    // Four bars of the built-in loop, played round while the window shows.
    const auto loop = makeDefaultSignal (sampleRate, 2, (int) (sampleRate * 4 * 4 * 60.0 / tempoBpm), tempoBpm);
    // Example for the loop above: 48000 * 4 * 4 * 60 / 120 gives 384000 samples, 8 s of two
    // channels; job.loop points into loop, which outlives showWithModule.
    job.loop = loop.getArrayOfReadPointers();
    job.loopSamples = loop.getNumSamples();
    job.capture = options.screenshot != juce::File();
    // The value is -1 when no --seconds was given; by the usage text, the window then stays open
    // until it is closed.
    job.seconds = options.seconds.value_or (-1.0);

    const auto result = vorn2::testhost::showWithModule (job);

    if (! result.ok)
        throw RunError ("show: " + result.error);

    if (job.capture)
    {
        // An empty or zero-sized picture is an error rather than an empty file.
        if (result.pixels.empty() || result.pictureWidth <= 0 || result.pictureHeight <= 0)
            throw RunError ("show: the window's picture could not be read");

        juce::Image picture (juce::Image::ARGB, result.pictureWidth, result.pictureHeight, false);
        // pixels are stored row by row, with pixel (x, y) at y * width + x, so at width 401 pixel
        // (2, 1) is index 403; each value is taken as a packed colour.
        for (int y = 0; y < result.pictureHeight; ++y)
            for (int x = 0; x < result.pictureWidth; ++x)
                picture.setPixelAt (x, y, juce::Colour (result.pixels[(size_t) (y * result.pictureWidth + x)]));

        // The destination opened before the window receives the encoded picture and is committed;
        // its full path is then printed on out.
        writeScreenshot (picture, pictureFormatFor (options.screenshot), *screenshot);
        out << "wrote " << options.screenshot.getFullPathName() << std::endl;
    }

    return 0;
}
} // namespace vorn2::cli
