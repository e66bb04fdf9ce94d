// Vorn2.lv2's state as LV2 hosts keep it: saved with lilv and restored into a fresh instance, the same
// sound to the bit; a state saved by `vorn2 render` (the module's 'juce' chunk) restores in LV2 and an LV2
// state in the module, with the same values; a damaged or hostile state changes nothing. All of it for
// both of the bundle's plug-ins, stereo and mono, whose states are one format: a state saved by one
// restores in the other.
#include "LV2TestSupport.h"

#include <map>

namespace vorn2::test
{
namespace
{
constexpr uint32_t processorChunkType = 0x6A756365;   // 'juce'
const std::string stateKey = std::string (VORN2_LV2_URI) + ":StateString";
const std::string stringType = "http://lv2plug.in/ns/ext/atom#String";

const std::vector<Setting> oddSettings {
    { "FlushSyncOn", "off", 0.0f }, { "FlushRate", "3.3", 3.3f }, { "FlushDepth", "0.71", 0.71f },
    { "FlushReleaseBias", "1.61", 1.61f }, { "LowMidCrossoverFreq", "240", 240.0f },
    { "MidHighCrossoverFreq", "4100", 4100.0f }, { "CompOn", "on", 1.0f }, { "FlushComp", "9.5", 9.5f },
    { "FlushGain", "1.5", 1.5f }, { "TimeRateSync", "1/8", 2.0f },
};

/** The state file of `vorn2 render --state-out/--state-in`: "V2ST", a count, then type, size, bytes. */
std::vector<uint8_t> stateFile (const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks)
{
    std::vector<uint8_t> bytes { 'V', '2', 'S', 'T' };
    const auto put = [&] (uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back ((uint8_t) (v >> (8 * i))); };
    put ((uint32_t) chunks.size());
    for (const auto& [type, data] : chunks)
    {
        put (type);
        put ((uint32_t) data.size());
        bytes.insert (bytes.end(), data.begin(), data.end());
    }
    return bytes;
}

std::vector<uint8_t> processorChunkOf (const juce::MemoryBlock& file)
{
    const auto* b = static_cast<const uint8_t*> (file.getData());
    const auto get = [&] (size_t at) { return (uint32_t) b[at] | (uint32_t) b[at + 1] << 8 | (uint32_t) b[at + 2] << 16 | (uint32_t) b[at + 3] << 24; };
    if (file.getSize() < 8 || std::memcmp (b, "V2ST", 4) != 0)
        return {};
    size_t at = 8;
    for (uint32_t i = 0, n = get (4); i < n && at + 8 <= file.getSize(); ++i)
    {
        const auto type = get (at), size = get (at + 4);
        at += 8;
        if (at + size > file.getSize())
            return {};
        if (type == processorChunkType)
            return std::vector<uint8_t> (b + at, b + at + size);
        at += size;
    }
    return {};
}

/** The parameter values and preset name in a processor state (its 8-byte header, then XML). */
std::map<juce::String, juce::String> valuesIn (const std::vector<uint8_t>& state)
{
    std::map<juce::String, juce::String> values;
    if (state.size() <= 8)
        return values;
    const auto xml = juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (state.data()) + 8, (int) state.size() - 8));
    if (xml == nullptr)
        return values;
    values["presetName"] = xml->getStringAttribute ("presetName");
    for (auto* child : xml->getChildIterator())
        if (child->hasAttribute ("id"))
            values[child->getStringAttribute ("id")] = child->getStringAttribute ("value");
    return values;
}

/** A state test, for the plug-in the test is given (stereo or mono). */
struct LV2State : LV2Test, ::testing::WithParamInterface<BundlePlugin>
{
    static constexpr int frames = 9600;
    static constexpr int block = 256;
    Signal input;

    const BundlePlugin& plugin() const override { return GetParam(); }

    void SetUp() override
    {
        LV2Test::SetUp();
        input = makeTestSignal (sampleRate, frames, (size_t) plugin().channels);
    }

    std::unique_ptr<lv2host::Instance> fresh()
    {
        auto instance = std::make_unique<lv2host::Instance> (*world, sampleRate, block);
        EXPECT_TRUE (instance->ok());
        return instance;
    }

    static void apply (lv2host::Instance& instance, const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
            instance.setParameter (s.id, s.value);
    }

    /** The processor's state as the instance stores it (decoded from its state text). */
    static std::vector<uint8_t> processorStateOf (lv2host::Instance& instance)
    {
        const auto properties = instance.storeProperties();
        const auto found = properties.find (stateKey);
        if (found == properties.end() || found->second.first != stringType)
            return {};
        const auto& text = found->second.second;
        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (juce::String::fromUTF8 (reinterpret_cast<const char*> (text.data()), (int) std::strlen (reinterpret_cast<const char*> (text.data())))))
            return {};
        return std::vector<uint8_t> (static_cast<const uint8_t*> (block.getData()), static_cast<const uint8_t*> (block.getData()) + block.getSize());
    }

    static std::string stateTextFor (const std::vector<uint8_t>& processorState)
    {
        return juce::MemoryBlock (processorState.data(), processorState.size()).toBase64Encoding().toStdString();
    }
};
} // namespace

