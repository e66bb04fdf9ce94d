// State through VST3: saved by one instance and restored into another with the same values and audio;
// a state from `vorn2 render --state-out` (its 'juce' chunk) restores with the values it was saved with;
// a hostile state, however the host's stream hands it over, is refused cleanly and changes nothing.
#include "Vst3TestSupport.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

using namespace vorn2;

namespace
{
const std::map<std::string, float> oddSettings {
    { "FlushDepth", 0.31f }, { "FlushRate", 0.77f }, { "CompOn", 1.0f }, { "FlushSyncOn", 1.0f }, { "TimeRateSync", 0.25f },
    { "LowMidCrossoverFreq", 0.2f }, { "FlushAtackBias", 0.9f }, { "FlushGain", 0.45f } };

std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : vst3test::ownParameters (plugin))
        values.push_back (parameter->getValue());
    return values;
}

/** Runs a block, so that what the host set has reached the component. */
void runOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (block, midi);
}

/** The chunk of the given type from a `vorn2 render --state-out` file: "V2ST", a count, then per chunk
    its type, size (32-bit little-endian) and bytes. */
juce::MemoryBlock chunkOf (const juce::MemoryBlock& file, juce::uint32 wantedType)
{
    const auto* bytes = static_cast<const char*> (file.getData());
    if (file.getSize() < 8 || std::memcmp (bytes, "V2ST", 4) != 0)
        return {};
    const auto count = juce::ByteOrder::littleEndianInt (bytes + 4);
    size_t at = 8;
    for (juce::uint32 i = 0; i < count && at + 8 <= file.getSize(); ++i)
    {
        const auto type = juce::ByteOrder::littleEndianInt (bytes + at);
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (bytes + at + 4);
        if (size > file.getSize() - at - 8)
            return {};
        if (type == wantedType)
            return { bytes + at + 8, size };
        at += 8 + size;
    }
    return {};
}
} // namespace

TEST (Vst3State, SavedByOneInstanceRestoresIntoAnotherWithTheSameValuesAndAudio)
{
    auto first = vst3test::loadPlugin();
    ASSERT_NE (first, nullptr);
    vst3test::setThroughHost (*first, oddSettings);
    runOneBlock (*first);
    const auto saved = vst3host::saveState (*first);

    auto second = vst3test::loadPlugin();
    ASSERT_NE (second, nullptr);
    ASSERT_NE (valuesOf (*second), valuesOf (*first));
    vst3host::restoreState (*second, saved);
    EXPECT_EQ (vst3host::componentState (*second), vst3host::componentState (*first));

    // The values the plug-in holds: those the processor takes for the settings (a value between two
    // steps of a range lands on a step).
    auto withSettings = vst3test::makeDirect (2, 48000.0, 512, oddSettings);
    std::vector<float> expected;
    for (auto* parameter : withSettings->getParameters())
        expected.push_back (parameter->getValue());
    EXPECT_EQ (valuesOf (*second), expected);

    // Fresh instances with the two states sound the same.
    const auto input = vst3test::makeSignal (2, 48000, 48000.0);
    auto a = vst3test::loadPlugin(), b = vst3test::loadPlugin();
    ASSERT_TRUE (a != nullptr && b != nullptr);
    vst3host::restoreState (*a, saved);
    vst3host::restoreState (*b, vst3host::saveState (*second));
    const auto fromA = vst3test::render (*a, input, 512);
    vst3test::expectIdentical (vst3test::render (*b, input, 512), fromA);

    // And as the processor with those settings does.
    auto direct = vst3test::makeDirect (2, 48000.0, 512, oddSettings);
    vst3test::expectIdentical (vst3test::render (*direct, input, 512), fromA);
}

