// Audio through Vorn2.vst3 equals audio through the processor driven directly, to the bit, with a host
// transport at 120 BPM playing (the pump synced to it), in mono and stereo and at several block lengths,
// and equals `vorn2 render` (the AAX module through our AAX test host) for the same input, settings and
// transport; the host bypass passes the signal untouched; the plug-in reports no latency.
#include "RenderedAudio.h"
#include "Vst3TestSupport.h"

using namespace vorn2;

namespace
{
// Every stage in use: the pump on and synced to the tempo, the compressor on, the bands split.
const std::map<std::string, float> busySettings {
    { "FlushOn", 1.0f }, { "CompOn", 1.0f }, { "FlushSyncOn", 1.0f }, { "FlushDepth", 0.8f }, { "FlushComp", 0.3f },
    { "LowMidCrossoverFreq", 0.3f }, { "MidHighCrossoverFreq", 0.7f }, { "FlushGain", 0.6f }, { "TimeRateSync", 0.375f } };

struct AudioCase { int channels; int blockSize; };

class Vst3Audio : public testing::TestWithParam<AudioCase> {};
} // namespace

TEST_P (Vst3Audio, EqualsTheProcessorsToTheBitWithTheTransportPlaying)
{
    const auto [channels, blockSize] = GetParam();
    const double sampleRate = 48000.0;
    // Long enough for several pump cycles (a quarter note is half a second at 120 BPM).
    const auto input = vst3test::makeSignal (channels, blockSize == 1 ? 48000 + 77 : 2 * 48000 + 77, sampleRate);

    auto plugin = vst3test::loadPlugin (channels, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), channels);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), channels);
    vst3test::setThroughHost (*plugin, busySettings);
    const auto throughVst3 = vst3test::render (*plugin, input, blockSize, sampleRate);
    plugin->releaseResources();

    auto direct = vst3test::makeDirect (channels, sampleRate, blockSize, busySettings);
    const auto expected = vst3test::render (*direct, input, blockSize, sampleRate);

    vst3test::expectIdentical (throughVst3, expected);
    // The comparison means something only if the signal was changed.
    EXPECT_GT (vst3test::largestDifference (expected, input), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereoAtSeveralBlockLengths, Vst3Audio,
                          testing::Values (AudioCase { 2, 1 }, AudioCase { 1, 64 }, AudioCase { 2, 64 }, AudioCase { 1, 512 },
                                           AudioCase { 2, 512 }, AudioCase { 2, 4096 }),
                          [] (const auto& testInfo) { return std::to_string (testInfo.param.channels) + "ch_block" + std::to_string (testInfo.param.blockSize); });

namespace
{
/** Settings as a VST3 host sends them: each value normalised by the parameter's own conversion, as
    `vorn2 render` does for the AAX host. */
std::map<std::string, float> normalised (const std::vector<test::Setting>& settings)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    std::map<std::string, float> values;
    for (const auto& setting : settings)
        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == juce::String (setting.id))
                values[setting.id] = ranged->convertTo0to1 (setting.value);
    EXPECT_EQ (values.size(), settings.size());
    return values;
}

using Vst3AgainstRender = test::Vorn2CommandTest;
} // namespace

TEST_F (Vst3AgainstRender, EqualsTheRenderToTheBitAtEveryBlockLength)
{
    constexpr double sampleRate = 48000.0;
    const auto input = test::makeTestSignal (sampleRate, 16800);   // most of a quarter-note pump cycle
    ASSERT_TRUE (test::writeWav (dir.getChildFile ("in.wav"), input, sampleRate));

    struct Case
    {
        const char* what;
        std::vector<test::Setting> settings;
        bool playing;
    };
    const Case cases[] = { { "free pump, odd settings", test::oddFreeSettings(), true },
                           { "defaults, synced pump at 120 BPM, playing", {}, true },
                           { "synced pump at 1/16, deep, playing", test::deepSixteenthsSettings(), true },
                           { "defaults, transport stopped", {}, false } };

    for (const int block : { 1, 64, 512, 4096 })
    {
        std::vector<test::Signal> references;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + ", block " + std::to_string (block));
            const auto reference = test::renderWithVorn2 (dir, "in.wav", c.settings, block, c.playing);
            ASSERT_EQ (reference.size(), 2u);
            ASSERT_EQ (reference.front().size(), input.front().size());

            auto plugin = vst3test::loadPlugin (2, sampleRate, block);
            ASSERT_NE (plugin, nullptr);
            vst3test::setThroughHost (*plugin, normalised (c.settings));
            const auto output = test::toSignal (vst3test::render (*plugin, test::toBuffer (input), block, sampleRate, c.playing));
            EXPECT_SAME_AUDIO (output, reference);
            references.push_back (reference);
        }
        // Each case sounds its own: matching them is no matter of both doing the same thing.
        for (size_t i = 1; i < references.size(); ++i)
            EXPECT_NE (test::firstDifference (references[i], references[i - 1]).second, -1) << cases[i].what;
    }
}

TEST (Vst3Audio, TheSyncedPumpFollowsTheHostsTransport)
{
    // The same settings with the transport stopped rest the pump (FlushSyncOn): the output differs from
    // the playing one, so the position and play state reach the processor through VST3.
    const auto input = vst3test::makeSignal (2, 48000, 48000.0);
    auto plugin = vst3test::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    vst3test::setThroughHost (*plugin, busySettings);
    const auto playing = vst3test::render (*plugin, input, 512);

    auto stopped = vst3test::loadPlugin();
    ASSERT_NE (stopped, nullptr);
    vst3test::setThroughHost (*stopped, busySettings);
    const auto rested = vst3test::render (*stopped, input, 512, 48000.0, false);

    EXPECT_GT (vst3test::largestDifference (playing, rested), 0.01f);
}

TEST (Vst3Audio, TheHostBypassPassesTheSignalUntouchedAndReleasingItProcessesAgain)
{
    const auto input = vst3test::makeSignal (2, 48000, 48000.0);
    auto plugin = vst3test::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    vst3test::setThroughHost (*plugin, busySettings);

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    vst3test::expectIdentical (vst3test::render (*plugin, input, 512), input);

    bypass->setValueNotifyingHost (0.0f);
    EXPECT_GT (vst3test::largestDifference (vst3test::render (*plugin, input, 512), input), 0.01f);
}

TEST (Vst3Audio, MonoAndStereoAreTheLayoutsAndThereIsNoLatency)
{
    auto plugin = vst3test::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    const auto layoutOf = [] (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    plugin->releaseResources();
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (mono, mono)));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (stereo, stereo)));
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (mono, stereo)));
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1())));
}
