// What `vorn2 render` checks around a render: files named twice, warnings that keep the render, and a
// state file that --state-out writes at the largest and --state-in reads back.
#include "ModuleRender.h"
#include "OutsideXml.h"
#include "ParameterHelp.h"
#include "ParameterState.h"
#include "RenderWarnings.h"
#include "RunVorn2.h"
#include "StateFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using vorn2::test::runVorn2;

// Fixture for runs of vorn2 render in the scratch folder dir that Vorn2CommandTest provides, with
// a second folder, home, made fresh inside it for each test.
struct CliRenderChecks : vorn2::test::Vorn2CommandTest
{
    juce::File home;

    // The base SetUp must run first, because home is made inside dir; an ASSERT that fails here
    // ends the test before its body runs.
    void SetUp() override
    {
        Vorn2CommandTest::SetUp();
        home = dir.getChildFile ("home");
        ASSERT_TRUE (home.createDirectory());
    }

    // Every render here is 0.05 s long, and the test's options come after "render --seconds 0.05".
    // Runs start in dir, so relative names in the options resolve there, and home is passed along
    // with each run.
    vorn2::test::Vorn2Run render (const juce::StringArray& options)
    {
        juce::StringArray args { "render", "--seconds", "0.05" };
        args.addArray (options);
        return runVorn2 (args, dir, home);
    }

    // Reads a file of dir whole. A missing file gives an empty block, so comparing against saved
    // bytes also notices a file that went away.
    juce::MemoryBlock bytesOf (const juce::String& name) const
    {
        juce::MemoryBlock content;
        dir.getChildFile (name).loadFileAsData (content);
        return content;
    }
};

/** The lines of `output` that start with `prefix`. */
juce::StringArray linesStartingWith (const juce::String& output, const juce::String& prefix)
{
    // addLines splits at the line breaks, so each warning or report line is matched on its own,
    // and a prefix in the middle of a line is not counted.
    juce::StringArray lines, found;
    lines.addLines (output);
    for (const auto& line : lines)
        if (line.startsWith (prefix))
            found.add (line);
    return found;
}

// Copies the block's bytes into the vector form that the state container helpers take and give.
std::vector<uint8_t> asBytes (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}
} // namespace

// Covers one file reached by different names: the same text, a path through "sub/..", a symbolic
// link, a link to a link, a hard link, and the "--opt=value" form with an absolute path.
TEST_F (CliRenderChecks, OneFileInTwoRolesIsRefusedBeforeAnythingIsReadOrWritten)
{
    // A first plain render makes the real files that the cases point at. Their bytes are kept so
    // the test can check that no refused run changed them.
    ASSERT_EQ (render ({ "--out", "take.wav", "--state-out", "state.bin" }).exitCode, 0);
    const auto take = bytesOf ("take.wav");
    const auto state = bytesOf ("state.bin");
    // state.wav holds a state but has a .wav name, so it passes --out's extension check, and only
    // the clash with --state-in gets it refused.
    ASSERT_TRUE (dir.getChildFile ("state.bin").copyFileTo (dir.getChildFile ("state.wav")));   // a name --out takes
    ASSERT_TRUE (dir.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (dir.getChildFile ("take.wav").createSymbolicLink (dir.getChildFile ("link.wav"), false));
    ASSERT_TRUE (dir.getChildFile ("take.wav").createSymbolicLink (dir.getChildFile ("sub/deeper-link.wav"), false));
    // A hard link shares the file itself with take.wav. No comparison of names or resolved links
    // can find the match; only the file's identity shows it.
    ASSERT_EQ (::link (dir.getChildFile ("take.wav").getFullPathName().toRawUTF8(), dir.getChildFile ("hard.wav").getFullPathName().toRawUTF8()), 0);
    // sublink is a link to the folder sub, so sublink/new.wav and sub/new.wav are one file, even
    // though neither exists yet.
    ASSERT_TRUE (dir.getChildFile ("sub").createSymbolicLink (dir.getChildFile ("sublink"), false));

    struct Case { juce::StringArray options; const char* message; };
    const Case refused[] = {
        { { "--in", "take.wav", "--out", "take.wav" }, "--in and --out are the same file" },
        { { "--in", "take.wav", "--out", "./sub/../take.wav" }, "--in and --out are the same file" },
        { { "--in", "take.wav", "--out", "link.wav" }, "--in and --out are the same file" },
        { { "--in", "link.wav", "--out", "sub/deeper-link.wav" }, "--in and --out are the same file" },
        { { "--in", "take.wav", "--out", "hard.wav" }, "--in and --out are the same file" },
        { { "--in=take.wav", "--out=" + dir.getChildFile ("take.wav").getFullPathName() }, "--in and --out are the same file" },
        { { "--in", "take.wav", "--out", "other.wav", "--state-out", "link.wav" }, "--in and --state-out are the same file" },
        { { "--state-in", "state.wav", "--out", "state.wav" }, "--state-in and --out are the same file" },
        // Two outputs of one name: there is nothing there yet, but the second would replace the first.
        { { "--out", "new.wav", "--state-out", "sublink/../new.wav" }, "--out and --state-out are the same file" },
        { { "--out", "sub/new.wav", "--state-out", "sublink/new.wav" }, "--out and --state-out are the same file" },
    };

    // Each refusal must give exit code 2 and one line with no newline that names the two options.
    // It must leave every file as it was and make none of the new names.
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.options.joinIntoString (" ").toStdString());
        const auto r = render (c.options);
        EXPECT_EQ (r.exitCode, 2) << r.output;
        EXPECT_TRUE (r.output.startsWith (juce::String ("vorn2: ") + c.message)) << r.output;
        EXPECT_FALSE (r.output.containsChar ('\n')) << r.output;
        EXPECT_EQ (bytesOf ("take.wav"), take);
        EXPECT_EQ (bytesOf ("state.bin"), state);
        EXPECT_EQ (bytesOf ("state.wav"), state);
        EXPECT_FALSE (dir.getChildFile ("new.wav").exists());
        EXPECT_FALSE (dir.getChildFile ("sub/new.wav").exists());
        EXPECT_FALSE (dir.getChildFile ("other.wav").exists());
    }

    // Reading a state and saving the new one over it is fine, and so is sending both outputs to a device.
    const auto same = render ({ "--state-in", "state.bin", "--state-out", "state.bin", "--set", "FlushDepth=0.9", "--out", "o.wav" });
    EXPECT_EQ (same.exitCode, 0) << same.output;
    // The stored state changes because FlushDepth was set, which shows the state was both read
    // from and written back to the one file.
    EXPECT_NE (bytesOf ("state.bin"), state);
    const auto devices = render ({ "--out", "/dev/null", "--state-out", "/dev/null" });
    EXPECT_EQ (devices.exitCode, 0) << devices.output;
    // sub/take.wav has the same file name as the input but lies in another folder, and it must not
    // be taken for the same file.
    const auto distinct = render ({ "--in", "take.wav", "--out", "sub/take.wav" });
    EXPECT_EQ (distinct.exitCode, 0) << distinct.output;
}

