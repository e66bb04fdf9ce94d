/*
 * Tests of the processor's saved-state blob (a four-byte magic, a four-byte little-endian length,
 * one line of UTF-8 XML and a closing zero byte), of its bus-layout checks and of its fixed
 * answers. The helpers in the anonymous namespace save, forge and restore blobs, and each test
 * builds fresh processors through the fixture's makeProcessor and setParameter. Most tests save
 * before a restore and compare after it, so "changes nothing" means the saved bytes are identical,
 * not just the parameter values. One test drives restores on a second thread while the main thread
 * saves, to check that each save shows one whole state.
 */
#include "EngineFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <cmath>
#include <cstring>

using namespace vorn2::test;

namespace
{
// Saves through the processor's own getStateInformation, so every byte comparison in these tests
// is against the real save format.
juce::MemoryBlock saveState (GuipluginAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Builds a blob in the save layout around arbitrary text, so tests can feed the restore path
// states that the processor would never write itself; magic can be overridden to forge a foreign
// header.
juce::MemoryBlock blobFromText (const juce::String& xmlText, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (magic));
    // The length counts UTF-8 bytes, not characters, and leaves out the closing zero, matching the
    // save where the length equals size minus 9.
    out.writeInt (static_cast<int> (xmlText.getNumBytesAsUTF8()));
    out << xmlText;
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** A blob around text given as raw bytes (which need not be valid UTF-8). */
juce::MemoryBlock blobFromBytes (const char* text)
{
    const auto length = std::strlen (text);
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (length));
    out.write (text, length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Feeds a blob to setStateInformation; the size is narrowed to int because that is the parameter
// type.
void restore (GuipluginAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

// Reads four bytes at offset as a little-endian integer; the caller must make sure offset plus 4
// fits inside the block, as the size assertion before it does.
juce::uint32 readLE32 (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}
} // namespace

TEST (StateBlob, HasTheMagicLengthOneLineXmlAndClosingZero)
{
    auto processor = makeProcessor();
    const auto blob = saveState (*processor);

    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (readLE32 (blob, 0), 0x21324356u);
    // The 9 bytes are the 8 header bytes plus the closing zero, so the length field counts the XML
    // text alone.
    EXPECT_EQ (readLE32 (blob, 4), blob.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (blob.getData())[blob.getSize() - 1], 0);

    // The text starts after the 8-byte header and ends at the closing zero, which the previous
    // check proved is there.
    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (blob.getData()) + 8));
    // The declaration and the root tag are separated by a space rather than a line break, and a
    // processor that was never given a name saves an empty presetName.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Vorn2 presetName=\"\">")) << text;
    EXPECT_FALSE (text.containsChar ('\n'));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // One child per parameter: a fresh processor saves all 17, with FlushRate at its default of
    // 5.0.
    EXPECT_EQ (xml->getNumChildElements(), 17);
    EXPECT_EQ (xml->getChildByAttribute ("id", "FlushRate")->getStringAttribute ("value"), "5.0");
}

TEST (StateBlob, RoundTripRestoresEveryParameterAndThePresetName)
{
    auto source = makeProcessor();
    setParameter (*source, "FlushDepth", 0.8f);
    setParameter (*source, "FlushGain", -3.4f);
    setParameter (*source, "TimeRateSync", 6.0f);
    setParameter (*source, "CompOn", 1.0f);
    // The name holds an ampersand and angle brackets, so the round trip also checks that they are
    // escaped on save and unescaped on restore.
    source->getValueTreeState().state.setProperty ("presetName", "Drive & <Pump>", nullptr);
    const auto blob = saveState (*source);

    auto target = makeProcessor();
    restore (*target, blob);

    for (auto* p : source->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        EXPECT_FLOAT_EQ (getParameter (*target, ranged->paramID), getParameter (*source, ranged->paramID)) << ranged->paramID;
    }
    EXPECT_EQ (target->getValueTreeState().state["presetName"].toString(), "Drive & <Pump>");
    // Byte equality also pins the order of the children and of the attributes, not just the
    // values.
    EXPECT_EQ (saveState (*target), blob) << "saving right after a restore gives the same blob";
}

TEST (StateBlob, MalformedBlobsChangeNothing)
{
    const auto validText = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Vorn2 presetName=\"x\">"
                                         "<PARAM id=\"FlushDepth\" value=\"0.9\"/></Vorn2>");
    auto shortBlob = blobFromText (validText);
    shortBlob.setSize (8);
    auto zeroLength = blobFromText (validText);
    // A zero length field is refused even though the text that follows is valid.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    auto negativeLength = blobFromText (validText);
    // Four 0xff bytes read as -1 once the length is taken as a signed int.
    std::memset (static_cast<char*> (negativeLength.getData()) + 4, 0xff, 4);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "exactly 8 bytes", shortBlob },
        { "other magic", blobFromText (validText, 0x12345678) },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "not well-formed XML", blobFromText ("<Vorn2 presetName=\"x\"><PARAM id=\"FlushDepth\" value=\"0.9\">") },
        { "not XML at all", blobFromText ("hello") },
    };

    // Each case starts on a fresh processor with FlushDepth moved off its default, so a partial
    // restore would show up in the saved bytes.
    for (const auto& [name, blob] : cases)
    {
        auto processor = makeProcessor();
        setParameter (*processor, "FlushDepth", 0.25f);
        const auto before = saveState (*processor);
        restore (*processor, blob);
        EXPECT_EQ (saveState (*processor), before) << name;
    }

    auto processor = makeProcessor();
    // A null pointer with a nonzero size must be ignored; FlushDepth stays at its default of 0.5.
    processor->setStateInformation (nullptr, 100);
    EXPECT_FLOAT_EQ (getParameter (*processor, "FlushDepth"), 0.5f);
}

