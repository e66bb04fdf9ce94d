// `vorn2 render` with a hostile state, or a hostile "default.preset" in the preset folder: it ends,
// with exit 0 (the state ignored) or exit 1 and one line, never by a hang or a signal.
#include "ModuleRender.h"
#include "RunVorn2.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace
{
using vorn2::test::runVorn2;

std::vector<uint8_t> stateBlob (const std::string& text)
{
    std::vector<uint8_t> blob { 0x56, 0x43, 0x32, 0x21 };
    const auto length = static_cast<uint32_t> (text.size());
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

const std::string processingInstruction = "<Vorn2 presetName=\"p\"><?pi?>x<PARAM id=\"FlushDepth\" value=\"0.2\"/></Vorn2>";

struct CliHostileState : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File dir, home;

    void SetUp() override
    {
        dir = folderName.getFile();
        home = dir.getChildFile ("home");
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    /** Every sample of the rendered file is finite. */
    void expectFiniteOutput (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << file.getFileName();
    }
};
} // namespace

TEST_F (CliHostileState, RenderIgnoresAHostileStateOrSaysWhyInOneLine)
{
    const std::pair<const char*, std::string> cases[] = {
        { "a processing instruction followed by text", processingInstruction },
        { "nesting 40000 deep", repeated ("<a>", 40000) + repeated ("</a>", 40000) },
        { "malformed UTF-8", "<Vorn2 presetName=\"\xf4\x90\"/>" },
        { "an external DTD", "<!DOCTYPE Vorn2 SYSTEM \"/dev/zero\"><Vorn2 presetName=\"x\"/>" },
        { "a repeated parameter whose last value is not a number",
          "<Vorn2 presetName=\"d\"><PARAM id=\"MidHighCrossoverFreq\" value=\"1000\"/><PARAM id=\"MidHighCrossoverFreq\" value=\"nan\"/></Vorn2>" },
        { "a huge exponent", "<Vorn2><PARAM id=\"FlushRate\" value=\"1e99999999999999999999\"/></Vorn2>" },
    };

    for (const auto& [what, text] : cases)
    {
        const auto container = vorn2::testhost::writeStateContainer ({ { static_cast<AAX_CTypeID> ('juce'), stateBlob (text) } });
        ASSERT_TRUE (dir.getChildFile ("hostile.bin").replaceWithData (container.data(), container.size()));

        const auto run = runVorn2 ({ "render", "--seconds", "0.2", "--state-in", "hostile.bin", "--out", "out.wav" }, dir, home);
        ASSERT_TRUE (run.exited) << what << "\n" << run.output;
        EXPECT_TRUE (run.exitCode == 0 || (run.exitCode == 1 && ! run.output.containsChar ('\n') && run.output.isNotEmpty()))
            << what << ": exit " << run.exitCode << "\n" << run.output;

        if (run.exitCode == 0)
            expectFiniteOutput (dir.getChildFile ("out.wav"));
    }
}

TEST_F (CliHostileState, AHostileDefaultPresetNeverStopsARender)
{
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
        ASSERT_TRUE (run.exited) << what << "\n" << run.output;
        EXPECT_EQ (run.exitCode, 0) << what << "\n" << run.output;
        expectFiniteOutput (dir.getChildFile ("out.wav"));
    }
}
