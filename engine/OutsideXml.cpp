#include "OutsideXml.h"

#include <expat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OutsideXml
{
namespace
{
/** Builds the tree while expat reads, and stops expat at the first thing refused. */
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser p) : parser (p) {}

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& builder = *static_cast<TreeBuilder*> (userData);

        try
        {
            builder.open (name, attributes);
        }
        catch (...)
        {
            builder.refuse();
        }
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& builder = *static_cast<TreeBuilder*> (userData);

        try
        {
            builder.close();
        }
        catch (...)
        {
            builder.refuse();
        }
    }

    // Each of these only ever appears in what is refused: a DOCTYPE (with any entity or notation
    // declaration inside it) or a processing instruction. expat reports the XML declaration apart.
    static void XMLCALL refuseDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (userData)->refuse();
    }

    static void XMLCALL refuseEntity (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                      const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (userData)->refuse();
    }

    static void XMLCALL refuseProcessingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (userData)->refuse();
    }

    bool wasRefused() const noexcept { return refused; }
    juce::ValueTree takeRoot() { return std::move (root); }

private:
    void open (const XML_Char* name, const XML_Char** attributes)
    {
        if (refused)
            return;

        if (static_cast<int> (openElements.size()) >= maxDepth || ++elementCount > maxElements)
            return refuse();

        juce::ValueTree element { juce::Identifier (juce::String::fromUTF8 (name)) };
        int attributeCount = 0;

        // expat has already refused repeated attribute names, so each one is new to the element.
        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (++attributeCount > maxAttributesPerElement)
                return refuse();

            element.setProperty (juce::Identifier (juce::String::fromUTF8 (attribute[0])),
                                 juce::String::fromUTF8 (attribute[1]), nullptr);
        }

        if (openElements.empty())
            root = element;
        else
            openElements.back().appendChild (element, nullptr);

        openElements.push_back (std::move (element));
    }

    void close()
    {
        if (! refused && ! openElements.empty())
            openElements.pop_back();
    }

    void refuse()
    {
        if (! refused)
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }
    }

    XML_Parser parser;
    juce::ValueTree root;
    std::vector<juce::ValueTree> openElements;
    int elementCount = 0;
    bool refused = false;
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const noexcept { XML_ParserFree (parser); }
};

/** No content, and `problem`, when given, says why. */
std::optional<juce::MemoryBlock> refused (std::string* problem, std::string why)
{
    if (problem != nullptr)
        *problem = std::move (why);
    return std::nullopt;
}

/** Whether `digits` (decimal digits only) are all zero. */
bool allZero (const std::string& digits)
{
    return digits.find_first_not_of ('0') == std::string::npos;
}
} // namespace

//==============================================================================
juce::ValueTree readTree (const void* text, size_t numBytes, size_t maxBytes)
{
    if (text == nullptr || numBytes == 0)
        return {};

    // The framework read the text as a C string, so a zero byte ended it there.
    const auto* bytes = static_cast<const char*> (text);
    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, numBytes));
    const auto length = zero != nullptr ? static_cast<size_t> (zero - bytes) : numBytes;

    if (length == 0 || length > maxBytes || length > static_cast<size_t> (std::numeric_limits<int>::max()))
        return {};

    // The encoding given here overrides any in the XML declaration: the text is UTF-8 or nothing.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser { XML_ParserCreate ("UTF-8") };

    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser.get());
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), TreeBuilder::startElement, TreeBuilder::endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), TreeBuilder::refuseDoctype);
    XML_SetEntityDeclHandler (parser.get(), TreeBuilder::refuseEntity);
    XML_SetProcessingInstructionHandler (parser.get(), TreeBuilder::refuseProcessingInstruction);
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    const auto status = XML_Parse (parser.get(), bytes, static_cast<int> (length), XML_TRUE);

    if (status != XML_STATUS_OK || builder.wasRefused())
        return {};

    return builder.takeRoot();
}

int openToRead (const juce::File& file, std::string* problem)
{
    // Non-blocking, so that opening a FIFO returns at once; the type is then checked on what was
    // opened, not on the name, so a swap between check and read changes nothing.
    const auto path = file.getFullPathName().toStdString();
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0 && problem != nullptr)
    {
        const auto error = errno;
        *problem = error == ENOENT ? "no such file" : std::strerror (error);
        errno = error;
    }

    return fd;
}