// A length field larger than the blob does not reject it: the restore reads the bytes that are
// actually present.
TEST (StateBlob, ALengthPastTheEndReadsWhatIsThere)
{
    auto blob = blobFromText ("<Other><PARAM id=\"FlushDepth\" value=\"0.9\"/></Other>");
    const juce::uint32 hugeLength = 0x7fffffff;
    // memcpy writes the host byte order, which matches the little-endian field only on
    // little-endian machines.
    std::memcpy (static_cast<char*> (blob.getData()) + 4, &hugeLength, 4);

    auto processor = makeProcessor();
    restore (*processor, blob);
    EXPECT_FLOAT_EQ (getParameter (*processor, "FlushDepth"), 0.9f);
}

// The root tag is not checked; the restored tree takes the blob's tag, and parameters the blob
// leaves out keep their current values instead of being reset.
TEST (StateBlob, AnyRootTagReplacesTheTreeAndMissingParametersKeepTheirValues)
{
    auto processor = makeProcessor();
    setParameter (*processor, "FlushGain", 6.0f);
    setParameter (*processor, "TimeRateSync", 1.0f);
    processor->getValueTreeState().state.setProperty ("presetName", "Old", nullptr);

    restore (*processor, blobFromText ("<Other><PARAM id=\"FlushDepth\" value=\"0.9\"/></Other>"));

    EXPECT_FLOAT_EQ (getParameter (*processor, "FlushDepth"), 0.9f);
    EXPECT_FLOAT_EQ (getParameter (*processor, "FlushGain"), 6.0f);
    EXPECT_FLOAT_EQ (getParameter (*processor, "TimeRateSync"), 1.0f);
    EXPECT_EQ (processor->getValueTreeState().state["presetName"].toString(), "") << "no presetName in the blob reads as empty";

    // The kept values are in the next save too, under the blob's own root tag.
    auto next = makeProcessor();
    restore (*next, saveState (*processor));
    EXPECT_FLOAT_EQ (getParameter (*next, "FlushGain"), 6.0f);
    EXPECT_FLOAT_EQ (getParameter (*next, "TimeRateSync"), 1.0f);
    // The next save writes the root tag the tree was given, here "Other" rather than "Vorn2".
    EXPECT_EQ (next->getValueTreeState().state.getType().toString(), "Other");
}

