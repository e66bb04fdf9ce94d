// The command line as a user meets it: numbers, describe's arguments, the parameter list in the help
// and the README, and scripts/render.sh run from another folder.
#include "ParameterHelp.h"
#include "RenderCommand.h"
#include "RunVorn2.h"
#include "ShowCommand.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using vorn2::test::runVorn2;

struct CliCommandLine : vorn2::test::Vorn2CommandTest
{
};

/** The message of the UsageError that `call` throws, or "no error". */
template <class Call>
std::string usageErrorOf (Call&& call)
{
    // Runs the call and turns a UsageError into its message. Any other exception passes on to the
    // test, and a call that throws nothing yields "no error", which the tests compare against as
    // the success value.
    try
    {
        call();
    }
    catch (const vorn2::cli::UsageError& e)
    {
        return e.what();
    }
    return "no error";
}

/** Everything parseRenderOptions read, in one line, to compare two ways of writing the same options. */
std::string described (const vorn2::cli::RenderOptions& o)
{
    std::ostringstream text;
    // Fields go out in a fixed order with | between groups, and each Given flag prints as 1 or 0
    // right after its value, so seconds 0.5 that was given reads "0.51". Paths are written in
    // full, so two spellings of one file compare equal when they resolve to the same place.
    text << o.input.getFullPathName() << "|" << o.output.getFullPathName() << "|" << o.seconds << o.secondsGiven << "|" << o.sampleRate
         << o.sampleRateGiven << "|" << o.channels << o.channelsGiven << "|" << o.blockSize << "|" << o.tempo << "|" << o.playing << o.bypass
         << "|" << o.stateIn.getFullPathName() << "|" << o.stateOut.getFullPathName() << "|";
    // Each setting ends with ";", so the number and order of --set entries both count in the
    // comparison.
    for (const auto& setting : o.settings)
        text << setting << ";";
    return text.str();
}

std::string described (const vorn2::cli::ShowOptions& o)
{
    std::ostringstream text;
    // An unset optional prints as -1, so every field keeps its slot in the line.
    text << o.scale.value_or (-1) << "|" << o.seconds.value_or (-1) << "|" << o.screenshot.getFullPathName() << "|";
    for (const auto& setting : o.settings)
        text << setting << ";";
    return text.str();
}

// Joins with single spaces and no quoting; it is used only for trace messages.
std::string joined (const std::vector<std::string>& args)
{
    std::string text;
    for (const auto& a : args)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

// True only when there is at least one line and every line starts with the prefix. Empty output
// gives false, so a failure that prints nothing does not pass.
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
    // message is looked for as a part of the output, not matched against all of it.
    struct Case { juce::StringArray args; int exitCode; const char* message; };
    // Refused forms include hex, inf, nan, surrounding spaces, a bare exponent, an empty value and
    // 1e999, which overflows. Accepted forms include exponent notation (1.2e2 is 120), a leading
    // dot and a plus sign. The 2400 frames expected are 0.05 s at 48000 frames a second.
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
        { { "--set", "TimeRateSync=0x3" }, 2, "is not one of the choice's texts" },
        { { "--set", "FlushOn=0x1" }, 2, "is not a switch value" },
        // What a user does write is taken.
        { { "--sample-rate", "44100" }, 0, "44100 Hz" },
        { { "--tempo", "1.2e2", "--set", "FlushDepth=.5", "--set", "FlushGain=-3.5" }, 0, "rendered 2400 frames" },
        { { "--set", "LowMidCrossoverFreq=+100", "--set", "TimeRateSync=2" }, 0, "rendered 2400 frames" },
    };

    for (const auto& c : cases)
    {
        // Each render writes out.wav relative to the run's folder, which is dir.
        juce::StringArray args { "render", "--out", "out.wav" };
        // Adds --seconds 0.05 only when the case sets no seconds of its own, since giving
        // --seconds twice is itself a usage error.
        if (! c.args.contains ("--seconds"))
            args.addArray ({ "--seconds", "0.05" });
        args.addArray (c.args);
        const auto r = runVorn2 (args, dir);
        // Placed before the expectations, so each failure shows the whole argument line.
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        EXPECT_EQ (r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        // A refused number must give prefixed lines only and leave no out.wav behind, which means
        // the value is checked before any output file is made.
        if (c.exitCode != 0)
        {
            EXPECT_TRUE (startsEveryLineWithVorn2 (r.output)) << r.output;
            EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
        }
        // Removes out.wav after every case, so the existence check in the next refused case sees
        // only what that run wrote.
        dir.getChildFile ("out.wav").deleteFile();
    }
}

