// vorn2_lv2_bench: the cost per sample of Vorn2 through the LV2 wrapper (Vorn2.lv2 run by our lilv
// host, with the transport playing at 120 BPM, given once) against the bare processor (processBlock
// with a play head at 120 BPM), at blocks of 32 and 512 samples, printed as ratios. Both sides copy
// the block in and out as a host does. The goal is a ratio within 1.05.
//
//   vorn2_lv2_bench [SECONDS_PER_ROUND]
#include "LV2Host.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

struct PlayHead : juce::AudioPlayHead
{
    double ppq = 0.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }
};

std::vector<std::vector<float>> signal (int frames)
{
    std::vector<std::vector<float>> s (2, std::vector<float> ((size_t) frames));
    for (int i = 0; i < frames; ++i)
        for (size_t c = 0; c < 2; ++c)
            s[c][(size_t) i] = (float) (0.3 * std::sin (0.01 * i * (double) (c + 1)) + 0.1 * std::sin (0.37 * i));
    return s;
}

/** Seconds per sample of `run (blocks)` over about `seconds`. */
template <typename Run>
double secondsPerSample (Run&& run, int block, double seconds)
{
    const auto blocks = std::max (1, (int) (seconds * sampleRate / block));
    const auto start = std::chrono::steady_clock::now();
    run (blocks);
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / ((double) blocks * block);
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 0.5;
    juce::ScopedJuceInitialiser_GUI juce;
    vorn2::lv2host::World world (VORN2_LV2_BUNDLE, VORN2_LV2_URI);
    if (! world.ok())
    {
        std::fprintf (stderr, "vorn2_lv2_bench: no %s in %s\n", VORN2_LV2_URI, VORN2_LV2_BUNDLE);
        return 1;
    }

    std::printf ("Vorn2 per-sample cost, LV2 wrapper / bare processor (goal: within 1.05)\n");

    for (const int block : { 32, 512 })
    {
        const auto input = signal (block);
        std::vector<std::vector<float>> output (2, std::vector<float> ((size_t) block));
        std::vector<const float*> in { input[0].data(), input[1].data() };
        std::vector<float*> out { output[0].data(), output[1].data() };

        vorn2::lv2host::Instance lv2 (world, sampleRate, block);
        if (! lv2.ok())
            return 1;
        lv2.setTransport ({ vorn2::lv2host::PositionReport::onceBeat, 120.0, true });

        GuipluginAudioProcessor bare;
        PlayHead playHead;
        bare.setPlayHead (&playHead);
        bare.setRateAndBufferSizeDetails (sampleRate, block);
        bare.prepareToPlay (sampleRate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        const auto runLV2 = [&] (int blocks)
        {
            for (int b = 0; b < blocks; ++b)
                lv2.process (in.data(), out.data(), block);
        };
        const auto runBare = [&] (int blocks)
        {
            for (int b = 0; b < blocks; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, in[(size_t) c], block);
                bare.processBlock (buffer, midi);
                playHead.ppq += block / 24000.0;
                for (int c = 0; c < 2; ++c)
                    std::memcpy (out[(size_t) c], buffer.getReadPointer (c), sizeof (float) * (size_t) block);
            }
        };

        // Warm up, then rounds in turn; the fastest round of each stands for it.
        runLV2 (200);
        runBare (200);
        double bestLV2 = 1e9, bestBare = 1e9;
        for (int round = 0; round < 7; ++round)
        {
            bestLV2 = std::min (bestLV2, secondsPerSample (runLV2, block, seconds / 7));
            bestBare = std::min (bestBare, secondsPerSample (runBare, block, seconds / 7));
        }
        std::printf ("  block %4d: LV2 %.2f ns/sample, bare %.2f ns/sample, ratio %.3f\n", block, bestLV2 * 1e9,
                     bestBare * 1e9, bestLV2 / bestBare);
    }
    return 0;
}
