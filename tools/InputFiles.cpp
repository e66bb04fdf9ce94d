#include "InputFiles.h"

#include "CommandLine.h"
#include "OutsideXml.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn2::cli
{
namespace
{
std::string quoted (const juce::File& file) { return "'" + file.getFullPathName().toStdString() + "'"; }

std::string formatRate (double hertz)
{
    if (std::isfinite (hertz) && hertz == std::floor (hertz) && std::abs (hertz) < 1.0e15)
        return std::to_string ((long long) hertz);
    return juce::String (hertz).toStdString();
}

/** Reads up to `bytes` at `position`; answers how many came (fewer only at the end or on an error). */
size_t readFully (int descriptor, int64_t position, void* into, size_t bytes)
{
    size_t done = 0;
    while (done < bytes)
    {
        const auto got = ::pread (descriptor, static_cast<char*> (into) + done, bytes - done, (off_t) position + (off_t) done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += (size_t) got;
    }
    return done;
}

/** The framework's readers read the checked descriptor through this, never the file's name again. */
class DescriptorInputStream : public juce::InputStream
{
public:
    DescriptorInputStream (int fd, int64_t size) : descriptor (fd), length (size) {}

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit<juce::int64> (0, length, newPosition);
        return true;
    }

    int read (void* into, int bytes) override
    {
        if (bytes <= 0 || position >= length)
            return 0;
        const auto got = readFully (descriptor, position, into, (size_t) std::min<int64_t> (bytes, length - position));
        position += (int64_t) got;
        return (int) got;
    }

private:
    int descriptor;
    int64_t length, position = 0;
};

/** The chunk headers of one file, read one by one at their positions; nothing is read beyond what is asked. */
class ChunkReader
{
public:
    explicit ChunkReader (int fd) : descriptor (fd) {}

    bool opened()
    {
        struct stat info {};
        if (::fstat (descriptor, &info) != 0)
            return false;
        fileSize = (int64_t) info.st_size;
        return true;
    }
    int64_t size() const { return fileSize; }

    bool readAt (int64_t position, uint8_t* into, int bytes)
    {
        return readFully (descriptor, position, into, (size_t) bytes) == (size_t) bytes;
    }

private:
    int descriptor;
    int64_t fileSize = 0;
};

uint32_t littleEndian32 (const uint8_t* p) { return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24); }
uint64_t littleEndian64 (const uint8_t* p) { return (uint64_t) littleEndian32 (p) | ((uint64_t) littleEndian32 (p + 4) << 32); }
uint32_t bigEndian32 (const uint8_t* p) { return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3]; }

std::string chunkName (const uint8_t* id)
{
    std::string name;
    for (int i = 0; i < 4; ++i)
        name += (id[i] >= 0x20 && id[i] < 0x7f) ? (char) id[i] : '?';
    return name;
}

std::string claims (uint64_t claimed, const char* what, int64_t held)
{
    return "claims " + std::to_string (claimed) + " bytes" + what + " where only " + std::to_string (held) + " follow";
}
} // namespace

std::vector<uint8_t> readSmallRegularFile (const juce::File& file, int64_t maximumBytes)
{
    std::string problem;
    const auto content = OutsideXml::readSmallRegularFile (file, (size_t) std::max<int64_t> (0, maximumBytes), &problem);
    if (! content.has_value())
        throw RunError ("cannot read " + quoted (file) + ": " + problem);

    const auto* bytes = static_cast<const uint8_t*> (content->getData());
    return { bytes, bytes + content->getSize() };
}

AudioContainer audioContainerOf (const uint8_t* header, size_t length)
{
    if (length < 12)
        return AudioContainer::none;
    if ((std::memcmp (header, "RIFF", 4) == 0 || std::memcmp (header, "RF64", 4) == 0) && std::memcmp (header + 8, "WAVE", 4) == 0)
        return AudioContainer::wav;
    if (std::memcmp (header, "FORM", 4) == 0 && (std::memcmp (header + 8, "AIFF", 4) == 0 || std::memcmp (header + 8, "AIFC", 4) == 0))
        return AudioContainer::aiff;
    return AudioContainer::none;
}

