#include "InputFiles.h"

#include "CommandLine.h"
#include "Interrupts.h"
#include "OutsideXml.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>
#include <poll.h>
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

/** What a stream of unknown length claims as its length to the library: more than any file holds, so
    that no size in a header is cut short by it. */
constexpr sf_count_t unknownStreamLength = (sf_count_t) 1 << 62;

/** A length the library reports that is believable; a stream it cannot measure reports far more. */
constexpr sf_count_t largestBelievableFrames = (sf_count_t) 1 << 40;

/** Closes a descriptor however its owner ends. */
struct Descriptor
{
    int fd = -1;
    bool owned = true;
    ~Descriptor()
    {
        if (fd >= 0 && owned)
            ::close (fd);
    }
};
} // namespace

//==============================================================================
/** The bytes the library reads, through its virtual I/O. The library is C: nothing may be thrown
    through it, so a failure is kept and thrown again once the library call returns. */
class AudioInputFile::Source
{
public:
    virtual ~Source() = default;

    virtual sf_count_t length() = 0;
    virtual sf_count_t seek (sf_count_t offset, int whence) = 0;   // the new position, or -1
    virtual sf_count_t readAt (void* into, sf_count_t bytes) = 0;  // at the position, which moves on
    virtual size_t peek (void* into, size_t bytes) = 0;            // the first bytes, the position unmoved
    sf_count_t tell() const { return position; }

    /** Throws what a callback kept. */
    void rethrow()
    {
        if (failure != nullptr)
            std::rethrow_exception (std::exchange (failure, nullptr));
    }

    static SF_VIRTUAL_IO callbacks()
    {
        SF_VIRTUAL_IO io {};
        io.get_filelen = [] (void* self) -> sf_count_t { return guarded (self, [&] (Source& s) { return s.length(); }, -1); };
        io.seek = [] (sf_count_t offset, int whence, void* self) -> sf_count_t
        { return guarded (self, [&] (Source& s) { return s.seek (offset, whence); }, -1); };
        io.read = [] (void* into, sf_count_t bytes, void* self) -> sf_count_t
        { return guarded (self, [&] (Source& s) { return s.readAt (into, std::max<sf_count_t> (0, bytes)); }, 0); };
        io.write = [] (const void*, sf_count_t, void*) -> sf_count_t { return 0; };
        io.tell = [] (void* self) -> sf_count_t { return static_cast<Source*> (self)->tell(); };
        return io;
    }

protected:
    sf_count_t position = 0;

private:
    template <class Call>
    static sf_count_t guarded (void* self, Call&& call, sf_count_t onFailure)
    {
        auto& source = *static_cast<Source*> (self);
        if (source.failure != nullptr)
            return onFailure;
        try
        {
            return call (source);
        }
        catch (...)
        {
            source.failure = std::current_exception();
            return onFailure;
        }
    }

    std::exception_ptr failure;
};

namespace
{
/** A regular file, read where the library asks. */
class FileSource final : public AudioInputFile::Source
{
public:
    FileSource (int descriptor, int64_t size, std::string shownName) : fd (descriptor), bytes (size), name (std::move (shownName)) {}

    sf_count_t length() override { return bytes; }

    sf_count_t seek (sf_count_t offset, int whence) override
    {
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position : bytes;
        if ((offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset) || base + offset < 0)
            return -1;
        position = base + offset;
        return position;
    }

    sf_count_t readAt (void* into, sf_count_t wanted) override
    {
        sf_count_t done = 0;
        while (done < wanted && position < bytes)
        {
            const auto got = ::pread (fd, static_cast<char*> (into) + done, (size_t) std::min<sf_count_t> (wanted - done, 1 << 24),
                                      (off_t) position);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw RunError ("cannot read " + name + ": " + std::strerror (errno));
            if (got == 0)
                break;
            done += got;
            position += got;
        }
        return done;
    }