TEST (StateBlob, AChildWithoutValueGivesTheDefault)
{
    auto processor = makeProcessor();
    setParameter (*processor, "FlushRate", 12.0f);
    restore (*processor, blobFromText ("<Vorn2><PARAM id=\"FlushRate\"/></Vorn2>"));
    // A PARAM with no value attribute resets FlushRate from 12 to its default of 5 rather than
    // leaving it alone.
    EXPECT_FLOAT_EQ (getParameter (*processor, "FlushRate"), 5.0f);
}

TEST (StateBlob, NonFiniteValuesGiveTheDefault)
{
    // Each text is either not a finite number or outside float range (1e300), and each must give
    // the default of 20000 rather than a clamped or infinite value.
    for (auto* bad : { "nan", "inf", "-inf", "1e300", "-1e300" })
    {
        auto processor = makeProcessor();
        setParameter (*processor, "MidHighCrossoverFreq", 3000.0f);
        restore (*processor, blobFromText (juce::String ("<Vorn2><PARAM id=\"MidHighCrossoverFreq\" value=\"") + bad + "\"/></Vorn2>"));

        const auto value = getParameter (*processor, "MidHighCrossoverFreq");
        EXPECT_TRUE (std::isfinite (value)) << bad;
        EXPECT_FLOAT_EQ (value, 20000.0f) << bad;
    }
}

TEST (StateBlob, HostileTextIsNotAStateAndChangesNothing)
{
    // Each of these hung or crashed the framework's own XML parser.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "a processing instruction followed by text",
          blobFromText ("<Vorn2 presetName=\"p\"><?pi?>x<PARAM id=\"FlushDepth\" value=\"0.2\"/></Vorn2>") },
        { "nesting 40000 deep", blobFromText (juce::String::repeatedString ("<a>", 40000) + juce::String::repeatedString ("</a>", 40000)) },
        { "malformed UTF-8", blobFromBytes ("<Vorn2 presetName=\"\xf4\x90\"><PARAM id=\"FlushDepth\" value=\"0.2\"/></Vorn2>") },
        { "a 30-byte blob with a DOCTYPE", blobFromText ("<!DOCTYPE a [<!ENTITY") },
        { "an external DTD", blobFromText ("<!DOCTYPE Vorn2 SYSTEM \"/dev/zero\"><Vorn2 presetName=\"x\"/>") },
        { "an overlong UTF-8 element name",
          blobFromBytes ("<Vorn2 presetName=\"x\"><\xc0\xaf" "b/><PARAM id=\"FlushDepth\" value=\"0.2\"/></Vorn2>") },
    };

    for (const auto& [name, blob] : cases)
    {
        auto processor = makeProcessor();
        setParameter (*processor, "FlushDepth", 0.25f);
        processor->getValueTreeState().state.setProperty ("presetName", "Kept", nullptr);
        const auto before = saveState (*processor);
        restore (*processor, blob);
        // Each case is refused as a whole: not even the presetName or the one readable PARAM is
        // taken.
        EXPECT_EQ (saveState (*processor), before) << name;

        // The state saved next still reads back whole.
        auto next = makeProcessor();
        // A refused blob must also leave nothing behind that would damage a later save and
        // restore.
        restore (*next, saveState (*processor));
        EXPECT_EQ (next->getValueTreeState().state["presetName"].toString(), "Kept") << name;
        EXPECT_FLOAT_EQ (getParameter (*next, "FlushDepth"), 0.25f) << name;
    }
}

