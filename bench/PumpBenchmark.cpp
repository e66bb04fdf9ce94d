// The whole processor with the pump at work, against the same bare chain: the defaults (synced at
// "1/4"), the shortest division, a free rate held steady, back-to-back cross-fades and extreme shapes.
// Compare BM_PumpCrossfades with BM_PumpSteadyFree for the cost of a fade.
#include "BenchSupport.h"

#include "ParameterIDs.h"

namespace
{
using namespace vorn2::bench;

enum class Setting
{
    defaults,
    syncShortest,
    steadyFree,
    crossfades,
    extremeShapes
};

void runPump (benchmark::State& state, Setting setting)
{
    const auto blockSize = static_cast<int> (state.range (0));
    ProcessorRig rig (blockSize);
    rig.set ("CompOn", state.range (1) != 0 ? 1.0f : 0.0f);

    switch (setting)
    {
        case Setting::defaults:
            break;
        case Setting::syncShortest:
            rig.set (ParameterIDs::timeRateSync.toString(), 0.0f);
            break;
        case Setting::steadyFree:
        case Setting::crossfades:
            rig.set (ParameterIDs::flushSyncOn.toString(), 0.0f);
            rig.set (ParameterIDs::flushRate.toString(), 3.0f);
            break;
        case Setting::extremeShapes:
            rig.set (ParameterIDs::flushSyncOn.toString(), 0.0f);
            rig.set (ParameterIDs::flushRate.toString(), 20.0f);
            rig.set (ParameterIDs::flushDepth.toString(), 1.0f);
            rig.set (ParameterIDs::flushAtackBias.toString(), 2.0f);
            rig.set (ParameterIDs::flushReleaseBias.toString(), 2.0f);
            rig.set (ParameterIDs::flushAtackAngleStart.toString(), 1.0f);
            rig.set (ParameterIDs::flushAtackAngleEnd.toString(), 0.0f);
            rig.set (ParameterIDs::flushReleaseAngleStart.toString(), 0.0f);
            rig.set (ParameterIDs::flushReleaseAngleEnd.toString(), 0.0f);
            break;
    }

    // Past the first fade and the depth glide, so that the steady cases are steady.
    for (int i = 0; i < 48000 / blockSize + 14; ++i)
        rig.processOneBlock();

    int block = 0;

    for (auto _ : state)
    {
        // A new rate at every block: each commit starts the next fade at once.
        if (setting == Setting::crossfades)
            rig.set (ParameterIDs::flushRate.toString(), 1.0f + static_cast<float> (block % 1000) * 0.01f);

        fillWithNoise (rig.buffer);
        rig.processOneBlock();
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        ++block;
    }

    reportPerSample (state, blockSize);
}

void BM_PumpDefaults (benchmark::State& state) { runPump (state, Setting::defaults); }
void BM_PumpSyncShortest (benchmark::State& state) { runPump (state, Setting::syncShortest); }
void BM_PumpSteadyFree (benchmark::State& state) { runPump (state, Setting::steadyFree); }
void BM_PumpCrossfades (benchmark::State& state) { runPump (state, Setting::crossfades); }
void BM_PumpExtremeShapes (benchmark::State& state) { runPump (state, Setting::extremeShapes); }

void pumpBlockSizes (benchmark::internal::Benchmark* b)
{
    for (int size : { 32, 512 })
        b->Args ({ size, 0 });
    b->ArgNames ({ "block", "comp" });
}
} // namespace

BENCHMARK (BM_PumpDefaults)->Apply (pumpBlockSizes);
BENCHMARK (BM_PumpSyncShortest)->Apply (pumpBlockSizes);
BENCHMARK (BM_PumpSteadyFree)->Apply (pumpBlockSizes);
BENCHMARK (BM_PumpCrossfades)->Apply (pumpBlockSizes);
BENCHMARK (BM_PumpExtremeShapes)->Apply (pumpBlockSizes);
