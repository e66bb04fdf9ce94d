/*
 * Drives the vorn2 command-line tool as a child process through runVorn2 and checks its render and
 * describe commands from outside: the WAV files it writes, its state files, its exit codes and its
 * one-line messages. Each test runs in the fixture's directory dir, so relative names such as
 * in.wav and keep.wav resolve there, and files written by one run feed the next. openWav reopens
 * outputs with JUCE's WAV reader to check their rate, channels and length. WavBytes and
 * aiffClaiming build malformed sound files byte by byte, so the hostile-input test can check that
 * bad headers are refused with exit code 1, or that only the audio a file actually holds is
 * rendered.
 */
#include "ModuleRender.h"
#include "RunVorn2.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using vorn2::test::runVorn2;

// The true argument hands the released stream to the reader, which then owns and deletes it.
// Callers compare the result with nullptr before reading from it.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

struct CliTest : vorn2::test::Vorn2CommandTest
{
};
} // namespace

TEST_F (CliTest, RendersTheBuiltInLoopToAFloatWav)
{
    // 1.5 s at 44100 Hz is 66150 frames, the count that both the printed line and the WAV length
    // are checked against. One choice is given by its text and one switch by a word.
    const auto r = runVorn2 ({ "render", "--seconds", "1.5", "--sample-rate", "44100", "--set", "TimeRateSync=1/8", "--set", "CompOn=on" }, dir);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("rendered 66150 frames")) << r.output;
    EXPECT_TRUE (r.output.contains ("realtime")) << r.output;

    // Without --out, render writes vorn2-render.wav into the working directory, and the checks
    // below require 32-bit float stereo.
    auto reader = openWav (dir.getChildFile ("vorn2-render.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, 66150);
}

TEST_F (CliTest, ProcessesAGivenFileAtItsOwnRateAndChannelCount)
{
    // 0.5 s at 32000 Hz in mono gives 16000 frames. This output becomes the input of the next two
    // runs.
    const auto first = runVorn2 ({ "render", "--seconds", "0.5", "--sample-rate", "32000", "--channels", "1", "--out", "in.wav" }, dir);
    ASSERT_EQ (first.exitCode, 0) << first.output;

    // No rate or channel options are given here, so the output must take 32000 Hz and one channel
    // from in.wav. A block of 37 frames does not divide 16000, yet the output must still be
    // exactly 16000 frames.
    const auto second = runVorn2 ({ "render", "--in", "in.wav", "--out", "out.wav", "--block", "37" }, dir);
    ASSERT_EQ (second.exitCode, 0) << second.output;
    auto reader = openWav (dir.getChildFile ("out.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 32000.0);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->lengthInSamples, 16000);

    // With the host bypass on, the module hands the signal back untouched.
    const auto bypassed = runVorn2 ({ "render", "--in", "in.wav", "--out", "bypassed.wav", "--bypass" }, dir);
    ASSERT_EQ (bypassed.exitCode, 0) << bypassed.output;
    auto original = openWav (dir.getChildFile ("in.wav"));
    auto through = openWav (dir.getChildFile ("bypassed.wav"));
    ASSERT_NE (original, nullptr);
    ASSERT_NE (through, nullptr);
    juce::AudioBuffer<float> a (1, 16000), b (1, 16000);
    original->read (&a, 0, 16000, 0, true, true);
    through->read (&b, 0, 16000, 0, true, true);
    // Samples are compared with exact equality, so any gain or rounding on the bypass path fails
    // the test.
    for (int i = 0; i < 16000; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "sample " << i;
}

TEST_F (CliTest, DescribeChecksTheModuleAgainstItsExternalInterfaces)
{
    // With no module path, describe checks the built-in module. The run needs exit 0, no MISMATCH
    // line and no host references left held.
    const auto r = runVorn2 ({ "describe" }, dir);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("effect: com.Morvenlabs.Vorn2")) << r.output;
    EXPECT_FALSE (r.output.contains ("MISMATCH")) << r.output;
    EXPECT_TRUE (r.output.contains ("host references outstanding: none")) << r.output;

    // A module file that does not exist must fail with a nonzero code and the cannot-load message.
    const auto missing = runVorn2 ({ "describe", "no-such-module.aaxdll" }, dir);
    EXPECT_NE (missing.exitCode, 0);
    EXPECT_TRUE (missing.output.contains ("cannot load module")) << missing.output;
}

TEST_F (CliTest, StateSavedByOneRenderIsRestoredByTheNext)
{
    // FlushRateSync=2 is matched as a choice's text, while TimeRateSync=#0 selects the first
    // choice by its index.
    ASSERT_EQ (runVorn2 ({ "render", "--seconds", "0.1", "--set", "FlushDepth=0.8", "--set", "FlushRateSync=2", "--set", "TimeRateSync=#0", "--state-out", "s.bin" }, dir).exitCode, 0);
    // This run only restores s.bin and saves again, so byte-equal files show that the restore
    // neither loses nor changes anything.
    ASSERT_EQ (runVorn2 ({ "render", "--seconds", "0.1", "--state-in", "s.bin", "--state-out", "t.bin" }, dir).exitCode, 0);

    juce::MemoryBlock a, b;
    dir.getChildFile ("s.bin").loadFileAsData (a);
    dir.getChildFile ("t.bin").loadFileAsData (b);
    EXPECT_EQ (a, b);

    // The state file holds both chunks of the module, 'elck' then 'juce'; the latter is the processor's blob.
    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> chunks;
    std::string error;
    ASSERT_TRUE (vorn2::testhost::readStateContainer (std::vector<uint8_t> (static_cast<const uint8_t*> (b.getData()),
                                                                            static_cast<const uint8_t*> (b.getData()) + b.getSize()),
                                                      chunks, error)) << error;
    ASSERT_EQ (chunks.size(), 2u);
    EXPECT_EQ (chunks[0].first, static_cast<AAX_CTypeID> ('elck'));
    EXPECT_EQ (chunks[1].first, static_cast<AAX_CTypeID> ('juce'));
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunks[1].second.data(), static_cast<int> (chunks[1].second.size()));
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "FlushDepth")->getDoubleAttribute ("value"), 0.8, 1e-6);
    // A stored value of 6 rather than 2 shows that '2' was matched against the choice texts before
    // any reading of it as an index.
    EXPECT_EQ (xml->getChildByAttribute ("id", "FlushRateSync")->getDoubleAttribute ("value"), 6.0) << "a choice's text wins over an index";
    // The '#0' form selected index 0.
    EXPECT_EQ (xml->getChildByAttribute ("id", "TimeRateSync")->getDoubleAttribute ("value"), 0.0);
}

