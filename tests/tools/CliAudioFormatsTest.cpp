// What `vorn2 render` reads and writes through libsndfile: every input format and encoding gives the
// render of its samples, every output format and depth reads back in sox and libsndfile without a
// warning and with the samples rendered, and pipes and FIFOs carry the audio both ways.
#include "InputFiles.h"
#include "RunVorn2.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace vorn2::test;

struct CliAudioFormats : Vorn2CommandTest
{
    // Resolves a name inside the fixture's folder `dir`, where every file the tests write or read
    // lives and where each command is run.
    juce::File at (const juce::String& name) const { return dir.getChildFile (name); }
};

/** What sox (or opusinfo, for Opus, which this sox cannot read) says about a file that it should not. */
juce::String complaintsAbout (const juce::File& file, const juce::File& folder)
{
    // Single quotes keep spaces and shell characters in the path from being split or expanded by
    // the shell that runs the tool.
    const auto name = file.getFullPathName().quoted ('\'');
    // Opus goes to opusinfo; every other file goes to soxi, and only if soxi succeeds (the `&&`)
    // to sox, which decodes it to its null output `-n` so that a fault in the audio data is
    // reported too.
    const auto run = file.hasFileExtension ("opus") ? runShell ("opusinfo " + name, folder)
                                                   : runShell ("soxi " + name + " && sox " + name + " -n", folder);
    // Each output line that mentions a warning, failure or error, in any case, is kept whole; the
    // tests expect an empty result.
    juce::StringArray complaints;
    juce::StringArray lines;
    lines.addLines (run.output);
    for (const auto& line : lines)
        if (line.containsIgnoreCase ("warn") || line.containsIgnoreCase ("fail") || line.containsIgnoreCase ("error"))
            complaints.add (line);
    // A non-zero exit is a complaint even when no line says why.
    if (run.exitCode != 0)
        complaints.add ("exit code " + juce::String (run.exitCode));
    // Lines are joined with newlines, so an empty string means both that no line matched and that
    // the exit code was 0.
    return complaints.joinIntoString ("\n");
}
} // namespace

