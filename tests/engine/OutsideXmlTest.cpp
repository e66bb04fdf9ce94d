/*
 * Tests the bounded XML reader. Hostile or malformed text must come back as an invalid tree, and
 * accepted text must become a ValueTree with elements as children and attributes as string
 * properties. Numbers must parse strictly, and files are read only when they are regular and
 * within the size cap. The helpers in the anonymous namespace build inputs sized to sit exactly on
 * or just past the reader's limits, so each limit is checked from both sides.
 */
#include "OutsideXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::ValueTree read (const std::string& text)
{
    // Passes the byte count explicitly, so zero bytes and whatever follows them reach the reader
    // instead of ending the string early.
    return OutsideXml::readTree (text.data(), text.size());
}

std::string repeated (const std::string& piece, size_t times)
{
    std::string text;
    // Reserving once keeps inputs such as 40000 nestings from reallocating on every append.
    text.reserve (piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string nested (size_t depth)
{
    // Depth 3 gives "<a><a><a></a></a></a>", where each opening tag is one level deeper than the
    // last.
    return repeated ("<a>", depth) + repeated ("</a>", depth);
}

/** An element with `count` distinct attributes. */
std::string withAttributes (int count)
{
    std::string text = "<Vorn2";
    // The names a0, a1 and so on are all distinct, so only the count rule can refuse the element.
    // A count of 2 gives <Vorn2 a0="" a1=""/>.
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"\"";
    return text + "/>";
}

// A labelled input; the label is streamed on failure so the failing case is named.
struct RefusedCase
{
    const char* what;
    std::string text;
};
} // namespace

TEST (OutsideXml, RefusesEveryKindOfHostileText)
{
    // Each case isolates one rule. The limit cases sit one step past the limit, or on a size that
    // the markup pushes past the cap.
    const RefusedCase cases[] = {
        { "a processing instruction followed by text", "<Vorn2 presetName=\"p\"><?pi?>x<PARAM id=\"FlushDepth\" value=\"0.2\"/></Vorn2>" },
        { "a processing instruction before the root", "<?xml version=\"1.0\"?><?xml-stylesheet href=\"a\"?><Vorn2/>" },
        { "nesting 40000 deep", nested (40000) },
        { "nesting one deeper than allowed", nested (OutsideXml::maxDepth + 1) },
        { "a truncated UTF-8 sequence", "<Vorn2 presetName=\"\xc3\"/>" },
        { "a stray continuation byte", "<Vorn2 presetName=\"\x80\"/>" },
        { "an overlong UTF-8 element name", "<Vorn2><\xc0\xaf" "b/></Vorn2>" },
        { "an overlong UTF-8 attribute value", "<Vorn2 presetName=\"\xe0\x80\xaf\"/>" },
        { "an encoded surrogate", "<Vorn2 presetName=\"\xed\xa0\x80\"/>" },
        { "bytes that are never UTF-8", "<Vorn2 presetName=\"\xff\xfe\"/>" },
        { "Latin-1 under a Latin-1 declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Vorn2 presetName=\"\xe9\"/>" },
        { "a DOCTYPE that names an external file", "<!DOCTYPE Vorn2 SYSTEM \"/dev/zero\"><Vorn2/>" },
        { "a DOCTYPE with an entity", "<!DOCTYPE a [<!ENTITY e \"xx\">]><a>&e;</a>" },
        { "a DOCTYPE cut short", "<!DOCTYPE a [<!ENTITY" },
        { "nested entities", "<!DOCTYPE a [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><a v=\"&b;\"/>" },
        { "an undeclared entity", "<Vorn2 presetName=\"&nope;\"/>" },
        { "a character reference to an invalid character", "<Vorn2 presetName=\"&#1;\"/>" },
        { "a character reference past the last code point", "<Vorn2 presetName=\"&#99999999999;\"/>" },
        { "text over the size cap", "<Vorn2 presetName=\"" + std::string (OutsideXml::maxTextBytes, 'x') + "\"/>" },
        { "more elements than allowed", "<Vorn2>" + repeated ("<a/>", OutsideXml::maxElements) + "</Vorn2>" },
        { "more attributes on one element than allowed", withAttributes (OutsideXml::maxAttributesPerElement + 1) },
        { "an unclosed element", "<Vorn2><PARAM id=\"FlushDepth\" value=\"0.9\">" },
        { "a repeated attribute", "<Vorn2 a=\"1\" a=\"2\"/>" },
        { "text after the root", "<Vorn2/>x" },
        { "no root", "  " },
        { "not XML", "FlushDepth=0.8" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (read (c.text).isValid()) << c.what;
}

TEST (OutsideXml, AcceptedTextBecomesTheTreeAsTheFrameworkWouldBuildIt)
{
    // Mixes a BOM, a declaration, CR LF line ends, a comment, entity and character references,
    // text, CDATA and a nested element. Only the root's type, its decoded attributes and its
    // element children should survive.
    const auto tree = read ("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->\r\n"
                            "<Other presetName=\"Drive &amp; &lt;Pump&gt; &#233;\">text<PARAM id=\"FlushDepth\" value=\"0.9\"/>"
                            "<![CDATA[more]]><Bank><PARAM id=\"X\"/></Bank></Other>");

    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "Other");
    EXPECT_EQ (tree["presetName"].toString(), juce::String::fromUTF8 ("Drive & <Pump> \xc3\xa9"));
    // The bare text and the CDATA section are not counted; only PARAM and Bank remain.
    ASSERT_EQ (tree.getNumChildren(), 2) << "text between elements is dropped";
    EXPECT_EQ (tree.getChild (0)["value"].toString(), "0.9");
    // The value stays a string and is not turned into a number while reading.
    EXPECT_TRUE (tree.getChild (0)["value"].isString());
    EXPECT_EQ (tree.getChild (1).getChild (0)["id"].toString(), "X");

    // The limits themselves are allowed.
    EXPECT_TRUE (read (nested (OutsideXml::maxDepth)).isValid());
    // Exactly maxAttributesPerElement attributes pass, while one more is refused above.
    EXPECT_TRUE (read (withAttributes (OutsideXml::maxAttributesPerElement)).isValid());
    // The root counts as an element, so maxElements - 1 children plus the root reach the limit
    // exactly. The refused case above has maxElements children, one too many.
    EXPECT_TRUE (read ("<Vorn2>" + repeated ("<a/>", OutsideXml::maxElements - 1) + "</Vorn2>").isValid());
}

TEST (OutsideXml, AZeroByteEndsTheText)
{
    // The length 31 is 23 bytes of markup, one zero byte and 7 bytes of garbage. The explicit
    // length keeps all of them in the string.
    const std::string text ("<Vorn2 presetName=\"a\"/>\0garbage", 31);
    const auto tree = read (text);
    // Reading stops at the zero byte, so the garbage is never seen as text after the root.
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree["presetName"].toString(), "a");
    // A leading zero ends the text before anything is read, leaving no root. The length 9 is 1
    // plus the 8 bytes of "<Vorn2/>".
    EXPECT_FALSE (read (std::string ("\0<Vorn2/>", 9)).isValid());
}

TEST (OutsideXml, Base64AttributesAreKeptAsTheyAreSoTheTreeWritesBackReadably)
{
    // The framework would decode these into binary properties, and "base64:" alone into a property
    // without a name, which it then writes as XML that no reader accepts.
    const auto tree = read ("<Vorn2 base64:presetName=\"QUJD\" base64:=\"\" base64:1x=\"QQ==\"/>");
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree["base64:presetName"].toString(), "QUJD");

    // Writes the tree back as one line and reads it again. Equivalence shows the prefixed names
    // survive as plain string attributes.
    const auto written = tree.toXmlString (juce::XmlElement::TextFormat().singleLine());
    const auto again = read (written.toStdString());
    ASSERT_TRUE (again.isValid()) << written;
    EXPECT_TRUE (again.isEquivalentTo (tree));
}

