// Where `vorn2 render` writes and what it reads: every kind of destination, the format the output's name
// asks for, inputs known by their header, and a failed render that leaves nothing behind.
#include "AudioFileWriter.h"
#include "CommandLine.h"
#include "InputFiles.h"
#include "OutputDestination.h"
#include "RunVorn2.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <iostream>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace
{
using vorn2::test::runVorn2;

// Reads a whole file; a missing file gives an empty block.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

/** Reads a FIFO to its end on a thread of its own; the test unblocks it should the writer never come. */
class FifoReader
{
public:
    /** `leaveEarly`: goes away after the first bytes, as a reader that has seen enough. */
    explicit FifoReader (const juce::File& fifo, bool leaveEarly = false) : path (fifo.getFullPathName().toStdString())
    {
        // The thread blocks in open until a writer opens the FIFO, then appends every read until
        // end of file. With leaveEarly set it stops after the first read, and closing its end
        // leaves the writer with no reader.
        thread = std::thread ([this, leaveEarly]
        {
            const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            char buffer[65536];
            ssize_t got;
            while ((got = ::read (fd, buffer, sizeof (buffer))) > 0)
            {
                received.append (buffer, (size_t) got);
                if (leaveEarly)
                    break;
            }
            ::close (fd);
            // done is atomic because it is set on the reader's thread and read by finish on the
            // test's thread.
            done = true;
        });
    }

    /** Waits for the end of the data; a reader still waiting for its writer is let go. */
    juce::MemoryBlock finish()
    {
        // A reader still blocked opening for reading is released by a writer that opens and at
        // once closes: its open returns, its first read finds end of file, and the thread ends.
        // O_NONBLOCK makes this open fail instead of blocking when no reader is there.
        if (! done)
        {
            const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close (fd);
        }
        // Joins before returning received, so the block is complete and the thread no longer
        // writes to it.
        thread.join();
        return received;
    }

    // Destroying a joinable std::thread ends the program, so a test that stops early at an ASSERT
    // still joins here.
    ~FifoReader()
    {
        if (thread.joinable())
            finish();
    }

private:
    std::string path;
    std::thread thread;
    std::atomic<bool> done { false };
    juce::MemoryBlock received;
};

// lstat does not follow links, so a link to a device does not count as a device.
bool isCharacterDevice (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISCHR (info.st_mode);
}

bool isFifo (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

// Each test gets its own scratch folder at a temporary file's name; TearDown removes it with
// everything in it.
struct CliRenderOutput : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File dir;

    void SetUp() override
    {
        dir = folderName.getFile();
        ASSERT_TRUE (dir.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }

    juce::File at (const char* name) const { return dir.getChildFile (name); }

    /** A character device of the test's own to write into (a null device made with mknod in the scratch
        folder), or nothing where none can be made: then `why` says so. */
    juce::File device (std::string& why) const
    {
        // The node is made once in dir and reused by later calls. Cleaning the "case" subfolder
        // leaves it alone.
        const auto made = at ("null-device");
        if (isCharacterDevice (made))
            return made;
        // Making a character device with mknod usually needs privileges, and opening it fails on a
        // folder mounted without devices. Either failure becomes a skip with its reason, and a
        // node that cannot be opened is deleted.
        if (::mknod (made.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) != 0)
        {
            why = std::string ("mknod: ") + std::strerror (errno);
            return {};
        }
        const int fd = ::open (made.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
        {
            why = std::string ("the device node made cannot be opened (a folder mounted without devices?): ") + std::strerror (errno);
            made.deleteFile();
            return {};
        }
        ::close (fd);
        return made;
    }

    // Collects *.part files anywhere under dir without following links. The tests expect none
    // after any run, whether it succeeded or failed.
    std::vector<juce::File> leftovers() const
    {
        std::vector<juce::File> found;
        for (const auto& file : dir.findChildFiles (juce::File::findFiles, true, "*.part", juce::File::FollowSymlinks::no))
            found.push_back (file);
        return found;
    }
};
} // namespace

//==============================================================================
TEST_F (CliRenderOutput, EveryKindOfDestinationGetsTheSameBytes)
{
    // What a plain render into new files makes: each destination must end up with exactly this.
    ASSERT_EQ (runVorn2 ({ "render", "--seconds", "0.2", "--set", "CompOn=on", "--state-out", "plain.state", "--out", "plain.wav" }, dir).exitCode, 0);
    // These are the reference outputs; each case below compares its destination with these bytes.
    const auto audio = contentOf (at ("plain.wav"));
    const auto state = contentOf (at ("plain.state"));
    ASSERT_GT (audio.getSize(), 104u);
    ASSERT_GT (state.getSize(), 8u);

    // A fixed 12-byte payload for --screenshot, written by writeWholeOutput directly rather than
    // by a render.
    const auto screenshot = juce::MemoryBlock ("\x89PNG picture", 12);

    enum class Writer { out, stateOut, screenshot };
    enum class Kind { newFile, regularFile0600, link, danglingLink, fifo, device };
    const char* const writerNames[] = { "--out", "--state-out", "--screenshot" };
    const char* const kindNames[] = { "new file", "regular file 0600", "link", "dangling link", "FIFO", "device" };

    std::string noDevice;
    // Whether a device node can be made is checked once. When it cannot, the device cases are
    // skipped with a note.
    const bool devices = device (noDevice) != juce::File();
    if (! devices)
        std::cout << "[  NOTE    ] the device cases are skipped: " << noDevice << std::endl;

    // Three writers times six kinds give 18 cases. Each runs in a fresh "case" folder that has an
    // "elsewhere" subfolder for links to point into.
    for (const auto writer : { Writer::out, Writer::stateOut, Writer::screenshot })
        for (const auto kind : { Kind::newFile, Kind::regularFile0600, Kind::link, Kind::danglingLink, Kind::fifo, Kind::device })
        {
            if (kind == Kind::device && ! devices)
                continue;

            const auto what = std::string (writerNames[(int) writer]) + " into a " + kindNames[(int) kind];
            SCOPED_TRACE (what);
            const auto scratch = dir.getChildFile ("case");
            scratch.deleteRecursively();
            ASSERT_TRUE (scratch.getChildFile ("elsewhere").createDirectory());

            // The audio destination must end in .wav because the extension decides the format; the
            // other outputs use .bin.
            auto path = scratch.getChildFile (writer == Writer::out ? "take.wav" : "take.bin");
            const auto named = scratch.getChildFile ("elsewhere").getChildFile ("real");
            std::unique_ptr<FifoReader> reader;

            switch (kind)
            {
                case Kind::newFile: break;
                case Kind::regularFile0600:
                    ASSERT_TRUE (path.replaceWithText ("previous"));
                    ASSERT_EQ (::chmod (path.getFullPathName().toRawUTF8(), 0600), 0);
                    break;
                case Kind::link:
                    ASSERT_TRUE (named.replaceWithText ("previous"));
                    // The link's target is relative, so it resolves against the link's folder to
                    // case/elsewhere/real. The dangling link names the same path before that file
                    // exists.
                    ASSERT_EQ (::symlink ("elsewhere/real", path.getFullPathName().toRawUTF8()), 0);
                    break;
                case Kind::danglingLink:
                    ASSERT_EQ (::symlink ("elsewhere/real", path.getFullPathName().toRawUTF8()), 0);
                    break;
                case Kind::fifo:
                    ASSERT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0600), 0);
                    // The reader starts before vorn2 runs, so vorn2's open of the FIFO for writing
                    // has a reader to meet.
                    reader = std::make_unique<FifoReader> (path);
                    break;
                case Kind::device:
                    // In the device case the path is the node in dir, outside the case folder. Its
                    // content is not compared afterwards, only its kind.
                    path = device (noDevice);
                    break;
            }

            const auto& expected = writer == Writer::out ? audio : writer == Writer::stateOut ? state : screenshot;

            if (writer == Writer::screenshot)
            {
                EXPECT_NO_THROW (vorn2::cli::writeWholeOutput (path, expected.getData(), expected.getSize()));
            }
            else
            {
                auto args = juce::StringArray { "render", "--seconds", "0.2", "--set", "CompOn=on" };
                // The other output goes to a side file in dir. So each render writes both outputs,
                // while only one goes to the destination under test.
                args.addArray (writer == Writer::out ? juce::StringArray { "--out", path.getFullPathName(), "--state-out", "side.state" }
                                                     : juce::StringArray { "--state-out", path.getFullPathName(), "--out", "side.wav" });
                const auto r = runVorn2 (args, dir);
                EXPECT_EQ (r.exitCode, 0) << r.output;
            }

            // The FIFO's reader is finished only after vorn2 has exited, so it has seen everything
            // vorn2 wrote.
            const auto received = reader != nullptr ? reader->finish() : juce::MemoryBlock();
            switch (kind)
            {
                case Kind::newFile:
                    EXPECT_EQ (contentOf (path), expected);
                    break;
                case Kind::regularFile0600:
                {
                    EXPECT_EQ (contentOf (path), expected);
                    struct stat info {};
                    ASSERT_EQ (::stat (path.getFullPathName().toRawUTF8(), &info), 0);
                    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and
                    // drops the file-type bits of st_mode.
                    EXPECT_EQ (info.st_mode & 07777, 0600u) << "the replaced file keeps its permissions";
                    break;
                }
                case Kind::link:
                case Kind::danglingLink:
                    EXPECT_TRUE (path.isSymbolicLink()) << "the link stays a link";
                    // The expected bytes are in the link's target, whether it existed before
                    // (link) or was made by the write (dangling link).
                    EXPECT_EQ (contentOf (named), expected) << "the file it names is replaced";
                    break;
                case Kind::fifo:
                    EXPECT_EQ (received, expected) << "the reader gets the whole output, header first";
                    EXPECT_TRUE (isFifo (path)) << "the FIFO is still a FIFO";
                    break;
                case Kind::device:
                    EXPECT_TRUE (isCharacterDevice (path)) << "the device is still a device";
                    break;
            }
            EXPECT_TRUE (leftovers().empty()) << "no temporary file is left behind";
        }
}

