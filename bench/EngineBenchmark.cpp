// The processor against the bare chain of framework objects it is built from. The ratio of the two
// "ns_per_sample" counters at the same block size and compressor setting is the engine's overhead.
#include "BenchSupport.h"

namespace
{
using namespace vorn2::bench;

void BM_BareChain (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    BareChain chain;
    chain.compressorOn = state.range (1) != 0;
    chain.prepare (blockSize);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (auto _ : state)
    {
        fillWithNoise (buffer);
        chain.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state, blockSize);
}

void BM_Processor (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    ProcessorRig rig (blockSize);
    rig.set ("CompOn", state.range (1) != 0 ? 1.0f : 0.0f);
    rig.set ("FlushDepth", 0.0f);

    for (auto _ : state)
    {
        fillWithNoise (rig.buffer);
        rig.processOneBlock();
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    }
    reportPerSample (state, blockSize);
}

void blockSizesWithCompressor (benchmark::internal::Benchmark* b)
{
    for (int compressor : { 0, 1 })
        for (int size : { 32, 64, 512, 1024 })
            b->Args ({ size, compressor });
    b->ArgNames ({ "block", "comp" });
}
} // namespace

BENCHMARK (BM_BareChain)->Apply (blockSizesWithCompressor);
BENCHMARK (BM_Processor)->Apply (blockSizesWithCompressor);
