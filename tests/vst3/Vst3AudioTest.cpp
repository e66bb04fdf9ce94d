// Audio through Vorn2.vst3 equals audio through the processor driven directly, to the bit, with a host
// transport at 120 BPM playing (the pump synced to it), in mono and stereo and at several block lengths;
// the host bypass passes the signal untouched; the plug-in reports no latency.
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
    vst3test::PlayingTransport transport;
    transport.playing = false;
    stopped->setPlayHead (&transport);
    juce::AudioBuffer<float> rested (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < rested.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (rested.getArrayOfWritePointers(), 2, start, std::min (512, rested.getNumSamples() - start));
        transport.position = start;
        stopped->processBlock (block, midi);
    }
    stopped->setPlayHead (nullptr);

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
