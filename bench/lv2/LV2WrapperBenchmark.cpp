// vorn2_lv2_bench: the cost per sample of Vorn2 through the LV2 wrapper against the bare processor,
// at blocks of 32 and 512 samples (or the one block length given), printed as ratios. The goal is a
// ratio within 1.05.
//
// Both sides get the same signal, the defaults and a transport playing at 120 BPM, are timed by the
// CPU time of the thread that runs them (in turns, the fastest round counting), and copy the block
// in and out once: the wrapper copies between the host's port buffers and the processor's, the bare
// side between the signal and the processor's buffer.
//
// The LV2 side is run as a host's audio thread runs an LV2 effect: the audio ports connected to the
// host's own buffers, an empty control sequence, the notification port's capacity handed back before
// each block, and the plug-in's run. Our lilv host (LV2Host.h) makes the instance and sends the
// transport, once, with a first block; its own block loop is left out of the timing, as it copies every
// block into its port buffers and out again and builds each block's control sequence anew, looking up
// URIs by name: the test host's cost, not the wrapper's.
//
//   vorn2_lv2_bench [SECONDS [BLOCK]]   (SECONDS of audio per side and block length, over all rounds)
#include "BenchSupport.h"
#include "LV2Host.h"
#include "PluginProcessor.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
constexpr double sampleRate = vorn2::bench::sampleRate;

std::vector<std::vector<float>> signal (int frames)
{
    std::vector<std::vector<float>> s (2, std::vector<float> ((size_t) frames));
    for (int i = 0; i < frames; ++i)
        for (size_t c = 0; c < 2; ++c)
            s[c][(size_t) i] = (float) (0.3 * std::sin (0.01 * i * (double) (c + 1)) + 0.1 * std::sin (0.37 * i));
    return s;
}

/** The CPU time this thread has had, in seconds: on a shared machine, time spent waiting for a core
    is not counted against either side. */
double threadSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** Seconds per sample of `run (blocks)` over about `seconds` of audio. Out of line, one copy a side,
    so that a profiler (callgrind) counts each side's work under its own name. */
template <typename Run>
[[gnu::noinline]] double secondsPerSample (Run&& run, int block, double seconds)
{
    const auto blocks = std::max (1, (int) (seconds * sampleRate / block));
    const auto start = threadSeconds();
    run (blocks);
    return (threadSeconds() - start) / ((double) blocks * block);
}

/** The plug-in's ports as a host's audio thread holds them: the audio ports on the host's buffers, an
    empty control sequence in, and the notification sequence out. */