TEST_F (CliCommandLine, DescribeTakesAModulePathAsAPathAndSpeaksAsVorn2)
{
    // Copies the built module into dir under a bare name, so relative paths in the cases resolve
    // against the run's folder.
    ASSERT_TRUE (juce::File (VORN2_MODULE_PATH).copyFileTo (dir.getChildFile ("Vorn2.aaxdll")));
    // The folder lets "sub/../Vorn2.aaxdll" resolve through a real directory, and lets "sub" test
    // a directory given where a module is expected.
    ASSERT_TRUE (dir.getChildFile ("sub").createDirectory());

    struct Case { juce::StringArray args; int exitCode; juce::String message; };
    // The failing loads expect the full path under dir in the message. This shows that a bare name
    // is resolved against the working folder and is not handed to the loader's search path.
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
        // A successful describe must print no "MISMATCH". A failed one must prefix every line.
        if (c.exitCode == 0)
            EXPECT_FALSE (r.output.contains ("MISMATCH")) << r.output;
        else
            EXPECT_TRUE (startsEveryLineWithVorn2 (r.output)) << r.output;
    }
}

TEST_F (CliCommandLine, RenderHelpListsEveryParameterWithItsValuesDefaultAndUnit)
{
    // Each row below must appear once in the help, in the table's order, with its values, default
    // and unit after the id.
    const auto r = runVorn2 ({ "render", "--help" }, dir);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // The facts as the plug-in defines them, one line of the help each, in host order.
    struct Row { const char* id; const char* values; const char* defaultValue; const char* unit; };
    // Choice rows list their texts and then the #index range they also accept.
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
        { "FlushRateSync", "1/32 1/16 1/8 1/4 1/2 1 2 4 8 (or #0 to #8)", "1/4", "note division" },
        { "LowMidCrossoverFreq", "20 to 20000, whole numbers", "20", "Hz" },
        { "MidHighCrossoverFreq", "20 to 20000, whole numbers", "20000", "Hz" },
        { "TimeRateSync", "1/32 1/16 1/8 1/4 1/2 1 2 4 8 (or #0 to #8)", "1/4", "note division" },
    };

    juce::StringArray lines;
    lines.addLines (r.output);
    // Index of the line found for the previous row. Starting at -1 lets the first row sit on any
    // line.
    int previous = -1;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        int found = -1;
        // A line matches only when its first word, after leading spaces, equals the id exactly, so
        // FlushRate does not match the FlushRateSync line.
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].trimStart().upToFirstOccurrenceOf (" ", false, false) == row.id)
            {
                // A second matching line finds found already set, and that fails here.
                EXPECT_EQ (found, -1) << "listed twice";
                found = i;
            }
        // Without a line there is nothing to read below. The ASSERT ends the whole test, so later
        // rows are not checked.
        ASSERT_GE (found, 0) << r.output;
        // Strictly greater, so rows must come in exactly the order of the table above.
        EXPECT_GT (found, previous) << "not in host order";
        previous = found;

        juce::StringArray words;
        // Takes the text after the id and splits it on spaces, dropping empty pieces, so column
        // padding of any width compares equal.
        words.addTokens (lines[found].fromFirstOccurrenceOf (row.id, false, false), " ", "");
        words.removeEmptyStrings();
        // Values, default and unit are joined with single spaces, with no trailing space when the
        // unit is empty. For example, FlushGain gives "-12 to 12 in steps of 0.1 0 dB".
        const auto expected = juce::String (row.values) + " " + row.defaultValue + (juce::String (row.unit).isEmpty() ? "" : " ") + row.unit;
        EXPECT_EQ (words.joinIntoString (" "), expected);
    }
}