// Checks the warning texts directly, without running vorn2, through both crossover overloads and
// the clipping check.
TEST (CliRenderWarnings, EachWarningSaysWhatItFoundAndOnlyThen)
{
    using vorn2::cli::clippingWarning;
    using vorn2::cli::crossoverWarning;

    // In this form both crossovers are given in Hz. A warning comes only when the low-mid one is
    // strictly above the mid-high one, so 201 against 200 warns while 200 against 200 does not.
    struct Crossovers { double lowMid, midHigh; std::optional<std::string> warning; };
    const Crossovers crossovers[] = {
        { 5000, 200, "LowMidCrossoverFreq (5000 Hz) is above MidHighCrossoverFreq (200 Hz): the middle band, which the pump and the "
                     "compressor shape, is all but empty" },
        { 201, 200, "LowMidCrossoverFreq (201 Hz) is above MidHighCrossoverFreq (200 Hz): the middle band, which the pump and the "
                    "compressor shape, is all but empty" },
        { 200, 200, std::nullopt },
        { 20, 20000, std::nullopt },
    };
    for (const auto& c : crossovers)
        EXPECT_EQ (crossoverWarning (c.lowMid, c.midHigh), c.warning) << c.lowMid << " " << c.midHigh;

    // From the values the module reports, normalised by the parameters' own ranges.
    vorn2::cli::ParameterLayoutHolder layout;
    // Builds an (id, value) pair with the value mapped into 0..1 by that parameter's own range, as
    // the module reports it. crossoverWarning must map it back to Hz, so its text equals the one
    // for 5000 Hz and 200 Hz.
    const auto normalised = [&layout] (const char* id, float hertz)
    {
        return std::pair<std::string, double> (id, layout.getValueTreeState().getParameter (id)->convertTo0to1 (hertz));
    };
    // The FlushDepth entry is unrelated and must not disturb the check.
    const auto fromModule = crossoverWarning ({ normalised ("FlushDepth", 0.5f), normalised ("LowMidCrossoverFreq", 5000.0f),
                                                normalised ("MidHighCrossoverFreq", 200.0f) });
    ASSERT_TRUE (fromModule.has_value());
    EXPECT_EQ (*fromModule, *crossovers[0].warning);
    // With only one of the two crossovers in the list there is nothing to compare, so no warning
    // comes.
    EXPECT_FALSE (crossoverWarning ({ normalised ("LowMidCrossoverFreq", 5000.0f) }).has_value()) << "one crossover alone says nothing";

    // The peak is a linear amplitude: 1.5 gives 20·log10(1.5) ≈ 3.52 dB, and 1.0001 gives about
    // 0.0009 dB, printed as +0.00. A peak of exactly 1.0 is not above full scale, and with float
    // samples (integer false) no peak gives a warning.
    struct Peak { float peak; bool integer; std::optional<std::string> warning; };
    const Peak peaks[] = {
        { 1.5f, true, "the output peaks at +3.52 dBFS, above full scale: its integer samples are clipped there (lower FlushGain, or write "
                      "float samples)" },
        { 1.0001f, true, "the output peaks at +0.00 dBFS, above full scale: its integer samples are clipped there (lower FlushGain, or "
                         "write float samples)" },
        { 1.5f, false, std::nullopt },     // float samples hold it
        { 1.0f, true, std::nullopt },
        { 0.25f, true, std::nullopt },
        { 0.0f, true, std::nullopt },
    };
    for (const auto& p : peaks)
        EXPECT_EQ (clippingWarning (p.peak, p.integer), p.warning) << p.peak << " " << p.integer;
}