class DirectPorts
{
public:
    DirectPorts (vorn2::lv2host::World& world, LilvInstance* lilvInstance, const float* const* in, float* const* out)
        : instance (lilvInstance), chunkType (world.urids().map (LV2_ATOM__Chunk))
    {
        auto* control = reinterpret_cast<LV2_Atom_Sequence*> (controlIn.data());
        control->atom.type = world.urids().map (LV2_ATOM__Sequence);
        control->atom.size = sizeof (LV2_Atom_Sequence_Body);

        auto* lilvWorld = world.lilvWorld();
        const auto* plugin = world.lilvPlugin();
        LilvNode* audioClass = lilv_new_uri (lilvWorld, LV2_CORE__AudioPort);
        LilvNode* atomClass = lilv_new_uri (lilvWorld, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri (lilvWorld, LV2_CORE__InputPort);
        size_t audioIn = 0, audioOut = 0;

        for (uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);

            if (lilv_port_is_a (plugin, port, audioClass))
            {
                auto& count = isInput ? audioIn : audioOut;
                if (count < 2)
                    lilv_instance_connect_port (instance, index, isInput ? (void*) in[count] : (void*) out[count]);
                ++count;
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
                lilv_instance_connect_port (instance, index, isInput ? controlIn.data() : notifications.data());
            // The control ports stay on the test host's values.
        }

        lilv_node_free (audioClass);
        lilv_node_free (atomClass);
        lilv_node_free (inputClass);
        connected = audioIn == 2 && audioOut == 2;
    }

    bool ok() const noexcept { return connected; }

    void run (int block) noexcept
    {
        auto* out = reinterpret_cast<LV2_Atom*> (notifications.data());
        out->type = chunkType;
        out->size = static_cast<uint32_t> (notifications.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        lilv_instance_run (instance, static_cast<uint32_t> (block));
    }

private:
    LilvInstance* instance;
    LV2_URID chunkType;
    std::vector<uint64_t> controlIn = std::vector<uint64_t> (8, 0);
    std::vector<uint64_t> notifications = std::vector<uint64_t> (1024, 0);
    bool connected = false;
};
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 0.5;
    const int onlyBlock = argc > 2 ? std::atoi (argv[2]) : 0;
    if (! (seconds > 0.0) || onlyBlock < 0 || onlyBlock > 4096)
    {
        std::fprintf (stderr, "usage: vorn2_lv2_bench [SECONDS [BLOCK (1 to 4096)]]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    vorn2::lv2host::World world (VORN2_LV2_BUNDLE, VORN2_LV2_URI);
    if (! world.ok())
    {
        std::fprintf (stderr, "vorn2_lv2_bench: no %s in %s\n", VORN2_LV2_URI, VORN2_LV2_BUNDLE);
        return 1;
    }

    std::printf ("Vorn2 per-sample cost, LV2 wrapper / bare processor (goal: within 1.05)\n");

    std::vector<int> blocks { 32, 512 };
    if (onlyBlock > 0)
        blocks = { onlyBlock };

    for (const int block : blocks)
    {
        const auto input = signal (block);
        std::vector<std::vector<float>> output (2, std::vector<float> ((size_t) block));
        std::vector<const float*> in { input[0].data(), input[1].data() };
        std::vector<float*> out { output[0].data(), output[1].data() };

        vorn2::lv2host::Instance lv2 (world, sampleRate, block);
        if (! lv2.ok())
            return 1;

        // The first block through the test host, with the transport; the rest as a host's audio thread.
        lv2.setTransport ({ vorn2::lv2host::PositionReport::onceBeat, 120.0, true });
        lv2.process (in.data(), out.data(), block);
        DirectPorts ports (world, lv2.lilvInstance(), in.data(), out.data());
        if (! ports.ok())
        {
            std::fprintf (stderr, "vorn2_lv2_bench: the plug-in has no stereo audio ports\n");
            return 1;
        }

        GuipluginAudioProcessor bare;
        vorn2::bench::BenchPlayHead playHead;
        bare.setPlayHead (&playHead);
        bare.setRateAndBufferSizeDetails (sampleRate, block);
        bare.prepareToPlay (sampleRate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        const auto runLV2 = [&] (int count)
        {
            for (int b = 0; b < count; ++b)
                ports.run (block);
        };
        const auto runBare = [&] (int count)
        {
            for (int b = 0; b < count; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, in[(size_t) c], block);
                bare.processBlock (buffer, midi);
                playHead.ppq += block / sampleRate * 2.0;
                for (int c = 0; c < 2; ++c)
                    std::memcpy (out[(size_t) c], buffer.getReadPointer (c), sizeof (float) * (size_t) block);
            }
        };

        // Warm up, then short rounds in turn; the fastest round of each stands for it.
        runLV2 (200);
        runBare (200);
        constexpr int rounds = 15;
        double bestLV2 = 1e9, bestBare = 1e9;
        for (int round = 0; round < rounds; ++round)
        {
            bestLV2 = std::min (bestLV2, secondsPerSample (runLV2, block, seconds / rounds));
            bestBare = std::min (bestBare, secondsPerSample (runBare, block, seconds / rounds));
        }
        std::printf ("  block %4d: LV2 %.2f ns/sample, bare %.2f ns/sample, ratio %.3f\n", block, bestLV2 * 1e9,
                     bestBare * 1e9, bestLV2 / bestBare);
        bare.setPlayHead (nullptr);
    }
    return 0;
}
