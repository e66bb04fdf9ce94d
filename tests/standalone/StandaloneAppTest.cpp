// The standalone application as a musician runs it: on a JACK server (the dummy backend, started and
// ended here), under the test command's X server, quitting by its window's close button and by
// signals; and how it fails without a display and without any audio device.
#include "StandaloneProcess.h"
#include "HostileSettingsFiles.h"

#include "PluginEditor.h"
#include "OutsideXml.h"
#include "StandaloneSettings.h"
#include "RememberedScale.h"
#include "WindowManagerAtoms.h"
#include "WindowSettings.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace vorn2::test::standalone;
using namespace std::chrono_literals;

namespace
{
const juce::File application { VORN2_STANDALONE_APP };

// Generous: the sanitized builds start the application several times slower.
constexpr auto startLimit = 60s;
constexpr auto quitLimit = 30s;

// The window's scale as the settings file remembers it, other than the default 0.75.
constexpr double rememberedScale = 0.9;
constexpr int editorBaseWidth = 401, editorBaseHeight = 854;

// The framework's standalone window draws its own frame: a resizable border and a title bar.
constexpr int frameBorder = 4, titleBarHeight = 26;

[[maybe_unused]] const auto* scaleEnvironment = testing::AddGlobalTestEnvironment (new vorn2::test::RememberedScale (rememberedScale));

//==============================================================================
/** A connection of the test's own to the X server, to find the application's windows and to ask one to
    close. Windows of other programs may vanish at any moment, so errors about them are passed over. */
class XDisplay
{
public:
    XDisplay() : display (XOpenDisplay (nullptr)) {}
    ~XDisplay()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const noexcept { return display != nullptr; }

    struct Window
    {
        ::Window id = 0;
        std::string title;
        int width = 0, height = 0;
        bool viewable = false;
    };

    /** The top-level windows that the process `pid` made. */
    std::vector<Window> windowsOf (pid_t pid)
    {
        std::vector<Window> found;
        const IgnoredErrors ignored (display);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return found;

        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);

        for (unsigned int i = 0; i < count; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) != Success
                || data == nullptr)
                continue;

            const auto owner = format == 32 && items == 1 ? static_cast<pid_t> (*reinterpret_cast<unsigned long*> (data)) : -1;
            XFree (data);

            if (owner != pid)
                continue;

            Window window;
            window.id = children[i];
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, children[i], &attributes) == 0)
                continue;

            window.width = attributes.width;
            window.height = attributes.height;
            window.viewable = attributes.map_state == IsViewable;
            // The framework gives the title as UTF-8 text, which XFetchName does not read.
            if (XGetWindowProperty (display, children[i], XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format,
                                    &items, &after, &data) == Success && data != nullptr)
            {
                if (format == 8)
                    window.title.assign (reinterpret_cast<const char*> (data), items);
                XFree (data);
            }

            found.push_back (window);
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }

    /** The shown window of `pid` titled `title`, once there is one that `accepted` takes (waited for up
        to `limit`; the last one seen otherwise, or nothing). */
    std::optional<Window> waitForWindow (pid_t pid, const std::string& title, std::chrono::milliseconds limit,
                                         const std::function<bool (const Window&)>& accepted = nullptr)
    {
        std::optional<Window> shown;
        waitUntil ([&]
        {
            for (const auto& window : windowsOf (pid))
                if (window.title == title && window.viewable)
                    shown = window;

            return shown.has_value() && (accepted == nullptr || accepted (*shown));
        }, limit);
        return shown;
    }

    /** What the window manager sends when the user clicks a window's close button. */
    void askToClose (::Window window)
    {
        const IgnoredErrors ignored (display);
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        XSync (display, False);
    }

private:
    /** While it lives, X errors on this connection are dropped (the windows asked about may be gone). */
    struct IgnoredErrors
    {
        explicit IgnoredErrors (Display* d) : display (d)
        {
            XSync (display, False);
            previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        }
        ~IgnoredErrors()
        {
            XSync (display, False);
            XSetErrorHandler (previous);
        }
        Display* display;
        XErrorHandler previous = nullptr;
    };

    Display* display = nullptr;
};

