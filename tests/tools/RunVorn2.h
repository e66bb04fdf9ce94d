#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace vorn2::test
{
/** A test of the vorn2 command, with a scratch folder of its own to run it in, removed afterwards. */
struct Vorn2CommandTest : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File dir;

    void SetUp() override
    {
        dir = folderName.getFile();
        dir.createDirectory();
    }
    void TearDown() override { dir.deleteRecursively(); }
};

/** How a run of the vorn2 command ended. */
struct Vorn2Run
{
    bool exited = false;      // false: ended by a signal
    int exitCode = -1;
    juce::String output;      // stdout and stderr together, without the framework's banner or blank lines
};

/** Runs the vorn2 command under test in `directory`, with HOME at `home` when one is given. */
inline Vorn2Run runVorn2 (const juce::StringArray& args, const juce::File& directory, const juce::File& home = {})
{
    juce::String command = "cd " + directory.getFullPathName().quoted ('\'') + " && ";
    if (home != juce::File())
        command << "HOME=" << home.getFullPathName().quoted ('\'')
                << " XDG_CONFIG_HOME=" << home.getChildFile (".config").getFullPathName().quoted ('\'') << " ";
    command << juce::String (VORN2_EXE).quoted ('\'');
    for (const auto& a : args)
        command << " " << a.quoted ('\'');
    command << " 2>&1";

    Vorn2Run run;
    if (auto* pipe = popen (command.toRawUTF8(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread (buffer, 1, sizeof (buffer), pipe)) > 0)
            run.output += juce::String::fromUTF8 (buffer, static_cast<int> (n));
        const auto status = pclose (pipe);
        run.exited = WIFEXITED (status);
        run.exitCode = run.exited ? WEXITSTATUS (status) : -1;
    }

    // Debug builds of the framework print their version when they start; that line is not ours.
    juce::StringArray lines;
    lines.addLines (run.output.trim());
    lines.removeString ("JUCE v" + juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "."
                        + juce::String (JUCE_BUILDNUMBER));
    lines.removeEmptyStrings();
    run.output = lines.joinIntoString ("\n");
    return run;
}
} // namespace vorn2::test