TEST_F (CliTest, BadInputGetsOneClearLineAndWritesNothing)
{
    dir.getChildFile ("not-audio.wav").replaceWithText ("hello");
    dir.getChildFile ("not-state.bin").replaceWithText ("hello");
    dir.getChildFile ("keep.wav").replaceWithText ("previous content");

    // In the table, exit code 2 marks a bad command line and 1 marks a file that cannot be read or
    // written.
    struct Case { juce::StringArray args; int exitCode; const char* message; };
    const Case cases[] = {
        { { "render", "--set", "FlushMix=1" }, 2, "unknown parameter 'FlushMix'; valid IDs: FlushOn, CompOn" },
        { { "render", "--set", "FlushDepth=2" }, 2, "out of range" },
        { { "render", "--set", "FlushDepth=abc" }, 2, "is not a number" },
        { { "render", "--set", "FlushOn=maybe" }, 2, "is not a switch value" },
        { { "render", "--set", "TimeRateSync=1/3" }, 2, "is not one of the choice's texts" },
        { { "render", "--set", "FlushDepth" }, 2, "--set takes ID=VALUE" },
        { { "render", "--channels", "6" }, 2, "out of range" },
        { { "render", "--block", "0" }, 2, "out of range" },
        { { "render", "--tempo", "nan" }, 2, "is not a number" },
        { { "render", "--seconds" }, 2, "--seconds needs a value" },
        { { "render", "--frobnicate" }, 2, "unknown option" },
        { { "render", "--in", "missing.wav" }, 1, "no such file" },
        { { "render", "--in", "not-audio.wav" }, 1, "it is not an audio file that Vorn2 reads" },
        { { "render", "--state-in", "not-state.bin" }, 1, "not a Vorn2 state file" },
        { { "render", "--out", "no/such/folder/x.wav" }, 1, "cannot write" },
        { { "frobnicate" }, 2, "unknown command" },
    };

    for (const auto& c : cases)
    {
        // Each case writes to keep.wav unless it names its own --out, and is given a short
        // --seconds.
        auto args = c.args;
        if (! args.contains ("--out"))
            args.addArray ({ "--out", "keep.wav" });
        args.addArray ({ "--seconds", "0.05" });
        // A case that already has --seconds runs exactly as given, because an appended --seconds
        // would supply the value its bare --seconds lacks.
        if (c.args.contains ("--seconds"))
            args = c.args;

        const auto r = runVorn2 (args, dir);
        EXPECT_EQ (r.exitCode, c.exitCode) << args.joinIntoString (" ") << "\n" << r.output;
        EXPECT_TRUE (r.output.contains (c.message)) << args.joinIntoString (" ") << "\n" << r.output;
        // The first line of the trimmed output must equal the whole of it, so exactly one line may
        // be printed.
        EXPECT_EQ (r.output.trim().upToFirstOccurrenceOf ("\n", false, false), r.output.trim()) << "one line: " << r.output;
        // keep.wav must keep its text after every failure, so a failing run may not open or
        // truncate its output before failing.
        EXPECT_EQ (dir.getChildFile ("keep.wav").loadFileAsString(), "previous content") << args.joinIntoString (" ");
    }

    // The three files are the ones made above; any other file would be a leftover from a failed
    // write.
    EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 3)
        << "no temporary file is left behind";
}