TEST_P (LV2State, SavedWithLilvAndRestoredIntoAFreshInstanceSoundsTheSameToTheBit)
{
    // The state is saved after some audio has run, as a host saves a project while it plays.
    auto original = fresh();
    apply (*original, oddSettings);
    original->processAll (input, block);
    const auto turtle = original->saveState();
    ASSERT_FALSE (turtle.empty());
    EXPECT_NE (turtle.find (stateKey), std::string::npos) << turtle;

    auto restored = fresh();
    ASSERT_TRUE (restored->restoreState (turtle));
    auto direct = fresh();
    apply (*direct, oddSettings);
    auto untouched = fresh();

    const auto restoredOut = restored->processAll (input, block);
    EXPECT_SAME_AUDIO (restoredOut, direct->processAll (input, block));
    EXPECT_NE (firstDifference (restoredOut, untouched->processAll (input, block)).second, -1) << "the state changed nothing";

    // And the restored instance saves the same values again.
    EXPECT_EQ (valuesIn (processorStateOf (*restored)), valuesIn (processorStateOf (*original)));
}

TEST_P (LV2State, TheModulesProcessorChunkRestoresInLV2AndAnLV2StateInTheModule)
{
    ASSERT_TRUE (writeWav (dir.getChildFile ("in.wav"), input, sampleRate));
    juce::StringArray settings;
    for (const auto& s : oddSettings)
        settings.addArray ({ "--set", juce::String (s.id) + "=" + s.text });

    // Module -> LV2: the 'juce' chunk of `render --state-out`, as the LV2 state text.
    {
        auto args = juce::StringArray { "render", "--seconds", "0.01", "--out", "scratch.wav", "--state-out", "module.state" };
        args.addArray (settings);
        const auto saved = runVorn2 (args, dir);
        ASSERT_EQ (saved.exitCode, 0) << saved.output;
    }
    juce::MemoryBlock moduleFile;
    ASSERT_TRUE (dir.getChildFile ("module.state").loadFileAsData (moduleFile));
    const auto moduleChunk = processorChunkOf (moduleFile);
    ASSERT_FALSE (moduleChunk.empty());

    auto instance = fresh();
    const auto text = stateTextFor (moduleChunk);
    ASSERT_EQ (instance->restoreProperty (stateKey, stringType, text.c_str(), text.size() + 1), LV2_STATE_SUCCESS);
    EXPECT_EQ (valuesIn (processorStateOf (*instance)), valuesIn (moduleChunk));

    // The same sound as the module rendering with that state.
    const auto rendered = runVorn2 ({ "render", "--in", "in.wav", "--out", "module.wav", "--block", juce::String (block),
                                      "--state-in", "module.state" }, dir);
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    EXPECT_SAME_AUDIO (instance->processAll (input, block), readWav (dir.getChildFile ("module.wav")));

    // LV2 -> module: an LV2 instance's state as the 'juce' chunk of a state file.
    auto lv2 = fresh();
    const std::vector<Setting> others { { "FlushDepth", "0.33", 0.33f }, { "TimeRateSync", "1/2", 4.0f },
                                        { "FlushAtackAngleStart", "0.27", 0.27f }, { "FlushGain", "-4.2", -4.2f } };
    apply (*lv2, others);
    const auto lv2Out = lv2->processAll (input, block);
    const auto lv2State = processorStateOf (*lv2);
    ASSERT_FALSE (lv2State.empty());
    const auto file = stateFile ({ { processorChunkType, lv2State } });
    ASSERT_TRUE (dir.getChildFile ("lv2.state").replaceWithData (file.data(), file.size()));

    // (The LV2 instance had no transport: the module renders with its transport stopped.)
    const auto restored = runVorn2 ({ "render", "--in", "in.wav", "--out", "from-lv2.wav", "--block", juce::String (block),
                                      "--state-in", "lv2.state", "--state-out", "after.state", "--stopped" }, dir);
    ASSERT_EQ (restored.exitCode, 0) << restored.output;
    EXPECT_FALSE (restored.output.contains ("warning")) << restored.output;
    juce::MemoryBlock after;
    ASSERT_TRUE (dir.getChildFile ("after.state").loadFileAsData (after));
    const auto values = valuesIn (processorChunkOf (after));
    EXPECT_EQ (values, valuesIn (lv2State));
    EXPECT_EQ (values.at ("TimeRateSync").getDoubleValue(), 4.0);
    EXPECT_SAME_AUDIO (readWav (dir.getChildFile ("from-lv2.wav")), lv2Out);
}