//==============================================================================
TEST (OutsideXmlNumbers, ReadsDecimalNotationStrictly)
{
    // An exponent that overflows or underflows yields infinity or zero rather than a refusal, even
    // though the words "inf" and "nan" are refused below.
    const auto infinity = std::numeric_limits<double>::infinity();
    const std::pair<const char*, double> numbers[] = {
        { "0.5", 0.5 }, { "-3", -3.0 }, { "20000.0", 20000.0 }, { "1e3", 1000.0 }, { "1E-2", 0.01 },
        { "+2", 2.0 }, { ".5", 0.5 }, { "5.", 5.0 }, { " 7.5 ", 7.5 }, { "0.1000000014901161", 0.1000000014901161 },
        { "1e99999999999999999999", infinity }, { "-1e400", -infinity }, { "1e-99999999999", 0.0 },
        { "0e999999999999", 0.0 }, { "00000000000000000000000000000000001", 1.0 },
    };

    for (const auto& [text, expected] : numbers)
    {
        const auto value = OutsideXml::readNumber (text);
        ASSERT_TRUE (value.has_value()) << text;
        EXPECT_EQ (*value, expected) << text;
    }

    // Refused inputs include empty or blank text, named specials, hex forms, incomplete exponents,
    // doubled signs, several numbers, a comma decimal, a unit suffix and a non-ASCII digit.
    for (const auto* text : { "", " ", "nan", "NaN", "inf", "-inf", "infinity", "0x10", "0x1p3", "1e", "e5", "1.2.3",
                              "--1", "+-1", "1 2", "1,5", "5 dB", ".", "-", "1e+", "\xd9\xa1" })
        EXPECT_FALSE (OutsideXml::readNumber (juce::String::fromUTF8 (text)).has_value()) << text;
}

