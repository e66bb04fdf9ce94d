// The command line as a user meets it: numbers, describe's arguments, the parameter list in the help
// and the README, and scripts/render.sh run from another folder.
#include "ParameterHelp.h"
#include "RunVorn2.h"

#include <gtest/gtest.h>

namespace
{
using vorn2::test::runVorn2;

struct CliCommandLine : vorn2::test::Vorn2CommandTest
{
};

bool startsEveryLineWithVorn2 (const juce::String& output)
{
    juce::StringArray lines;
    lines.addLines (output);
    for (const auto& line : lines)
        if (! line.startsWith ("vorn2: "))
            return false;
    return ! lines.isEmpty();
}
} // namespace

TEST_F (CliCommandLine, NumbersAreDecimalAndWholeWhereTheOptionIsWhole)
{
    struct Case { juce::StringArray args; int exitCode; const char* message; };
    const Case cases[] = {
        { { "--sample-rate", "44100.5" }, 2, "--sample-rate: '44100.5' is not a whole number" },
        { { "--block", "1.5" }, 2, "--block: '1.5' is not a whole number" },
        { { "--channels", "1.5" }, 2, "--channels: '1.5' is not a whole number" },
        { { "--set", "LowMidCrossoverFreq=100.5" }, 2, "--set LowMidCrossoverFreq: '100.5' is not a whole number" },
        { { "--set", "FlushDepth=0x1" }, 2, "--set FlushDepth: '0x1' is not a number" },
        { { "--tempo", "0x78" }, 2, "--tempo: '0x78' is not a number" },
        { { "--seconds", "inf" }, 2, "--seconds: 'inf' is not a number" },
        { { "--tempo", "nan" }, 2, "--tempo: 'nan' is not a number" },
        { { "--tempo", "infinity" }, 2, "is not a number" },
        { { "--tempo", " 120" }, 2, "is not a number" },
        { { "--tempo", "120 " }, 2, "is not a number" },
        { { "--tempo", "1e" }, 2, "is not a number" },
        { { "--tempo", "." }, 2, "is not a number" },
        { { "--tempo", "" }, 2, "is not a number" },
        { { "--seconds", "1e999" }, 2, "is not a number" },
        { { "--set", "TimeRateSync=0x3" }, 2, "is neither a choice" },
        { { "--set", "FlushOn=0x1" }, 2, "is not a switch value" },
        // What a user does write is taken.
        { { "--sample-rate", "44100" }, 0, "44100 Hz" },
        { { "--tempo", "1.2e2", "--set", "FlushDepth=.5", "--set", "FlushGain=-3.5" }, 0, "rendered 2400 frames" },
        { { "--set", "LowMidCrossoverFreq=+100", "--set", "TimeRateSync=2" }, 0, "rendered 2400 frames" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray args { "render", "--out", "out.wav", "--seconds", "0.05" };
        args.addArray (c.args);
        const auto r = runVorn2 (args, dir);
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        EXPECT_EQ (r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        if (c.exitCode != 0)
        {
            EXPECT_TRUE (startsEveryLineWithVorn2 (r.output)) << r.output;
            EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
        }
        dir.getChildFile ("out.wav").deleteFile();
    }
}

TEST_F (CliCommandLine, DescribeTakesAModulePathAsAPathAndSpeaksAsVorn2)
{
    ASSERT_TRUE (juce::File (VORN2_MODULE_PATH).copyFileTo (dir.getChildFile ("Vorn2.aaxdll")));
    ASSERT_TRUE (dir.getChildFile ("sub").createDirectory());

    struct Case { juce::StringArray args; int exitCode; juce::String message; };
    const Case cases[] = {
        { { "describe", "Vorn2.aaxdll" }, 0, "effect: com.Morvenlabs.Vorn2" },                 // a bare name in the module's folder
        { { "describe", "sub/../Vorn2.aaxdll" }, 0, "effect: com.Morvenlabs.Vorn2" },
        { { "describe", "--frobnicate" }, 2, "vorn2: describe: unknown option '--frobnicate'" },
        { { "describe", "-x" }, 2, "vorn2: describe: unknown option '-x'" },
        { { "describe", "Vorn2.aaxdll", "extra" }, 2, "vorn2: describe takes at most one module path" },
        // A bare name that the dynamic loader would find on its own search path is still a file here.
        { { "describe", "libc.so.6" }, 1, "vorn2: describe: cannot load module " + dir.getChildFile ("libc.so.6").getFullPathName() },
        { { "describe", "sub" }, 1, "vorn2: describe: cannot load module " + dir.getChildFile ("sub").getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" ").toStdString());
        const auto r = runVorn2 (c.args, dir);
        EXPECT_EQ (r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        if (c.exitCode == 0)
            EXPECT_FALSE (r.output.contains ("MISMATCH")) << r.output;
        else
            EXPECT_TRUE (startsEveryLineWithVorn2 (r.output)) << r.output;
    }
}

TEST_F (CliCommandLine, RenderHelpListsEveryParameterWithItsValuesDefaultAndUnit)
{
    const auto r = runVorn2 ({ "render", "--help" }, dir);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // The facts as the plug-in defines them, one line of the help each, in host order.
    struct Row { const char* id; const char* values; const char* defaultValue; const char* unit; };
    const Row rows[] = {
        { "FlushOn", "on or off", "on", "" },
        { "CompOn", "on or off", "off", "" },
        { "FlushSyncOn", "on or off", "on", "" },
        { "FlushDepth", "0 to 1 in steps of 0.01", "0.5", "" },
        { "FlushGain", "-12 to 12 in steps of 0.1", "0", "dB" },
        { "FlushComp", "-5 to 48 in steps of 0.1", "0", "dB" },
        { "FlushAtackBias", "0 to 2 in steps of 0.01", "0.5", "" },
        { "FlushReleaseBias", "0 to 2 in steps of 0.01", "0.5", "" },
        { "FlushAtackAngleStart", "0 to 1 in steps of 0.01", "0.1", "" },
        { "FlushAtackAngleEnd", "0 to 1 in steps of 0.01", "1", "" },
        { "FlushReleaseAngleStart", "0 to 1 in steps of 0.01", "0.1", "" },
        { "FlushReleaseAngleEnd", "0 to 1 in steps of 0.01", "1", "" },
        { "FlushRate", "0.01 to 20 in steps of 0.01", "5", "Hz" },
        { "FlushRateSync", "1/32 1/16 1/8 1/4 1/2 1 2 4 8 (or index 0 to 8)", "1/4", "note division" },
        { "LowMidCrossoverFreq", "20 to 20000, whole numbers", "20", "Hz" },
        { "MidHighCrossoverFreq", "20 to 20000, whole numbers", "20000", "Hz" },
        { "TimeRateSync", "1/32 1/16 1/8 1/4 1/2 1 2 4 8 (or index 0 to 8)", "1/4", "note division" },
    };

    juce::StringArray lines;
    lines.addLines (r.output);
    int previous = -1;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        int found = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].trimStart().upToFirstOccurrenceOf (" ", false, false) == row.id)
            {
                EXPECT_EQ (found, -1) << "listed twice";
                found = i;
            }
        ASSERT_GE (found, 0) << r.output;
        EXPECT_GT (found, previous) << "not in host order";
        previous = found;

        juce::StringArray words;
        words.addTokens (lines[found].fromFirstOccurrenceOf (row.id, false, false), " ", "");
        words.removeEmptyStrings();
        const auto expected = juce::String (row.values) + " " + row.defaultValue + (juce::String (row.unit).isEmpty() ? "" : " ") + row.unit;
        EXPECT_EQ (words.joinIntoString (" "), expected);
    }
}