// Every case must exit with 0 and write out.wav. It must print exactly the expected warning lines,
// in that order, and exactly one "rendered " line.
TEST_F (CliRenderChecks, WarningsKeepTheRenderWithOneLineEach)
{
    // A state whose crossovers are crossed, and one that is the default state already.
    ASSERT_EQ (render ({ "--set", "LowMidCrossoverFreq=5000", "--set", "MidHighCrossoverFreq=200", "--state-out", "crossed.bin" }).exitCode, 0);
    // default.bin is saved from a render with nothing set, so it holds the state the plug-in
    // already has.
    ASSERT_EQ (render ({ "--state-out", "default.bin" }).exitCode, 0);
    // A container with one processor chunk whose bytes the plug-in does not take, and below it one
    // with no chunks at all. Both must give the "ignored the state" warning naming the file.
    const auto ignoredState = vorn2::testhost::writeStateContainer (
        { { vorn2::testhost::kProcessorChunkType, { 0x56, 0x43, 0x32, 0x21, 3, 0, 0, 0, 'n', 'o', 't', 0 } } });
    ASSERT_TRUE (dir.getChildFile ("ignored.bin").replaceWithData (ignoredState.data(), ignoredState.size()));
    const auto noChunks = vorn2::testhost::writeStateContainer ({});
    ASSERT_TRUE (dir.getChildFile ("empty.bin").replaceWithData (noChunks.data(), noChunks.size()));

    const juce::String crossed = "vorn2: warning: LowMidCrossoverFreq (5000 Hz) is above MidHighCrossoverFreq (200 Hz): the middle band, which "
                                 "the pump and the compressor shape, is all but empty";
    // The warning names the file by its full path, even though the option gave a relative name.
    const auto ignored = [this] (const char* name)
    {
        return "vorn2: warning: the plug-in ignored the state in " + dir.getChildFile (name).getFullPathName();
    };

    // In the third case, the --set after --state-in moves MidHighCrossoverFreq to 6000 Hz, above
    // 5000, so the crossed state gives no warning: the value set wins over the value read.
    struct Case { juce::StringArray options; juce::StringArray warnings; };
    const Case cases[] = {
        { { "--set", "LowMidCrossoverFreq=5000", "--set", "MidHighCrossoverFreq=200" }, { crossed } },
        { { "--state-in", "crossed.bin" }, { crossed } },
        { { "--state-in", "crossed.bin", "--set", "MidHighCrossoverFreq=6000" }, {} },
        { { "--set", "LowMidCrossoverFreq=700", "--set", "MidHighCrossoverFreq=700" }, {} },
        { { "--state-in", "ignored.bin" }, { ignored ("ignored.bin") } },
        { { "--state-in", "empty.bin" }, { ignored ("empty.bin") } },
        { { "--state-in", "ignored.bin", "--set", "LowMidCrossoverFreq=5000", "--set", "MidHighCrossoverFreq=200" }, { crossed, ignored ("ignored.bin") } },
        // The state the plug-in holds already is taken, not ignored.
        { { "--state-in", "default.bin" }, {} },
        { {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" ").toStdString());
        auto options = c.options;
        options.addArray ({ "--out", "out.wav" });
        // out.wav is deleted before each run, so existsAsFile proves that this run wrote it.
        dir.getChildFile ("out.wav").deleteFile();

        const auto r = render (options);
        EXPECT_EQ (r.exitCode, 0) << r.output;
        EXPECT_TRUE (dir.getChildFile ("out.wav").existsAsFile());
        EXPECT_EQ (linesStartingWith (r.output, "vorn2: warning: ").joinIntoString ("\n"), c.warnings.joinIntoString ("\n"));
        EXPECT_EQ (linesStartingWith (r.output, "rendered ").size(), 1) << r.output;
    }
}

