/*
 * Encodes rendered float audio with libsndfile and writes it through virtual I/O into an
 * OutputDestination, which is either a file that can be revisited or a stream that only moves
 * ahead. The format table and the usage checks turn --type, an output extension, --bits and
 * --quality into an OutputEncoding, and checkEncodingHolds refuses what libsndfile or the
 * container cannot take before anything is rendered. The constructor opens libsndfile on a Sink.
 * For a stream, the Sink holds the header in memory, the constructor makes it be written with a
 * claimed length and patches WAV sizes, then releases it, and later bytes only go forward. write
 * interleaves planar floats (as dithered, clipped integers or as floats), and finish closes the
 * file; an exception raised inside a callback is kept in the Sink and thrown again after the
 * libsndfile call returns.
 */
#include "AudioFileWriter.h"

#include "CommandLine.h"
#include "OutputDestination.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

namespace vorn2::cli
{
namespace
{
using Bits = OutputBits;

/** What a header announces when the length is not known beforehand: sox's choice, which every reader
    takes and reads to the end of the stream. */
constexpr int64_t unknownLengthDataBytes = 0x7ffff000;

/** RIFF sizes are 32-bit; past this a WAV turns RF64 (room left for the header). */
constexpr int64_t largestRiffDataBytes = 0xffffffffll - (1 << 16);

/** libsndfile writes a header of a few hundred bytes; a stream's header is held until it is complete. */
constexpr size_t largestHeldHeaderBytes = 1 << 20;

// The integer depths carry their bit count as their value, so bits24 gives 3 bytes; floating is
// 32-bit float, 4 bytes.
int bytesPerSample (Bits bits) { return bits == Bits::floating ? 4 : (int) bits / 8; }

// Built byte by byte, so it needs no alignment and gives the same value on any host byte order:
// bytes 01 02 00 00 read as 513.
uint32_t le32 (const char* p)
{
    const auto* u = reinterpret_cast<const uint8_t*> (p);
    return (uint32_t) u[0] | (uint32_t) u[1] << 8 | (uint32_t) u[2] << 16 | (uint32_t) u[3] << 24;
}
// Only the low 4 (or 8) bytes of v are stored, lowest first; higher bits are dropped.
void setLe32 (char* p, uint64_t v) { for (int i = 0; i < 4; ++i) p[i] = (char) (uint8_t) (v >> (8 * i)); }
void setLe64 (char* p, uint64_t v) { for (int i = 0; i < 8; ++i) p[i] = (char) (uint8_t) (v >> (8 * i)); }

/** Writes the sizes of `dataBytes` of audio (`frames` frames) into a WAV or RF64 header that libsndfile
    made before any audio: it counts only what was written, and a stream's header is never revisited.
    Answers false when the header is not laid out as expected. */
bool announceWavLength (std::vector<char>& header, int64_t dataBytes, int64_t frames)
{
    // The RIFF or RF64 id, its size field and the form type take the first 12 bytes; chunks start
    // after them.
    if (header.size() < 12)
        return false;
    // An RF64 header keeps its sizes in the ds64 chunk and 0xffffffff in the 32-bit fields; a RIFF
    // header takes them directly.
    const bool rf64 = std::memcmp (header.data(), "RF64", 4) == 0;
    bool dataFound = false;
    size_t position = 12;
    // Walks chunks while a whole 8-byte chunk header fits; a header that ends before any data
    // chunk answers false.
    while (position + 8 <= header.size())
    {
        char* chunk = header.data() + position;
        const uint32_t size = le32 (chunk + 4);
        if (std::memcmp (chunk, "data", 4) == 0)
        {
            // The file's length once the audio is in: all bytes up to the data chunk's header,
            // that header, the audio and a pad byte when dataBytes is odd. Data at 36 with 1000
            // bytes gives 1044, so a RIFF size of 1036.
            const auto total = (uint64_t) position + 8 + (uint64_t) dataBytes + (uint64_t) (dataBytes & 1);
            if (rf64)
                setLe32 (chunk + 4, 0xffffffffu);
            else
            {
                setLe32 (chunk + 4, (uint64_t) dataBytes);
                // The RIFF size counts everything after its own first 8 bytes.
                setLe32 (header.data() + 4, total - 8);
            }
            // ds64 is searched among the chunks before data, skipping each by its padded size, and
            // only while 36 bytes from its start still fit before the data chunk.
            for (size_t at = 12; rf64 && at + 36 <= position; )
            {
                char* c = header.data() + at;
                if (std::memcmp (c, "ds64", 4) == 0)
                {
                    // ds64 holds the RIFF size, the data size and the frame count as 64-bit fields
                    // at offsets 8, 16 and 24.
                    setLe64 (c + 8, total - 8);
                    setLe64 (c + 16, (uint64_t) dataBytes);
                    setLe64 (c + 24, (uint64_t) frames);
                    dataFound = true;
                    break;
                }
                at += 8 + le32 (c + 4) + (le32 (c + 4) & 1);
            }
            // An RF64 header without a ds64 has nowhere for its sizes, so it answers false.
            return rf64 ? dataFound : true;
        }
        // The fact chunk's first field is the frame count; it is written only when the chunk has
        // room for it.
        if (std::memcmp (chunk, "fact", 4) == 0 && size >= 4)
            setLe32 (chunk + 8, rf64 ? 0xffffffffu : (uint64_t) frames);
        // Chunks are padded to an even length: a 3-byte chunk moves the walk on by 12.
        position += 8 + size + (size & 1);
    }
    return false;
}

void putLe32 (std::vector<char>& out, uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back ((char) (uint8_t) (v >> (8 * i))); }
void putLe16 (std::vector<char>& out, uint32_t v) { for (int i = 0; i < 2; ++i) out.push_back ((char) (uint8_t) (v >> (8 * i))); }
} // namespace

//==============================================================================
const std::vector<OutputFormat>& outputFormats()
{
    // Rows give the --type name, the shown name, the extensions, the libsndfile container, the
    // lossy codec (0 for lossless) the depths --bits may choose and the default depth; the lossy
    // rows list no depths. The first row is the one used for an output without an extension.
    static const std::vector<OutputFormat> formats {
        { "wav", "WAV", { ".wav", ".wave" }, SF_FORMAT_WAV, 0, { Bits::bits16, Bits::bits24, Bits::bits32, Bits::floating }, Bits::floating },
        { "aiff", "AIFF", { ".aif", ".aiff" }, SF_FORMAT_AIFF, 0, { Bits::bits16, Bits::bits24, Bits::bits32, Bits::floating }, Bits::floating },
        { "w64", "W64", { ".w64" }, SF_FORMAT_W64, 0, { Bits::bits16, Bits::bits24, Bits::bits32, Bits::floating }, Bits::floating },
        { "caf", "CAF", { ".caf" }, SF_FORMAT_CAF, 0, { Bits::bits16, Bits::bits24, Bits::bits32, Bits::floating }, Bits::floating },
        { "flac", "FLAC", { ".flac" }, SF_FORMAT_FLAC, 0, { Bits::bits16, Bits::bits24 }, Bits::bits24 },
        { "ogg", "Ogg Vorbis", { ".ogg" }, SF_FORMAT_OGG, SF_FORMAT_VORBIS, {}, Bits::floating },
        { "opus", "Opus", { ".opus" }, SF_FORMAT_OGG, SF_FORMAT_OPUS, {}, Bits::floating },
    };
    return formats;
}

const OutputFormat& outputFormatForType (const std::string& type)
{
    // Case is ignored, so "WAV" picks the wav row; names collects every type for the error
    // message.
    const auto lower = juce::String (type).toLowerCase().toStdString();
    std::string names;
    for (const auto& format : outputFormats())
    {
        if (lower == format.type)
            return format;
        names += (names.empty() ? "" : ", ") + std::string (format.type);
    }
    throw UsageError ("--type: '" + type + "' is not a format vorn2 writes (" + names + ")");
}

const OutputFormat& outputFormatFor (const juce::File& output)
{
    // The extension keeps its dot (".wav"), as the table's extensions do; a name without one gets
    // WAV.
    const auto extension = output.getFileExtension().toLowerCase();
    if (extension.isEmpty())
        return outputFormats().front();

    std::string known;
    for (const auto& format : outputFormats())
        for (const auto* e : format.extensions)
        {
            if (extension == e)
                return format;
            // Collects every extension of every format, only for the error message.
            known += (known.empty() ? "" : " ") + std::string (e);
        }

    throw UsageError ("--out " + output.getFileName().toStdString() + ": the extension decides the format; vorn2 writes " + known
                      + " (or --type FORMAT)");
}

std::string OutputEncoding::description() const
{
    // A lossy format has no depth to name; a lossless one adds it, as in "FLAC, 24-bit" or "WAV,
    // 32-bit float".
    if (format->lossyCodec != 0)
        return format->name;
    return std::string (format->name) + ", " + (bits == Bits::floating ? "32-bit float" : std::to_string ((int) bits) + "-bit");
}

OutputEncoding outputEncodingFor (const OutputFormat& format, const std::string& bitsText, bool dither, std::optional<double> quality)
{
    OutputEncoding encoding;
    encoding.format = &format;
    encoding.dither = dither;
    // Starting from the default means an empty --bits keeps it, e.g. 24 bits for FLAC.
    encoding.bits = format.defaultDepth;

    // Lossy formats refuse --bits and keep the quality; lossless ones refuse --quality.
    if (format.lossyCodec != 0)
    {
        if (! bitsText.empty())
            throw UsageError (std::string ("--bits: ") + format.name + " is a lossy format without a bit depth (use --quality)");
        encoding.quality = quality;
        return encoding;
    }

    if (quality.has_value())
        throw UsageError (std::string ("--quality is for the lossy formats (ogg, opus); ") + format.name + " is lossless");

    if (! bitsText.empty())
    {
        const auto lower = juce::String (bitsText).toLowerCase();
        Bits asked;
        if (lower == "16") asked = Bits::bits16;
        else if (lower == "24") asked = Bits::bits24;
        else if (lower == "32") asked = Bits::bits32;
        else if (lower == "float") asked = Bits::floating;
        else throw UsageError ("--bits: '" + bitsText + "' is not 16, 24, 32 or float");

        // WAV, AIFF, W64 and CAF list all four depths, so only FLAC can reach this refusal, e.g.
        // for --bits float.
        if (std::find (format.depths.begin(), format.depths.end(), asked) == format.depths.end())
            throw UsageError ("--bits " + bitsText + ": " + format.name + " holds 16 or 24 bits");
        encoding.bits = asked;
    }
    return encoding;
}

void checkEncodingHolds (const OutputEncoding& encoding, const std::string& shownName, int channels, double sampleRate,
                         std::optional<int64_t> frames)
{
    const auto& format = *encoding.format;
    if (format.lossyCodec == SF_FORMAT_OPUS)
    {
        // The rate is truncated first, so 44100.5 Hz is checked as 44100 and refused.
        const int rate = (int) sampleRate;
        if (rate != 8000 && rate != 12000 && rate != 16000 && rate != 24000 && rate != 48000)
            throw UsageError (shownName + ": Opus takes 8000, 12000, 16000, 24000 or 48000 Hz, and this render is at "
                              + std::to_string (rate) + " Hz (write another format, or resample first)");
    }

    // Stereo 32-bit float takes 8 bytes a frame, so 536862720 frames or more are refused.
    if (format.container == SF_FORMAT_AIFF && frames.has_value()
        && *frames * channels * bytesPerSample (encoding.bits) > largestRiffDataBytes)
        throw UsageError (shownName + ": " + std::to_string (*frames)
                          + " frames do not fit in an AIFF file (4 GB at most); write a .wav, which switches to RF64");

    // The same format word the constructor builds (without its switch to RF64), put to libsndfile
    // before any rendering.
    SF_INFO info {};
    info.channels = channels;
    info.samplerate = (int) sampleRate;
    info.format = format.container | (format.lossyCodec != 0 ? format.lossyCodec
                                      : encoding.bits == Bits::floating ? SF_FORMAT_FLOAT
                                      : encoding.bits == Bits::bits16 ? SF_FORMAT_PCM_16
                                      : encoding.bits == Bits::bits24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_32);
    if (! sf_format_check (&info))
        throw UsageError (shownName + ": libsndfile cannot write " + encoding.description() + " at " + std::to_string ((int) sampleRate)
                          + " Hz with " + std::to_string (channels) + " channels");
}

//==============================================================================
std::vector<char> withPlainFloatFormatChunk (const char* header, size_t bytes)
{
    // A header that is not a RIFF or RF64 WAVE, or not laid out as expected, comes back exactly as
    // written.
    const std::vector<char> unchanged (header, header + bytes);
    if (bytes < 12 || (std::memcmp (header, "RIFF", 4) != 0 && std::memcmp (header, "RF64", 4) != 0) || std::memcmp (header + 8, "WAVE", 4) != 0)
        return unchanged;

    // Compared with bytes 34 to 47 of an extensible fmt chunk.
    static const uint8_t floatGuidTail[14] = { 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    // The 12-byte RIFF header is kept as is: the rewrite keeps the length, so its size stays
    // right.
    std::vector<char> out (header, header + 12);
    bool plainFloat = false;
    size_t position = 12;

    while (position + 8 <= bytes)
    {
        const char* chunk = header + position;
        const size_t size = le32 (chunk + 4);
        if (std::memcmp (chunk, "data", 4) == 0)
        {
            // The freed room becomes a JUNK chunk before the audio; the file keeps its length.
            const auto room = position - out.size();
            // Gives up unless a float fmt chunk was rewritten and the bytes it freed, together
            // with any PEAK chunk passed over, leave an even room of at least 8 for a JUNK header.
            // A 48-byte extensible fmt becomes 26 bytes, leaving 22: a JUNK chunk of size 14.
            if (! plainFloat || room < 8 || room % 2 != 0)
                return unchanged;
            out.insert (out.end(), { 'J', 'U', 'N', 'K' });
            putLe32 (out, (uint32_t) (room - 8));
            out.insert (out.end(), room - 8, 0);
            // From the data chunk's header to the end of this write everything follows unchanged,
            // so the result has exactly `bytes` bytes.
            out.insert (out.end(), chunk, header + bytes);
            return out;
        }

        const size_t padded = size + (size & 1);
        // A chunk that runs past the bytes of this write leaves the whole write as it was.
        if (position + 8 + padded > bytes)
            return unchanged;

        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            // The format tag is the low 16 bits of the first field: tag 3 is float, and 0xfffe is
            // the extensible form, whose subformat is checked too.
            const auto tag = (uint16_t) (le32 (chunk + 8) & 0xffff);
            const bool isFloat = (tag == 3 && size >= 16)
                                 || (tag == 0xfffe && size >= 40 && le32 (chunk + 32) == 3 && std::memcmp (chunk + 34, floatGuidTail, 14) == 0);
            if (! isFloat)
                return unchanged;
            out.insert (out.end(), { 'f', 'm', 't', ' ' });
            // Size 18: the 16 standard bytes and a 16-bit extension size of 0.
            putLe32 (out, 18);
            putLe16 (out, 3);
            // The tag and the bits per sample are written anew; the 12 bytes between them are
            // kept.
            out.insert (out.end(), chunk + 10, chunk + 8 + 14);   // channels, rate, bytes per second, block align
            putLe16 (out, 32);
            putLe16 (out, 0);                                     // no extension follows
            plainFloat = true;
        }
        else if (std::memcmp (chunk, "PEAK", 4) != 0)
        {
            // Other chunks are copied whole; a PEAK chunk is dropped, and its bytes join the JUNK
            // room.
            out.insert (out.end(), chunk, chunk + 8 + padded);
        }
        position += 8 + padded;
    }
    // This write reached no data chunk, so it stays as it was.
    return unchanged;
}

//==============================================================================
/** The bytes libsndfile writes, through its virtual I/O, into the destination. A file takes them where
    they belong. A stream takes them in order: the header is held until it is complete (with the sizes
    the writer claims), and what the library later writes back into it is passed over. The library is C:
    nothing is thrown through it, so a failure is kept and thrown again once its call returns. */
class AudioFileWriter::Sink
{
public:
    // Only a stream starts out holding its header; a file takes each write where it belongs from
    // the start.
    Sink (OutputDestination& d, bool floatWav) : destination (d), holding (d.writesStraightThrough()), fixFloatWav (floatWav) {}

