// vorn2 show's window as a user meets it on X servers of the test's own: the screenshot and the end of
// the display. Real windows, and the window's remembered scale in the all-users settings file: these
// tests run alone.
#include "PluginEditor.h"
#include "RunVorn2.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace
{
using vorn2::test::runVorn2;

/** vorn2 show --scale stores the scale in the settings file common to all users of the machine: the
    file is put back as it was, so that no window opened after these tests (another test's, a user's)
    inherits their scale. */
struct CliWindow : vorn2::test::Vorn2CommandTest
{
    const juce::File allUsersSettings = GuipluginAudioProcessorEditor::getSettingsOptions().getDefaultFile();
    std::optional<juce::MemoryBlock> savedSettings;

    void SetUp() override
    {
        Vorn2CommandTest::SetUp();
        if (juce::MemoryBlock content; allUsersSettings.existsAsFile() && allUsersSettings.loadFileAsData (content))
            savedSettings = content;
    }

    void TearDown() override
    {
        if (savedSettings.has_value())
            allUsersSettings.replaceWithData (savedSettings->getData(), savedSettings->getSize());
        else
            allUsersSettings.deleteFile();
        Vorn2CommandTest::TearDown();
    }
};
} // namespace

namespace
{
/** An X server of the test's own, with the screen it is given, on a display number it picks itself. */
struct OwnXServer
{
    juce::ChildProcess server;
    juce::String display;

    explicit OwnXServer (const juce::String& screenAndOptions)
    {
        juce::StringArray args { "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0" };
        args.addTokens (screenAndOptions, " ", "");
        if (! server.start (args, juce::ChildProcess::wantStdOut))
            return;
        char text[16] = {};
        const auto n = server.readProcessOutput (text, sizeof (text) - 1);   // the number, once it is ready
        if (n > 0)
            display = ":" + juce::String (text).trim();
    }
    ~OwnXServer() { server.kill(); }
};

/** Sets DISPLAY for the commands this test starts, and puts the old value back. */
struct ScopedDisplay
{
    juce::String old = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    explicit ScopedDisplay (const juce::String& display) { setenv ("DISPLAY", display.toRawUTF8(), 1); }
    ~ScopedDisplay() { setenv ("DISPLAY", old.toRawUTF8(), 1); }
};
} // namespace

TEST_F (CliWindow, TheScreenshotHoldsTheWholeWindowOnAnyScreen)
{
    // At scale 2 the window is 802 x 1708 pixels: taller than every screen here.
    struct Case { const char* screen; int exitCode; const char* message; };
    const Case cases[] = {
        { "1280x1024x24", 0, "wrote " },
        { "320x240x24", 0, "wrote " },
        { "640x480x24 -extension Composite", 1, "vorn2: show: the window's picture could not be read: the window (802 x 1708) reaches past the screen (640 x 480)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.screen);
        OwnXServer server (c.screen);
        ASSERT_TRUE (server.display.isNotEmpty()) << "no X server";
        const ScopedDisplay display (server.display);
        const auto picture = dir.getChildFile ("big.png");
        picture.deleteFile();

        const auto r = runVorn2 ({ "show", "--scale", "2", "--screenshot", "big.png" }, dir, dir.getChildFile ("home"));
        EXPECT_EQ (r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        EXPECT_EQ (r.output.trim().upToFirstOccurrenceOf ("\n", false, false), r.output.trim()) << "one line: " << r.output;
        if (c.exitCode != 0)
        {
            EXPECT_FALSE (picture.exists());
            continue;
        }

        const auto image = juce::ImageFileFormat::loadFrom (picture);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 802);
        EXPECT_EQ (image.getHeight(), 1708);
        // The window's lower part, off every screen here, is drawn too: the power switch's caption and the
        // footer's lettering are there, not the black of pixels never painted.
        int bright = 0;
        for (int row = 1250; row < 1708; ++row)
            for (int column = 0; column < 802; ++column)
                bright += image.getPixelAt (column, row).getBrightness() > 0.45f ? 1 : 0;
        EXPECT_GT (bright, 300);
    }
}

TEST_F (CliWindow, ALostDisplayEndsShowWithOneLine)
{
    OwnXServer x ("640x480x24");
    ASSERT_TRUE (x.display.isNotEmpty()) << "no X server";

    juce::ChildProcess show;
    const auto command = "cd " + dir.getFullPathName().quoted ('\'') + " && HOME=" + dir.getFullPathName().quoted ('\'') + " DISPLAY=" + x.display
                       + " " + juce::String (VORN2_EXE).quoted ('\'') + " show --seconds 60 2>&1";
    ASSERT_TRUE (show.start (juce::StringArray { "/bin/sh", "-c", command }));

    // Once the window is up, the server goes away.
    const auto windowIsUp = [&]
    {
        juce::ChildProcess query;
        return query.start (juce::StringArray { "xwininfo", "-display", x.display, "-name", "Vorn2" }, 0) && query.waitForProcessToFinish (10000)
            && query.getExitCode() == 0;
    };
    bool up = false;
    for (const auto deadline = juce::Time::getMillisecondCounter() + 30000; ! up && juce::Time::getMillisecondCounter() < deadline;)
        up = windowIsUp();
    ASSERT_TRUE (up) << "the window never showed";
    x.server.kill();

    const auto output = show.readAllProcessOutput();
    ASSERT_TRUE (show.waitForProcessToFinish (30000));
    EXPECT_EQ (show.getExitCode(), 1u) << output;
    juce::StringArray lines;
    lines.addLines (output.trim());
    lines.removeString ("JUCE v" + juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "." + juce::String (JUCE_BUILDNUMBER));
    lines.removeEmptyStrings();
    // A debug build of the framework inside the module may first assert on its own broken connection.
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith ("JUCE Assertion failure in "))
            lines.remove (i);
    EXPECT_EQ (lines.joinIntoString ("\n"), "vorn2: lost the connection to the X display");
}

