// vorn2-jack-probe: a JACK client for the tests that plays a test signal into a host's input ports and
// measures what comes back from its output ports.
//
//   vorn2-jack-probe SECONDS IN_PORT... -- OUT_PORT...
//
// Registers one output per IN_PORT (connected to it) and one input per OUT_PORT (connected from it),
// plays a bass note and a chord into all of them, waits until SECONDS of audio have passed after the
// connections were made (counted in frames by the process callback), and prints the RMS of what it
// played and of what it received over the second half of that time, and their ratio in dB:
//   played 0.2031 received 0.1015 ratio_db -6.03
// Exit code 0 when it measured, 1 with a reason on stderr otherwise.
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Probe
{
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> outs, ins;
    double sampleRate = 48000.0;
    std::atomic<bool> connected { false };
    std::atomic<int64_t> framesSinceConnected { 0 };
    int64_t measureFrom = 0, measureTo = 0;
    int64_t phase = 0;
    // Written by the process callback only, read after it has counted past measureTo.
    double playedSquares = 0.0, receivedSquares = 0.0;
    int64_t measured = 0;
};

float signalAt (int64_t n, double rate)
{
    const double t = (double) n / rate;
    const double twoPi = 2.0 * 3.14159265358979323846;
    return (float) (0.3 * std::sin (twoPi * 110.0 * t) + 0.15 * std::sin (twoPi * 440.0 * t) + 0.1 * std::sin (twoPi * 660.0 * t));
}

int process (jack_nframes_t frames, void* arg)
{
    auto& p = *static_cast<Probe*> (arg);

    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        const float x = signalAt (p.phase + i, p.sampleRate);
        for (auto* port : p.outs)
            static_cast<float*> (jack_port_get_buffer (port, frames))[i] = x;
    }

    if (p.connected.load())
    {
        const auto start = p.framesSinceConnected.load();
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const auto n = start + (int64_t) i;
            if (n < p.measureFrom || n >= p.measureTo)
                continue;
            const double played = signalAt (p.phase + i, p.sampleRate);
            for (auto* port : p.ins)
            {
                const double received = static_cast<const float*> (jack_port_get_buffer (port, frames))[i];
                p.playedSquares += played * played;
                p.receivedSquares += received * received;
            }
            ++p.measured;
        }
        p.framesSinceConnected.store (start + frames);
    }

    p.phase += frames;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: vorn2-jack-probe SECONDS IN_PORT... -- OUT_PORT...\n");
        return 2;
    }

    const double seconds = std::atof (argv[1]);
    std::vector<std::string> targets, sources;
    bool afterSeparator = false;
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--") == 0)
            afterSeparator = true;
        else
            (afterSeparator ? sources : targets).push_back (argv[i]);
    }
    if (seconds <= 0.0 || targets.empty() || sources.empty())
    {
        std::fprintf (stderr, "vorn2-jack-probe: give a time, input ports to play into and output ports to measure\n");
        return 2;
    }

    Probe probe;
    jack_status_t status {};
    probe.client = jack_client_open ("vorn2-probe", JackNoStartServer, &status);
    if (probe.client == nullptr)
    {
        std::fprintf (stderr, "vorn2-jack-probe: no JACK server (status 0x%x)\n", (unsigned) status);
        return 1;
    }
    probe.sampleRate = jack_get_sample_rate (probe.client);
    const auto total = (int64_t) (seconds * probe.sampleRate);
    probe.measureFrom = total / 2;
    probe.measureTo = total;

    for (size_t i = 0; i < targets.size(); ++i)
        probe.outs.push_back (jack_port_register (probe.client, ("out_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    for (size_t i = 0; i < sources.size(); ++i)
        probe.ins.push_back (jack_port_register (probe.client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));

    jack_set_process_callback (probe.client, process, &probe);
    if (jack_activate (probe.client) != 0)
    {
        std::fprintf (stderr, "vorn2-jack-probe: cannot activate\n");
        return 1;
    }

    for (size_t i = 0; i < targets.size(); ++i)
        if (jack_connect (probe.client, jack_port_name (probe.outs[i]), targets[i].c_str()) != 0)
        {
            std::fprintf (stderr, "vorn2-jack-probe: cannot connect to %s\n", targets[i].c_str());
            return 1;
        }
    for (size_t i = 0; i < sources.size(); ++i)
        if (jack_connect (probe.client, sources[i].c_str(), jack_port_name (probe.ins[i])) != 0)
        {
            std::fprintf (stderr, "vorn2-jack-probe: cannot connect from %s\n", sources[i].c_str());
            return 1;
        }
    probe.connected.store (true);

    // Until the server has run the time asked for; a server that stops running gives up after a while.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (60) + std::chrono::duration<double> (seconds * 4);
    while (probe.framesSinceConnected.load() < total)
    {
        if (std::chrono::steady_clock::now() > giveUp)
        {
            std::fprintf (stderr, "vorn2-jack-probe: the server ran %lld of %lld frames\n",
                          (long long) probe.framesSinceConnected.load(), (long long) total);
            jack_client_close (probe.client);
            return 1;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    jack_deactivate (probe.client);
    const double played = std::sqrt (probe.playedSquares / (double) std::max<int64_t> (1, probe.measured * (int64_t) probe.ins.size()));
    const double received = std::sqrt (probe.receivedSquares / (double) std::max<int64_t> (1, probe.measured * (int64_t) probe.ins.size()));
    std::printf ("played %.4f received %.4f ratio_db %.2f\n", played, received,
                 received > 0.0 ? 20.0 * std::log10 (received / played) : -999.0);
    jack_client_close (probe.client);
    return 0;
}