    size_t peek (void* into, size_t wanted) override
    {
        const auto kept = position;
        position = 0;
        const auto got = readAt (into, (sf_count_t) wanted);
        position = kept;
        return (size_t) got;
    }

private:
    int fd;
    int64_t bytes;
    std::string name;
};

/** A stream read once, in order. Its first streamHeaderWindowBytes are read before the library sees it
    and kept, so that the library may seek within them while it reads the header; a stream that ends
    within them is then a file of known length, read as any file. Past the window only reading on from
    where the stream is works: a seek elsewhere is taken, and reads there find nothing, as at the end of
    a file (which the library takes as a stream it cannot measure). */
class StreamSource final : public AudioInputFile::Source
{
public:
    StreamSource (std::function<int64_t (void*, int64_t)> pull, int64_t windowBytes)
        : readSome (std::move (pull)), windowSize (std::max<int64_t> (0, windowBytes)) {}

    /** Fills the window, or takes the whole stream where it is shorter. */
    void prefill()
    {
        while (! ended && streamed < windowSize)
        {
            const auto room = (size_t) std::min<sf_count_t> (1 << 16, windowSize - streamed);
            const auto before = window.size();
            window.resize (before + room);
            const auto got = pull (window.data() + before, (sf_count_t) room);
            window.resize (before + (size_t) got);
        }
    }

    sf_count_t length() override { return ended ? streamed : unknownStreamLength; }

    sf_count_t seek (sf_count_t offset, int whence) override
    {
        // The end of a stream that has not ended is nowhere yet (MP3 readers look there for a tag).
        if (whence == SEEK_END && ! ended)
            return -1;
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position : length();
        if ((offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset) || base + offset < 0)
            return -1;
        position = base + offset;
        return position;
    }

    sf_count_t readAt (void* into, sf_count_t wanted) override
    {
        auto* to = static_cast<char*> (into);
        sf_count_t done = 0;

        while (done < wanted)
        {
            if (position < (sf_count_t) window.size())
            {
                const auto n = std::min<sf_count_t> (wanted - done, (sf_count_t) window.size() - position);
                std::memcpy (to + done, window.data() + position, (size_t) n);
                done += n;
                position += n;
                continue;
            }

            // While the library reads the header, what it reads past the window is kept as well (up to
            // twice the window), so that it may still look back.
            if (! ended && position == streamed && keeping && streamed < 2 * windowSize)
            {
                const auto room = (size_t) std::min<sf_count_t> (1 << 16, 2 * windowSize - streamed);
                const auto before = window.size();
                window.resize (before + room);
                const auto got = pull (window.data() + before, (sf_count_t) room);
                window.resize (before + (size_t) got);
                continue;
            }

            // Past the window the stream goes straight to the reader, and only from where it is. Elsewhere
            // there is nothing to read: the position becomes the stream's end, as a file's reader finds
            // it past its end, so that a header walked by chunk sizes ends there.
            if (ended)
                break;
            if (position != streamed)
            {
                position = unknownStreamLength;
                break;
            }
            const auto got = pull (to + done, wanted - done);
            done += got;
            position += got;
        }
        return done;
    }

    /** The header has been read: from now on the stream passes through. */
    void headerRead() { keeping = false; }

    size_t peek (void* into, size_t wanted) override
    {
        const auto n = std::min (wanted, window.size());
        std::memcpy (into, window.data(), n);
        return n;
    }

private:
    sf_count_t pull (void* into, sf_count_t bytes)
    {
        const auto got = readSome (into, bytes);
        if (got <= 0)
            ended = true;
        const auto n = std::max<sf_count_t> (0, std::min<sf_count_t> (got, bytes));
        streamed += n;
        return n;
    }