//==============================================================================
/** Each run of the application gets a home folder of its own (its settings in ~/.config/Vorn2.settings)
    and an ALSA configuration without devices, so that what it plays on is the JACK server given. */
class StandaloneRun
{
public:
    explicit StandaloneRun (const juce::File& folder) : base (folder)
    {
        base.deleteRecursively();
        home().getChildFile (".config").createDirectory();
        noAlsaDevices().replaceWithText ("");

        // The remembered window scale also where a user who cannot write the all-users window settings
        // (anyone but root) keeps it: their own file in this home folder, which the window reads first.
        auto options = GuipluginAudioProcessorEditor::getSettingsOptions();
        options.commonToAllUsers = false;
        const auto ownWindowSettings = home().getChildFile (options.getDefaultFile().getRelativePathFrom (juce::File ("~")));
        ownWindowSettings.getParentDirectory().createDirectory();
        ownWindowSettings.replaceWithText (settingsText (value ("sizeRatio", juce::String (rememberedScale))));
    }

    juce::File home() const { return base.getChildFile ("home"); }
    juce::File settingsFile() const { return home().getChildFile (".config/Vorn2.settings"); }
    juce::File noAlsaDevices() const { return base.getChildFile ("no-alsa-devices.conf"); }

    /** Unmutes the application's input, which the framework mutes until the user says otherwise. */
    void unmuteInput() const
    {
        settingsFile().replaceWithText (settingsText (value ("shouldMuteInput", "0")));
    }

    std::unique_ptr<ChildProcess> start (std::map<std::string, std::string> environment) const
    {
        environment.emplace ("HOME", home().getFullPathName().toStdString());
        environment.emplace ("XDG_CONFIG_HOME", home().getChildFile (".config").getFullPathName().toStdString());
        environment.emplace ("ALSA_CONFIG_PATH", noAlsaDevices().getFullPathName().toStdString());
        return std::make_unique<ChildProcess> (std::vector<std::string> { application.getFullPathName().toStdString() },
                                               environmentWith (environment), base, "Vorn2");
    }

private:
    juce::File base;
};

juce::File testFolder (const std::string& name)
{
    return juce::File (VORN2_TEST_OUTPUT_DIR).getChildFile (name);
}

/** The lines of `text` that are not the framework's version banner (printed at start in debug builds). */
juce::StringArray linesBesidesBanner (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text.trimEnd());
    lines.removeEmptyStrings();

    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith ("JUCE v"))
            lines.remove (i);

    return lines;
}

/** The size of the window that holds the editor at the remembered scale, besides the window's frame. */
juce::Rectangle<int> editorSizeAtRememberedScale()
{
    return { static_cast<int> (editorBaseWidth * rememberedScale), static_cast<int> (editorBaseHeight * rememberedScale) };
}

/** A recording cut into the server's periods, each one silent, a stretch of a sine at the frequency
    given (any level and phase, as the processor's gain and a late period may leave it), or neither. */
struct Periods
{
    int silent = 0, sine = 0, other = 0;
};

Periods classifyPeriods (const std::vector<float>& signal, size_t periodLength, double frequency, double sampleRate)
{
    Periods result;
    const auto w = 2.0 * M_PI * frequency / sampleRate;

    for (size_t start = 0; start + periodLength <= signal.size(); start += periodLength)
    {
        // The least-squares fit of a sin(wt) + b cos(wt) to the period, and what it leaves.
        double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0, energy = 0;

        for (size_t i = 0; i < periodLength; ++i)
        {
            const auto t = static_cast<double> (start + i);
            const auto s = std::sin (w * t), c = std::cos (w * t), x = static_cast<double> (signal[start + i]);
            ss += s * s;
            cc += c * c;
            sc += s * c;
            xs += x * s;
            xc += x * c;
            energy += x * x;
        }

        if (energy / static_cast<double> (periodLength) < 1.0e-8)
        {
            ++result.silent;
            continue;
        }

        const auto determinant = ss * cc - sc * sc;
        const auto a = (xs * cc - xc * sc) / determinant, b = (xc * ss - xs * sc) / determinant;
        const auto fitted = a * xs + b * xc;   // the energy the fit explains
        (energy - fitted < 0.01 * energy ? result.sine : result.other)++;
    }

    return result;
}