TEST_F (CliRenderChecks, TheLargestStateThePluginTakesIsSavedInAFileThatReadsBack)
{
    // The largest state text the plug-in takes: its default state with a preset name as long as the
    // plug-in's own save of it (on one line for the host, indented in a preset file) can read back.
    vorn2::cli::ParameterLayoutHolder layout;
    // Returns the default state's XML with a presetName of `length` letters 'n'; each letter adds
    // one byte to the text.
    const auto stateWithName = [&layout] (size_t length)
    {
        auto xml = layout.getValueTreeState().copyState().createXml();
        xml->setAttribute ("presetName", juce::String::repeatedString ("n", (int) length));
        return xml;
    };
    // The default state with an empty name, written in its indented form, gives the size of
    // everything except the name. So longest is how many bytes the name may take before the text
    // reaches OutsideXml::maxTextBytes.
    juce::MemoryOutputStream indented;
    stateWithName (0)->writeTo (indented, juce::XmlElement::TextFormat());
    const auto longest = OutsideXml::maxTextBytes - indented.getDataSize();
    // Pins the boundary: a name of longest letters saves readably, and one letter more does not.
    ASSERT_TRUE (ParameterState::savesReadably (*stateWithName (longest)));
    ASSERT_FALSE (ParameterState::savesReadably (*stateWithName (longest + 1)));

    // Wraps the XML, in JUCE's binary form, as the only chunk of a state container, the way a
    // state file holds it.
    const auto writeState = [this, &stateWithName] (const char* name, size_t length)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*stateWithName (length), blob);
        const auto file = vorn2::testhost::writeStateContainer ({ { vorn2::testhost::kProcessorChunkType, asBytes (blob) } });
        ASSERT_TRUE (dir.getChildFile (name).replaceWithData (file.data(), file.size()));
    };
    writeState ("largest.bin", longest);
    writeState ("too-large.bin", longest + 1);

    const auto applied = render ({ "--state-in", "largest.bin", "--state-out", "saved.bin", "--out", "out.wav" });
    ASSERT_EQ (applied.exitCode, 0) << applied.output;
    EXPECT_FALSE (applied.output.contains ("warning")) << applied.output;
    const auto saved = bytesOf ("saved.bin");
    // 1 << 20 is 1048576 bytes. The saved file must be above that and no larger than
    // largestStateFileBytes.
    EXPECT_GT (saved.getSize(), (size_t) 1 << 20) << "larger than the file limit used to be";
    EXPECT_LE ((int64_t) saved.getSize(), vorn2::cli::largestStateFileBytes());

    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> chunks;
    std::string error;
    // The saved file must read back as two chunks, the second being the plug-in's XML. Its
    // presetName must still have all longest letters.
    ASSERT_TRUE (vorn2::testhost::readStateContainer (asBytes (saved), chunks, error)) << error;
    ASSERT_EQ (chunks.size(), 2u);
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (chunks[1].second.data(), (int) chunks[1].second.size());
    ASSERT_NE (savedXml, nullptr);
    EXPECT_EQ ((size_t) savedXml->getStringAttribute ("presetName").length(), longest) << "the plug-in took the state";

    // What --state-out wrote, --state-in reads, and the plug-in takes it whole.
    const auto again = render ({ "--state-in", "saved.bin", "--state-out", "again.bin", "--out", "out.wav" });
    ASSERT_EQ (again.exitCode, 0) << again.output;
    EXPECT_FALSE (again.output.contains ("warning")) << again.output;
    // Reading the saved file and saving again gives the same bytes, so one save and one load lose
    // nothing.
    EXPECT_EQ (bytesOf ("again.bin"), saved);

    // One character more, and the plug-in leaves its state as it was, and says so.
    const auto tooLarge = render ({ "--state-in", "too-large.bin", "--out", "out.wav" });
    EXPECT_EQ (tooLarge.exitCode, 0) << tooLarge.output;
    EXPECT_TRUE (tooLarge.output.contains ("vorn2: warning: the plug-in ignored the state in ")) << tooLarge.output;

    // The file limit itself: a file of that size is read (and found to be no state), one byte more is not.
    const auto limit = vorn2::cli::largestStateFileBytes();
    // A file of exactly limit zero bytes is read and refused as no state, with exit 1. At limit +
    // 1 it is refused by its size alone, and the message names the limit.
    for (const auto size : { limit, limit + 1 })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (dir.getChildFile ("sized.bin").replaceWithData (juce::MemoryBlock ((size_t) size, true).getData(), (size_t) size));
        const auto r = render ({ "--state-in", "sized.bin", "--out", "out.wav" });
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_TRUE (r.output.contains (size == limit ? juce::String ("not a Vorn2 state file")
                                                      : "is larger than " + juce::String (limit) + " bytes")) << r.output;
    }
}