    // While held, the header's length stands for the output's, so libsndfile's seeks and length
    // queries see the image.
    int64_t size() const { return holding ? (int64_t) image.size() : destination.size(); }
    // The length the header is meant to announce; the reported file length and SEEK_END use at
    // least this, so libsndfile sizes the header from it.
    void claimLength (int64_t bytes) { claimed = bytes; }

    /** The header held for a stream, until it is released. */
    std::vector<char>& held() { return image; }

    /** Sends the held header on; from now on the stream only moves ahead. */
    void release()
    {
        // A file holds nothing, so this does nothing for it.
        if (! holding)
            return;
        holding = false;
        destination.write (image.data(), image.size());
        // The image is freed; writes behind the stream's end are passed over from now on.
        image = {};
    }

    void rethrow()
    {
        // The failure is cleared as it is thrown, so a later call does not throw it a second time.
        if (failure != nullptr)
            std::rethrow_exception (std::exchange (failure, nullptr));
    }

    static SF_VIRTUAL_IO callbacks()
    {
        SF_VIRTUAL_IO io {};
        io.get_filelen = [] (void* self) -> sf_count_t
        { return guarded (self, [] (Sink& s) { return (sf_count_t) std::max (s.size(), s.claimed); }, -1); };
        io.seek = [] (sf_count_t offset, int whence, void* self) -> sf_count_t
        {
            return guarded (self, [=] (Sink& s) -> sf_count_t
            {
                // SEEK_END also counts from the claimed length; a position before 0 is refused
                // with -1 and the position stays.
                const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s.position : std::max (s.size(), s.claimed);
                if (base + offset < 0)
                    return -1;
                s.position = base + offset;
                return s.position;
            }, -1);
        };
        io.read = [] (void* into, sf_count_t bytes, void* self) -> sf_count_t
        { return guarded (self, [=] (Sink& s) { return s.read (into, bytes); }, 0); };
        io.write = [] (const void* from, sf_count_t bytes, void* self) -> sf_count_t
        { return guarded (self, [=] (Sink& s) { s.write (static_cast<const char*> (from), (size_t) std::max<sf_count_t> (0, bytes)); return bytes; }, 0); };
        io.tell = [] (void* self) -> sf_count_t { return static_cast<Sink*> (self)->position; };
        return io;
    }

private:
    // After a first failure no callback runs: each answers onFailure, so libsndfile sees the
    // errors and returns, and the exception waits for rethrow.
    template <class Call>
    static sf_count_t guarded (void* self, Call&& call, sf_count_t onFailure)
    {
        auto& sink = *static_cast<Sink*> (self);
        if (sink.failure != nullptr)
            return onFailure;
        try
        {
            return call (sink);
        }
        catch (...)
        {
            sink.failure = std::current_exception();
            return onFailure;
        }
    }