double rms (const std::vector<float>& signal)
{
    double sum = 0.0;

    for (const auto sample : signal)
        sum += static_cast<double> (sample) * sample;

    return signal.empty() ? 0.0 : std::sqrt (sum / static_cast<double> (signal.size()));
}

//==============================================================================
class StandaloneOnJack : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! x.isOpen())
            GTEST_SKIP() << "no X display: the test command runs this under a virtual one";

        server = std::make_unique<JackServer> (folder.getChildFile ("jack"));
        std::string problem;
        ASSERT_TRUE (server->waitUntilReady (20s, problem)) << problem;
        probe = std::make_unique<Probe> (server->name(), 1000.0, 0.25f);
        ASSERT_TRUE (probe->isOpen()) << "the test's own JACK client could not join the server";
    }

    void TearDown() override
    {
        probe = nullptr;
        server = nullptr;
    }

    /** Starts the application on the server and waits until it has joined it as "Vorn2" and shows its
        window. */
    std::unique_ptr<ChildProcess> startOnServer (const StandaloneRun& run)
    {
        auto app = run.start ({ { "JACK_DEFAULT_SERVER", server->name() } });
        EXPECT_TRUE (app->started());

        const auto joined = waitUntil ([&]
        {
            return ! app->isRunning()
                || (probe->hasPort ("Vorn2:in_1") && probe->hasPort ("Vorn2:in_2")
                    && probe->hasPort ("Vorn2:out_1") && probe->hasPort ("Vorn2:out_2"));
        }, startLimit);

        EXPECT_TRUE (joined && app->isRunning()) << "the application did not join the JACK server as \"Vorn2\" with two "
                                                    "inputs and outputs; its errors:\n" << app->errorOutput();
        window = x.waitForWindow (app->pid(), "Vorn2", startLimit);
        EXPECT_TRUE (window.has_value()) << "no window \"Vorn2\" shown; errors:\n" << app->errorOutput();
        return app;
    }

    static void expectCleanExit (ChildProcess& app, const StandaloneRun& run)
    {
        const auto code = app.waitForExit (quitLimit);
        ASSERT_TRUE (code.has_value()) << "the application did not quit";
        EXPECT_EQ (*code, 0) << "errors:\n" << app.errorOutput();
        EXPECT_FALSE (app.errorOutput().contains ("JUCE Assertion failure")) << app.errorOutput();

        // Quitting saves the processor's state and the device settings, as the close button does.
        const auto settings = run.settingsFile().loadFileAsString();
        EXPECT_TRUE (settings.contains ("name=\"filterState\"")) << settings;
        EXPECT_TRUE (settings.contains ("name=\"audioSetup\"")) << settings;
    }

    juce::File folder = testFolder (testing::UnitTest::GetInstance()->current_test_info()->name());
    vorn2::x11::WindowManagerAtoms windowManagerAtoms;
    XDisplay x;
    std::unique_ptr<JackServer> server;
    std::unique_ptr<Probe> probe;
    std::optional<XDisplay::Window> window;
};