TEST (Vst3State, TheStateOfVorn2RenderRestoresWithTheValuesItWasSavedWith)
{
    juce::TemporaryFile stateFile (".bin");
    const auto command = juce::String (VORN2_EXE).quoted ('\'')
                         + " render --seconds 0.1 --out /dev/null --set FlushDepth=0.8 --set TimeRateSync=1/2 --set CompOn=on"
                           " --set FlushGain=-3.5 --set LowMidCrossoverFreq=333 --state-out "
                         + stateFile.getFile().getFullPathName().quoted ('\'') + " > /dev/null 2>&1";
    ASSERT_EQ (std::system (command.toRawUTF8()), 0) << command;

    juce::MemoryBlock file;
    ASSERT_TRUE (stateFile.getFile().loadFileAsData (file));
    const auto chunk = chunkOf (file, 0x6A756365u);   // 'juce'
    ASSERT_GT (chunk.getSize(), 8u);

    auto plugin = vst3test::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    vst3host::restoreComponentState (*plugin, chunk);

    std::map<juce::String, juce::String> texts;
    for (auto* parameter : vst3test::ownParameters (*plugin))
        texts[parameter->getName (100)] = parameter->getCurrentValueAsText();

    // The same chunk into the processor itself gives the values the host now shows.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto hosted = vst3test::ownParameters (*plugin);
    for (int i = 0; i < hosted.size(); ++i)
        EXPECT_EQ (hosted[i]->getValue(), processor->getParameters()[i]->getValue()) << hosted[i]->getName (100);

    auto* depth = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[3]);
    ASSERT_NE (depth, nullptr);
    ASSERT_EQ (depth->paramID, "FlushDepth");
    EXPECT_NEAR (depth->convertFrom0to1 (hosted[3]->getValue()), 0.8, 1e-6);
    bool sawDivision = false, sawGain = false;
    for (auto* parameter : hosted)
    {
        sawDivision = sawDivision || parameter->getCurrentValueAsText() == "1/2";
        sawGain = sawGain || parameter->getCurrentValueAsText().getDoubleValue() == -3.5;
    }
    EXPECT_TRUE (sawDivision);
    EXPECT_TRUE (sawGain);
}

namespace
{
/** A saved component state with its claimed sizes replaced or cut, and what a host could hand over. */
struct HostileCase
{
    const char* what;
    bool takenAsTheGoodState;   // only a size the reader bounds, or only the client's own record, was spoiled
    std::function<juce::MemoryBlock (const juce::MemoryBlock& good)> make;
};

juce::MemoryBlock withUint64At (juce::MemoryBlock bytes, size_t fromEnd, juce::uint64 value)
{
    std::memcpy (static_cast<char*> (bytes.getData()) + bytes.getSize() - fromEnd, &value, sizeof (value));
    return bytes;
}

juce::MemoryBlock withUint32At (juce::MemoryBlock bytes, size_t at, juce::uint32 value)
{
    std::memcpy (static_cast<char*> (bytes.getData()) + at, &value, sizeof (value));
    return bytes;
}

const size_t markBytes = std::strlen ("JUCEPrivateData");

const HostileCase hostileCases[] = {
    { "garbage", false, [] (const juce::MemoryBlock&) { juce::MemoryBlock b (3000); juce::Random r (7); r.fillBitsRandomly (b.getData(), b.getSize()); return b; } },
    { "one byte", false, [] (const juce::MemoryBlock&) { return juce::MemoryBlock ("V", 1); } },
    { "only the mark", false, [] (const juce::MemoryBlock&) { return juce::MemoryBlock ("JUCEPrivateData", markBytes); } },
    { "the mark after a size and nothing else", false, [] (const juce::MemoryBlock&) {
          juce::MemoryOutputStream out; out.writeInt64 (0); out << "JUCEPrivateData"; return out.getMemoryBlock(); } },
    { "truncated in the text", false, [] (const juce::MemoryBlock& good) { return juce::MemoryBlock (good.getData(), good.getSize() / 2); } },
    { "truncated in the header", false, [] (const juce::MemoryBlock& good) { return juce::MemoryBlock (good.getData(), 6); } },
    { "private data larger than the state", false, [] (const juce::MemoryBlock& good) {
          return withUint64At (good, markBytes + 8, (juce::uint64) good.getSize()); } },
    { "private data of the largest size", false, [] (const juce::MemoryBlock& good) {
          return withUint64At (good, markBytes + 8, std::numeric_limits<juce::uint64>::max()); } },
    { "private data one byte past the start", false, [] (const juce::MemoryBlock& good) {
          return withUint64At (good, markBytes + 8, (juce::uint64) (good.getSize() - markBytes - 15)); } },
    { "text length of 2 GiB", true, [] (const juce::MemoryBlock& good) { return withUint32At (good, 4, 0x7fffffffu); } },
    { "negative text length", false, [] (const juce::MemoryBlock& good) { return withUint32At (good, 4, 0x80000000u); } },
    { "private data claiming 2^31 properties", true, [] (const juce::MemoryBlock& good) {
          // The value tree's property count, just after its type name.
          const auto* bytes = static_cast<const char*> (good.getData());
          const auto* type = std::search (bytes, bytes + good.getSize(), "JUCEPrivateData\0", "JUCEPrivateData\0" + markBytes + 1);
          const auto at = (size_t) (type - bytes) + markBytes + 1;
          const unsigned char huge[] = { 4, 0xff, 0xff, 0xff, 0x7f };
          juce::MemoryOutputStream out;
          out.write (bytes, at);
          out.write (huge, sizeof (huge));
          out.write (bytes + at + 2, good.getSize() - at - 2);
          return out.getMemoryBlock(); } },
};
} // namespace

