#include "ShowCommand.h"

#include "WindowManagerAtoms.h"

#include "DefaultSignal.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>


namespace vorn2::cli
{
const char* const showUsage =
    "usage: vorn2 show [--scale R] [--seconds S] [--screenshot FILE] [--set ID=VALUE ...]\n"
    "Opens the plug-in's window on the desktop while the plug-in runs on the built-in loop in real time.\n"
    "  --scale R          window scale, 1 is 401 x 854 pixels (default: the remembered scale)\n"
    "  --seconds S        close after S seconds (default: when the window is closed; 1 s with --screenshot)\n"
    "  --screenshot FILE  write a PNG of the window when closing\n"
    "  --set ID=VALUE     set a parameter before the window opens (repeatable)\n";

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double tempoBpm = 120.0;

/** The transport of the real-time run: a steady tempo, always playing, the position advanced by the
    render thread as it renders. */
struct ShowPlayHead : juce::AudioPlayHead
{
    std::atomic<double> ppq { 0.0 };

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempoBpm);
        info.setPpqPosition (ppq.load());
        info.setIsPlaying (true);
        return info;
    }
};

/** Plays the built-in loop through the processor as fast as the clock goes, block by block, on a
    thread of its own (the audio thread of this host). */
class RealTimeRenderer : public juce::Thread
{
public:
    RealTimeRenderer (GuipluginAudioProcessor& p, ShowPlayHead& head)
        : juce::Thread ("vorn2 show audio"), processor (p), playHead (head),
          loop (makeDefaultSignal (sampleRate, 2, (int) (sampleRate * 4 * 4 * 60.0 / tempoBpm), tempoBpm)),
          block (2, blockSize)
    {
    }

    ~RealTimeRenderer() override { stopThread (2000); }

    void run() override
    {
        juce::MidiBuffer midi;
        const auto start = std::chrono::steady_clock::now();
        juce::int64 rendered = 0;

        while (! threadShouldExit())
        {
            const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            const auto due = (juce::int64) (elapsed * sampleRate);

            while (rendered + blockSize <= due && ! threadShouldExit())
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (channel, i, loop.getSample (channel, (loopPosition + i) % loop.getNumSamples()));

                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    processor.processBlock (block, midi);
                }

                loopPosition = (loopPosition + blockSize) % loop.getNumSamples();
                rendered += blockSize;
                playHead.ppq = playHead.ppq.load() + blockSize / sampleRate * tempoBpm / 60.0;
            }

            wait (2);
        }
    }

private:
    GuipluginAudioProcessor& processor;
    ShowPlayHead& playHead;
    juce::AudioBuffer<float> loop;
    juce::AudioBuffer<float> block;
    int loopPosition = 0;
};

/** The desktop window around the editor; closing it ends the run. */
class ShowWindow : public juce::DocumentWindow
{
public:
    explicit ShowWindow (std::atomic<bool>& closed)
        : juce::DocumentWindow ("Vorn2", juce::Colours::black, juce::DocumentWindow::closeButton), closeRequested (closed)
    {
        setUsingNativeTitleBar (true);
    }

    void closeButtonPressed() override { closeRequested = true; }

private:
    std::atomic<bool>& closeRequested;
};

juce::File fileArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

void writeScreenshot (const juce::Image& image, const juce::File& file)
{
    juce::MemoryBlock png;

    {
        juce::MemoryOutputStream stream (png, false);
        if (! juce::PNGImageFormat().writeImageToStream (image, stream))
            throw RunError ("cannot encode the screenshot");
    }

    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    if (! temporary.getFile().replaceWithData (png.getData(), png.getSize()) || ! temporary.overwriteTargetFileWithTemporary())
        throw RunError ("cannot write '" + file.getFullPathName().toStdString() + "'");
}
} // namespace

ShowOptions parseShowOptions (const std::vector<std::string>& args)
{
    ShowOptions options;
    ArgumentReader reader (args);

    while (! reader.atEnd())
    {
        const auto option = reader.next();

        if (option == "--scale")
            options.scale = parseNumber (reader.valueFor (option), option,
                                         GuipluginAudioProcessorEditor::sizeRatioFromSetting (0.01), 2.0);
        else if (option == "--seconds")
            options.seconds = parseNumber (reader.valueFor (option), option, 0.05, 86400.0);
        else if (option == "--screenshot")
            options.screenshot = fileArgument (reader.valueFor (option));
        else if (option == "--set")
            options.settings.push_back (reader.valueFor (option));
        else
            throw UsageError ("show: unknown option '" + option + "'");
    }

    if (options.screenshot != juce::File() && ! options.seconds.has_value())
        options.seconds = 1.0;

    return options;
}

int runShow (const std::vector<std::string>& args, std::ostream& out, std::ostream&)
{
    const auto options = parseShowOptions (args);

    std::unique_ptr<GuipluginAudioProcessor> processor (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));

    std::vector<ParameterSetting> settings;
    for (const auto& text : options.settings)
        settings.push_back (parseParameterSetting (text, *processor));

    const auto* display = std::getenv ("DISPLAY");

    std::unique_ptr<vorn2::x11::WindowManagerAtoms> windowManagerAtoms;

    if (display != nullptr && *display != 0)
        windowManagerAtoms = std::make_unique<vorn2::x11::WindowManagerAtoms>();

    if (display == nullptr || *display == 0 || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        throw RunError ("show: no display to open the window on (set DISPLAY, or run it under xvfb-run)");

    for (const auto& setting : settings)
        applyParameterSetting (setting, *processor);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (! processor->setBusesLayout (layout))
        throw RunError ("the processor refused a stereo layout");

    ShowPlayHead playHead;
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    std::atomic<bool> closeRequested { false };
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());

    if (editor == nullptr)
        throw RunError ("the processor made no window");

    if (options.scale.has_value())
    {
        const auto scale = GuipluginAudioProcessorEditor::sizeRatioFromSetting (*options.scale);
        editor->setSize ((int) (GuipluginAudioProcessorEditor::baseWidth * scale),
                         (int) (GuipluginAudioProcessorEditor::baseHeight * scale));
    }

    auto window = std::make_unique<ShowWindow> (closeRequested);
    window->setContentNonOwned (editor.get(), true);
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->setVisible (true);

    RealTimeRenderer renderer (*processor, playHead);
    renderer.startThread (juce::Thread::Priority::high);

    // The message loop blocks between messages, as a host's does; a timer ends it when the window
    // is closed or the time is up.
    struct Stopper : juce::Timer
    {
        std::function<bool()> shouldStop;

        void timerCallback() override
        {
            if (shouldStop())
            {
                stopTimer();
                juce::MessageManager::getInstance()->stopDispatchLoop();
            }
        }
    } stopper;

    const auto started = std::chrono::steady_clock::now();
    stopper.shouldStop = [&]
    {
        return closeRequested.load()
            || (options.seconds.has_value()
                && std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count() >= *options.seconds);
    };
    stopper.startTimer (20);
    juce::MessageManager::getInstance()->runDispatchLoop();
    stopper.stopTimer();

    juce::Image picture;

    if (options.screenshot != juce::File())
        picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    renderer.stopThread (2000);
    window->clearContentComponent();
    window.reset();
    processor->editorBeingDeleted (editor.get());
    editor.reset();
    processor->setPlayHead (nullptr);
    processor->releaseResources();

    if (options.screenshot != juce::File())
    {
        writeScreenshot (picture, options.screenshot);
        out << "wrote " << options.screenshot.getFullPathName() << std::endl;
    }

    return 0;
}
} // namespace vorn2::cli