TEST_F (StandaloneOnJack, plays_its_input_through_the_processor_shows_the_editor_at_the_remembered_scale_and_closes)
{
    StandaloneRun run (folder.getChildFile ("app"));
    run.unmuteInput();
    auto app = startOnServer (run);
    ASSERT_TRUE (app->isRunning() && window.has_value());

    // The window holds the editor at the remembered scale in the framework's frame: its resizable
    // border around and its title bar (with the options button) above, and nothing else (no notice of
    // a muted input). The window's fixed aspect may round the editor's height by a pixel.
    // A slow (sanitized) build may show the window before its content has its final size.
    const auto editor = editorSizeAtRememberedScale();
    const auto expectedWidth = editor.getWidth() + 2 * frameBorder;
    const auto expectedHeight = editor.getHeight() + 2 * frameBorder + titleBarHeight;
    window = x.waitForWindow (app->pid(), "Vorn2", startLimit, [&] (const XDisplay::Window& w)
    {
        return w.width == expectedWidth && std::abs (w.height - expectedHeight) <= 1;
    });
    ASSERT_TRUE (window.has_value());
    EXPECT_EQ (window->width, expectedWidth);
    EXPECT_NEAR (window->height, expectedHeight, 1);

    for (const auto* input : { "Vorn2:in_1", "Vorn2:in_2" })
        ASSERT_TRUE (probe->connect ("vorn2-probe:source", input)) << input;

    ASSERT_TRUE (probe->connect ("Vorn2:out_1", "vorn2-probe:capture_1"));
    ASSERT_TRUE (probe->connect ("Vorn2:out_2", "vorn2-probe:capture_2"));

    // Three seconds of audio; the last two are checked, after the connections have settled.
    const auto rate = probe->sampleRate();
    const auto frames = static_cast<size_t> (3 * rate);
    probe->startRecording (frames);
    ASSERT_TRUE (waitUntil ([&] { return probe->recordedFrames() >= frames || ! app->isRunning(); }, 60s))
        << "the server stopped running the graph";
    ASSERT_TRUE (app->isRunning()) << app->errorOutput();

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE ("output " + std::to_string (channel + 1));
        const auto recorded = probe->recording (channel);
        ASSERT_EQ (recorded.size(), frames);
        const std::vector<float> settled (recorded.begin() + static_cast<std::ptrdiff_t> (rate), recorded.end());

        // The sine went through, at about its level (the default settings at rest, no transport): every
        // period that came out holds it, but for periods that the application was too late for (slow
        // sanitized builds, a loaded machine), which the server plays as silence, as a period before or
        // cut off (a few in a hundred on a busy machine).
        EXPECT_GT (rms (settled), 0.25 / std::sqrt (2.0) * 0.25);
        EXPECT_LT (rms (settled), 0.25 / std::sqrt (2.0) * 4.0);

        const auto periods = classifyPeriods (settled, 256, probe->frequency, rate);
        const auto total = periods.silent + periods.sine + periods.other;
        std::printf ("output %d, periods: %d of the sine, %d silent, %d other\n", channel + 1, periods.sine, periods.silent,
                     periods.other);
        EXPECT_GE (periods.sine, total * 3 / 4);
        EXPECT_LE (periods.other, total / 10);
    }

    x.askToClose (window->id);
    expectCleanExit (*app, run);
}

TEST_F (StandaloneOnJack, quits_cleanly_on_SIGINT_SIGTERM_and_SIGHUP)
{
    for (const auto& [signal, name] : { std::pair { SIGINT, "SIGINT" }, { SIGTERM, "SIGTERM" }, { SIGHUP, "SIGHUP" } })
    {
        SCOPED_TRACE (name);
        StandaloneRun run (folder.getChildFile (name));
        auto app = startOnServer (run);

        if (! app->isRunning() || ! window.has_value())
            continue;

        app->signal (signal);
        expectCleanExit (*app, run);
    }
}

//==============================================================================
/** The values of the settings file the application saved, read through its own check. */
std::optional<juce::StringPairArray> savedSettings (const StandaloneRun& run)
{
    const auto content = OutsideXml::readSmallRegularFile (run.settingsFile(), StandaloneSettings::maxFileBytes);

    if (! content.has_value())
        return std::nullopt;

    return StandaloneSettings::readText (content->getData(), content->getSize());
}

/** The lines of the application's error output about its settings file. */
juce::StringArray settingsLines (ChildProcess& app)
{
    auto lines = linesBesidesBanner (app.errorOutput());
    juce::StringArray found;

    for (const auto& line : lines)
        if (line.contains ("settings file"))
            found.add (line);

    return found;
}