    sf_count_t read (void* into, sf_count_t bytes)
    {
        // Reads come from the image, clamped to its end: with 44 bytes held, 10 asked at position
        // 40 give 4.
        if (holding)
        {
            const auto n = std::clamp<sf_count_t> ((sf_count_t) image.size() - position, 0, bytes);
            std::memcpy (into, image.data() + position, (size_t) n);
            position += n;
            return n;
        }
        // A released stream cannot be read back; it answers 0 bytes.
        if (destination.writesStraightThrough())
            return 0;
        const auto n = (sf_count_t) destination.readAt (position, into, (size_t) bytes);
        position += n;
        return n;
    }

    void write (const char* data, size_t bytes)
    {
        std::vector<char> rewritten;
        // Only a write at position 0, where the header starts, is rewritten, and the rewrite keeps
        // its length, so position stays right.
        if (fixFloatWav && position == 0)
        {
            rewritten = withPlainFloatFormatChunk (data, bytes);
            data = rewritten.data();
        }

        if (holding)
        {
            // The held header is limited to 1 MiB.
            if ((uint64_t) position + bytes > largestHeldHeaderBytes)
                throw RunError ("the audio file's header grew past " + std::to_string (largestHeldHeaderBytes) + " bytes");
            // The image grows to cover the write; a rewrite inside it overwrites what was there.
            image.resize (std::max (image.size(), (size_t) position + bytes));
            std::memcpy (image.data() + position, data, bytes);
            position += (sf_count_t) bytes;
            return;
        }

        const auto end = destination.size();
        const auto start = (int64_t) position;
        position += (sf_count_t) bytes;

        if (destination.writesStraightThrough())
        {
            // What lies behind the stream has gone (the header's final sizes); what lies beyond its end
            // has no place in it.
            if (start > end || start + (int64_t) bytes <= end)
                return;
            const auto skip = (size_t) (end - start);
            destination.write (data + skip, bytes - skip);
            return;
        }

        // In a file, the part inside the current end is written in place and the rest appended; a
        // gap past the end is first filled with zeros. End 100, 20 bytes at 110: 10 zeros, then
        // the 20 bytes.
        size_t done = 0;
        if (start < end)
        {
            done = (size_t) std::min<int64_t> ((int64_t) bytes, end - start);
            destination.writeAt (start, data, done);
        }
        if (done < bytes)
        {
            static const char zeros[4096] {};
            for (auto gap = start + (int64_t) done - end; gap > 0; gap -= (int64_t) sizeof (zeros))
                destination.write (zeros, (size_t) std::min<int64_t> (gap, (int64_t) sizeof (zeros)));
            destination.write (data + done, bytes - done);
        }
    }