std::optional<std::string> problemWithAudioFileLayout (int descriptor)
{
    ChunkReader reader (descriptor);
    if (! reader.opened())
        return std::string ("it cannot be opened");

    const int64_t fileSize = reader.size();
    uint8_t header[12] {};
    const auto start = (int) std::min<int64_t> (fileSize, 12);
    if (! reader.readAt (0, header, start))
        return std::string ("it cannot be read");

    const bool knownStart = start >= 4 && (std::memcmp (header, "RIFF", 4) == 0 || std::memcmp (header, "RF64", 4) == 0
                                           || std::memcmp (header, "FORM", 4) == 0);
    if (! knownStart)
        return std::string ("it is not a WAV or AIFF file");
    if (start < 12)
        return std::string ("it ends inside its header");

    const auto container = audioContainerOf (header, (size_t) start);
    if (container == AudioContainer::none)
        return std::string ("it is not a WAV or AIFF file");
    const bool aiff = container == AudioContainer::aiff;
    const bool rf64 = std::memcmp (header, "RF64", 4) == 0;

    // The chunks lie within the outer chunk, and within the file.
    const uint64_t outerSize = aiff ? bigEndian32 (header + 4) : littleEndian32 (header + 4);
    const int64_t end = rf64 ? fileSize : (int64_t) std::min<uint64_t> ((uint64_t) fileSize, 8 + outerSize);

    bool formatFound = false, dataFound = false;
    uint64_t dataBytes = 0, rf64DataBytes = 0;
    int64_t position = 12;

    while (position < end)
    {
        uint8_t chunk[8] {};
        if (end - position < 8 || ! reader.readAt (position, chunk, 8))
            return std::string ("it ends inside a chunk header");

        const int64_t held = end - position - 8;
        uint64_t size = aiff ? bigEndian32 (chunk + 4) : littleEndian32 (chunk + 4);
        const bool isData = std::memcmp (chunk, aiff ? "SSND" : "data", 4) == 0;
        const bool isFormat = std::memcmp (chunk, aiff ? "COMM" : "fmt ", 4) == 0;

        if (rf64 && std::memcmp (chunk, "ds64", 4) == 0)
        {
            uint8_t sizes[16] {};
            if (size < 16 || held < 16 || ! reader.readAt (position + 8, sizes, 16))
                return std::string ("it ends inside its header");
            rf64DataBytes = littleEndian64 (sizes + 8);
        }
        if (rf64 && isData && size == 0xffffffffu)
            size = rf64DataBytes;

        if (size > (uint64_t) held)
        {
            if (isData)
                return "its header " + claims (size, " of audio", held);
            return "its '" + chunkName (chunk) + "' chunk " + claims (size, "", held);
        }

        // AIFF markers and comments are counted up front, each at least 8 bytes; the framework's reader
        // believes the count, reading past the chunk, so a count the chunk cannot hold is refused.
        if (aiff && (std::memcmp (chunk, "MARK", 4) == 0 || std::memcmp (chunk, "COMT", 4) == 0))
        {
            uint8_t count[2] {};
            if (size >= 2 && ! reader.readAt (position + 8, count, 2))
                return std::string ("it cannot be read");
            const uint64_t entries = ((uint64_t) count[0] << 8) | count[1];
            if (2 + 8 * entries > size)
                return "its '" + chunkName (chunk) + "' chunk counts " + std::to_string (entries) + " entries in "
                       + std::to_string (size) + " bytes";
        }

        // The channel count is checked before the framework's reader is made: it lays out a speaker for
        // each channel a header claims, past the speakers it knows for thousands.
        if (isFormat)
        {
            uint8_t counts[4] {};
            const int needed = aiff ? 2 : 4;
            if (size < (uint64_t) needed || ! reader.readAt (position + 8, counts, needed))
                return "its '" + chunkName (chunk) + "' chunk is too short";
            const auto channels = aiff ? ((unsigned) counts[0] << 8 | counts[1]) : ((unsigned) counts[3] << 8 | counts[2]);
            if (channels < 1 || channels > 2)
                return "it has " + std::to_string (channels) + " channels; Vorn2 takes mono or stereo";
            formatFound = true;
        }
        if (isData && ! dataFound)
        {
            dataFound = true;
            // An AIFF sound-data chunk starts with its offset and block size.
            dataBytes = aiff ? (size >= 8 ? size - 8 : 0) : size;
        }

        // Chunks are padded to an even length; the pad byte of the last one may be missing.
        position += 8 + (int64_t) size + (int64_t) (size & 1);
    }

    if (! formatFound)
        return std::string ("it has no format chunk");
    if (! dataFound)
        return std::string ("it has no audio data chunk");
    if (dataBytes == 0)
        return std::string ("it holds no audio frames");
    return std::nullopt;
}