TEST_F (StandaloneOnJack, its_device_settings_and_the_largest_state_are_saved_in_a_file_that_reads_back_the_same)
{
    // The processor's largest state: its own with a preset name as long as its saves can read back.
    const auto longest = (int) longestPresetName();
    const auto state = stateWithPresetName ((size_t) longest);

    StandaloneRun run (folder.getChildFile ("first"));
    ASSERT_TRUE (run.settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                                     "  <VALUE name=\"audioSetup\">\n"
                                                     "    <DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\"\n"
                                                     "                 audioInputDeviceName=\"system\" audioDeviceRate=\"48000.0\"/>\n"
                                                     "  </VALUE>\n"
                                                     "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n"
                                                     "  <VALUE name=\"filterState\" val=\"" + state.toBase64Encoding() + "\"/>\n"
                                                     "</PROPERTIES>\n"));
    std::optional<juce::StringPairArray> first;
    {
        auto app = startOnServer (run);
        ASSERT_TRUE (app->isRunning() && window.has_value());
        app->signal (SIGINT);
        expectCleanExit (*app, run);
        EXPECT_TRUE (settingsLines (*app).isEmpty()) << app->errorOutput();

        first = savedSettings (run);
        ASSERT_TRUE (first.has_value()) << "what the application saved does not read back";
        const auto setup = juce::parseXML ((*first)["audioSetup"]);
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
        EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "system");
        EXPECT_EQ ((*first)["shouldMuteInput"], "0");

        // The application took the state and saved it back whole.
        juce::MemoryBlock saved;
        ASSERT_TRUE (saved.fromBase64Encoding ((*first)["filterState"]));
        const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (savedXml, nullptr);
        EXPECT_EQ (savedXml->getStringAttribute ("presetName").length(), longest);
    }

    // Started again on what it saved, it reads it silently and saves the same again.
    StandaloneRun again (folder.getChildFile ("again"));
    ASSERT_TRUE (again.settingsFile().replaceWithText (run.settingsFile().loadFileAsString()));
    auto app = startOnServer (again);
    ASSERT_TRUE (app->isRunning() && window.has_value());
    app->signal (SIGINT);
    expectCleanExit (*app, again);
    EXPECT_TRUE (settingsLines (*app).isEmpty()) << app->errorOutput();

    const auto second = savedSettings (again);
    ASSERT_TRUE (second.has_value());

    for (const auto* key : { "audioSetup", "shouldMuteInput", "filterState" })
        EXPECT_EQ ((*second)[key], (*first)[key]) << key;
}

//==============================================================================
TEST (StandaloneWithoutDisplay, says_so_in_one_line_and_ends_with_1)
{
    // Display numbers far above what any server here uses.
    for (const std::string display : { "", ":7391", "unix:7391.0" })
    {
        SCOPED_TRACE ("DISPLAY='" + display + "'");
        StandaloneRun run (testFolder ("without-display"));
        auto app = run.start ({ { "DISPLAY", display } });
        ASSERT_TRUE (app->started());

        const auto code = app->waitForExit (quitLimit);
        ASSERT_TRUE (code.has_value()) << "still running without a display";
        EXPECT_EQ (*code, 1);

        const auto lines = linesBesidesBanner (app->errorOutput());
        ASSERT_EQ (lines.size(), 1) << app->errorOutput();
        EXPECT_TRUE (lines[0].startsWith ("Vorn2: cannot open a window: ")) << lines[0];
        EXPECT_TRUE (display.empty() ? lines[0].contains ("DISPLAY is not set") : lines[0].contains (display)) << lines[0];
        EXPECT_TRUE (app->output().isEmpty()) << app->output();
    }
}