TEST_P (LV2State, ADamagedOrHostileStateChangesNothing)
{
    // A good state of other settings, to damage.
    auto source = fresh();
    apply (*source, oddSettings);
    source->processAll (input, block);
    const auto good = stateTextFor (processorStateOf (*source));
    ASSERT_GT (good.size(), 100u);

    auto reference = fresh();
    const auto defaultsOut = reference->processAll (input, block);
    const auto defaults = valuesIn (processorStateOf (*reference));
    ASSERT_FALSE (defaults.empty());

    juce::Random random (91);
    std::string noise (4000, ' ');
    for (auto& ch : noise)
        ch = (char) random.nextInt (256);
    std::vector<uint8_t> garbageState (600);
    for (auto& b : garbageState)
        b = (uint8_t) random.nextInt (256);
    const auto garbageInside = stateTextFor (garbageState);   // well encoded, not a state
    const auto hugeLength = "4000000000." + good.substr (good.find ('.') + 1);

    struct Case
    {
        std::string what, type, text;
        bool refusedByTheWrapper;   // false: the processor's reader refuses it, with any answer
    };
    const Case cases[] = {
        { "noise", stringType, noise, true },
        { "cut in half", stringType, good.substr (0, good.size() / 2), true },
        { "cut by one character", stringType, good.substr (0, good.size() - 1), true },
        { "an empty text", stringType, "", true },
        { "a negative length", stringType, "-1." + good.substr (good.find ('.') + 1), true },
        { "a huge length", stringType, hugeLength, true },
        { "a length beyond the integers", stringType, "99999999999999999999999." + good.substr (good.find ('.') + 1), true },
        { "a text of 3 MB", stringType, "2359296." + std::string (3145728, 'A'), true },
        { "a character outside the alphabet", stringType, good.substr (0, good.size() - 3) + "*" + good.substr (good.size() - 2), true },
        { "the wrong type", "http://lv2plug.in/ns/ext/atom#Chunk", good, true },
        { "well encoded noise", stringType, garbageInside, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instance = fresh();
        const auto status = instance->restoreProperty (stateKey, c.type, c.text.c_str(), c.text.size() + 1);
        if (c.refusedByTheWrapper)
            EXPECT_NE (status, LV2_STATE_SUCCESS);
        EXPECT_EQ (valuesIn (processorStateOf (*instance)), defaults);
        EXPECT_SAME_AUDIO (instance->processAll (input, block), defaultsOut);
    }

    // The good text itself is taken, so the cases above fail for what was done to it.
    auto instance = fresh();
    EXPECT_EQ (instance->restoreProperty (stateKey, stringType, good.c_str(), good.size() + 1), LV2_STATE_SUCCESS);
    EXPECT_NE (valuesIn (processorStateOf (*instance)), defaults);

    // A Turtle state that lilv cannot read restores nothing.
    auto fromTurtle = fresh();
    EXPECT_FALSE (fromTurtle->restoreState ("@prefix x: <broken"));
    EXPECT_EQ (valuesIn (processorStateOf (*fromTurtle)), defaults);
}
TEST_P (LV2State, AStateSavedByTheOtherPluginRestoresWithItsValues)
{
    // The other plug-in of the bundle (mono for stereo, stereo for mono) saves a state with lilv, as a
    // host saves a project; this one restores it and sounds as if the settings had been made in it.
    const auto& other = plugin().channels == 2 ? monoPlugin : stereoPlugin;
    lv2host::World otherWorld (VORN2_LV2_BUNDLE, other.uri, VORN2_LV2_URI);
    ASSERT_TRUE (otherWorld.ok());
    lv2host::Instance saver (otherWorld, sampleRate, block);
    ASSERT_TRUE (saver.ok());
    ASSERT_EQ (saver.inputs(), other.channels);
    apply (saver, oddSettings);
    saver.processAll (makeTestSignal (sampleRate, frames, (size_t) other.channels), block);
    const auto turtle = saver.saveState();
    ASSERT_FALSE (turtle.empty());

    auto restored = fresh();
    ASSERT_TRUE (restored->restoreState (turtle));
    EXPECT_EQ (valuesIn (processorStateOf (*restored)), valuesIn (processorStateOf (saver)));

    auto direct = fresh();
    apply (*direct, oddSettings);
    auto untouched = fresh();
    const auto restoredOut = restored->processAll (input, block);
    EXPECT_SAME_AUDIO (restoredOut, direct->processAll (input, block));
    EXPECT_NE (firstDifference (restoredOut, untouched->processAll (input, block)).second, -1) << "the state changed nothing";

    // And back: what this one saves restores in the other with the same values.
    const auto back = restored->saveState();
    lv2host::Instance again (otherWorld, sampleRate, block);
    ASSERT_TRUE (again.restoreState (back));
    EXPECT_EQ (valuesIn (processorStateOf (again)), valuesIn (processorStateOf (saver)));
}

INSTANTIATE_TEST_SUITE_P (Plugins, LV2State, ::testing::Values (stereoPlugin, monoPlugin),
                          [] (const ::testing::TestParamInfo<BundlePlugin>& plugin) { return std::string (plugin.param.name); });
} // namespace vorn2::test