namespace
{
/** A WAV file put together chunk by chunk, so that each header can tell what it likes. */
struct WavBytes
{
    juce::MemoryBlock bytes;

    WavBytes& text (const char* fourCharacters) { bytes.append (fourCharacters, 4); return *this; }
    // Writes little-endian, as RIFF fields are: 400 becomes the bytes 0x90, 0x01, 0, 0.
    WavBytes& u32 (uint32_t v) { const uint8_t b[] = { (uint8_t) v, (uint8_t) (v >> 8), (uint8_t) (v >> 16), (uint8_t) (v >> 24) }; bytes.append (b, 4); return *this; }
    WavBytes& u16 (uint16_t v) { const uint8_t b[] = { (uint8_t) v, (uint8_t) (v >> 8) }; bytes.append (b, 2); return *this; }
    WavBytes& zeros (size_t n) { std::vector<char> z (n, 0); bytes.append (z.data(), n); return *this; }
    WavBytes& format (uint32_t sampleRate, uint16_t channels = 2)
    {
        // Builds a 16-byte PCM format chunk with 16-bit samples. At 48000 Hz stereo the byte rate
        // is 48000 × 2 × 2 = 192000 and the block align is 4, so 400 data bytes are 100 frames.
        return text ("fmt ").u32 (16).u16 (1).u16 (channels).u32 (sampleRate).u32 (sampleRate * channels * 2).u16 ((uint16_t) (channels * 2)).u16 (16);
    }
    /** RIFF header whose size covers whatever follows (`extra` bytes claimed beyond it). */
    static WavBytes riff (const WavBytes& body, uint32_t extra = 0)
    {
        WavBytes w;
        // The RIFF size counts 'WAVE' plus the body, that is 4 + body size. Passing extra inflates
        // it past the real end of the file.
        w.text ("RIFF").u32 ((uint32_t) body.bytes.getSize() + 4 + extra).text ("WAVE");
        w.bytes.append (body.bytes.getData(), body.bytes.getSize());
        return w;
    }
};

/** An AIFF file with a sound-data chunk claiming `claimed` bytes and holding `held`, and perhaps a
    chunk of comments whose count (each comment at least 8 bytes) the chunk cannot hold. */
juce::MemoryBlock aiffClaiming (uint32_t claimed, size_t held, bool countsTooManyComments = false)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // The FORM size adds 4 for 'AIFF', 26 for the COMM chunk, 16 for the SSND header with its
    // offset fields, the held bytes, and 10 for the COMT chunk when present.
    out.writeIntBigEndian ((int) (4 + 26 + 16 + held + (countsTooManyComments ? 10 : 0)));
    out.write ("AIFF", 4);
    if (countsTooManyComments)
    {
        out.write ("COMT", 4);
        // The COMT chunk holds only 2 bytes, a comment count of 0xffff, far more comments than 2
        // bytes can hold.
        out.writeIntBigEndian (2);
        out.writeShortBigEndian ((short) 0xffff);
    }
    out.write ("COMM", 4);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian (2);
    // Stereo 16-bit frames are 4 bytes each, so 400 held bytes give a frame count of 100.
    out.writeIntBigEndian ((int) (held / 4));
    out.writeShortBigEndian (16);
    const uint8_t rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };   // 80-bit extended 48000
    out.write (rate48k, 10);
    out.write ("SSND", 4);
    // SSND's size may claim far more than is held; the offset and block-size fields that follow
    // are zero.
    out.writeIntBigEndian ((int) claimed);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    std::vector<char> zeros (held, 0);
    out.write (zeros.data(), held);
    return out.getMemoryBlock();
}
} // namespace

