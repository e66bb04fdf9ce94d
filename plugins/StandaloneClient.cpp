// The standalone application: the framework's standalone window and player (the processor between the
// sound system's input and output, ALSA or JACK through the framework's device layer, and the audio
// settings dialog), compiled unmodified, in an application of ours that adds what the framework's own
// leaves out:
// - without an X display it says so in one line and ends with 1, instead of running without windows;
// - without any audio device it says so, in its window and on stderr;
// - SIGINT, SIGTERM and SIGHUP quit as the window's close button does, the state saved;
// - "Load a saved state..." reads the chosen file through the checked reader of small regular files;
// - its settings file is read once and checked before the framework sees any of it (StandaloneSettings),
//   and a file refused is kept aside and said so in one line.
#include <juce_audio_plugin_client/juce_audio_plugin_client_Standalone.cpp>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "StandaloneSettings.h"
#include "StandaloneStateFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#if ! JucePlugin_Build_Standalone || ! JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP || ! JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT
 #error "This unit builds the standalone application, with the application class and main of its own."
#endif

namespace
{
const char* const appName = JucePlugin_Name;

void printLine (const juce::String& text)
{
    std::fprintf (stderr, "%s: %s\n", appName, text.toRawUTF8());
    std::fflush (stderr);
}

//==============================================================================
/** Why no window can be opened (no X display), or nothing when one can. The framework loads libX11
    itself when it starts; this asks the same library before that, so that the framework never runs
    without a display. */
std::optional<juce::String> problemWithDisplay()
{
    const char* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == 0)
        return juce::String ("cannot open a window: no X display (DISPLAY is not set)");

    const auto cannotConnect = "cannot open a window: cannot connect to the X display \"" + juce::String (name) + "\"";
    void* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return cannotConnect + " (libX11.so.6 is missing)";

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (library, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (library, "XCloseDisplay"));
    std::optional<juce::String> problem;

    if (openDisplay == nullptr || closeDisplay == nullptr)
        problem = cannotConnect;
    else if (auto* display = openDisplay (nullptr))
        closeDisplay (display);
    else
        problem = cannotConnect;

    ::dlclose (library);
    return problem;
}

//==============================================================================
/** SIGINT, SIGTERM and SIGHUP, turned into a quit request on the message thread while it lives. The
    handler only writes the signal's number into a pipe, which the message loop watches. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onSignal) : quit (std::move (onSignal))
    {
        int ends[2];

        if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
            return;

        readEnd = ends[0];
        writeEnd().store (ends[1]);
        juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { drain(); });

        for (const int signal : handled)
            install (signal, handler);
    }

    ~QuitSignals()
    {
        if (readEnd < 0)
            return;

        // Whatever comes now finds the application quitting already.
        for (const int signal : handled)
            install (signal, SIG_IGN);

        juce::LinuxEventLoop::unregisterFdCallback (readEnd);
        ::close (writeEnd().exchange (-1));
        ::close (readEnd);
    }

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    static constexpr int handled[] { SIGINT, SIGTERM, SIGHUP };

    static std::atomic<int>& writeEnd()
    {
        static std::atomic<int> fd { -1 };
        return fd;
    }

    static void handler (int signal)
    {
        const auto savedErrno = errno;
        const auto byte = static_cast<char> (signal);

        if (const int fd = writeEnd().load(); fd >= 0)
        {
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }

        errno = savedErrno;
    }

    static void install (int signal, void (*function) (int))
    {
        struct sigaction action {};
        action.sa_handler = function;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction (signal, &action, nullptr);
    }

    void drain()
    {
        char bytes[16];
        bool any = false;

        while (::read (readEnd, bytes, sizeof (bytes)) > 0)
            any = true;

        if (any && quit)
            quit();
    }

    std::function<void()> quit;
    int readEnd = -1;
};

//==============================================================================
/** The framework's standalone window, with "Load a saved state..." of its options menu reading the file
    through the checked reader. */