    std::function<int64_t (void*, int64_t)> readSome;
    const int64_t windowSize;
    std::vector<char> window;
    sf_count_t streamed = 0;
    bool ended = false, keeping = true;
};

/** What the chunks ahead of the audio in a WAV (RIFF, RF64) or AIFF header say that libsndfile cannot
    take: one claiming 2 GB or more, which Debian's libsndfile (1.2) reads as a step backwards once the
    file (or a stream of unknown length) is longer than that, walking the same chunks again without end
    while its record of them grows until memory runs out. Nothing for any other format. */
std::optional<std::string> problemWithHeaderChunks (const uint8_t* bytes, size_t length)
{
    if (length < 12)
        return std::nullopt;
    const bool riff = (std::memcmp (bytes, "RIFF", 4) == 0 || std::memcmp (bytes, "RF64", 4) == 0) && std::memcmp (bytes + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp (bytes, "FORM", 4) == 0 && (std::memcmp (bytes + 8, "AIFF", 4) == 0 || std::memcmp (bytes + 8, "AIFC", 4) == 0);
    if (! riff && ! aiff)
        return std::nullopt;

    for (size_t position = 12; position + 8 <= length;)
    {
        const uint8_t* chunk = bytes + position;
        const uint32_t size = aiff ? (uint32_t) chunk[4] << 24 | (uint32_t) chunk[5] << 16 | (uint32_t) chunk[6] << 8 | chunk[7]
                                   : (uint32_t) chunk[4] | (uint32_t) chunk[5] << 8 | (uint32_t) chunk[6] << 16 | (uint32_t) chunk[7] << 24;
        if (std::memcmp (chunk, riff ? "data" : "SSND", 4) == 0)
            return std::nullopt;
        if (size >= 0x80000000u)
        {
            std::string id;
            for (int i = 0; i < 4; ++i)
                id += chunk[i] >= 0x20 && chunk[i] < 0x7f ? (char) chunk[i] : '?';
            return "its '" + id + "' chunk claims " + std::to_string (size) + " bytes ahead of the audio";
        }
        position += 8 + (size_t) size + (size & 1);
    }
    return std::nullopt;
}

/** Reads what a descriptor of a stream has; waits (interruptibly) for more when it has none yet. */
int64_t readFromStream (int fd, void* into, int64_t bytes, const std::string& name)
{
    for (;;)
    {
        // A FIFO without a writer yet reads as empty: the wait comes first, and ends once a writer
        // has come and written or gone.
        interrupts::waitFor (fd, POLLIN);
        const auto got = ::read (fd, into, (size_t) std::min<int64_t> (bytes, 1 << 20));
        if (got >= 0)
            return got;
        if (errno == EINTR || errno == EAGAIN)
            continue;
        throw RunError ("cannot read " + name + ": " + std::strerror (errno));
    }
}
} // namespace

//==============================================================================
struct AudioInputFile::Library
{
    Descriptor file;
    SF_VIRTUAL_IO io = Source::callbacks();
    SNDFILE* sound = nullptr;