//==============================================================================
namespace
{
// `format` is a libsndfile container OR'ed with its encoding, as `writeSound` takes it; `rates`
// lists each sample rate the encoding is written at.
struct InputEncoding { const char* name; int format; std::vector<int> rates; };

/** Every input format, a few encodings each, at the rates the format has of 44.1 and 96 kHz. */
const std::vector<InputEncoding>& inputEncodings()
{
    // Built once and shared by both input tests; the second looks entries up by `name`, so names
    // must stay unique.
    static const std::vector<InputEncoding> encodings {
        { "wav-16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, { 44100, 96000 } },
        { "wav-24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, { 44100, 96000 } },
        { "wav-u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, { 44100, 96000 } },
        { "wav-double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, { 44100, 96000 } },
        { "wav-ulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, { 44100, 96000 } },
        { "wavex-24", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, { 44100, 96000 } },
        { "wavex-float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, { 44100, 96000 } },
        { "rf64-16", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, { 44100, 96000 } },
        { "rf64-float", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, { 44100, 96000 } },
        { "w64-24", SF_FORMAT_W64 | SF_FORMAT_PCM_24, { 44100, 96000 } },
        { "w64-float", SF_FORMAT_W64 | SF_FORMAT_FLOAT, { 44100, 96000 } },
        { "aiff-16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, { 44100, 96000 } },
        { "aiff-s8", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, { 44100, 96000 } },
        { "aifc-float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, { 44100, 96000 } },
        { "caf-24", SF_FORMAT_CAF | SF_FORMAT_PCM_24, { 44100, 96000 } },
        { "caf-float", SF_FORMAT_CAF | SF_FORMAT_FLOAT, { 44100, 96000 } },
        { "caf-alac", SF_FORMAT_CAF | SF_FORMAT_ALAC_16, { 44100, 96000 } },
        { "flac-16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, { 44100, 96000 } },
        { "flac-24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, { 44100, 96000 } },
        { "vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, { 44100, 96000 } },
        { "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, { 48000 } },                    // Opus runs at 48 kHz (and below)
        { "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, { 44100, 48000 } },   // MPEG audio stops at 48 kHz
    };
    return encodings;
}
} // namespace

// Writes every encoding listed above, in one and two channels at each of its rates, and reads it
// back three ways: from the file, as a stream, and as a stream longer than the window kept of its
// start.
TEST_F (CliAudioFormats, EveryInputFormatIsReadAsItsDecodedSamplesFromAFileAndFromAStream)
{
    for (const auto& encoding : inputEncodings())
        for (const int channels : { 1, 2 })
            for (const int rate : encoding.rates)
            {
                // Names the case in any failure, e.g. "flac-24 2 ch 96000 Hz".
                SCOPED_TRACE (std::string (encoding.name) + " " + std::to_string (channels) + " ch " + std::to_string (rate) + " Hz");
                // The same file is overwritten on each pass, so each case reads only the bytes
                // just written.
                const auto file = at ("input.bin");   // nothing but the content tells the format
                // Long enough that the audio lies well past a small window kept of a stream's start.
                ASSERT_TRUE (writeSound (file, encoding.format, channels, rate, testSignal (channels, rate, rate * 3 / 2)));
                // What libsndfile itself decodes is the expected result for every one of the three
                // readers.
                const auto decoded = readSound (file);
                // At least a twentieth of a second survives decoding, e.g. more than 2205 frames
                // at 44100 Hz, so an empty or truncated read cannot pass as equal.
                ASSERT_GT (decoded.frames(), rate / 20);

                // The file's bytes are loaded once and served to both stream readers from memory.
                juce::MemoryBlock bytes;
                ASSERT_TRUE (file.loadFileAsData (bytes));
                // Each stream reader gets its own read position, so both start at byte 0 and
                // neither sees what the other consumed.
                size_t positions[2] = {};
                // Returns a callback bound to one position; the reader calls it for more bytes and
                // takes 0 as the end of the stream.
                auto pipe = [&bytes] (size_t& position)
                {
                    return [&bytes, &position] (void* into, int64_t wanted) -> int64_t
                    {
                        // A pipe hands over what it has: here 1000 bytes at a time.
                        const auto n = std::min<size_t> ({ (size_t) wanted, bytes.getSize() - position, (size_t) 1000 });
                        // With a 2500-byte file and 4096 wanted, the calls return 1000, 1000, 500
                        // and then 0.
                        std::memcpy (into, static_cast<const char*> (bytes.getData()) + position, n);
                        position += n;
                        return (int64_t) n;
                    };
                };
                // The file reader can seek and reports a length, unlike the readers given only a
                // callback.
                auto fromFile = std::make_unique<vorn2::cli::AudioInputFile> (file);
                // Labelled "standard input" and fed only through the callback, so nothing but the
                // bytes tells it the format.
                auto fromStream = std::make_unique<vorn2::cli::AudioInputFile> ("standard input", pipe (positions[0]));
                // A stream longer than the start kept of it: the rest is read once, in order, with no length.
                auto pastWindow = std::make_unique<vorn2::cli::AudioInputFile> ("standard input", pipe (positions[1]), 16000);

                // All three readers must give the same channels, rate and samples.
                for (auto* input : { fromFile.get(), fromStream.get(), pastWindow.get() })
                {
                    // ALAC in CAF keeps its packet table after the audio: a stream shows it only where
                    // the whole file fits in the start kept of it (4 MiB as standard input reads).
                    if (input == pastWindow.get() && juce::String (encoding.name) == "caf-alac")
                        continue;
                    // Says which of the three readers failed.
                    SCOPED_TRACE (input == fromFile.get() ? "file" : input == fromStream.get() ? "stream" : "stream past its window");
                    EXPECT_EQ (input->numChannels(), channels);
                    EXPECT_EQ (input->sampleRate(), (double) rate);
                    // `into` always holds two channel pointers, and a mono read fills only the
                    // first.
                    std::vector<float> samples, left (4096), right (4096);
                    float* into[] = { left.data(), right.data() };
                    // Reads blocks of up to 4096 frames until `read` returns 0, interleaving
                    // channels frame by frame in the same layout as `decoded.samples`.
                    for (int got; (got = input->read (into, 4096)) > 0;)
                        for (int i = 0; i < got; ++i)
                            for (int c = 0; c < channels; ++c)
                                samples.push_back (into[c][i]);
                    // Sizes are checked first, so a short read fails here instead of as a mismatch
                    // of every sample.
                    ASSERT_EQ (samples.size(), decoded.samples.size());
                    // Exact equality: a reader must decode to the bit what libsndfile decodes.
                    EXPECT_TRUE (samples == decoded.samples) << "the samples differ from what libsndfile decodes";
                    // A reader that could not learn the length returns none, and only a length
                    // that is reported is compared.
                    if (input->lengthInFrames().has_value())
                    {
                        EXPECT_EQ (*input->lengthInFrames(), decoded.frames());
                    }
                }
            }
}

// Renders each input and a float WAV of its decoded samples with the same settings, and requires
// both outputs to match exactly, so only the reading path could make them differ.
TEST_F (CliAudioFormats, EveryInputFormatRendersAsItsSamplesFromAFloatWav)
{
    // One encoding of each format rendered by vorn2, mono and stereo, 44.1 and 96 kHz in turn; the
    // reading itself is checked for every encoding above.
    struct Input { std::string label; juce::File file; juce::File reference; };
    // Holds each case's label, encoded input and float reference, for checking after all renders
    // finish.
    std::vector<Input> inputs;
    // Each encoded input and its reference side by side, so one parallel batch renders both.
    std::vector<juce::File> renders;
    // Counts the cases so the channel count and rate change from one to the next.
    int turn = 0;
    for (const auto* name : { "wav-24", "wavex-float", "rf64-16", "w64-24", "aiff-16", "aifc-float", "caf-alac", "flac-24", "vorbis", "opus", "mp3" })
    {
        // Each name here must appear in `inputEncodings`, since the entry found is used without a
        // check.
        const auto& encoding = *std::find_if (inputEncodings().begin(), inputEncodings().end(), [name] (const auto& e) { return juce::String (e.name) == name; });
        // Alternates mono and stereo: turns 0, 2, 4… are mono, 1, 3, 5… stereo.
        const int channels = 1 + turn % 2;
        // Each rate is used for two turns in a row: wav-24 (turn 0) and wavex-float (1) at 44100
        // Hz, rf64-16 (2) and w64-24 (3) at 96000 Hz. Opus has one rate, so it stays at 48000 Hz,
        // and mp3 (turn 10) takes index 5 % 2 = 1, 48000 Hz.
        const int rate = encoding.rates[(size_t) (turn / 2) % encoding.rates.size()];
        ++turn;
        const auto label = std::string (name) + " " + std::to_string (channels) + " ch " + std::to_string (rate) + " Hz";
        const auto file = at (juce::String (name) + ".bin");
        // `rate / 10` frames is a tenth of a second at any rate.
        ASSERT_TRUE (writeSound (file, encoding.format, channels, rate, testSignal (channels, rate, rate / 10))) << label;

        // The samples the library decodes are the render's input; a float WAV of them is the reference.
        const auto reference = at (juce::String (name) + "-reference.wav");
        const auto decoded = readSound (file);
        // Written as float so the reference carries the decoded samples without rounding them
        // again.
        ASSERT_TRUE (writeSound (reference, SF_FORMAT_WAV | SF_FORMAT_FLOAT, channels, rate, decoded.samples)) << label;
        inputs.push_back ({ label, file, reference });
        // Encoded inputs and references alternate in this list, and every output name comes from
        // the input's own name, so no two renders share an output.
        renders.push_back (file);
        renders.push_back (reference);
    }

    // Runs one render per input; results are checked only after every render has finished.
    inParallel ((int) renders.size(), [&] (int i)
    {
        const auto& in = renders[(size_t) i];
        // Both renders of a case use the same parameters, so their outputs must agree; each output
        // is the input's name without its extension plus "-out.wav".
        const auto r = runVorn2 ({ "render", "--in", in.getFileName(), "--set", "CompOn=on", "--set", "TimeRateSync=1/16",
                                   "--out", in.getFileNameWithoutExtension() + "-out.wav" }, dir);
        EXPECT_EQ (r.exitCode, 0) << in.getFileName() << ": " << r.output;
    });

    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.label);
        // The render of the encoded file, e.g. "flac-24-out.wav".
        const auto got = readSound (at (input.file.getFileNameWithoutExtension() + "-out.wav"));
        // The render of its float reference, e.g. "flac-24-reference-out.wav".
        const auto expected = readSound (at (input.reference.getFileNameWithoutExtension() + "-out.wav"));
        // Guards against an empty render, which would match another empty render.
        ASSERT_GT (expected.frames(), 0);
        EXPECT_EQ (got.channels, expected.channels);
        EXPECT_EQ (got.sampleRate, expected.sampleRate);
        ASSERT_EQ (got.samples.size(), expected.samples.size());
        size_t differing = 0;
        for (size_t i = 0; i < got.samples.size(); ++i)
            differing += got.samples[i] != expected.samples[i] ? 1u : 0u;
        // Counts all differing samples instead of stopping at the first, so the failure says how
        // many.
        EXPECT_EQ (differing, 0u) << "samples differ from the render of the same samples from a float WAV";
    }
}

//==============================================================================
TEST_F (CliAudioFormats, EveryOutputFormatAndDepthReadsBackWithoutAWarning)
{
    // The reference: the loop rendered to a float WAV (its peak stays below full scale).
    const juce::StringArray render { "render", "--seconds", "0.4", "--sample-rate", "48000", "--set", "CompOn=on" };
    // The reference is 0.4 s at 48000 Hz, 19200 frames, the length each lossless and lossy output
    // must match.
    auto args = render;
    args.addArray ({ "--out", "reference.wav" });
    ASSERT_EQ (runVorn2 (args, dir).exitCode, 0);
    const auto reference = readSound (at ("reference.wav"));
    ASSERT_EQ (reference.frames(), 19200);

    // `bits` 0 means float; `lossy` outputs are checked against the reference within an error
    // budget instead of sample by sample; `toStdout` outputs go through standard output and a
    // shell redirection.
    struct Case { juce::String out; juce::StringArray options; int bits; bool lossy = false; bool toStdout = false; };
    std::vector<Case> cases;
    for (const char* extension : { "wav", "aiff", "w64", "caf" })
        for (const int bits : { 16, 24, 32, 0 })
        {
            // Gives the file label and `--bits` value, e.g. 24 → "24", 0 → "float".
            const auto depth = bits == 0 ? juce::String ("float") : juce::String (bits);
            // Every container is written at every depth to a file, e.g. "out-24.aiff".
            cases.push_back ({ juce::String ("out-") + depth + "." + extension, { "--bits", depth, "--no-dither" }, bits });
            // Into a stream (standard output), the header is written first and never revisited.
            if ((bits == 16 && juce::String (extension) != "caf") || (bits == 0 && juce::String (extension) == "caf"))
                cases.push_back ({ juce::String ("stdout-") + depth + "." + extension, { "--type", extension, "--bits", depth, "--no-dither" }, bits, false, true });
        }
    // FLAC only at 16 and 24 bits, as the refusal test requires.
    for (const int bits : { 16, 24 })
        cases.push_back ({ "out-" + juce::String (bits) + ".flac", { "--bits", juce::String (bits), "--no-dither" }, bits });
    // No `--bits` here, so 24 is the depth the tool must pick for FLAC on its own.
    cases.push_back ({ "stdout-24.flac", { "--type", "flac", "--no-dither" }, 24, false, true });
    // Ogg Vorbis at its default quality and at quality 9, and Opus to a file and to standard
    // output; 27 cases in all.
    cases.push_back ({ "out.ogg", {}, 0, true });
    cases.push_back ({ "out-q9.ogg", { "--quality", "9" }, 0, true });
    cases.push_back ({ "out.opus", {}, 0, true });
    cases.push_back ({ "stdout.opus", { "--type", "opus" }, 0, true, true });

    // All cases render in parallel, each to its own output name.
    inParallel ((int) cases.size(), [&] (int i)
    {
        // Read only here, so the threads share `cases` without writing it.
        const auto& c = cases[(size_t) i];
        auto a = render;
        a.addArray (c.options);
        if (c.toStdout)
        {
            // The shell expands `$VORN2`, which names the tool; each argument is single-quoted
            // like the paths.
            juce::String command ("\"$VORN2\"");
            for (const auto& arg : a)
                command << " " << arg.quoted ('\'');
            // `--out -` sends the audio to standard output, which the shell redirects into the
            // case's file.
            const auto r = runShell (command + " --out - > " + c.out.quoted ('\''), dir);
            EXPECT_EQ (r.exitCode, 0) << c.out << ": " << r.output;
            // The output captured here still holds the summary, which shows it went to standard
            // error and not into the audio.
            EXPECT_TRUE (r.output.contains ("-> standard output")) << "the summary goes to standard error: " << r.output;
        }
        else
        {
            // Any other case names the file itself.
            a.addArray ({ "--out", c.out });
            const auto r = runVorn2 (a, dir);
            EXPECT_EQ (r.exitCode, 0) << c.out << ": " << r.output;
            // Lossless integer outputs rendered without dither must report that nothing clipped,
            // since the reference peak stays below full scale.
            if (c.bits != 0 && ! c.lossy)
            {
                // Clip reporting is checked again with real clipping in the next test.
                EXPECT_TRUE (r.output.contains (", 0 samples clipped at full scale")) << r.output;
            }
        }
    });

    // Every output, however written, must read back without a warning from sox or opusinfo.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.out);
        EXPECT_EQ (complaintsAbout (at (c.out), dir), "");

        // Integer outputs are also read as integers, so exact rounding can be checked.
        const auto got = readSound (at (c.out), c.bits != 0);
        // Every case must read back as stereo at 48000 Hz.
        EXPECT_EQ (got.channels, 2);
        EXPECT_EQ (got.sampleRate, 48000);
        // Lossy outputs keep the rendered length but not its samples.
        if (c.lossy)
        {
            // Lossy: the length, and a signal close to the one rendered.
            ASSERT_EQ (got.frames(), reference.frames());
            // Sums squared error against the signal's energy over every sample.
            double error = 0.0, energy = 0.0;
            for (size_t i = 0; i < got.samples.size(); ++i)
            {
                error += std::pow ((double) got.samples[i] - reference.samples[i], 2.0);
                energy += std::pow ((double) reference.samples[i], 2.0);
            }
            // The error's energy must stay under a tenth of the signal's, i.e. at least 10 dB
            // below it.
            EXPECT_LT (error, 0.1 * energy);
            // Lossy cases skip the sample-by-sample checks below.
            continue;
        }

        // From here, every output must have exactly as many samples as the reference.
        ASSERT_EQ (got.samples.size(), reference.samples.size());
        size_t differing = 0;
        // Float outputs must keep the rendered floats exactly.
        if (c.bits == 0)
        {
            // Counts every sample that differs.
            for (size_t i = 0; i < got.samples.size(); ++i)
                differing += got.samples[i] != reference.samples[i] ? 1u : 0u;
        }
        else
        {
            // Without dither, each sample is the float rendered, rounded to the depth.
            const double scale = std::ldexp (1.0, c.bits - 1);
            // For 16 bits, `scale` is 32768: a sample of 0.5 becomes floor(16384.5) = 16384, and
            // one of 1.2 is clamped to 32767.
            for (size_t i = 0; i < got.samples.size(); ++i)
            {
                // Rounds half up, then clamps to the integer range of the depth.
                const auto rounded = std::clamp (std::floor ((double) reference.samples[i] * scale + 0.5), -scale, scale - 1.0);
                // The integers read back sit at the top of 32 bits, so the value is shifted by 32
                // − bits: 16 bits by 16, 24 bits by 8, 32 bits by 0.
                differing += got.integers[i] != (int) ((int64_t) rounded * ((int64_t) 1 << (32 - c.bits))) ? 1u : 0u;
            }
        }
        EXPECT_EQ (differing, 0u);
    }
}

// A loud render written at 16 bits is compared with its float render, with and without dither.
TEST_F (CliAudioFormats, IntegerOutputIsDitheredByDefaultAndCountsWhatClips)
{
    // 12 of gain on FlushGain makes the render exceed full scale, as the clip check below
    // requires.
    const juce::StringArray loud { "render", "--seconds", "0.3", "--set", "FlushGain=12", "--set", "FlushDepth=0" };
    auto args = loud;
    args.addArray ({ "--out", "float.wav" });
    ASSERT_EQ (runVorn2 (args, dir).exitCode, 0);
    // The float render is the exact signal that the 16-bit outputs quantise.
    const auto reference = readSound (at ("float.wav"));

    // Both passes overwrite `int.wav`, so each reads only its own output.
    for (const bool dither : { false, true })
    {
        SCOPED_TRACE (dither ? "dithered" : "not dithered");
        args = loud;
        args.addArray ({ "--bits", "16", "--out", "int.wav" });
        if (! dither)
            args.add ("--no-dither");
        const auto r = runVorn2 (args, dir);
        ASSERT_EQ (r.exitCode, 0) << r.output;

        // The integers are read back as in the previous test.
        const auto got = readSound (at ("int.wav"), true);
        ASSERT_EQ (got.samples.size(), reference.samples.size());
        int64_t clipped = 0, offByOne = 0;
        for (size_t i = 0; i < got.samples.size(); ++i)
        {
            // The sample in 16-bit steps before rounding.
            const double exact = reference.samples[i] * 32768.0;
            // Dividing by 65536 (1 << 16) brings the 32-bit-aligned integer back to its 16-bit
            // step.
            const double q = got.integers[i] / 65536;
            // exact ≥ 32767.5 would round above 32767, and exact < −32768.5 below −32768; those
            // samples must be pinned at the limit.
            if (exact >= 32767.5 || exact < -32768.5)
            {
                // Beyond full scale the sample sits at full scale, and counts.
                EXPECT_EQ (q, exact > 0 ? 32767.0 : -32768.0);
                continue;
            }
            // Without dither a sample is within half a step of the exact value (plain rounding);
            // dither may add up to one more step.
            EXPECT_LE (std::abs (q - exact), dither ? 1.5 : 0.5) << "sample " << i;
            // Counts samples moved off their nearest rounding by at least one step.
            offByOne += std::abs (q - std::floor (exact + 0.5)) >= 1.0 ? 1 : 0;
        }
        // The count of clipped samples is worked out from the reference with the same rounding, to
        // match the count the tool reports.
        for (const auto s : reference.samples)
            clipped += std::floor (s * 32768.0 + 0.5) > 32767.0 || std::floor (s * 32768.0 + 0.5) < -32768.0 ? 1 : 0;

        // More than 100 clipped samples show the signal really reached the clip path.
        EXPECT_GT (clipped, 100) << "the render is loud enough to clip";
        if (! dither)
        {
            // Without dither the tool's count must equal the one computed here, and no sample may
            // differ from plain rounding.
            EXPECT_TRUE (r.output.contains (juce::String (clipped) + " samples clipped at full scale")) << clipped << ": " << r.output;
            EXPECT_EQ (offByOne, 0);
        }
        else
        {
            // Dither must move more than one sample in twenty off its rounding; the exact clip
            // count may differ, so only the report's presence is checked.
            EXPECT_GT (offByOne, (int64_t) got.samples.size() / 20) << "dither moves samples off their rounding";
            EXPECT_TRUE (r.output.contains ("samples clipped at full scale")) << r.output;
        }
    }
}

// Each bad combination must end with exit code 2 and its message, before any file is created.
TEST_F (CliAudioFormats, WhatAnOutputCannotTakeIsRefusedBeforeRendering)
{
    // `message` is a part of the error the tool must print, not the whole text.
    struct Case { juce::StringArray args; const char* message; };
    // Covers the extension, the depth, quality, output type, Opus rates, and a length too large
    // for AIFF at the given rate.
    const Case cases[] = {
        { { "--out", "x.mp3" }, "the extension decides the format" },
        { { "--out", "x.wav.part" }, "the extension decides the format" },
        { { "--out", "x.flac", "--bits", "32" }, "FLAC holds 16 or 24 bits" },
        { { "--out", "x.flac", "--bits", "float" }, "FLAC holds 16 or 24 bits" },
        { { "--out", "x.wav", "--bits", "20" }, "is not 16, 24, 32 or float" },
        { { "--out", "x.ogg", "--bits", "16" }, "lossy format" },
        { { "--out", "x.wav", "--quality", "5" }, "--quality is for the lossy formats" },
        { { "--out", "x.ogg", "--quality", "11" }, "out of range" },
        { { "--out", "x.wav", "--type", "mp3" }, "is not a format vorn2 writes" },
        { { "--out", "x.opus", "--sample-rate", "44100" }, "Opus takes 8000, 12000, 16000, 24000 or 48000 Hz" },
        { { "--out", "x.aiff", "--seconds", "3600", "--sample-rate", "384000" }, "do not fit in an AIFF file" },
    };
    // Each case runs on its own and checks its own message.
    for (const auto& c : cases)
    {
        // Names the failing arguments, e.g. "--out x.flac --bits 32".
        SCOPED_TRACE (c.args.joinIntoString (" "));
        // Every case is a render, so only output options decide the refusal.
        auto args = juce::StringArray { "render" };
        // Cases that set their own length must not get a second `--seconds`.
        if (! c.args.contains ("--seconds"))
            args.addArray ({ "--seconds", "0.1" });   // each option is given once
        args.addArray (c.args);
        // The command runs in `dir`, the folder whose emptiness is checked below.
        const auto r = runVorn2 (args, dir);
        // Exit code 2 is the usage-error code these refusals share.
        EXPECT_EQ (r.exitCode, 2) << r.output;
        // The message shows which check refused.
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        // Counts every file and folder in `dir`, so any output, partial or temporary, fails the
        // case.
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing written";
    }
}

//==============================================================================
namespace
{
/** Writes bytes into a FIFO on a thread of its own (as another program would), once a reader opens it. */
class FifoWriter
{
public:
    // The content is owned by the writer, so the caller's block may go away while the thread still
    // writes.
    FifoWriter (const juce::File& fifo, juce::MemoryBlock content)
        : path (fifo.getFullPathName().toStdString()), bytes (std::move (content))
    {
        // The thread starts at construction, so the writer is ready before the command runs.
        thread = std::thread ([this]
        {
            // Opening a FIFO for writing waits until a reader opens it, so writing starts only
            // once the command opens its input.
            const int fd = ::open (path.c_str(), O_WRONLY | O_CLOEXEC);
            // If the open fails there is nothing to write, and the thread ends at once.
            if (fd < 0)
                return;
            // Counts bytes written so far, since each write may take fewer bytes than offered.
            size_t done = 0;
            // Writes in chunks of at most 4000 bytes, as a program feeding a pipe would.
            while (done < bytes.getSize())
            {
                // Each chunk is whatever is left, up to 4000 bytes.
                const auto n = ::write (fd, static_cast<const char*> (bytes.getData()) + done, std::min<size_t> (4000, bytes.getSize() - done));
                // An error or a closed reader ends the writing early.
                if (n <= 0)
                    break;
                done += (size_t) n;
            }
            ::close (fd);
        });
    }
    // Waits for the thread, so the writer must be destroyed only after the reader has opened the
    // FIFO.
    ~FifoWriter() { thread.join(); }

private:
    // The path is copied into a string so the thread does not depend on the caller's File.
    std::string path;
    // The bytes owned by the writer, read only by its thread.
    juce::MemoryBlock bytes;
    // Joined by the destructor.
    std::thread thread;
};

/** Reads a FIFO to its end on a thread of its own. */
class FifoDrain
{
public:
    // The path is copied for the thread, as in the writer.
    explicit FifoDrain (const juce::File& fifo) : path (fifo.getFullPathName().toStdString())
    {
        // Starts reading at construction, so the command can open its output at once.
        thread = std::thread ([this]
        {
            // Opening for reading waits for a writer, so the read starts when the command opens
            // its output.
            const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
            // Reads up to 64 KiB at a time.
            char buffer[65536];
            // Holds each read's byte count, checked below.
            ssize_t n;
            // Reads until end of file, which comes when the command closes its output.
            while (fd >= 0 && (n = ::read (fd, buffer, sizeof (buffer))) > 0)
                received.append (buffer, (size_t) n);
            // A failed open leaves nothing to close, and `received` stays empty.
            if (fd >= 0)
                ::close (fd);
        });
    }
    // Must be called once the command has ended; the join makes `received` safe to read from this
    // thread.
    juce::MemoryBlock finish()
    {
        // Blocks until the writer closes the FIFO.
        thread.join();
        // Returns the bytes read.
        return received;
    }

private:
    // The path copied for the thread.
    std::string path;
    // Joined in `finish`.
    std::thread thread;
    // Written only by the thread, read only after the join.
    juce::MemoryBlock received;
};
} // namespace

// The audio passes through pipes, standard input and output, and FIFOs, and each result must match
// a render of the same input file.
TEST_F (CliAudioFormats, PipesAndFifosCarryTheAudioBothWays)
{
    // 30000 frames of 24-bit stereo at 44100 Hz.
    ASSERT_TRUE (writeSound (at ("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100, testSignal (2, 44100, 30000)));
    // A second input, mono FLAC at 96000 Hz, that tests standard input.
    ASSERT_TRUE (writeSound (at ("in.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 96000, testSignal (1, 96000, 30000)));
    // Renders both inputs from files to get the references.
    for (const char* name : { "in.wav", "in.flac" })
    {
        // The references are named "in.wav.ref.wav" and "in.flac.ref.wav".
        const auto r = runVorn2 ({ "render", "--in", name, "--out", juce::String (name) + ".ref.wav" }, dir);
        // A failed reference render stops the test.
        ASSERT_EQ (r.exitCode, 0) << r.output;
    }
    // The stereo reference, used by the pipeline and FIFO checks.
    const auto reference = readSound (at ("in.wav.ref.wav"));
    // The render keeps the input's 30000 frames.
    ASSERT_EQ (reference.frames(), 30000);

    // sox into vorn2 into sox, as a shell pipeline.
    {
        // With `pipefail`, a failure in any of the three stages sets the exit code, not just the
        // last stage.
        const auto r = runShell ("set -o pipefail; sox in.wav -t wav - | \"$VORN2\" render --in - --out - | sox -t wav - piped.flac", dir);
        // Every stage of the pipeline must succeed.
        EXPECT_EQ (r.exitCode, 0) << r.output;
        // Neither sox nor the tool may warn on the stream.
        EXPECT_FALSE (r.output.contains ("WARN")) << r.output;
        // The last sox stage wrote this FLAC.
        const auto got = readSound (at ("piped.flac"));
        // Same length as the file render.
        ASSERT_EQ (got.samples.size(), reference.samples.size());
        // Finds the largest difference over every sample.
        float largest = 0.0f;
        // Compared with the float reference, sample by sample.
        for (size_t i = 0; i < got.samples.size(); ++i)
            largest = std::max (largest, std::abs (got.samples[i] - reference.samples[i]));
        // One step of 24 bits, 2⁻²³, is the largest difference allowed.
        EXPECT_LE (largest, 1.0f / (1 << 23)) << "the render through the pipes is the render of the file, in 24 bits";
    }

    // Standard input of every kind of stream: a FLAC piped in whole, and a file's bytes through cat.
    for (const char* command : { "\"$VORN2\" render --in - --out stdin.wav < in.flac", "cat in.flac | \"$VORN2\" render --in - --out stdin.wav" })
    {
        // Names which form of standard input failed.
        SCOPED_TRACE (command);
        // Runs a redirect and a cat pipe as two kinds of stream.
        const auto r = runShell (command, dir);
        // Each form must render without error.
        ASSERT_EQ (r.exitCode, 0) << r.output;
        // The render from standard input must equal the render of the same FLAC file, sample for
        // sample.
        EXPECT_EQ (readSound (at ("stdin.wav")).samples, readSound (at ("in.flac.ref.wav")).samples);
    }

    // A stream that does not say its length (Ogg): the render runs to its end, and the file written
    // (RF64 until the length is known, WAV once it is) reads back without a warning.
    {
        // Vorbis in Ogg, read from a pipe, gives the reader no length to go by.
        ASSERT_TRUE (writeSound (at ("in.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000, testSignal (2, 48000, 30000)));
        // The frame count libsndfile decodes is the expected render length.
        const auto decoded = readSound (at ("in.ogg"));
        // A float and a 24-bit output, each written without a known length.
        for (const char* bits : { "float", "24" })
        {
            // The input comes through cat, so it cannot seek.
            const auto r = runShell (juce::String ("cat in.ogg | \"$VORN2\" render --in - --bits ") + bits + " --out unknown.wav", dir);
            // Each render of the pipe must succeed.
            ASSERT_EQ (r.exitCode, 0) << r.output;
            // The output must read back without complaints.
            EXPECT_EQ (complaintsAbout (at ("unknown.wav"), dir), "");
            // The output keeps every frame of the stream.
            EXPECT_EQ (readSound (at ("unknown.wav")).frames(), decoded.frames());
        }
    }

    // A FIFO in, and a FIFO out.
    ASSERT_EQ (::mkfifo (at ("fifo-in").getFullPathName().toRawUTF8(), 0600), 0);
    // Both FIFOs must exist before the writer and drain open them.
    ASSERT_EQ (::mkfifo (at ("fifo-out").getFullPathName().toRawUTF8(), 0600), 0);
    {
        // The file's bytes are what the writer feeds into fifo-in.
        juce::MemoryBlock bytes;
        // The stereo 24-bit WAV input.
        ASSERT_TRUE (at ("in.wav").loadFileAsData (bytes));
        // The writer and drain are started before the command, so each end of the two FIFOs has a
        // partner and neither open waits forever.
        FifoWriter writer (at ("fifo-in"), bytes);
        // The drain collects everything written to fifo-out.
        FifoDrain drain (at ("fifo-out"));
        // Reads fifo-in and writes 24-bit FLAC to fifo-out, whose name has no extension, hence
        // `--type`.
        const auto r = runVorn2 ({ "render", "--in", "fifo-in", "--out", "fifo-out", "--type", "flac", "--bits", "24" }, dir);
        // The command must end normally.
        EXPECT_EQ (r.exitCode, 0) << r.output;
        // Called after the command exits; its closing of fifo-out ends the drain's read.
        const auto received = drain.finish();
        // Saved to a file so sox and libsndfile can check it.
        ASSERT_TRUE (at ("received.flac").replaceWithData (received.getData(), received.getSize()));
        // The FLAC written into a FIFO must read back without complaints.
        EXPECT_EQ (complaintsAbout (at ("received.flac"), dir), "");
        // The stereo render through FIFOs.
        const auto got = readSound (at ("received.flac"));
        // Same length as the file render.
        ASSERT_EQ (got.samples.size(), reference.samples.size());
        // Largest difference over every sample.
        float largest = 0.0f;
        // Compared with the float reference.
        for (size_t i = 0; i < got.samples.size(); ++i)
            largest = std::max (largest, std::abs (got.samples[i] - reference.samples[i]));
        // Allows up to 1.5 steps of 24 bits against the float reference.
        EXPECT_LE (largest, 1.5f / (1 << 23));
    }

    // A reader that leaves before the end: one line, exit 1.
    {
        // A 60-second render keeps writing long after `head` has taken 1000 bytes and left;
        // PIPESTATUS[0] is the tool's own exit code, and its standard error is kept in err.txt.
        const auto r = runShell ("\"$VORN2\" render --seconds 60 --out - 2> err.txt | head -c 1000 > /dev/null; echo \"exit ${PIPESTATUS[0]}\"; cat err.txt", dir);
        // The tool's exit code must be 1.
        EXPECT_TRUE (r.output.startsWith ("exit 1\n")) << r.output;
        // The lines of standard error follow.
        juce::StringArray lines;
        // Drops the "exit 1" line and keeps what follows.
        lines.addLines (r.output.fromFirstOccurrenceOf ("\n", false, false));
        // Blank lines do not count.
        lines.removeEmptyStrings();
        // A JUCE version banner, if printed, does not count as a line.
        lines.removeString ("JUCE v" + juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "." + juce::String (JUCE_BUILDNUMBER));
        // Exactly one line, with the error.
        ASSERT_EQ (lines.size(), 1) << r.output;
        // The one line must be this message.
        EXPECT_EQ (lines[0], "vorn2: cannot write standard output: its reader went away before the end");
    }
}