namespace
{
/** Runs vorn2 with `args` in `directory`; a run that outlasts `milliseconds` is killed and reported. */
vorn2::test::Vorn2Run runVorn2Within (const juce::StringArray& args, const juce::File& directory, int milliseconds)
{
    juce::String command = "cd " + directory.getFullPathName().quoted ('\'') + " && HOME=" + directory.getFullPathName().quoted ('\'') + " "
                         + juce::String (VORN2_EXE).quoted ('\'');
    for (const auto& a : args)
        command << " " << a.quoted ('\'');
    command << " 2>&1";

    vorn2::test::Vorn2Run run;
    juce::ChildProcess child;
    if (! child.start (juce::StringArray { "/bin/sh", "-c", command }))
        return run;
    if (! child.waitForProcessToFinish (milliseconds))
    {
        child.kill();
        run.output = "still running after " + juce::String (milliseconds) + " ms";
        return run;
    }
    run.exited = true;
    run.exitCode = (int) child.getExitCode();
    juce::StringArray lines;
    lines.addLines (child.readAllProcessOutput().trim());
    lines.removeString ("JUCE v" + juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "." + juce::String (JUCE_BUILDNUMBER));
    lines.removeEmptyStrings();
    run.output = lines.joinIntoString ("\n");
    return run;
}
} // namespace

TEST_F (CliWindow, TheScreenshotIsPngOrJpegByItsNameAndItsPlaceIsCheckedBeforeTheWindowOpens)
{
    OwnXServer server ("1280x1024x24");
    ASSERT_TRUE (server.display.isNotEmpty()) << "no X server";
    const ScopedDisplay display (server.display);

    const uint8_t pngMagic[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const uint8_t jpegMagic[] = { 0xff, 0xd8, 0xff };
    struct Written { const char* name; const uint8_t* magic; size_t magicSize; };
    const Written written[] = {
        { "shot.png", pngMagic, sizeof (pngMagic) },
        { "shot.jpg", jpegMagic, sizeof (jpegMagic) },
        { "shot.jpeg", jpegMagic, sizeof (jpegMagic) },
        { "SHOT.JPG", jpegMagic, sizeof (jpegMagic) },
    };
    for (const auto& w : written)
    {
        SCOPED_TRACE (w.name);
        const auto r = runVorn2Within ({ "show", "--seconds", "0.2", "--screenshot", w.name }, dir, 120000);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        juce::MemoryBlock bytes;
        ASSERT_TRUE (dir.getChildFile (w.name).loadFileAsData (bytes));
        ASSERT_GT (bytes.getSize(), w.magicSize);
        EXPECT_EQ (std::memcmp (bytes.getData(), w.magic, w.magicSize), 0);
        const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        EXPECT_TRUE (image.isValid());
    }

    // A picture that could not be kept is refused at once: were the window to open first, these runs
    // would show it for a day.
    ASSERT_TRUE (dir.getChildFile ("folder.png").createDirectory());
    struct Refused { const char* name; int exitCode; juce::String message; };
    const Refused refused[] = {
        { "shot.gif", 2, "vorn2: --screenshot: 'shot.gif' names no picture format; write .png for PNG, or .jpg or .jpeg for JPEG" },
        { "shot", 2, "vorn2: --screenshot: 'shot' names no picture format" },
        { "shot.png.txt", 2, "vorn2: --screenshot: 'shot.png.txt' names no picture format" },
        { "no/such/folder/shot.png", 1, "vorn2: cannot write '" },
        { "folder.png", 1, "vorn2: cannot write '" },
        { "/proc/shot.png", 1, "vorn2: cannot write '/proc/shot.png'" },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        const auto r = runVorn2Within ({ "show", "--seconds", "86400", "--screenshot", c.name }, dir, 60000);
        ASSERT_TRUE (r.exited) << r.output;
        EXPECT_EQ (r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE (r.output.startsWith (c.message)) << r.output;
        EXPECT_FALSE (r.output.containsChar ('\n')) << r.output;
    }
    EXPECT_FALSE (dir.getChildFile ("no").exists());
    EXPECT_EQ (dir.getChildFile ("folder.png").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing left behind";
}
