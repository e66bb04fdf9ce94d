// Per-sample cost of Vorn2 through the VST3 wrapper (the bundle loaded through the framework's VST3
// hosting, as a host runs it) against the processor alone, at blocks of 32 and 512 samples, stereo at
// 48 kHz, every stage in use and a transport at 120 BPM playing. After the table it prints the
// wrapper's cost as a ratio of the processor's for each block length (the aim is within 1.05).
//   vorn2_vst3_bench [--benchmark_repetitions=N ...]
#include "BenchMain.h"
#include "BenchSupport.h"
#include "PluginProcessor.h"
#include "Vst3Host.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;

const std::map<juce::String, float> busySettings {
    { "FlushOn", 1.0f }, { "CompOn", 1.0f }, { "FlushSyncOn", 1.0f }, { "FlushDepth", 0.8f }, { "FlushComp", 0.3f },
    { "LowMidCrossoverFreq", 0.3f }, { "MidHighCrossoverFreq", 0.7f }, { "FlushGain", 0.6f }, { "TimeRateSync", 0.375f } };

/** A transport at 120 BPM that moves on with every block. */
struct Transport : juce::AudioPlayHead
{
    juce::int64 position = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setTimeInSamples (position);
        info.setPpqPosition ((double) position / sampleRate * 2.0);
        return info;
    }
};

/** One stereo processor, bare or wrapped, fed with blocks of noise. */
void run (benchmark::State& state, juce::AudioProcessor& processor, int blockSize)
{
    Transport transport;
    processor.setPlayHead (&transport);
    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize);
    vorn2::bench::fillWithNoise (noise);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise, c, 0, blockSize);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        transport.position += blockSize;
    }

    processor.setPlayHead (nullptr);
    state.counters["ns_per_sample"] = benchmark::Counter ((double) blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Processor (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    for (auto* parameter : processor->getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (const auto found = busySettings.find (withID->paramID); found != busySettings.end())
                parameter->setValue (found->second);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    run (state, *processor, blockSize);
}

void BM_Vst3Wrapper (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    juce::String error;
    auto plugin = vorn2::vst3host::load (juce::File (VORN2_VST3_BUNDLE), sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    plugin->setBusesLayout (stereo);
    plugin->prepareToPlay (sampleRate, blockSize);

    // The same settings, by the IDs the VST3 client gives the parameters.
    for (const auto& [id, value] : busySettings)
        for (auto* parameter : plugin->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
                hosted != nullptr && hosted->getParameterID() == juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu))
                parameter->setValueNotifyingHost (value);

    run (state, *plugin, blockSize);
    plugin->releaseResources();
}

BENCHMARK (BM_Processor)->ArgName ("block")->Arg (32)->Arg (512);
BENCHMARK (BM_Vst3Wrapper)->ArgName ("block")->Arg (32)->Arg (512);
} // namespace

int main (int argc, char** argv)
{
    return vorn2::bench::runBenchmarks (argc, argv, [] (const vorn2::bench::PerSampleReporter& reporter)
    {
        // With repetitions, the ratios are of the medians.
        std::cout << "\nVST3 wrapper against the processor alone (ns/sample, goal within 1.05):\n";
        for (const auto block : { "32", "512" })
        {
            const auto wrapped = reporter.find (std::string ("BM_Vst3Wrapper/block:") + block);
            const auto bare = reporter.find (std::string ("BM_Processor/block:") + block);
            if (wrapped && bare && *bare > 0.0)
                std::cout << "  block " << block << ": " << *wrapped / *bare << "x (" << *wrapped << " vs " << *bare << ")\n";
        }
    });
}