TEST (StandaloneWithHostileSettings, starts_with_the_defaults_says_so_in_one_line_and_keeps_the_file_aside)
{
    vorn2::x11::WindowManagerAtoms windowManagerAtoms;
    XDisplay x;

    if (! x.isOpen())
        GTEST_SKIP() << "no X display: the test command runs this under a virtual one";

    // One of each kind of refusal (the entry, its size, its XML, its state) of those the reader's own
    // tests go through.
    const auto good = settingsText (value ("shouldMuteInput", "0"));
    std::vector<HostileSettingsFile> cases;
    for (auto& c : hostileSettingsFiles (good))
        for (const char* kind : { "link to a good file", "FIFO", "folder", "larger than the limit", "truncated XML", "bad UTF-8",
                                  "deep nesting", "a giant attribute in the state" })
            if (juce::String (c.name) == kind)
                cases.push_back (c);
    ASSERT_EQ (cases.size(), 8u);

    // All at once, each in a home of its own and without an audio device (which they say, too), so
    // that the whole table costs about one start.
    struct Started
    {
        std::unique_ptr<StandaloneRun> run;
        std::unique_ptr<ChildProcess> app;
        struct stat original {};
    };
    std::vector<Started> started;
    const auto base = testFolder ("hostile-settings");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Started s;
        s.run = std::make_unique<StandaloneRun> (base.getChildFile (juce::String (c.name).replaceCharacter (' ', '-')));
        c.make (s.run->settingsFile());
        ASSERT_EQ (::lstat (s.run->settingsFile().getFullPathName().toRawUTF8(), &s.original), 0);
        s.app = s.run->start ({ { "JACK_DEFAULT_SERVER", "vorn2-test-no-server-" + std::to_string (::getpid()) } });
        ASSERT_TRUE (s.app->started());
        started.push_back (std::move (s));
    }

    for (size_t i = 0; i < started.size(); ++i)
    {
        const auto& c = cases[i];
        auto& [run, app, original] = started[i];
        SCOPED_TRACE (c.name);

        // Started as ever: its window is shown, and the notice that there is no audio device.
        EXPECT_TRUE (x.waitForWindow (app->pid(), "No audio device", startLimit).has_value()) << app->errorOutput();

        const auto aside = run->settingsFile().getSiblingFile ("Vorn2.settings.bad");
        const auto lines = settingsLines (*app);
        ASSERT_EQ (lines.size(), 1) << app->errorOutput();
        EXPECT_EQ (lines[0], "Vorn2: the settings file \"" + run->settingsFile().getFullPathName() + "\" was not read ("
                                 + c.reason + "): starting with the default settings; the file is kept as \""
                                 + aside.getFullPathName() + "\"");

        app->signal (SIGINT);
        const auto code = app->waitForExit (quitLimit);
        ASSERT_TRUE (code.has_value()) << "the application did not quit";
        EXPECT_EQ (*code, 0) << app->errorOutput();
        EXPECT_FALSE (app->errorOutput().contains ("JUCE Assertion failure")) << app->errorOutput();

        // Nothing lost: the entry itself, moved aside; and what the application saved instead reads back.
        struct stat kept {};
        ASSERT_EQ (::lstat (aside.getFullPathName().toRawUTF8(), &kept), 0);
        EXPECT_EQ (kept.st_ino, original.st_ino);
        EXPECT_EQ (kept.st_size, original.st_size);
        const auto saved = savedSettings (*run);
        ASSERT_TRUE (saved.has_value());
        EXPECT_TRUE (saved->containsKey ("filterState"));
    }
}

TEST (StandaloneWithoutAudioDevice, says_so_in_its_window_and_on_stderr_and_still_quits_cleanly)
{
    vorn2::x11::WindowManagerAtoms windowManagerAtoms;
    XDisplay x;

    if (! x.isOpen())
        GTEST_SKIP() << "no X display: the test command runs this under a virtual one";

    // No JACK server under this name, and ALSA configured without devices.
    StandaloneRun run (testFolder ("without-audio-device"));
    auto app = run.start ({ { "JACK_DEFAULT_SERVER", "vorn2-test-no-server-" + std::to_string (::getpid()) } });
    ASSERT_TRUE (app->started());

    const auto main = x.waitForWindow (app->pid(), "Vorn2", startLimit);
    const auto notice = x.waitForWindow (app->pid(), "No audio device", startLimit);
    EXPECT_TRUE (main.has_value()) << app->errorOutput();
    EXPECT_TRUE (notice.has_value()) << "no notice window; errors:\n" << app->errorOutput();

    const auto message = "Vorn2: no audio device: no JACK server is running and ALSA offers no device. Start a JACK "
                         "server or connect a sound card, then choose it in Options > Audio/MIDI Settings.";
    EXPECT_TRUE (waitUntil ([&] { return app->errorOutput().contains (message); }, startLimit)) << app->errorOutput();
    EXPECT_EQ (app->errorOutput().indexOf (message), app->errorOutput().lastIndexOf (message)) << "said more than once";

    // The notice is modal; a quit request closes it and the application.
    app->signal (SIGINT);
    const auto code = app->waitForExit (quitLimit);
    ASSERT_TRUE (code.has_value()) << "the application did not quit";
    EXPECT_EQ (*code, 0) << app->errorOutput();
    EXPECT_FALSE (app->errorOutput().contains ("JUCE Assertion failure")) << app->errorOutput();
}
} // namespace