    ~Library()
    {
        if (sound != nullptr)
            sf_close (sound);
    }
};

std::vector<uint8_t> readSmallRegularFile (const juce::File& file, int64_t maximumBytes)
{
    std::string problem;
    const auto content = OutsideXml::readSmallRegularFile (file, (size_t) std::max<int64_t> (0, maximumBytes), &problem);
    if (! content.has_value())
        throw RunError ("cannot read " + quoted (file) + ": " + problem);

    const auto* bytes = static_cast<const uint8_t*> (content->getData());
    return { bytes, bytes + content->getSize() };
}

AudioInputFile::AudioInputFile (const juce::File& path) : name (quoted (path)), library (std::make_unique<Library>())
{
    // Opened once and without waiting; the type is checked on what was opened, never on the name.
    std::string opening;
    library->file.fd = OutsideXml::openToRead (path, &opening);
    const int fd = library->file.fd;
    if (fd < 0)
        throw RunError ("cannot read " + name + ": " + opening);

    struct stat info {};
    if (::fstat (fd, &info) != 0)
        throw RunError ("cannot read " + name + ": " + std::strerror (errno));

    if (S_ISFIFO (info.st_mode))
        source = std::make_unique<StreamSource> ([fd, this] (void* into, int64_t bytes) { return readFromStream (fd, into, bytes, name); },
                                                 streamHeaderWindowBytes);
    else if (const auto problem = OutsideXml::problemWithFileType (info))
        throw RunError ("cannot read " + name + ": " + (*problem == "it is not a regular file" ? "it is not a regular file or a FIFO" : *problem));
    else
        source = std::make_unique<FileSource> (fd, (int64_t) info.st_size, name);

    open();
}

AudioInputFile::AudioInputFile (StandardInput) : name ("standard input"), library (std::make_unique<Library>())
{
    library->file = { STDIN_FILENO, false };
    struct stat info {};
    if (::fstat (STDIN_FILENO, &info) != 0)
        throw RunError ("cannot read standard input: " + std::string (std::strerror (errno)));
    if (::isatty (STDIN_FILENO))
        throw RunError ("cannot read standard input: it is a terminal; pipe audio into it or give --in FILE");
    if (S_ISDIR (info.st_mode))
        throw RunError ("cannot read standard input: it is a folder");

    source = std::make_unique<StreamSource> ([this] (void* into, int64_t bytes) { return readFromStream (STDIN_FILENO, into, bytes, name); },
                                             streamHeaderWindowBytes);
    open();
}

AudioInputFile::AudioInputFile (std::string shownName, std::function<int64_t (void*, int64_t)> readSome, int64_t headerWindowBytes)
    : name (std::move (shownName)), source (std::make_unique<StreamSource> (std::move (readSome), headerWindowBytes)),
      library (std::make_unique<Library>())
{
    open();
}

AudioInputFile::~AudioInputFile() = default;

void AudioInputFile::open()
{
    if (auto* stream = dynamic_cast<StreamSource*> (source.get()))
    {
        stream->prefill();
        source->rethrow();
    }

    std::vector<uint8_t> start (1 << 16);
    start.resize (source->peek (start.data(), start.size()));
    source->rethrow();
    if (const auto problem = problemWithHeaderChunks (start.data(), start.size()))
        throw RunError ("cannot read " + name + ": " + *problem);

    SF_INFO info {};
    library->sound = sf_open_virtual (&library->io, SFM_READ, &info, source.get());
    if (auto* stream = dynamic_cast<StreamSource*> (source.get()))
        stream->headerRead();
    source->rethrow();   // an interrupt or a failed read, rather than what the library made of it
    if (library->sound == nullptr)
        throw RunError ("cannot read " + name + ": it is not an audio file that Vorn2 reads (libsndfile: "
                        + juce::String (sf_strerror (nullptr)).trimCharactersAtEnd (".").toStdString() + ")");

    if (info.channels < 1 || info.channels > 2)
        throw RunError (name + " has " + std::to_string (info.channels) + " channels; Vorn2 takes mono or stereo");

    if (! (info.samplerate >= minimumSampleRate && info.samplerate <= maximumSampleRate))
        throw RunError (name + " has a sample rate of " + formatRate (info.samplerate) + " Hz; Vorn2 takes "
                        + std::to_string ((int) minimumSampleRate) + " to " + std::to_string ((int) maximumSampleRate) + " Hz");

    if (info.frames == 0)
        throw RunError ("cannot read " + name + ": it holds no audio frames");

    channels = info.channels;
    rate = info.samplerate;
    if (info.frames > 0 && info.frames < largestBelievableFrames)
        frames = (int64_t) info.frames;
}

int AudioInputFile::read (float* const* into, int numSamples)
{
    if (ended || numSamples <= 0)
        return 0;

    interleaved.resize ((size_t) numSamples * (size_t) channels);
    int done = 0;
    while (done < numSamples)
    {
        const auto got = sf_readf_float (library->sound, interleaved.data() + (size_t) done * (size_t) channels, numSamples - done);
        source->rethrow();
        if (got <= 0)
        {
            ended = true;
            if (const auto error = sf_error (library->sound); error != SF_ERR_NO_ERROR)
                throw RunError ("cannot read " + name + ": " + juce::String (sf_error_number (error)).trimCharactersAtEnd (".").toStdString());
            break;
        }
        done += (int) got;
    }

    for (int c = 0; c < channels; ++c)
    {
        const float* from = interleaved.data() + c;
        for (int i = 0; i < done; ++i)
            into[c][i] = from[(size_t) i * (size_t) channels];
    }
    return done;
}
} // namespace vorn2::cli
