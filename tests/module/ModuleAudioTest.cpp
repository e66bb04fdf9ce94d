// Audio through the real module equals audio through the processor; the host bypass passes blocks
// untouched; host automation of every parameter reaches the processor.
#include "ModuleTestSupport.h"

#include <AAX_Errors.h>

using namespace vorn2;

namespace
{
// A setting that uses every stage: pump on and synced to the tempo, compressor on, bands split.
const std::map<std::string, double> busySettings {
    { "FlushOn", 1.0 }, { "CompOn", 1.0 }, { "FlushSyncOn", 1.0 }, { "FlushDepth", 0.8 }, { "FlushComp", 0.3 },
    { "LowMidCrossoverFreq", 0.3 }, { "MidHighCrossoverFreq", 0.7 }, { "FlushGain", 0.6 }, { "TimeRateSync", 0.375 } };

struct AudioCase { int channels; int blockSize; };

class ModuleAudio : public testing::TestWithParam<AudioCase> {};
}

TEST_P (ModuleAudio, SamplesEqualThoseOfTheProcessorDrivenDirectly)
{
    // Structured binding of the case; each of the six cases below runs this whole body once with
    // its own channel count and block size.
    const auto [channels, blockSize] = GetParam();
    const double sampleRate = 48000.0;
    // 3 * 48000 + 77 = 144077 samples is a multiple of none of the block sizes, so every case ends
    // on a short block: at 512, 281 full blocks and 205 samples; at 2048, 70 and 717.
    const auto input = moduletest::makeSignal (channels, 3 * 48000 + 77, sampleRate);

    auto host = moduletest::openModule();
    ASSERT_NE (host, nullptr);
    juce::AudioBuffer<float> throughModule;
    {
        // The instance lives only in this scope, so it is destroyed before Close(), whose empty
        // answer the test then expects.
        testhost::ModuleInstance instance (*host, channels, sampleRate);
        ASSERT_EQ (instance.Status(), AAX_SUCCESS) << instance.StatusText();
        // Values are normalized 0 to 1; the automation test below hands SetParameter the same kind
        // of value, taken from getValue().
        for (const auto& [id, value] : busySettings)
            ASSERT_EQ (instance.SetParameter (id, value), AAX_SUCCESS) << id;
        throughModule = moduletest::renderThroughModule (instance, input, blockSize);
    }
    EXPECT_TRUE (host->Close().empty());

    // The same input, block size and settings go straight to the processor; expectIdentical then
    // compares the two buffers.
    const auto direct = moduletest::renderDirect (input, sampleRate, blockSize, busySettings);
    moduletest::expectIdentical (throughModule, direct);

    // The comparison means something only if the processing changed the signal.
    float difference = 0.0f;
    // Largest absolute difference between processed and input samples over every channel; below
    // 0.01 the identity check above would prove nothing.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            difference = std::max (difference, std::abs (direct.getSample (c, i) - input.getSample (c, i)));
    EXPECT_GT (difference, 0.01f);
}

// Each case yields a name of the form "2ch_block512", built from its two fields.
INSTANTIATE_TEST_SUITE_P (MonoAndStereoAtThreeBlockSizes, ModuleAudio,
                          testing::Values (AudioCase { 1, 32 }, AudioCase { 2, 32 }, AudioCase { 1, 512 },
                                           AudioCase { 2, 512 }, AudioCase { 1, 2048 }, AudioCase { 2, 2048 }),
                          [] (const auto& info) { return std::to_string (info.param.channels) + "ch_block" + std::to_string (info.param.blockSize); });