TEST (CliParameterTable, TheReadmeHoldsTheTableTheParameterSetMakes)
{
    // The README must hold parameterTable()'s text word for word. The failure message prints the
    // table so it can be copied in.
    const auto readme = juce::File (VORN2_SOURCE_DIR).getChildFile ("README.md").loadFileAsString();
    const auto table = juce::String (vorn2::cli::parameterTable());
    EXPECT_TRUE (readme.contains (table)) << "README.md should hold, as it stands:\n" << table;

    // Every entry of parameterFacts must carry a non-empty description in what.
    for (const auto& facts : vorn2::cli::parameterFacts())
        EXPECT_FALSE (facts.what.empty()) << facts.id << " has no words on what it does";
}

TEST_F (CliCommandLine, RenderScriptKeepsTheFolderItWasRunFrom)
{
    // A build folder whose targets (vorn2 and vorn2_plugins) build nothing and that holds a stand-in for
    // vorn2 that reports where it runs and what it was given, so that only the script's own handling of
    // paths is under test.
    const auto build = dir.getChildFile ("build");
    // tools/ will hold the executable the script runs, and the files below make the script's build
    // step succeed without building anything.
    ASSERT_TRUE (build.getChildFile ("tools").createDirectory());
    const auto ninja = juce::File ("/usr/bin/ninja");
    // The cache written below names this ninja, so the test needs it installed.
    ASSERT_TRUE (ninja.existsAsFile());
    // Gives the build type, generator, project name and make program, one per line with \n
    // endings.
    ASSERT_TRUE (build.getChildFile ("CMakeCache.txt").replaceWithText ("CMAKE_BUILD_TYPE:STRING=Release\nCMAKE_GENERATOR:INTERNAL=Ninja\n"
                                                                         "CMAKE_PROJECT_NAME:STATIC=Vorn2\nCMAKE_MAKE_PROGRAM:FILEPATH="
                                                                         + ninja.getFullPathName() + "\n", false, false, "\n"));
    // Both targets are phony, so building them succeeds at once.
    ASSERT_TRUE (build.getChildFile ("build.ninja").replaceWithText ("build vorn2: phony\nbuild vorn2_plugins: phony\n", false, false, "\n"));
    const auto standIn = build.getChildFile ("tools/vorn2");
    // The script prints "in" with its working folder, then "arg" with each argument on a line of
    // its own, so the test can read back both.
    ASSERT_TRUE (standIn.replaceWithText ("#!/bin/sh\necho \"in $(pwd)\"\nfor a in \"$@\"; do echo \"arg $a\"; done\n", false, false, "\n"));
    ASSERT_TRUE (standIn.setExecutePermission (true));
    // The space in the name makes any unquoted use of the folder in the script split it in two.
    const auto user = dir.getChildFile ("user folder");
    ASSERT_TRUE (user.createDirectory());
    const auto script = juce::File (VORN2_SOURCE_DIR).getChildFile ("scripts/render.sh");

    struct Case { juce::StringArray args; juce::StringArray passed; };
    // passed is what the executable must receive, starting with render. When no --out is given,
    // the script adds --out with the full path of out/vorn2-render.wav under the source folder.
    const Case cases[] = {
        { { "--in", "take.wav", "--out", "out.wav" }, { "render", "--in", "take.wav", "--out", "out.wav" } },
        { { "--in", "../take.wav", "--seconds", "2" },
          { "render", "--in", "../take.wav", "--seconds", "2", "--out", juce::File (VORN2_SOURCE_DIR).getChildFile ("out/vorn2-render.wav").getFullPathName() } },
        // --out=FILE is an --out like any other: no second one is added, and the name stays relative to the caller.
        { { "--in=take.wav", "--out=sub/out.wav" }, { "render", "--in=take.wav", "--out=sub/out.wav" } },
        { { "--out=", "--seconds=1" }, { "render", "--out=", "--seconds=1" } },
        // Only an option named --out is one: a value that merely starts like it is not.
        { { "--outside=1" },
          { "render", "--outside=1", "--out", juce::File (VORN2_SOURCE_DIR).getChildFile ("out/vorn2-render.wav").getFullPathName() } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" ").toStdString());
        // cd into the user folder, set VORN2_BUILD_DIR for this one command, and run the script
        // with bash. Every path and argument is single-quoted, so spaces and = reach the script
        // intact.
        juce::String command = "cd " + user.getFullPathName().quoted ('\'') + " && VORN2_BUILD_DIR=" + build.getFullPathName().quoted ('\'')
                             + " bash " + script.getFullPathName().quoted ('\'');
        for (const auto& a : c.args)
            command << " " << a.quoted ('\'');

        juce::ChildProcess shell;
        // Only stdout is captured, so anything on stderr never mixes into the lines compared
        // below.
        ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", command }, juce::ChildProcess::wantStdOut));
        // Reads until the process closes its output; the wait below then allows up to 60 seconds
        // for it to finish.
        const auto output = shell.readAllProcessOutput();
        if (! shell.waitForProcessToFinish (60000))
        {
            shell.kill();
            FAIL() << "the script did not finish:\n" << output;
        }
        // getExitCode returns an unsigned value, hence 0u.
        EXPECT_EQ (shell.getExitCode(), 0u) << output;

        juce::StringArray expected { "in " + user.getFullPathName() };
        for (const auto& a : c.passed)
            expected.add ("arg " + a);
        // Keeps only the "in " and "arg " lines, so other script output does not disturb the
        // comparison. Their order must still match exactly.
        juce::StringArray all, reported;
        all.addLines (output.trim());
        for (const auto& line : all)
            if (line.startsWith ("in ") || line.startsWith ("arg "))
                reported.add (line);
        EXPECT_EQ (reported.joinIntoString ("\n"), expected.joinIntoString ("\n")) << output;
    }
}

