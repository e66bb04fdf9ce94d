// `vorn2 render` with a hostile state, or a hostile "default.preset" in the preset folder: it ends,
// never by a hang or a signal, and each state is applied, ignored or refused as it should be.
#include "ModuleRender.h"
#include "RunVorn2.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sys/stat.h>

namespace
{
using vorn2::test::runVorn2;

// The text goes after 4 fixed header bytes and its length as a 32-bit little-endian count,
// followed by a closing zero that the length leaves out. For "abc", the length bytes are 03 00 00
// 00.
std::vector<uint8_t> stateBlob (const std::string& text)
{
    std::vector<uint8_t> blob { 0x56, 0x43, 0x32, 0x21 };
    const auto length = static_cast<uint32_t> (text.size());
    // Shifts of 0, 8, 16 and 24 write the low byte first.
    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back (static_cast<uint8_t> (length >> shift));
    blob.insert (blob.end(), text.begin(), text.end());
    blob.push_back (0);
    return blob;
}

std::string repeated (const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Used by both tests: a processing instruction and stray text come before the PARAM element.
const std::string processingInstruction = "<Vorn2 presetName=\"p\"><?pi?>x<PARAM id=\"FlushDepth\" value=\"0.2\"/></Vorn2>";

/** The processor's state (its 'juce' chunk) in a state file, as XML; null when there is none. */
std::unique_ptr<juce::XmlElement> processorState (const juce::MemoryBlock& stateFile)
{
    // Splits the container into typed chunks and parses the first processor chunk as XML. Null
    // comes back when the container is unreadable, when there is no such chunk, or when
    // getXmlFromBinary cannot read it.
    const auto* bytes = static_cast<const uint8_t*> (stateFile.getData());
    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> chunks;
    std::string error;

    if (! vorn2::testhost::readStateContainer ({ bytes, bytes + stateFile.getSize() }, chunks, error))
        return nullptr;

    for (const auto& [type, data] : chunks)
        if (type == vorn2::testhost::kProcessorChunkType)
            return juce::AudioProcessor::getXmlFromBinary (data.data(), (int) data.size());

    return nullptr;
}

struct CliHostileState : ::testing::Test
{
    // Only its unique name is used; dir takes that name as a folder for the test.
    juce::TemporaryFile folderName;
    juce::File dir, home;

    void SetUp() override
    {
        dir = folderName.getFile();
        home = dir.getChildFile ("home");
        // Creating home also creates dir above it. Each run gets this folder as its home, so
        // presets are read only from inside the test folder.
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    /** Every sample of the rendered file is finite. */
    void expectFiniteOutput (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // true hands the stream to the reader, which deletes it.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        // An ASSERT in this helper only leaves the helper at the first non-finite sample; the test
        // itself goes on.
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << file.getFileName();
    }
};
} // namespace

TEST_F (CliHostileState, RenderAppliesIgnoresOrRefusesEachStateAsItShould)
{
    // Ignored: the module takes the chunk and keeps its state (exit 0 with a warning, the state saved
    // afterwards is the one a render without a state saves). Refused: the state file itself is damaged (exit 1, one
    // line). Applied: the state saved afterwards holds the given values.
    enum class Outcome { ignored, refused, applied };

    struct Case
    {
        const char* what;
        std::vector<uint8_t> stateFile;
        Outcome outcome;
        std::map<juce::String, juce::String> values = {};
        juce::String presetName = {};
    };

    // A container with one processor chunk that wraps the text.
    const auto withState = [] (const std::string& text)
    {
        return vorn2::testhost::writeStateContainer ({ { vorn2::testhost::kProcessorChunkType, stateBlob (text) } });
    };
    auto cutShort = withState ("<Vorn2 presetName=\"c\"/>");
    // Dropping the last 4 bytes leaves the declared chunk length longer than the bytes that
    // remain, which is the refused case.
    cutShort.resize (cutShort.size() - 4);

    // The expected 20000 and 5 are those parameters' defaults, as the help test lists them.
    const Case cases[] = {
        { "a processing instruction followed by text", withState (processingInstruction), Outcome::ignored },
        { "nesting 40000 deep", withState (repeated ("<a>", 40000) + repeated ("</a>", 40000)), Outcome::ignored },
        { "malformed UTF-8", withState ("<Vorn2 presetName=\"\xf4\x90\"/>"), Outcome::ignored },
        { "an external DTD", withState ("<!DOCTYPE Vorn2 SYSTEM \"/dev/zero\"><Vorn2 presetName=\"x\"/>"), Outcome::ignored },
        { "1024 elements, too many once the missing parameters are added",
          withState ("<Vorn2 presetName=\"e\"><PARAM id=\"FlushDepth\" value=\"0.2\"/>" + repeated ("<x/>", 1022) + "</Vorn2>"),
          Outcome::ignored },
        { "a chunk longer than the state file", cutShort, Outcome::refused },
        { "a repeated parameter", withState ("<Vorn2 presetName=\"r\"><PARAM id=\"FlushDepth\" value=\"0.2\"/>"
                                             "<PARAM id=\"FlushDepth\" value=\"0.6\"/></Vorn2>"),
          Outcome::applied, { { "FlushDepth", "0.6" } }, "r" },
        { "a repeated parameter whose last value is not a number",
          withState ("<Vorn2 presetName=\"d\"><PARAM id=\"MidHighCrossoverFreq\" value=\"1000\"/>"
                     "<PARAM id=\"MidHighCrossoverFreq\" value=\"nan\"/><PARAM id=\"FlushDepth\" value=\"0.3\"/></Vorn2>"),
          Outcome::applied, { { "MidHighCrossoverFreq", "20000" }, { "FlushDepth", "0.3" } }, "d" },
        { "a huge exponent", withState ("<Vorn2><PARAM id=\"FlushRate\" value=\"1e99999999999999999999\"/>"
                                        "<PARAM id=\"FlushDepth\" value=\"0.4\"/></Vorn2>"),
          Outcome::applied, { { "FlushRate", "5" }, { "FlushDepth", "0.4" } } },
    };

    const auto render = [this] (const juce::StringArray& stateArguments)
    {
        juce::StringArray args { "render", "--seconds", "0.2", "--out", "out.wav", "--state-out", "after.bin" };
        args.addArray (stateArguments);
        // The old after.bin is removed first, so a refused run can be seen to write none.
        dir.getChildFile ("after.bin").deleteFile();
        return runVorn2 (args, dir, home);
    };

    // The baseline state. An ignored state must leave after.bin identical to this, byte for byte.
    const auto untouched = render ({});
    ASSERT_EQ (untouched.exitCode, 0) << untouched.output;
    juce::MemoryBlock stateWithoutRestore;
    ASSERT_TRUE (dir.getChildFile ("after.bin").loadFileAsData (stateWithoutRestore));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (dir.getChildFile ("hostile.bin").replaceWithData (c.stateFile.data(), c.stateFile.size()));

        const auto run = render ({ "--state-in", "hostile.bin" });
        // Every case must come back with exited set before its exit code is looked at.
        ASSERT_TRUE (run.exited) << run.output;

        if (c.outcome == Outcome::refused)
        {
            EXPECT_EQ (run.exitCode, 1) << run.output;
            // A refusal is one non-empty message with no newline character anywhere in the output.
            EXPECT_TRUE (run.output.isNotEmpty() && ! run.output.containsChar ('\n')) << run.output;
            EXPECT_FALSE (dir.getChildFile ("after.bin").exists()) << "nothing is written after a refusal";
            continue;
        }

        ASSERT_EQ (run.exitCode, 0) << run.output;
        expectFiniteOutput (dir.getChildFile ("out.wav"));
        juce::MemoryBlock after;
        ASSERT_TRUE (dir.getChildFile ("after.bin").loadFileAsData (after));

        const auto warning = "vorn2: warning: the plug-in ignored the state in " + dir.getChildFile ("hostile.bin").getFullPathName();
        if (c.outcome == Outcome::ignored)
        {
            // Ignored means the saved state equals the baseline and the warning names the state
            // file's full path.
            EXPECT_EQ (after, stateWithoutRestore);
            EXPECT_TRUE (run.output.contains (warning)) << run.output;
            continue;
        }
        // An applied state gives no warning of any kind.
        EXPECT_FALSE (run.output.contains ("warning")) << run.output;

        const auto saved = processorState (after);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("presetName"), c.presetName);

        for (const auto& [id, value] : c.values)
        {
            const auto* child = saved->getChildByAttribute ("id", id);
            ASSERT_NE (child, nullptr) << id;
            // Values are compared within 1e-4 and not as exact text.
            EXPECT_NEAR (child->getDoubleAttribute ("value"), value.getDoubleValue(), 1e-4) << id;
        }
    }
}

