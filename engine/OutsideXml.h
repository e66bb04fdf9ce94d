#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <optional>
#include <string>

#include <sys/stat.h>

/** The one reader for XML that comes from outside the plug-in: host states, preset files and the
    settings file. It runs on expat (strict, streaming, fuzzed upstream) and never hands outside text
    to the framework's own XML parser, which hangs or crashes on hostile input.

    A text is refused as a whole, with nothing kept, when it is not well-formed UTF-8 XML, or when it
    has a DOCTYPE or any entity declaration, a processing instruction (the XML declaration is fine),
    more than `maxTextBytes`, elements nested deeper than `maxDepth`, more than `maxElements`
    elements, or an element with more than `maxAttributesPerElement` attributes. Our own files use
    two levels, 18 elements and 2 attributes per element, and stay under 2 KB, so the limits leave a
    wide margin while keeping the work and memory for any input small.

    What is accepted becomes a `juce::ValueTree` the way the framework turns XML into a tree: each
    element a tree of its tag's type, each attribute a text property, text between elements
    dropped. Unlike the framework, attribute names starting with "base64:" are kept as they are
    (never decoded), so that every tree read here is written back as XML that reads again. */
namespace OutsideXml
{
constexpr size_t maxTextBytes = 1024 * 1024;
constexpr int maxDepth = 8;
constexpr int maxElements = 1024;
constexpr int maxAttributesPerElement = 16;

/** The tree of `numBytes` bytes of XML text, or an invalid tree when the text is refused. A zero
    byte ends the text early, as the framework's state reader treated it. Never throws. A reader of a
    kind of file that holds more than the plug-in's state (the standalone application's settings, which
    hold a whole state encoded) gives its own `maxBytes` in place of `maxTextBytes`; every other limit
    stays. */
juce::ValueTree readTree (const void* text, size_t numBytes, size_t maxBytes = maxTextBytes);

/** `readTree` on the content of `file`. Only a regular file (links followed) of at most
    `maxTextBytes` is read; FIFOs, devices, sockets and folders are refused without waiting on them. */
juce::ValueTree readTreeFromFile (const juce::File& file);

/** The content of `file` when it is a regular file of at most `maxBytes`, read without ever blocking
    on a FIFO or a device (a file that grows meanwhile is cut at the size it had); nothing otherwise,
    and then `problem`, when given, says why in a few words ("it is a folder"). */
std::optional<juce::MemoryBlock> readSmallRegularFile (const juce::File& file, size_t maxBytes = maxTextBytes,
                                                       std::string* problem = nullptr);

/** Opens `file` to read it without ever waiting on it (a FIFO or a device answers at once and is
    refused on what was opened, never on the name): the descriptor, which the caller closes, or -1 with
    errno set and `problem`, when given, saying why ("no such file"). */
int openToRead (const juce::File& file, std::string* problem = nullptr);

/** Why the file that `fstat` described as `info` is not a regular file to read ("it is a folder"), or
    nothing when it is one. */
std::optional<std::string> problemWithFileType (const struct stat& info);

/** `readSmallRegularFile` on a file that the caller has opened as `fd` (non-blocking, so that a FIFO
    or a device never blocks) and closes afterwards. */
std::optional<juce::MemoryBlock> readSmallOpenFile (int fd, size_t maxBytes = maxTextBytes, std::string* problem = nullptr);

/** A number in decimal notation, as the framework writes parameter values: optional blanks, an
    optional sign, digits with at most one decimal point (at least one digit), an optional exponent
    ("e" or "E", optional sign, digits), optional blanks. Read in the classic locale whatever the
    process's locale, without undefined behaviour for any length of digits or exponent. Values beyond
    the double range give an infinity of the right sign; "nan", "inf", hexadecimal and anything else
    give nothing. */
std::optional<double> readNumber (const juce::String& text);
} // namespace OutsideXml