TEST (CliOptions, EveryValuedOptionTakesItsValueAfterAnEqualsSignAsWell)
{
    using vorn2::cli::parseRenderOptions;
    using vorn2::cli::parseShowOptions;

    // Includes values that are awkward to take apart: "-" as input, an output name holding =, and
    // a tempo of -5 that looks like an option.
    const std::pair<const char*, const char*> render[] = {
        { "--in", "take.wav" }, { "--out", "o.aiff" }, { "--seconds", "0.5" }, { "--sample-rate", "44100" }, { "--channels", "1" },
        { "--block", "64" }, { "--tempo", "93.5" }, { "--set", "TimeRateSync=#3" }, { "--state-in", "s.bin" }, { "--state-out", "t.bin" },
        { "--in", "-" }, { "--out", "with=sign.wav" }, { "--tempo", "-5" },
    };
    // The options parsed from no arguments, used to show that each option below changed something.
    const auto defaults = described (parseRenderOptions ({}));
    for (const auto& [option, value] : render)
    {
        SCOPED_TRACE (std::string (option) + " " + value);
        const std::string joined = std::string (option) + "=" + value;
        // Each lambda returns the parsed options, which usageErrorOf ignores; only a thrown
        // message counts here.
        const auto spaced = usageErrorOf ([&] { return parseRenderOptions ({ option, value }); });
        const auto attached = usageErrorOf ([&] { return parseRenderOptions ({ joined }); });
        EXPECT_EQ (attached, spaced);
        // When the value is refused, both spellings must refuse it with the same message. Parsing
        // again below would throw, so the case stops here.
        if (spaced != "no error")
            continue;   // the value itself is refused, alike in both forms
        const auto a = described (parseRenderOptions ({ option, value }));
        EXPECT_EQ (described (parseRenderOptions ({ joined })), a);
        EXPECT_NE (a, defaults) << "the option changed nothing";
    }

    const std::pair<const char*, const char*> show[] = {
        { "--scale", "1.5" }, { "--seconds", "2" }, { "--screenshot", "w.jpg" }, { "--set", "FlushDepth=0.1" },
    };
    for (const auto& [option, value] : show)
    {
        SCOPED_TRACE (std::string (option) + " " + value);
        const auto a = described (parseShowOptions ({ option, value }));
        EXPECT_EQ (described (parseShowOptions ({ std::string (option) + "=" + value })), a);
        EXPECT_NE (a, described (parseShowOptions ({})));
    }

    // The value after '=' may itself hold one, and may be empty (then it is checked as any value is).
    const auto set = parseRenderOptions ({ "--set=FlushDepth=0.25", "--set", "FlushGain=1" });
    EXPECT_EQ (set.settings, (std::vector<std::string> { "FlushDepth=0.25", "FlushGain=1" }));
    // An empty value after = is checked as a number and refused as one; it is not reported as
    // "needs a value".
    EXPECT_EQ (usageErrorOf ([] { return parseRenderOptions ({ "--tempo=" }); }), "--tempo: '' is not a number");
}