TEST (Vst3State, AHostileStateIsRefusedCleanlyWhateverTheStreamAndChangesNothing)
{
    auto plugin = vst3test::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    vst3test::setThroughHost (*plugin, oddSettings);
    runOneBlock (*plugin);
    const auto good = vst3host::componentState (*plugin);
    ASSERT_GT (good.getSize(), 100u);
    ASSERT_EQ (std::memcmp (static_cast<const char*> (good.getData()) + good.getSize() - markBytes, "JUCEPrivateData", markBytes), 0);

    // What a hostile state must not change: restore a fresh instance with defaults first, so a state
    // that is taken shows up as a change.
    auto fresh = vst3test::loadPlugin();
    ASSERT_NE (fresh, nullptr);
    const auto defaults = vst3host::componentState (*fresh);

    for (const auto& hostile : hostileCases)
        for (const auto stream : { vst3host::Stream::wholeAtOnce, vst3host::Stream::inPieces, vst3host::Stream::unknownSize,
                                   vst3host::Stream::claimsHuge })
        {
            SCOPED_TRACE (std::string (hostile.what) + ", stream kind " + std::to_string ((int) stream));
            const auto bytes = hostile.make (good);
            vst3host::setComponentState (*fresh, bytes.getData(), bytes.getSize(), stream);
            EXPECT_EQ (vst3host::componentState (*fresh), hostile.takenAsTheGoodState ? good : defaults);
            ASSERT_TRUE (vst3host::setComponentState (*fresh, defaults.getData(), defaults.getSize(), vst3host::Stream::wholeAtOnce));
            ASSERT_EQ (vst3host::componentState (*fresh), defaults);
        }

    // The good state itself is taken, through every kind of stream.
    for (const auto stream : { vst3host::Stream::wholeAtOnce, vst3host::Stream::inPieces, vst3host::Stream::unknownSize,
                               vst3host::Stream::claimsHuge })
    {
        auto other = vst3test::loadPlugin();
        ASSERT_NE (other, nullptr);
        EXPECT_TRUE (vst3host::setComponentState (*other, good.getData(), good.getSize(), stream));
        EXPECT_EQ (vst3host::componentState (*other), good) << (int) stream;
    }
}

TEST (Vst3State, TheHostBypassIsKeptInTheStateAndABadBypassRecordReadsAsNotBypassed)
{
    auto plugin = vst3test::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
    runOneBlock (*plugin);
    const auto bypassed = vst3host::componentState (*plugin);

    auto other = vst3test::loadPlugin();
    ASSERT_NE (other, nullptr);
    vst3host::restoreComponentState (*other, bypassed);
    EXPECT_EQ (other->getBypassParameter()->getValue(), 1.0f);

    // The bypass value's type marker replaced by an integer's: not a bypass record the client wrote.
    auto bad = bypassed;
    auto* bytes = static_cast<char*> (bad.getData());
    const auto* name = std::search (bytes, bytes + bad.getSize(), "Bypass\0", "Bypass\0" + 7);
    ASSERT_NE (name, bytes + bad.getSize());
    auto* marker = const_cast<char*> (name) + 7 + 2;
    ASSERT_EQ (*marker, 2);   // true
    *marker = 1;
    auto third = vst3test::loadPlugin();
    ASSERT_NE (third, nullptr);
    vst3host::restoreComponentState (*third, bad);
    EXPECT_EQ (third->getBypassParameter()->getValue(), 0.0f);
    EXPECT_EQ (valuesOf (*third), valuesOf (*plugin));
}