// Every case must end in a normal exit with code 1 and a message naming the failure. state must
// still say "previous state", y.wav must not exist, and no .part file may remain.
TEST_F (CliRenderOutput, AFailedWriteIsExitOneAndLeavesNothing)
{
    ASSERT_EQ (::mkfifo (at ("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (at ("folder").createDirectory());
    ASSERT_TRUE (at ("state").replaceWithText ("previous state"));

    // fifoReaderLeaves starts a reader that closes the FIFO after its first read, so vorn2 loses
    // its reader part-way through writing.
    struct Case { juce::StringArray args; const char* message; bool fifoReaderLeaves = false; };
    const Case cases[] = {
        // The device is full: the write fails part-way and the state is not written.
        { { "--out", "/dev/full", "--state-out", "state" }, "cannot write '/dev/full'" },
        // The FIFO's reader goes away before the audio is through.
        { { "--out", "fifo", "--state-out", "state" }, "cannot write", true },
        // Destinations that cannot be written are found before anything is rendered.
        { { "--state-out", "state", "--out", "nodir/y.wav" }, "cannot write" },
        { { "--out", "y.wav", "--state-out", "nodir/state" }, "cannot write" },
        { { "--out", "folder", "--state-out", "state" }, "it is a folder" },
        { { "--out", "y.wav", "--state-out", "folder" }, "it is a folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        std::unique_ptr<FifoReader> reader;
        if (c.fifoReaderLeaves)
            reader = std::make_unique<FifoReader> (at ("fifo"), true);

        auto args = juce::StringArray { "render", "--seconds", "2" };
        args.addArray (c.args);
        const auto r = runVorn2 (args, dir);
        // The reader is finished after the run; for a reader that already left, this only joins
        // its thread.
        if (reader != nullptr)
            reader->finish();

        EXPECT_TRUE (r.exited) << "a write error is reported, not a signal";
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        EXPECT_EQ (at ("state").loadFileAsString(), "previous state");
        EXPECT_FALSE (at ("y.wav").exists());
        EXPECT_TRUE (leftovers().empty());
    }
}

//==============================================================================
TEST_F (CliRenderOutput, TheOutputsExtensionDecidesItsFormat)
{
    // header is compared with the file's first four bytes, and form with the four at offset 8. A
    // name without an extension ("plain") gets WAV, and extensions match in any case.
    struct Case { const char* name; const char* header; const char* form; };
    const Case cases[] = {
        { "plain", "RIFF", "WAVE" },
        { "take.wav", "RIFF", "WAVE" },
        { "take.WAVE", "RIFF", "WAVE" },
        { "take.aif", "FORM", "AIFC" },
        { "take.AIFF", "FORM", "AIFC" },
        { "take.w64", "riff", "\xa5\xd6\x28\xdb" },
        { "take.Caf", "caff", "desc" },
    };

    // The reference WAV is read into float samples so that each format's round trip can be
    // compared sample by sample.
    ASSERT_EQ (runVorn2 ({ "render", "--seconds", "0.3", "--sample-rate", "44100", "--out", "reference.wav" }, dir).exitCode, 0);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reference (wav.createReaderFor (at ("reference.wav").createInputStream().release(), true));
    ASSERT_NE (reference, nullptr);
    juce::AudioBuffer<float> expected (2, (int) reference->lengthInSamples);
    reference->read (&expected, 0, expected.getNumSamples(), 0, true, true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = runVorn2 ({ "render", "--seconds", "0.3", "--sample-rate", "44100", "--out", c.name }, dir);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        const auto bytes = contentOf (at (c.name));
        ASSERT_GT (bytes.getSize(), 12u);
        EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), 4), c.header);
        EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()) + 8, 4), c.form);

        // --in reads whatever --out writes; with the bypass on the samples come back unchanged.
        const auto back = runVorn2 ({ "render", "--in", c.name, "--bypass", "--out", "back.wav" }, dir);
        ASSERT_EQ (back.exitCode, 0) << back.output;
        // 0.3 s at 44100 Hz is 13230 frames, and the input must report that count for every
        // container.
        EXPECT_TRUE (back.output.contains ("rendered 13230 frames (0.30 s, 2 ch, 44100 Hz)")) << back.output;
        std::unique_ptr<juce::AudioFormatReader> through (wav.createReaderFor (at ("back.wav").createInputStream().release(), true));
        ASSERT_NE (through, nullptr);
        juce::AudioBuffer<float> got (2, (int) through->lengthInSamples);
        through->read (&got, 0, got.getNumSamples(), 0, true, true);
        ASSERT_EQ (got.getNumSamples(), expected.getNumSamples());
        // The samples must be exactly equal, so each format written here must carry them without
        // change, and --bypass must pass them through.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < got.getNumSamples(); ++i)
                ASSERT_EQ (got.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }

    // Any other extension is a command-line error, found before anything is rendered or written.
    for (const auto* name : { "take.mp3", "take.m4a", "take.wav.part", "take.txt" })
    {
        SCOPED_TRACE (name);
        // No --seconds is given; the name is refused before rendering, with exit code 2 and no
        // file by that name.
        const auto r = runVorn2 ({ "render", "--out", name }, dir);
        EXPECT_EQ (r.exitCode, 2) << r.output;
        EXPECT_TRUE (r.output.contains ("the extension decides the format")) << r.output;
        EXPECT_FALSE (at (name).exists());
    }

    // AIFF sizes are 32-bit: a render it cannot hold is refused before it starts.
    const auto tooLong = runVorn2 ({ "render", "--seconds", "3600", "--sample-rate", "384000", "--out", "long.aiff" }, dir);
    EXPECT_EQ (tooLong.exitCode, 2) << tooLong.output;
    EXPECT_TRUE (tooLong.output.contains ("do not fit in an AIFF file")) << tooLong.output;
    EXPECT_FALSE (at ("long.aiff").exists());
}