TEST (CliOptions, ASingleValuedOptionGivenTwiceOrAValueForAFlagIsAnErrorNamingIt)
{
    using vorn2::cli::parseRenderOptions;
    using vorn2::cli::parseShowOptions;

    struct Case { std::vector<std::string> args; std::string message; };
    // Duplicates are caught across spellings (= and spaced), across an unrelated flag in between,
    // and even when the two values are the same.
    const Case render[] = {
        { { "--in", "a.wav", "--in", "b.wav" }, "--in is given twice; it takes one value" },
        { { "--out=a.wav", "--out", "b.wav" }, "--out is given twice; it takes one value" },
        { { "--seconds", "1", "--seconds=1" }, "--seconds is given twice; it takes one value" },
        { { "--sample-rate", "44100", "--sample-rate", "48000" }, "--sample-rate is given twice; it takes one value" },
        { { "--channels", "1", "--channels", "2" }, "--channels is given twice; it takes one value" },
        { { "--block", "64", "--block", "64" }, "--block is given twice; it takes one value" },
        { { "--tempo", "90", "--stopped", "--tempo", "100" }, "--tempo is given twice; it takes one value" },
        { { "--state-in", "a", "--state-in", "a" }, "--state-in is given twice; it takes one value" },
        { { "--state-out", "a", "--state-out", "b" }, "--state-out is given twice; it takes one value" },
        { { "--stopped=yes" }, "--stopped takes no value (got '--stopped=yes')" },
        { { "--bypass=1", "--tempo", "90" }, "--bypass takes no value (got '--bypass=1')" },
        { { "--tempo" }, "--tempo needs a value" },
        { { "--frobnicate=1" }, "render: unknown option '--frobnicate'" },
        // What may come more than once does.
        { { "--set", "FlushDepth=0.1", "--set=FlushDepth=0.2", "--stopped", "--stopped", "--bypass", "--bypass" }, "no error" },
    };
    for (const auto& c : render)
    {
        SCOPED_TRACE (joined (c.args));
        EXPECT_EQ (usageErrorOf ([&] { return parseRenderOptions (c.args); }), c.message);
    }

    const Case show[] = {
        { { "--scale", "1", "--scale=1.5" }, "--scale is given twice; it takes one value" },
        { { "--seconds", "1", "--seconds", "2" }, "--seconds is given twice; it takes one value" },
        { { "--screenshot", "a.png", "--screenshot", "b.png" }, "--screenshot is given twice; it takes one value" },
        { { "--set", "FlushOn=on", "--set", "FlushOn=off" }, "no error" },
    };
    for (const auto& c : show)
    {
        SCOPED_TRACE (joined (c.args));
        EXPECT_EQ (usageErrorOf ([&] { return parseShowOptions (c.args); }), c.message);
    }
}