TEST_F (CliTest, HostileInputFilesAreRefusedInOneLineOrRenderWhatTheyHold)
{
    WavBytes claimsTwoGigabytes;
    // The data chunk claims 0x80000000 bytes but holds only 400, which is 100 stereo 16-bit
    // frames.
    claimsTwoGigabytes.format (48000).text ("data").u32 (0x80000000u).zeros (400);
    WavBytes valid;
    valid.format (48000).text ("data").u32 (400).zeros (400);

    // A header may claim more than the file holds: what it holds is rendered, and nothing beyond.
    struct FileCase { const char* name; juce::MemoryBlock bytes; const char* message; int framesRendered = -1; };
    // Cases with framesRendered 100 must render just the 100 frames they hold. Cases left at -1
    // must be refused with their message.
    const FileCase files[] = {
        { "huge-claim.wav", WavBytes::riff (claimsTwoGigabytes).bytes, "", 100 },
        { "huge-riff.wav", WavBytes::riff (claimsTwoGigabytes, 0x7ffff000u).bytes, "", 100 },
        { "huge-claim.aiff", aiffClaiming (0x80000000u, 400), "", 100 },
        { "many-comments.aiff", aiffClaiming (408, 400, true), "it is not an audio file that Vorn2 reads" },
        { "huge-fact.wav", WavBytes::riff (WavBytes().format (48000).text ("fact").u32 (0xfffffff7u).u32 (100).text ("data").u32 (400).zeros (400)).bytes,
          "its 'fact' chunk claims 4294967287 bytes ahead of the audio" },
        { "huge-list.wav", WavBytes::riff (WavBytes().format (48000).text ("LIST").u32 (0x7fffffffu).zeros (16)).bytes, "No 'data' chunk marker" },
        { "cut-in-riff.wav", juce::MemoryBlock (WavBytes::riff (valid).bytes.getData(), 10), "it is not an audio file that Vorn2 reads" },
        { "cut-in-chunk.wav", juce::MemoryBlock (WavBytes::riff (valid).bytes.getData(), 16), "it is not an audio file that Vorn2 reads" },
        { "cut-in-format.wav", juce::MemoryBlock (WavBytes::riff (valid).bytes.getData(), 30), "it is not an audio file that Vorn2 reads" },
        { "no-data.wav", WavBytes::riff (WavBytes().format (48000)).bytes, "No 'data' chunk marker" },
        { "no-format.wav", WavBytes::riff (WavBytes().text ("data").u32 (400).zeros (400)).bytes, "it is not an audio file that Vorn2 reads" },
        { "no-frames.wav", WavBytes::riff (WavBytes().format (48000).text ("data").u32 (0)).bytes, "holds no audio frames" },
        { "gigahertz.wav", WavBytes::riff (WavBytes().format (1070000000u).text ("data").u32 (400).zeros (400)).bytes, "has a sample rate of 1070000000 Hz; Vorn2 takes 8000 to 384000 Hz" },
        { "six-channels.wav", WavBytes::riff (WavBytes().format (48000, 6).text ("data").u32 (480).zeros (480)).bytes, "has 6 channels; Vorn2 takes mono or stereo" },
        { "too-slow.wav", WavBytes::riff (WavBytes().format (4000).text ("data").u32 (400).zeros (400)).bytes, "has a sample rate of 4000 Hz" },
    };
    for (const auto& f : files)
        ASSERT_TRUE (dir.getChildFile (f.name).replaceWithData (f.bytes.getData(), f.bytes.getSize()));
    ASSERT_TRUE (dir.getChildFile ("folder").createDirectory());
    // Creates a named pipe so the test can check that --state-in takes only regular files.
    ASSERT_EQ (mkfifo (dir.getChildFile ("fifo").getFullPathName().toRawUTF8(), 0600), 0);

    struct Case { juce::StringArray args; const char* message; int framesRendered = -1; };
    std::vector<Case> cases;
    // Every file name ends in .wav or .aiff, so each file becomes an --in case.
    for (const auto& f : files)
        if (juce::String (f.name).endsWith (".wav") || juce::String (f.name).endsWith (".aiff"))
            cases.push_back ({ { "--in", f.name }, f.message, f.framesRendered });
    cases.push_back ({ { "--in", "folder" }, "is a folder" });
    // /dev/zero is a character device that yields zeros without end, so --in must refuse it by its
    // file type.
    cases.push_back ({ { "--in", "/dev/zero" }, "is not a regular file or a FIFO" });
    cases.push_back ({ { "--state-in", "/dev/zero" }, "is not a regular file" });
    cases.push_back ({ { "--state-in", "fifo" }, "is not a regular file" });
    cases.push_back ({ { "--state-in", "folder" }, "is a folder" });

    for (const auto& c : cases)
    {
        // Each case renders to out.wav. A refused case must leave no out.wav, and a rendered one
        // is deleted so the next refusal is checked in a clean folder.
        auto args = juce::StringArray { "render", "--out", "out.wav", "--seconds", "0.05" };
        args.addArray (c.args);
        const auto r = runVorn2 (args, dir);
        EXPECT_EQ (r.output.trim().upToFirstOccurrenceOf ("\n", false, false), r.output.trim()) << "one line: " << r.output;
        if (c.framesRendered >= 0)
        {
            EXPECT_EQ (r.exitCode, 0) << args.joinIntoString (" ") << "\n" << r.output;
            EXPECT_TRUE (r.output.contains ("rendered " + juce::String (c.framesRendered) + " frames")) << args.joinIntoString (" ") << "\n" << r.output;
            dir.getChildFile ("out.wav").deleteFile();
            continue;
        }
        EXPECT_EQ (r.exitCode, 1) << args.joinIntoString (" ") << "\n" << r.output;
        EXPECT_TRUE (r.output.contains (c.message)) << args.joinIntoString (" ") << "\n" << r.output;
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << args.joinIntoString (" ");
    }

    // The checks pass a sound file through unchanged.
    ASSERT_TRUE (dir.getChildFile ("valid.wav").replaceWithData (WavBytes::riff (valid).bytes.getData(), WavBytes::riff (valid).bytes.getSize()));
    // The well-formed file renders the same 100 frames, showing that the header checks do not
    // reject valid input.
    const auto r = runVorn2 ({ "render", "--in", "valid.wav", "--out", "out.wav" }, dir);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("rendered 100 frames")) << r.output;
}