// The writer is told `frames` in advance but only 64 are written. The header it sends first must
// still describe the announced length.
TEST (AudioFileWriter, AStreamsWavHeaderAnnouncesItsLengthAndTurnsRf64PastFourGigabytes)
{
    // Into a FIFO the header goes first and is never revisited: it must say the length beforehand.
    juce::TemporaryFile folderName;
    ASSERT_TRUE (folderName.getFile().createDirectory());
    const struct Remove { juce::File f; ~Remove() { f.deleteRecursively(); } } remove { folderName.getFile() };
    const auto fifo = folderName.getFile().getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // le32 reads a little-endian 32-bit value at a byte offset; le64 joins two of them, low word
    // first.
    auto le32 = [] (const juce::MemoryBlock& h, size_t at) { const auto* p = static_cast<const uint8_t*> (h.getData()) + at; return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24; };
    auto le64 = [&] (const juce::MemoryBlock& h, size_t at) { return (uint64_t) le32 (h, at) | (uint64_t) le32 (h, at + 4) << 32; };
    auto offsetOf = [] (const juce::MemoryBlock& h, const char* id)
    {
        // Walks the chunks after the 12-byte RIFF or RF64 header. Each chunk has a 4-byte id and a
        // 4-byte size, and odd sizes are padded by one byte. When the id is absent it returns the
        // header's size, which the ASSERT below catches.
        for (size_t at = 12; at + 8 <= h.getSize();)
        {
            const auto* p = static_cast<const char*> (h.getData()) + at;
            if (std::memcmp (p, id, 4) == 0)
                return at;
            const auto size = (uint32_t) (uint8_t) p[4] | (uint32_t) (uint8_t) p[5] << 8 | (uint32_t) (uint8_t) p[6] << 16 | (uint32_t) (uint8_t) p[7] << 24;
            at += 8 + size + (size & 1);
        }
        return h.getSize();
    };

    // 64 frames of stereo silence; each frame is 8 bytes, two 4-byte floats.
    const float silence[64] {};
    const float* channels[] = { silence, silence };
    // The longest length a plain RIFF still holds: the 32-bit size, less 65536 bytes kept for the
    // header, divided by 8 bytes a frame, which gives 536862719 frames.
    const int64_t largestRiffFrames = (0xffffffffll - 65536) / 8;

    // 1000 frames and largestRiffFrames must stay RIFF; one frame more, and 3600 s at 384000 Hz,
    // must turn into RF64.
    for (const int64_t frames : { (int64_t) 1000, largestRiffFrames, largestRiffFrames + 1, (int64_t) 3600 * 384000 })
    {
        SCOPED_TRACE (frames);
        FifoReader reader (fifo);
        {
            // The destination and the writer end with this scope, before reader.finish waits for
            // the end of the data.
            vorn2::cli::OutputDestination destination (fifo);
            const auto encoding = vorn2::cli::outputEncodingFor (vorn2::cli::outputFormatForType ("wav"), "", true, std::nullopt);
            vorn2::cli::AudioFileWriter writer (destination, encoding, 2, 48000.0, frames);
            writer.write (channels, 64);
            writer.finish();
            destination.commit();
        }
        const auto header = reader.finish();
        // data is the announced audio size, frames × 8 bytes, not the 512 bytes actually written.
        const uint64_t data = (uint64_t) frames * 8;
        const auto dataAt = offsetOf (header, "data");
        ASSERT_LT (dataAt, header.getSize());
        // What arrives is the header up to and including the data chunk's 8-byte head, then the 64
        // frames, 512 bytes.
        EXPECT_EQ (header.getSize(), dataAt + 8 + 64 * 8) << "the header, then the audio written";

        if (frames <= largestRiffFrames)
        {
            EXPECT_EQ (juce::String (static_cast<const char*> (header.getData()), 4), "RIFF");
            // The RIFF size at offset 4 counts everything after the first 8 bytes, so adding 8
            // gives the whole announced file. The fact chunk holds the frame count.
            EXPECT_EQ ((uint64_t) le32 (header, 4) + 8, dataAt + 8 + data) << "the RIFF size is the whole file's";
            EXPECT_EQ (le32 (header, dataAt + 4), data);
            EXPECT_EQ (le32 (header, offsetOf (header, "fact") + 8), (uint32_t) frames);
        }
        else
        {
            EXPECT_EQ (juce::String (static_cast<const char*> (header.getData()), 4), "RF64");
            // In RF64 the ds64 chunk replaces the 32-bit sizes: the RIFF size is at +8, the data
            // size at +16 and the frame count at +24 from the chunk's start. The data chunk's own
            // size field is 0xffffffff.
            const auto ds64 = offsetOf (header, "ds64");
            EXPECT_EQ (le64 (header, ds64 + 8) + 8, dataAt + 8 + data) << "the RF64 size covers the whole file";
            EXPECT_EQ (le64 (header, ds64 + 16), data);
            EXPECT_EQ (le64 (header, ds64 + 24), (uint64_t) frames);
            EXPECT_EQ (le32 (header, dataAt + 4), 0xffffffffu);
        }
        // The float format chunk is the 18-byte one (with its extension size) that readers expect.
        const auto format = offsetOf (header, "fmt ");
        // The fmt chunk size must be 18, and its format tag 3, the WAV tag for IEEE float.
        EXPECT_EQ (le32 (header, format + 4), 18u);
        EXPECT_EQ (le32 (header, format + 8) & 0xffff, 3u);
    }
}