TEST (ModuleBypass, BypassPacketPassesBlocksUntouchedAndReleasingItResumesProcessing)
{
    const double sampleRate = 48000.0;
    const auto input = moduletest::makeSignal (2, 48000, sampleRate);
    auto host = moduletest::openModule();
    ASSERT_NE (host, nullptr);
    {
        testhost::ModuleInstance instance (*host, 2, sampleRate);
        ASSERT_EQ (instance.Status(), AAX_SUCCESS) << instance.StatusText();
        // Statuses are not checked here: the point is that bypass ignores a busy setting, not that
        // the setting took.
        for (const auto& [id, value] : busySettings)
            instance.SetParameter (id, value);

        ASSERT_EQ (instance.SetBypass (true), AAX_SUCCESS);
        // 48000 samples at 512 make 93 full blocks and a short one of 384.
        const auto bypassed = moduletest::renderThroughModule (instance, input, 512);
        moduletest::expectIdentical (bypassed, input);

        // Releasing bypass on the same instance shows its state survived the bypassed blocks; only
        // channel 0 is measured afterwards.
        ASSERT_EQ (instance.SetBypass (false), AAX_SUCCESS);
        const auto processed = moduletest::renderThroughModule (instance, input, 512);
        float difference = 0.0f;
        for (int i = 0; i < input.getNumSamples(); ++i)
            difference = std::max (difference, std::abs (processed.getSample (0, i) - input.getSample (0, i)));
        EXPECT_GT (difference, 0.01f);
    }
    EXPECT_TRUE (host->Close().empty());
}

TEST (ModuleAutomation, EveryParameterSetByTheHostReachesTheProcessor)
{
    // The processor itself tells what value each parameter takes for a request (choices and switches snap).
    std::unique_ptr<juce::AudioProcessor> oracle (createPluginFilter());
    std::map<std::string, juce::AudioProcessorParameter*> byID;
    // Only parameters with an ID enter the map; the module's IDs are looked up in it by string.
    for (auto* parameter : oracle->getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            byID[withID->paramID.toStdString()] = parameter;

    auto host = moduletest::openModule();
    ASSERT_NE (host, nullptr);
    {
        testhost::ModuleInstance instance (*host, 2, 48000.0);
        ASSERT_EQ (instance.Status(), AAX_SUCCESS) << instance.StatusText();
        const auto ids = instance.ParameterIDs();
        // The count includes the host's bypass parameter, which is skipped in the loop because the
        // processor is not asked about it.
        ASSERT_EQ (ids.size(), 18u);

        for (const auto& id : ids)
        {
            if (id == instance.BypassID())
                continue;
            SCOPED_TRACE (id);
            ASSERT_EQ (byID.count (id), 1u);
            auto* parameter = byID[id];
            const float before = parameter->getValue();
            // Requesting a value on the other side of 0.5 makes a change likely; ASSERT_NE below
            // fails the test if snapping lands back on the old value.
            parameter->setValue (before < 0.5f ? 0.83f : 0.12f);
            const double expected = parameter->getValue();
            ASSERT_NE (expected, (double) before);

            // Cleared first, so only events caused by this one SetParameter are inspected.
            instance.Automation().ClearEvents();
            ASSERT_EQ (instance.SetParameter (id, expected), AAX_SUCCESS);
            EXPECT_DOUBLE_EQ (instance.NormalizedValue (id), expected);

            // The host was asked to set the value, and answered with an update.
            bool requested = false;
            for (const auto& event : instance.Automation().Events())
                requested |= event.kind == "set" && event.id == id && std::abs (event.value - expected) < 1e-6;
            EXPECT_TRUE (requested);
        }

        // The processor's own state blob carries every new value.
        std::vector<uint8_t> blob;
        // The oracle now holds every new value, and the module's processor should too; PARAM
        // values in the blob are in real units, hence convertFrom0to1 before comparing.
        ASSERT_EQ (instance.GetChunk (testhost::kProcessorChunkType, blob), AAX_SUCCESS);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.data(), (int) blob.size());
        ASSERT_NE (xml, nullptr);
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id").toStdString();
            // operator[] inserts a null entry for an ID the oracle lacks, which the next line
            // turns into a failure.
            auto* parameter = byID[id];
            ASSERT_NE (parameter, nullptr) << id;
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            EXPECT_NEAR (param->getDoubleAttribute ("value"), ranged->convertFrom0to1 (parameter->getValue()), 1e-4) << id;
        }
    }
    EXPECT_TRUE (host->Close().empty());
}