std::optional<std::string> problemWithFileType (const struct stat& info)
{
    if (S_ISDIR (info.st_mode))
        return std::string ("it is a folder");

    if (! S_ISREG (info.st_mode) || info.st_size < 0)
        return std::string ("it is not a regular file");

    return std::nullopt;
}

std::optional<juce::MemoryBlock> readSmallRegularFile (const juce::File& file, size_t maxBytes, std::string* problem)
{
    const int fd = openToRead (file, problem);

    if (fd < 0)
        return std::nullopt;

    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer { fd };

    return readSmallOpenFile (fd, maxBytes, problem);
}

std::optional<juce::MemoryBlock> readSmallOpenFile (int fd, size_t maxBytes, std::string* problem)
{
    const auto refuse = [problem] (std::string why) { return refused (problem, std::move (why)); };

    struct stat info {};

    if (::fstat (fd, &info) != 0)
        return refuse (std::strerror (errno));

    if (auto why = problemWithFileType (info))
        return refuse (std::move (*why));

    if (static_cast<unsigned long long> (info.st_size) > maxBytes)
        return refuse ("it is larger than " + std::to_string (maxBytes) + " bytes");

    juce::MemoryBlock content;
    content.setSize (static_cast<size_t> (info.st_size));
    size_t done = 0;

    // A file that grows while it is read is cut at the size it had; one that shrinks ends early.
    while (done < content.getSize())
    {
        const auto got = ::read (fd, static_cast<char*> (content.getData()) + done, content.getSize() - done);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return refuse (std::strerror (errno));

        if (got == 0)
            break;

        done += static_cast<size_t> (got);
    }

    content.setSize (done);
    return content;
}

juce::ValueTree readTreeFromFile (const juce::File& file)
{
    if (const auto content = readSmallRegularFile (file))
        return readTree (content->getData(), content->getSize());

    return {};
}

//==============================================================================
std::optional<double> readNumber (const juce::String& text)
{
    const auto whole = text.trim().toStdString();
    size_t i = 0;
    const auto n = whole.size();
    const bool negative = i < n && whole[i] == '-';

    if (i < n && (whole[i] == '+' || whole[i] == '-'))
        ++i;

    const auto isDigit = [&whole] (size_t k) { return whole[k] >= '0' && whole[k] <= '9'; };
    std::string integerDigits, fractionDigits;

    while (i < n && isDigit (i))
        integerDigits += whole[i++];

    if (i < n && whole[i] == '.')
        for (++i; i < n && isDigit (i);)
            fractionDigits += whole[i++];

    if (integerDigits.empty() && fractionDigits.empty())
        return std::nullopt;

    // The exponent is read saturating: beyond a million it is out of any range either way.
    long long exponent = 0;

    if (i < n && (whole[i] == 'e' || whole[i] == 'E'))
    {
        ++i;
        const bool negativeExponent = i < n && whole[i] == '-';

        if (i < n && (whole[i] == '+' || whole[i] == '-'))
            ++i;

        if (i == n || ! isDigit (i))
            return std::nullopt;

        for (; i < n && isDigit (i); ++i)
            exponent = std::min (exponent * 10 + (whole[i] - '0'), 1000000LL);

        if (negativeExponent)
            exponent = -exponent;
    }

    if (i != n)
        return std::nullopt;

    const auto zero = negative ? -0.0 : 0.0;

    if (allZero (integerDigits) && allZero (fractionDigits))
        return zero;

    // from_chars reads in the classic locale by definition. It takes no leading '+', so the
    // checked text is handed over without it.
    const auto start = whole.find_first_not_of ('+');
    double value = 0.0;
    const auto [end, error] = std::from_chars (whole.data() + start, whole.data() + n, value, std::chars_format::general);

    if (error == std::errc() && end == whole.data() + n)
        return value;

    if (error != std::errc::result_out_of_range)
        return std::nullopt;

    // Out of range: the decimal magnitude says whether it is too large or too small. The first
    // non-zero digit sits at this power of ten (digits before the point count up from it).
    const auto firstNonZero = static_cast<long long> ((integerDigits + fractionDigits).find_first_not_of ('0'));
    const auto magnitude = static_cast<long long> (integerDigits.size()) - firstNonZero + exponent;
    const auto infinity = std::numeric_limits<double>::infinity();

    if (magnitude > 0)
        return negative ? -infinity : infinity;

    return zero;
}
} // namespace OutsideXml