//==============================================================================
namespace
{
/** A small file of 32-bit float audio in each container the input reads, whatever it is named. */
juce::MemoryBlock floatFile (const char* container, int frames)
{
    // Builds the file byte by byte as stereo 32-bit float at 48000 Hz, in RIFF, RF64 or AIFC.
    juce::MemoryOutputStream out;
    // Two channels of four bytes each make 8 bytes a frame.
    const auto dataBytes = (uint32_t) frames * 8;
    auto samples = [&] (bool bigEndian)
    {
        for (int i = 0; i < frames * 2; ++i)
        {
            // Samples rise in steps of 1/(2·frames) in interleaved order, so sample i is
            // i/(2·frames) − 0.5. For 300 frames the first is −0.5 and the last 599/600 − 0.5.
            const float value = (float) i / (float) (frames * 2) - 0.5f;
            uint32_t bits;
            std::memcpy (&bits, &value, 4);
            // The float's bits are written unchanged: little-endian for the WAV forms, big-endian
            // for AIFC.
            bigEndian ? out.writeIntBigEndian ((int) bits) : out.writeInt ((int) bits);
        }
    };
    // A 16-byte fmt chunk, written little-endian: format 3, 2 channels, 48000 Hz, 384000 bytes a
    // second, 8-byte frames and 32 bits a sample.
    auto format = [&]
    {
        out.write ("fmt ", 4);
        out.writeInt (16);
        out.writeShort (3);
        out.writeShort (2);
        out.writeInt (48000);
        out.writeInt (48000 * 8);
        out.writeShort (8);
        out.writeShort (32);
    };

    if (juce::String (container) == "RF64")
    {
        out.write ("RF64", 4);
        // The 32-bit size fields of RF64 hold -1 (all ones); the real sizes are in ds64.
        out.writeInt (-1);
        out.write ("WAVE", 4);
        out.write ("ds64", 4);
        // The 28-byte ds64 body holds three 64-bit values (RIFF size, data size, frame count) and
        // a table count of 0.
        out.writeInt (28);
        // The RIFF size counts "WAVE" (4), ds64 (8 + 28), fmt (8 + 16) and the data head (8), plus
        // the samples.
        out.writeInt64 (4 + 36 + 24 + 8 + dataBytes);
        out.writeInt64 (dataBytes);
        out.writeInt64 (frames);
        out.writeInt (0);
        format();
        out.write ("data", 4);
        out.writeInt (-1);
        samples (false);
    }
    else if (juce::String (container) == "RIFF")
    {
        out.write ("RIFF", 4);
        // The RIFF size counts "WAVE" (4), fmt (24) and the data head (8), plus the samples.
        out.writeInt ((int) (4 + 24 + 8 + dataBytes));
        out.write ("WAVE", 4);
        format();
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);
        samples (false);
    }
    else
    {
        out.write ("FORM", 4);
        // The FORM size counts "AIFC" (4), FVER (12), COMM's head (8) and body (44), and SSND's
        // head with its offset and block size (16), plus the samples.
        out.writeIntBigEndian ((int) (4 + 12 + 8 + 44 + 16 + dataBytes));
        out.write ("AIFC", 4);
        out.write ("FVER", 4);
        out.writeIntBigEndian (4);
        out.writeIntBigEndian ((int) 0xa2805140u);
        out.write ("COMM", 4);
        // The 44-byte COMM body holds channels (2), frames (4), bits (2), the 10-byte rate, the
        // "fl32" type (4) and its name as a length byte and 21 characters.
        out.writeIntBigEndian (44);
        out.writeShortBigEndian (2);
        out.writeIntBigEndian (frames);
        out.writeShortBigEndian (32);
        const uint8_t rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
        out.write (rate48k, 10);
        out.write ("fl32", 4);
        out.writeByte (21);
        out.write ("32-bit floating point", 21);
        out.write ("SSND", 4);
        out.writeIntBigEndian ((int) (8 + dataBytes));
        out.writeIntBigEndian (0);
        out.writeIntBigEndian (0);
        samples (true);
    }
    return out.getMemoryBlock();
}
} // namespace