TEST_F (CliHostileState, AHostileDefaultPresetNeverStopsARender)
{
    // The default preset is looked for under the fixture's home, in this folder.
    const auto presets = home.getChildFile ("Documents/MorvenLabs/Presets/Vorn2");
    ASSERT_TRUE (presets.createDirectory());
    const auto preset = presets.getChildFile ("default.preset");

    const std::pair<const char*, std::function<bool()>> cases[] = {
        { "a processing instruction followed by text", [&] { return preset.replaceWithText (processingInstruction); } },
        { "nesting 40000 deep", [&] { return preset.replaceWithText (repeated ("<a>", 40000) + repeated ("</a>", 40000)); } },
        { "a FIFO", [&] { return ::mkfifo (preset.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "a link to a device", [&] { return juce::File ("/dev/zero").createSymbolicLink (preset, false); } },
    };

    for (const auto& [what, make] : cases)
    {
        ::unlink (preset.getFullPathName().toRawUTF8());
        ASSERT_TRUE (make()) << what;

        const auto run = runVorn2 ({ "render", "--seconds", "0.2", "--out", "out.wav" }, dir, home);
        // The render must end by itself, succeed, and write finite audio whatever the preset is.
        ASSERT_TRUE (run.exited) << what << "\n" << run.output;
        EXPECT_EQ (run.exitCode, 0) << what << "\n" << run.output;
        expectFiniteOutput (dir.getChildFile ("out.wav"));
    }
}
