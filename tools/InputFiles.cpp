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

std::optional<std::string> problemWithStat (const struct stat& info)
{
    if (S_ISDIR (info.st_mode))
        return std::string ("it is a folder");
    if (! S_ISREG (info.st_mode))
        return std::string ("it is not a regular file");
    return std::nullopt;
}

/** The chunk headers of one file, read one by one; nothing is read beyond what is asked. */
class ChunkReader
{
public:
    explicit ChunkReader (const juce::File& file) : stream (file) {}

    bool opened() const { return stream.openedOk(); }
    int64_t size() { return stream.getTotalLength(); }

    bool readAt (int64_t position, uint8_t* into, int bytes)
    {
        return stream.setPosition (position) && stream.read (into, bytes) == bytes;
    }

private:
    juce::FileInputStream stream;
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

std::optional<std::string> problemWithRegularFile (const juce::File& file)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::string (errno == ENOENT ? "no such file" : std::strerror (errno));
    return problemWithStat (info);
}

std::vector<uint8_t> readSmallRegularFile (const juce::File& file, int64_t maximumBytes)
{
    std::string problem;
    const auto content = OutsideXml::readSmallRegularFile (file, (size_t) std::max<int64_t> (0, maximumBytes), &problem);
    if (! content.has_value())
        throw RunError ("cannot read " + quoted (file) + ": " + problem);

    const auto* bytes = static_cast<const uint8_t*> (content->getData());
    return { bytes, bytes + content->getSize() };
}

std::optional<std::string> problemWithAudioFileLayout (const juce::File& file)
{
    ChunkReader reader (file);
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

    const bool riff = std::memcmp (header, "RIFF", 4) == 0 && std::memcmp (header + 8, "WAVE", 4) == 0;
    const bool rf64 = std::memcmp (header, "RF64", 4) == 0 && std::memcmp (header + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp (header, "FORM", 4) == 0
                      && (std::memcmp (header + 8, "AIFF", 4) == 0 || std::memcmp (header + 8, "AIFC", 4) == 0);
    if (! riff && ! rf64 && ! aiff)
        return std::string ("it is not a WAV or AIFF file");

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

        if (isFormat)
            formatFound = true;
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

juce::AudioBuffer<float> readAudioInput (const juce::File& file, double& sampleRate)
{
    const auto name = quoted (file);

    if (const auto problem = problemWithRegularFile (file))
        throw RunError ("cannot read " + name + ": " + *problem);

    // The file's own account of its chunks is checked against its size before any reader is made for
    // it, so that a header claiming gigabytes allocates nothing.
    if (const auto problem = problemWithAudioFileLayout (file))
        throw RunError ("cannot read " + name + ": " + *problem);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        throw RunError ("cannot read " + name + ": not a WAV or AIFF file Vorn2 can read");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw RunError (name + " has " + std::to_string (reader->numChannels) + " channels; Vorn2 takes mono or stereo");

    if (! (reader->sampleRate >= minimumSampleRate && reader->sampleRate <= maximumSampleRate))
        throw RunError (name + " has a sample rate of " + formatRate (reader->sampleRate) + " Hz; Vorn2 takes "
                        + std::to_string ((int) minimumSampleRate) + " to " + std::to_string ((int) maximumSampleRate) + " Hz");

    if (reader->lengthInSamples < 1)
        throw RunError ("cannot read " + name + ": it holds no audio frames");

    const auto bytesPerFrame = (int64_t) reader->numChannels * juce::jmax (1, (int) reader->bitsPerSample / 8);
    if (reader->lengthInSamples > file.getSize() / bytesPerFrame)
        throw RunError ("cannot read " + name + ": its header claims more audio than the file holds");

    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        throw RunError (name + " is too long");

    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    if (! reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
        throw RunError ("cannot read " + name + ": read failed");

    sampleRate = reader->sampleRate;
    return buffer;
}
} // namespace vorn2::cli