//==============================================================================
TEST (OutsideXmlFiles, OnlyRegularFilesWithinTheCapAreRead)
{
    // createTempFile only yields an unused path, and the next line turns that path into a folder.
    const auto folder = juce::File::createTempFile ("vorn2-outside-xml");
    ASSERT_TRUE (folder.createDirectory());

    const auto good = folder.getChildFile ("good.xml");
    ASSERT_TRUE (good.replaceWithText ("<Vorn2 presetName=\"a\"/>"));
    const auto big = folder.getChildFile ("big.xml");
    // maxTextBytes bytes of attribute text plus the surrounding markup put the file over the cap.
    ASSERT_TRUE (big.replaceWithText ("<Vorn2 presetName=\"" + juce::String::repeatedString ("x", (int) OutsideXml::maxTextBytes) + "\"/>"));
    const auto fifo = folder.getChildFile ("fifo.xml");
    // An ordinary open of a FIFO with no writer would block, so refusing it also has to return
    // promptly.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToGood = folder.getChildFile ("link.xml");
    // A link to a regular file is followed and read like the file itself.
    ASSERT_TRUE (good.createSymbolicLink (linkToGood, false));

    EXPECT_TRUE (OutsideXml::readTreeFromFile (good).isValid());
    EXPECT_TRUE (OutsideXml::readTreeFromFile (linkToGood).isValid());
    EXPECT_FALSE (OutsideXml::readTreeFromFile (big).isValid());
    EXPECT_FALSE (OutsideXml::readTreeFromFile (fifo).isValid()) << "and it returned without a writer";
    // A device with endless content must be refused even though it has no size limit of its own.
    EXPECT_FALSE (OutsideXml::readTreeFromFile (juce::File ("/dev/zero")).isValid());
    EXPECT_FALSE (OutsideXml::readTreeFromFile (folder).isValid());
    EXPECT_FALSE (OutsideXml::readTreeFromFile (folder.getChildFile ("missing.xml")).isValid());

    folder.deleteRecursively();
}