AudioInputFile::AudioInputFile (const juce::File& path) : name (quoted (path))
{
    // Opened once and without waiting: a FIFO or a device answers at once, and is refused below.
    std::string opening;
    file.fd = OutsideXml::openToRead (path, &opening);
    const int descriptor = file.fd;
    if (descriptor < 0)
        throw RunError ("cannot read " + name + ": " + opening);

    struct stat info {};
    if (::fstat (descriptor, &info) != 0)
        throw RunError ("cannot read " + name + ": " + std::strerror (errno));
    if (const auto problem = OutsideXml::problemWithFileType (info))
        throw RunError ("cannot read " + name + ": " + *problem);

    // The file's own account of its chunks is checked against its size before any reader is made for
    // it, so that a header claiming gigabytes allocates nothing.
    if (const auto problem = problemWithAudioFileLayout (descriptor))
        throw RunError ("cannot read " + name + ": " + *problem);

    uint8_t header[12] {};
    const auto container = audioContainerOf (header, readFully (descriptor, 0, header, sizeof (header)));
    std::unique_ptr<juce::AudioFormat> format;
    if (container == AudioContainer::wav)
        format = std::make_unique<juce::WavAudioFormat>();
    else if (container == AudioContainer::aiff)
        format = std::make_unique<juce::AiffAudioFormat>();

    const auto fileSize = (int64_t) info.st_size;
    if (format != nullptr)
        reader.reset (format->createReaderFor (new DescriptorInputStream (descriptor, fileSize), true));

    if (reader == nullptr)
        throw RunError ("cannot read " + name + ": not a WAV or AIFF file Vorn2 can read");

    // The framework's readers take whole bytes per sample; any other depth a header claims (two COMM
    // chunks can claim two) would leave them no bytes per frame to step by.
    if (reader->bitsPerSample != 8 && reader->bitsPerSample != 16 && reader->bitsPerSample != 24 && reader->bitsPerSample != 32)
        throw RunError ("cannot read " + name + ": it has " + std::to_string (reader->bitsPerSample)
                        + "-bit samples; Vorn2 reads 8, 16, 24 and 32-bit files");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw RunError (name + " has " + std::to_string (reader->numChannels) + " channels; Vorn2 takes mono or stereo");

    if (! (reader->sampleRate >= minimumSampleRate && reader->sampleRate <= maximumSampleRate))
        throw RunError (name + " has a sample rate of " + formatRate (reader->sampleRate) + " Hz; Vorn2 takes "
                        + std::to_string ((int) minimumSampleRate) + " to " + std::to_string ((int) maximumSampleRate) + " Hz");

    if (reader->lengthInSamples < 1)
        throw RunError ("cannot read " + name + ": it holds no audio frames");

    const auto bytesPerFrame = (int64_t) reader->numChannels * juce::jmax (1, (int) reader->bitsPerSample / 8);
    if (reader->lengthInSamples > fileSize / bytesPerFrame)
        throw RunError ("cannot read " + name + ": its header claims more audio than the file holds");

    channels = (int) reader->numChannels;
    rate = reader->sampleRate;
    frames = reader->lengthInSamples;
}

AudioInputFile::~AudioInputFile() = default;

AudioInputFile::Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close (fd);
}

void AudioInputFile::read (float* const* into, int numSamples)
{
    numSamples = (int) std::min<int64_t> (numSamples, frames - position);
    if (numSamples <= 0)
        return;

    block.setSize (channels, numSamples, false, false, true);
    if (! reader->read (&block, 0, numSamples, position, true, true))
        throw RunError ("cannot read " + name + ": read failed");

    for (int c = 0; c < channels; ++c)
        std::memcpy (into[c], block.getReadPointer (c), sizeof (float) * (size_t) numSamples);
    position += numSamples;
}
} // namespace vorn2::cli