// Names disagree with contents here, such as an .aiff holding RIFF and a .wav holding AIFC. The
// render must go by the header and report 300 frames.
TEST_F (CliRenderOutput, InputsAreKnownByTheirHeaderWhateverTheirName)
{
    struct Case { const char* name; const char* container; };
    const Case cases[] = {
        { "take1", "RIFF" },
        { "take2.aiff", "RIFF" },
        { "take3", "RF64" },
        { "take4.rf64", "RF64" },
        { "take5.wav", "AIFC" },
        { "take6.txt", "AIFC" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (at (c.name).replaceWithData (floatFile (c.container, 300).getData(), floatFile (c.container, 300).getSize()));
        const auto r = runVorn2 ({ "render", "--in", c.name, "--bypass", "--out", "out.wav" }, dir);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        // 300 frames at 48000 Hz is 0.00625 s, printed as 0.01.
        EXPECT_TRUE (r.output.contains ("rendered 300 frames (0.01 s, 2 ch, 48000 Hz)")) << r.output;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (at ("out.wav").createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> got (2, 300);
        reader->read (&got, 0, 300, 0, true, true);
        // Channel 0, frame 0 is file sample 0, and channel 1, frame 299 is file sample 599. These
        // show the values survived the bypass.
        EXPECT_EQ (got.getSample (0, 0), -0.5f);
        EXPECT_EQ (got.getSample (1, 299), (float) 599 / 600.0f - 0.5f);
    }

    // Anything else keeps its message, whatever its name.
    for (const auto* name : { "notes", "notes.wav", "notes.aiff" })
    {
        // A text file under any name, audio-like or not, must be refused with exit 1 and the
        // libsndfile message, and no output file may be made.
        ASSERT_TRUE (at (name).replaceWithText ("hello, these are not sounds"));
        const auto r = runVorn2 ({ "render", "--in", name, "--out", "out2.wav" }, dir);
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_TRUE (r.output.contains ("it is not an audio file that Vorn2 reads (libsndfile: ")) << r.output;
        EXPECT_FALSE (at ("out2.wav").exists());
    }
}

TEST_F (CliRenderOutput, ARefusedInputClosesItsFile)
{
    // More refusals than the process may hold files open: each must close what it opened.
    auto bytes = floatFile ("RIFF", 10);
    // Offset 24 in floatFile's RIFF is the low half of the sample-rate field; the upper two bytes
    // are already zero from 48000, so the field becomes 0x0fa0.
    static_cast<uint8_t*> (bytes.getData())[24] = 0xa0;   // 4000 Hz: refused once a reader is made
    static_cast<uint8_t*> (bytes.getData())[25] = 0x0f;
    ASSERT_TRUE (at ("slow.wav").replaceWithData (bytes.getData(), bytes.getSize()));

    // The process may hold few files while this runs, so that a leak shows in a few hundred refusals.
    struct rlimit before {};
    ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &before), 0);
    struct rlimit few = before;
    // The limit drops to at most 256 open files, so leaking one file per refusal runs out well
    // within the 1000 refusals.
    few.rlim_cur = std::min<rlim_t> (before.rlim_cur, 256);
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &few), 0);
    // The old limit comes back when restore leaves scope, including when an ASSERT fails.
    const struct Restore { struct rlimit limit; ~Restore() { ::setrlimit (RLIMIT_NOFILE, &limit); } } restore { before };

    for (int i = 0; i < 1000; ++i)
    {
        try
        {
            // Each construction must throw RunError naming the 4000 Hz rate; getting past it fails
            // the test.
            vorn2::cli::AudioInputFile input (at ("slow.wav"));
            FAIL() << "a file at 4000 Hz was taken";
        }
        catch (const vorn2::cli::RunError& e)
        {
            ASSERT_TRUE (juce::String (e.what()).contains ("has a sample rate of 4000 Hz")) << "refusal " << i << ": " << e.what();
        }
    }
}