    OutputDestination& destination;
    bool holding;
    bool fixFloatWav;
    std::vector<char> image;
    sf_count_t position = 0;
    // 0 until claimLength, so the real size decides.
    int64_t claimed = 0;
    std::exception_ptr failure;
};

struct AudioFileWriter::Library
{
    // The callback table and the handle are kept together in one heap object, owned by the writer.
    SF_VIRTUAL_IO io = Sink::callbacks();
    SNDFILE* sound = nullptr;
};

AudioFileWriter::AudioFileWriter (OutputDestination& destination, const OutputEncoding& e, int numChannels, double sampleRate,
                                  std::optional<int64_t> frames)
    : library (std::make_unique<Library>()), encoding (e), channels (numChannels)
{
    const auto& format = *encoding.format;
    const bool straight = destination.writesStraightThrough();
    // -1 stands for a length not known beforehand.
    const auto dataBytes = frames.has_value() ? *frames * channels * bytesPerSample (encoding.bits) : -1;

    int container = format.container;
    bool autoDowngrade = false;
    // A file of unknown or too large a length becomes RF64 with auto downgrade; a stream too large
    // for RIFF becomes RF64 without it; a stream of unknown length stays WAV. Stereo 24-bit at 800
    // million frames is 4.8e9 bytes, past the RIFF limit.
    if (container == SF_FORMAT_WAV && (dataBytes < 0 || dataBytes > largestRiffDataBytes))
    {
        // A stream whose length is not known announces sox's largest RIFF length instead.
        if (! straight || dataBytes > largestRiffDataBytes)
        {
            container = SF_FORMAT_RF64;
            autoDowngrade = ! straight;
        }
    }

    SF_INFO info {};
    info.channels = channels;
    info.samplerate = (int) sampleRate;
    info.format = container | (format.lossyCodec != 0 ? format.lossyCodec
                               : encoding.bits == Bits::floating ? SF_FORMAT_FLOAT
                               : encoding.bits == Bits::bits16 ? SF_FORMAT_PCM_16
                               : encoding.bits == Bits::bits24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_32);

    // Only float WAV and RF64 get their fmt chunk rewritten at position 0.
    const bool floatWav = (container == SF_FORMAT_WAV || container == SF_FORMAT_RF64) && encoding.bits == Bits::floating;
    sink = std::make_unique<Sink> (destination, floatWav);

    library->sound = sf_open_virtual (&library->io, SFM_WRITE, &info, sink.get());
    // A failure thrown in a callback while opening is reported before libsndfile's own error.
    sink->rethrow();
    if (library->sound == nullptr)
        throw RunError ("cannot write " + encoding.description() + ": libsndfile: "
                        + juce::String (sf_strerror (nullptr)).trimCharactersAtEnd (".").toStdString());

    if (autoDowngrade)
        sf_command (library->sound, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);

    if (encoding.quality.has_value())
    {
        // --quality is divided by 10 for libsndfile's 0 to 1 VBR scale: 5 gives 0.5.
        double quality = *encoding.quality / 10.0;
        sf_command (library->sound, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof (quality));
    }

    // A stream is never revisited: its header says the length now, as sox's does. libsndfile sizes a
    // header from the length of the file it is in, except a WAV's, which counts the audio written.
    if (straight && format.container != SF_FORMAT_FLAC && format.container != SF_FORMAT_OGG)
    {
        const auto bytesPerFrame = channels * bytesPerSample (encoding.bits);
        // Sox's length is cut to whole frames: with 6-byte frames, 2147479552 becomes 2147479548.
        const auto announced = dataBytes >= 0 ? dataBytes : unknownLengthDataBytes - unknownLengthDataBytes % bytesPerFrame;
        // The claim is the header written so far plus the audio, so the forced header update sizes
        // from it.
        sink->claimLength (sink->size() + announced);
        sf_command (library->sound, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        sink->rethrow();
        // libsndfile counts the audio written for a WAV's sizes, so they are patched into the held
        // header directly.
        if (container == SF_FORMAT_WAV || container == SF_FORMAT_RF64)
            if (! announceWavLength (sink->held(), announced, announced / bytesPerFrame))
                throw RunError ("cannot write " + encoding.description() + " into a stream: its header is not laid out as expected");
    }
    // Also reached for files, where release does nothing.
    sink->release();
    sink->rethrow();
}

AudioFileWriter::~AudioFileWriter()
{
    // After finish, sound is null, so the file is not closed a second time.
    if (library->sound != nullptr)
        sf_close (library->sound);   // an unfinished output is dropped by its destination's owner
}

void AudioFileWriter::write (const float* const* audio, int numSamples)
{
    // Zero or negative counts write nothing.
    if (numSamples <= 0)
        return;

    const auto count = (size_t) numSamples * (size_t) channels;
    sf_count_t written = 0;

    // largest keeps the peak absolute sample over every call, before any rounding or clipping.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            largest = std::max (largest, std::abs (audio[c][i]));

    if (encoding.integer())
    {
        // Rounded to the depth (with triangular dither of one step either way), clipped at full scale,
        // and handed over left-justified in 32 bits.
        const int bits = (int) encoding.bits;
        // 2^(bits-1): for 16 bits the range is -32768 to 32767.
        const double scale = std::ldexp (1.0, bits - 1);
        const double lowest = -scale, highest = scale - 1.0;
        // 32-bit integers get no dither.
        const bool dither = encoding.dither && bits < 32;
        // libsndfile takes integers at full 32-bit scale: at 16 bits, 1000 becomes 65536000.
        const int shift = 32 - bits;

        integers.resize (count);
        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < channels; ++c)
            {
                double value = (double) audio[c][i] * scale;
                if (dither)
                {
                    // An xorshift generator on the member noise, giving values in [0, 1) with 53
                    // bits; the difference of two is triangular between -1 and 1 step.
                    auto next = [this]
                    {
                        noise ^= noise >> 12;
                        noise ^= noise << 25;
                        noise ^= noise >> 27;
                        return (double) ((noise * 0x2545f4914f6cdd1dull) >> 11) * 0x1.0p-53;
                    };
                    value += next() - next();
                }
                // Rounds half up; 32767.6 at 16 bits rounds to 32768, past highest, so it is
                // clipped to 32767 and counted.
                double rounded = std::floor (value + 0.5);
                // Written as a negated range test so that NaN fails it too.
                if (! (rounded >= lowest && rounded <= highest))
                {
                    rounded = rounded > 0.0 ? highest : lowest;   // NaN lands on the lowest
                    ++clipped;
                }
                // Interleaved: frame i, channel c lands at i * channels + c.
                integers[(size_t) i * (size_t) channels + (size_t) c] = (int) ((int64_t) rounded * ((int64_t) 1 << shift));
            }
        // libsndfile counts frames, so numSamples is the full count expected back.
        written = sf_writef_int (library->sound, integers.data(), numSamples);
    }
    else
    {
        floats.resize (count);
        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < channels; ++c)
                floats[(size_t) i * (size_t) channels + (size_t) c] = audio[c][i];
        written = sf_writef_float (library->sound, floats.data(), numSamples);
    }

    // A destination failure thrown in a callback is reported before libsndfile's shorter message.
    sink->rethrow();
    if (written != numSamples)
        throw RunError ("writing " + encoding.description() + " failed: libsndfile: "
                        + juce::String (sf_strerror (library->sound)).trimCharactersAtEnd (".").toStdString());
}

void AudioFileWriter::finish()
{
    // Cleared first, so the destructor does not close it again even when this throws.
    auto* sound = std::exchange (library->sound, nullptr);
    // Closing writes the final header: a file gets its sizes written back, while a stream passes
    // those writes over.
    const auto result = sf_close (sound);
    sink->rethrow();
    if (result != 0)
        throw RunError ("finishing the " + encoding.description() + " output failed: libsndfile: "
                        + juce::String (sf_error_number (result)).trimCharactersAtEnd (".").toStdString());
}
} // namespace vorn2::cli