TEST (StateBlob, ARepeatedParameterKeepsItsLastValueAndTheNextSaveHoldsItOnce)
{
    struct Case
    {
        const char* first;
        const char* last;
        float expected;
    };

    // The last PARAM with an id wins, but a non-finite last value gives the default (20000), not
    // the earlier valid 1000.
    for (const auto& c : { Case { "1000", "nan", 20000.0f }, Case { "nan", "1000", 1000.0f }, Case { "1000", "2000", 2000.0f } })
    {
        auto processor = makeProcessor();
        restore (*processor, blobFromText (juce::String ("<Vorn2 presetName=\"d\"><PARAM id=\"MidHighCrossoverFreq\" value=\"") + c.first
                                           + "\"/><PARAM id=\"MidHighCrossoverFreq\" value=\"" + c.last + "\"/></Vorn2>"));
        EXPECT_FLOAT_EQ (getParameter (*processor, "MidHighCrossoverFreq"), c.expected) << c.first << ", " << c.last;

        // The duplicate must not survive into the tree: the next save holds exactly one child for
        // the id.
        const auto saved = saveState (*processor);
        const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (saved.getData()) + 8));
        auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        int children = 0;
        for (auto* child : xml->getChildIterator())
            children += child->getStringAttribute ("id") == "MidHighCrossoverFreq" ? 1 : 0;
        EXPECT_EQ (children, 1) << text;

        // The sound stays finite.
        processor->prepareToPlay (48000.0, 256);
        // A sine and a cosine over 256 samples give both channels non-silent input for one
        // processBlock call at 48 kHz.
        juce::AudioBuffer<float> buffer (2, 256);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, std::sin ((float) i * 0.1f)), buffer.setSample (1, i, std::cos ((float) i * 0.1f));
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << c.first << ", " << c.last;
    }
}

// The value must be a decimal number, with surrounding spaces allowed; hex floats, commas, empty
// and non-numeric text give FlushRate's default of 5.
TEST (StateBlob, ValuesAreReadAsStrictNumbers)
{
    const std::pair<const char*, float> cases[] = {
        { "12.5", 12.5f },
        { " 7.5 ", 7.5f },
        { "1.25e1", 12.5f },
        { "1e99999999999999999999", 5.0f },   // out of every range: the default
        { "-1e-99999999999", 0.01f },         // a tiny number: the range start
        { "0x1p3", 5.0f },
        { "abc", 5.0f },
        { "", 5.0f },
        { "12,5", 5.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        auto processor = makeProcessor();
        setParameter (*processor, "FlushRate", 9.0f);
        restore (*processor, blobFromText (juce::String ("<Vorn2><PARAM id=\"FlushRate\" value=\"") + text + "\"/></Vorn2>"));
        EXPECT_FLOAT_EQ (getParameter (*processor, "FlushRate"), expected) << text;
    }
}

// Saves run on this thread while restores alternate between blobs A (0.9, 9) and B (0.1, 1) on
// another; a torn save would mix values from the two pairs.
TEST (StateBlob, ConcurrentSavesAndRestoresNeverSeeHalfAState)
{
    auto source = makeProcessor();
    auto processor = makeProcessor();
    setParameter (*source, "FlushDepth", 0.9f);
    setParameter (*source, "FlushRate", 9.0f);
    const auto blobA = saveState (*source);
    setParameter (*source, "FlushDepth", 0.1f);
    setParameter (*source, "FlushRate", 1.0f);
    const auto blobB = saveState (*source);

    std::atomic<bool> stop { false };
    std::thread restorer ([&]
    {
        for (int i = 0; i < 200; ++i)
            restore (*processor, (i % 2) == 0 ? blobA : blobB);
        stop = true;
    });

    int saves = 0;
    // The first save can run before the first restore, so the default pair (0.5, 5) is also
    // accepted.
    while (! stop)
    {
        const auto saved = saveState (*processor);
        // Parsing with the framework's getXmlFromBinary checks that each save made during the
        // restores still has a readable header and text.
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_NE (xml, nullptr);
        const auto depth = static_cast<float> (xml->getChildByAttribute ("id", "FlushDepth")->getDoubleAttribute ("value"));
        const auto rate = static_cast<float> (xml->getChildByAttribute ("id", "FlushRate")->getDoubleAttribute ("value"));
        auto near = [] (float a, float b) { return std::abs (a - b) < 1.0e-4f; };
        EXPECT_TRUE ((near (depth, 0.9f) && near (rate, 9.0f)) || (near (depth, 0.1f) && near (rate, 1.0f))
                     || (near (depth, 0.5f) && near (rate, 5.0f)))
            << depth << " " << rate;
        ++saves;
    }
    restorer.join();
    EXPECT_GT (saves, 0);
}

// Only mono in to mono out and stereo in to stereo out are accepted; mismatched, surround and
// disabled buses are refused.
TEST (BusLayouts, MonoAndStereoInEqualOutOnly)
{
    auto processor = makeProcessor();
    using Set = juce::AudioChannelSet;

    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// Fixed answers: no MIDI, no tail, a single unnamed program and two channels each way in the
// default layout.
TEST (Processor, SimpleAnswers)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getName(), "Vorn2");
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "");
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