TEST (CliParameterTable, TheReadmeHoldsTheTableTheParameterSetMakes)
{
    const auto readme = juce::File (VORN2_SOURCE_DIR).getChildFile ("README.md").loadFileAsString();
    const auto table = juce::String (vorn2::cli::parameterTable());
    EXPECT_TRUE (readme.contains (table)) << "README.md should hold, as it stands:\n" << table;

    for (const auto& facts : vorn2::cli::parameterFacts())
        EXPECT_FALSE (facts.what.empty()) << facts.id << " has no words on what it does";
}

TEST_F (CliCommandLine, RenderScriptKeepsTheFolderItWasRunFrom)
{
    // A build folder whose targets (vorn2 and vorn2_plugins) build nothing and that holds a stand-in for
    // vorn2 that reports where it runs and what it was given, so that only the script's own handling of
    // paths is under test.
    const auto build = dir.getChildFile ("build");
    ASSERT_TRUE (build.getChildFile ("tools").createDirectory());
    const auto ninja = juce::File ("/usr/bin/ninja");
    ASSERT_TRUE (ninja.existsAsFile());
    ASSERT_TRUE (build.getChildFile ("CMakeCache.txt").replaceWithText ("CMAKE_BUILD_TYPE:STRING=Release\nCMAKE_GENERATOR:INTERNAL=Ninja\n"
                                                                         "CMAKE_PROJECT_NAME:STATIC=Vorn2\nCMAKE_MAKE_PROGRAM:FILEPATH="
                                                                         + ninja.getFullPathName() + "\n", false, false, "\n"));
    ASSERT_TRUE (build.getChildFile ("build.ninja").replaceWithText ("build vorn2: phony\nbuild vorn2_plugins: phony\n", false, false, "\n"));
    const auto standIn = build.getChildFile ("tools/vorn2");
    ASSERT_TRUE (standIn.replaceWithText ("#!/bin/sh\necho \"in $(pwd)\"\nfor a in \"$@\"; do echo \"arg $a\"; done\n", false, false, "\n"));
    ASSERT_TRUE (standIn.setExecutePermission (true));
    const auto user = dir.getChildFile ("user folder");
    ASSERT_TRUE (user.createDirectory());
    const auto script = juce::File (VORN2_SOURCE_DIR).getChildFile ("scripts/render.sh");

    struct Case { juce::StringArray args; juce::StringArray passed; };
    const Case cases[] = {
        { { "--in", "take.wav", "--out", "out.wav" }, { "render", "--in", "take.wav", "--out", "out.wav" } },
        { { "--in", "../take.wav", "--seconds", "2" },
          { "render", "--in", "../take.wav", "--seconds", "2", "--out", juce::File (VORN2_SOURCE_DIR).getChildFile ("out/vorn2-render.wav").getFullPathName() } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" ").toStdString());
        juce::String command = "cd " + user.getFullPathName().quoted ('\'') + " && VORN2_BUILD_DIR=" + build.getFullPathName().quoted ('\'')
                             + " bash " + script.getFullPathName().quoted ('\'');
        for (const auto& a : c.args)
            command << " " << a.quoted ('\'');

        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", command }, juce::ChildProcess::wantStdOut));
        const auto output = shell.readAllProcessOutput();
        if (! shell.waitForProcessToFinish (60000))
        {
            shell.kill();
            FAIL() << "the script did not finish:\n" << output;
        }
        EXPECT_EQ (shell.getExitCode(), 0u) << output;

        juce::StringArray expected { "in " + user.getFullPathName() };
        for (const auto& a : c.passed)
            expected.add ("arg " + a);
        juce::StringArray all, reported;
        all.addLines (output.trim());
        for (const auto& line : all)
            if (line.startsWith ("in ") || line.startsWith ("arg "))
                reported.add (line);
        EXPECT_EQ (reported.joinIntoString ("\n"), expected.joinIntoString ("\n")) << output;
    }
}