TEST (CliOptions, AChoiceTakesItsTextsAndAnIndexOnlyWrittenWithAHash)
{
    // Supplies the parameter definitions that parseParameterSetting checks each setting against.
    vorn2::cli::ParameterLayoutHolder layout;
    // The choice texts in index order, as the errors print them: index 0 is 1/32 and index 3 is
    // 1/4.
    const std::string texts = "(1/32, 1/16, 1/8, 1/4, 1/2, 1, 2, 4, 8)";

    struct Case { const char* setting; float value; std::string message; };
    // value is the index the setting resolves to: text "2" is index 6, "1" is index 5, "8" is
    // index 8. A whole number in range that is not a text gets a hint naming that index's text.
    // Out-of-range or fractional numbers get the general # hint, and non-numbers get "nor an
    // index". The value is not read in error cases.
    const Case cases[] = {
        { "TimeRateSync=2", 6.0f, "" },        // the text "2", never the index
        { "TimeRateSync=1", 5.0f, "" },
        { "TimeRateSync=8", 8.0f, "" },
        { "TimeRateSync=1/4", 3.0f, "" },
        { "TimeRateSync=#3", 3.0f, "" },
        { "TimeRateSync=#0", 0.0f, "" },
        { "FlushRateSync=#8", 8.0f, "" },
        { "TimeRateSync=3", 0.0f, "--set TimeRateSync: '3' is not one of the choice's texts " + texts + "; for the choice at index 3 (1/4) write #3" },
        { "TimeRateSync=0", 0.0f, "--set TimeRateSync: '0' is not one of the choice's texts " + texts + "; for the choice at index 0 (1/32) write #0" },
        { "TimeRateSync=16", 0.0f, "--set TimeRateSync: '16' is not one of the choice's texts " + texts + "; an index is written with '#' (#0 to #8)" },
        { "TimeRateSync=2.5", 0.0f, "--set TimeRateSync: '2.5' is not one of the choice's texts " + texts + "; an index is written with '#' (#0 to #8)" },
        { "TimeRateSync=#9", 0.0f, "--set TimeRateSync: '#9' is not an index of the choice (#0 to #8)" },
        { "TimeRateSync=#-1", 0.0f, "--set TimeRateSync: '#-1' is not an index of the choice (#0 to #8)" },
        { "TimeRateSync=#1.5", 0.0f, "--set TimeRateSync: '#1.5' is not an index of the choice (#0 to #8)" },
        { "TimeRateSync=#", 0.0f, "--set TimeRateSync: '#' is not an index of the choice (#0 to #8)" },
        { "TimeRateSync=#1/4", 0.0f, "--set TimeRateSync: '#1/4' is not an index of the choice (#0 to #8)" },
        { "TimeRateSync=quarter", 0.0f, "--set TimeRateSync: 'quarter' is not one of the choice's texts " + texts + " nor an index (#0 to #8)" },
        { "TimeRateSync=", 0.0f, "--set TimeRateSync: '' is not one of the choice's texts " + texts + " nor an index (#0 to #8)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        // Keeps its default unless the parse succeeds and assigns it.
        vorn2::cli::ParameterSetting setting;
        const auto error = usageErrorOf ([&] { setting = vorn2::cli::parseParameterSetting (c.setting, layout); });
        if (c.message.empty())
        {
            EXPECT_EQ (error, "no error");
            // An exact compare holds because the expected indexes are small whole numbers.
            EXPECT_EQ (setting.value, c.value);
        }
        else
            EXPECT_EQ (error, c.message);
    }
}

TEST_F (CliCommandLine, VersionNamesTheCommandItsBuildAndItsLibraries)
{
    const auto r = runVorn2 ({ "--version" }, dir);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    juce::StringArray lines;
    lines.addLines (r.output);
    ASSERT_GE (lines.size(), 4) << r.output;
    EXPECT_EQ (lines[0], "vorn2 1.2.0");
    EXPECT_TRUE (lines[1].contains ("Vorn2") && lines[1].contains ("Morvenlabs")) << r.output;
    // VORN2_BUILD_TYPE is a string literal macro, pasted onto "build: " by literal concatenation,
    // and it must match a whole line.
    EXPECT_TRUE (lines.contains ("build: " VORN2_BUILD_TYPE)) << r.output;
    EXPECT_TRUE (lines.contains ("JUCE " + juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "."
                                 + juce::String (JUCE_BUILDNUMBER))) << r.output;
    // Each library from libraryVersions must have a line of its own, reading exactly "name
    // version".
    for (const auto& [name, version] : vorn2::cli::libraryVersions())
        EXPECT_TRUE (lines.contains (juce::String (name + " " + version))) << name;

    const auto help = runVorn2 ({ "--help" }, dir);
    EXPECT_TRUE (help.output.contains ("--version")) << help.output;
}

TEST_F (CliCommandLine, RenderHelpPointsToTheReadmesPumpDipTable)
{
    const auto r = runVorn2 ({ "render", "--help" }, dir);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // fromFirstOccurrenceOf returns nothing when the marker is absent, so a missing pointer leaves
    // section empty and fails the assert below.
    const auto section = r.output.fromFirstOccurrenceOf ("README.md, \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    ASSERT_TRUE (section.isNotEmpty()) << r.output;
    const auto readme = juce::File (VORN2_SOURCE_DIR).getChildFile ("README.md").loadFileAsString();
    // The newlines on both sides require a level-3 heading whose whole line is the section name.
    EXPECT_TRUE (readme.contains ("\n### " + section + "\n")) << "README.md has no section \"" << section << "\"";
}