// What a restore accepts must save into a state that the restore accepts again: the reader's limits
// are counted on the state as it will be kept and saved (every parameter present, with
// "presetName"), not on the text as it came in.
TEST (StateBlob, AStateIsTakenOnlyWhenItsSaveReadsBackAndThenRoundTripsToTheSameBytes)
{
    // elements(others) gives one root, one PARAM and the given number of empty x elements; for
    // example, 1022 gives 1024 elements, and adding the 16 missing parameters makes 1040, which
    // must be refused.
    const auto elements = [] (int others)
    {
        return "<Vorn2 presetName=\"n\"><PARAM id=\"FlushDepth\" value=\"0.7\"/>" + juce::String::repeatedString ("<x/>", others)
             + "</Vorn2>";
    };
    // Numbered attributes on the root; 15 of them plus the presetName the store adds make 16 and
    // are taken, while 16 plus presetName make 17 and are refused.
    const auto rootAttributes = [] (int count)
    {
        juce::String text ("<Vorn2");
        for (int i = 0; i < count; ++i)
            text << " a" << i << "=\"" << i << "\"";
        return text + "><PARAM id=\"FlushDepth\" value=\"0.7\"/></Vorn2>";
    };
    // The name is quoted with apostrophes so that it can hold raw double quotes; each one saves as
    // six bytes, so 170000 grow to 1020000 bytes (taken) and 200000 to 1200000 (refused).
    const auto quotedName = [] (int quotes)
    {
        return "<Vorn2 presetName='" + juce::String::repeatedString ("\"", quotes) + "'><PARAM id=\"FlushDepth\" value=\"0.7\"/></Vorn2>";
    };

    struct Case
    {
        const char* what;
        juce::String text;
        bool taken;
    };

    // Completion adds the 16 missing parameters; the store adds "presetName"; quotes are saved as
    // "&quot;", six bytes each.
    const Case cases[] = {
        { "1024 elements, one of them a parameter", elements (1022), false },
        { "1008 elements, 1024 once completed", elements (1006), true },
        { "16 root attributes without presetName", rootAttributes (16), false },
        { "15 root attributes without presetName", rootAttributes (15), true },
        { "a presetName of 200000 quotes", quotedName (200000), false },
        { "a presetName of 170000 quotes", quotedName (170000), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = makeProcessor();
        setParameter (*processor, "FlushDepth", 0.3f);
        const auto before = saveState (*processor);

        // The limits are applied to the state as it would be kept after completion, so the same
        // text size can be taken or refused depending on what completion adds.
        restore (*processor, blobFromText (c.text));

        if (! c.taken)
        {
            EXPECT_EQ (saveState (*processor), before) << "a state that would save unreadably changes nothing";
            continue;
        }

        EXPECT_FLOAT_EQ (getParameter (*processor, "FlushDepth"), 0.7f);
        const auto saved = saveState (*processor);

        auto next = makeProcessor();
        restore (*next, saved);

        // Comparing the normalised values of every parameter, not just FlushDepth, checks that
        // completion filled in the others the same way on both processors.
        for (auto* p : processor->getParameters())
            EXPECT_EQ (p->getValue(), next->getParameters()[p->getParameterIndex()]->getValue()) << p->getName (100);

        EXPECT_EQ (next->getValueTreeState().state["presetName"], processor->getValueTreeState().state["presetName"]);
        // A second save must be byte-identical, so nothing in a taken state changes between one
        // restore and the next.
        EXPECT_EQ (saveState (*next), saved);
    }
}