class Vorn2StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    using StandaloneFilterWindow::StandaloneFilterWindow;

    /** Restores the state saved in `file`, or shows why not. */
    void loadStateFrom (const juce::File& file)
    {
        auto* processor = getAudioProcessor();

        if (processor == nullptr)
            return;

        if (const auto problem = StandaloneStateFile::load (*processor, file))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error whilst loading"),
                                                    TRANS ("Couldn't read from the specified file!") + "\n"
                                                        + file.getFullPathName() + ": " + *problem);
    }

private:
    enum MenuItem { audioSettings = 1, saveState, loadState, resetState };

    // The framework's menu, item for item; only the loading of a state is ours.
    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
        menu.addSeparator();
        menu.addItem (saveState, TRANS ("Save current state..."));
        menu.addItem (loadState, TRANS ("Load a saved state..."));
        menu.addSeparator();
        menu.addItem (resetState, TRANS ("Reset to default state"));

        menu.showMenuAsync (juce::PopupMenu::Options(),
                            juce::ModalCallbackFunction::forComponent (menuChosen, this));
    }

    static void menuChosen (int result, Vorn2StandaloneWindow* window)
    {
        if (window == nullptr || result == 0)
            return;

        if (result == loadState)
            window->askUserToLoadState();
        else
            window->handleMenuResult (result);
    }

    void askUserToLoadState()
    {
        auto& holder = *pluginHolder;
        chooser = std::make_unique<juce::FileChooser> (TRANS ("Load a saved state"), holder.getLastFile(), juce::String());

        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& fc)
                              {
                                  if (fc.getResult() == juce::File())
                                      return;

                                  pluginHolder->setLastFile (fc);
                                  loadStateFrom (fc.getResult());
                              });
    }

    std::unique_ptr<juce::FileChooser> chooser;
};

//==============================================================================
class Vorn2StandaloneApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

        // Where the framework's own application properties keep them: ~/.config/Vorn2.settings.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        settings = std::make_unique<StandaloneSettings> (options.getDefaultFile(), options.millisecondsBeforeSaving);

        if (settings->report().isNotEmpty())
            printLine (settings->report());

        mainWindow = std::make_unique<Vorn2StandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings.get(), false);
        mainWindow->setVisible (true);

        reportMissingAudioDevice();
    }

    void shutdown() override
    {
        // Quitting by a signal or by the system, as by the close button, keeps the state.
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        mainWindow = nullptr;

        if (settings != nullptr)
            settings->saveIfNeeded();

        settings = nullptr;
        quitSignals = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    /** The framework opens the first device it finds and says nothing when there is none. */
    void reportMissingAudioDevice()
    {
        auto& devices = mainWindow->getDeviceManager();

        if (devices.getCurrentAudioDevice() != nullptr)
            return;

        bool anyDevice = false;

        for (auto* type : devices.getAvailableDeviceTypes())
        {
            type->scanForDevices();
            anyDevice = anyDevice || ! type->getDeviceNames (false).isEmpty() || ! type->getDeviceNames (true).isEmpty();
        }

        const juce::String title = anyDevice ? "Audio device not opened" : "No audio device";
        const juce::String text = anyDevice
            ? "the audio device could not be opened; choose one in Options > Audio/MIDI Settings."
            : "no audio device: no JACK server is running and ALSA offers no device. Start a JACK server or "
              "connect a sound card, then choose it in Options > Audio/MIDI Settings.";

        printLine (text);
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title,
                                                text.substring (0, 1).toUpperCase() + text.substring (1), {},
                                                mainWindow.get());
    }

    std::unique_ptr<StandaloneSettings> settings;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<Vorn2StandaloneWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication() { return new Vorn2StandaloneApp(); }

int main (int argc, char* argv[])
{
    if (const auto problem = problemWithDisplay())
    {
        printLine (*problem);
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
