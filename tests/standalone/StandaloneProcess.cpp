/*
 * Starts child processes with posix_spawn and watches them, and uses that to run a private JACK
 * server and a JACK client that plays a sine and records two inputs. ChildProcess sends the
 * child's standard output and error to files and reaps it at most once, keeping its exit status.
 * JackServer spawns jackd under a name unique to this process and polls with client opens until
 * the server answers. Probe opens its client only after the server is ready; its real-time
 * callback and the test thread share the recording buffers through three atomics.
 */
#include "StandaloneProcess.h"

#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorn2::test::standalone
{
std::vector<std::string> environmentWith (const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> result;

    // Each entry is "NAME=value"; an entry with no '=' has the whole text taken as its name, since
    // find gives npos.
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        const auto name = text.substr (0, text.find ('='));

        // Every variable named in changes is dropped here, so a non-empty value replaces it below
        // and an empty value removes it.
        if (changes.count (name) == 0)
            result.push_back (text);
    }

    for (const auto& [name, value] : changes)
        if (! value.empty())
            result.push_back (name + "=" + value);

    return result;
}

//==============================================================================
ChildProcess::ChildProcess (const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                            const juce::File& outputFolder, const std::string& name)
    : outputFile (outputFolder.getChildFile (name + ".out")), errorFile (outputFolder.getChildFile (name + ".err"))
{
    outputFolder.createDirectory();
    // These point into the strings of arguments and environment, which outlive the spawn because
    // both are held by reference for the whole constructor.
    std::vector<char*> argv, envp;

    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    for (const auto& entry : environment)
        envp.push_back (const_cast<char*> (entry.c_str()));
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The child's input is /dev/null, so a child that reads its input gets end-of-file at once
    // instead of waiting on the test's terminal.
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, errorFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // The child starts with the default signal handling and nothing blocked, whatever this process set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // argv[0] is used as a path, not searched for in PATH, so arguments must start with a full
    // path. On failure child stays -1 and started() is false.
    if (posix_spawn (&child, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
        child = -1;

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
}

ChildProcess::~ChildProcess()
{
    // Only a child not yet reaped is killed, and the wait reaps it so that no zombie is left
    // behind.
    if (isRunning())
    {
        ::kill (child, SIGKILL);
        waitForExit (std::chrono::seconds (10));
    }
}

bool ChildProcess::isRunning()
{
    // Once status holds a value the child has been reaped, and waitpid is not called again for a
    // pid that no longer belongs to it.
    if (child <= 0 || status.has_value())
        return false;

    int raw = 0;
    const auto result = ::waitpid (child, &raw, WNOHANG);

    if (result == child)
    {
        // An exit code is kept as is and a signal as its negative, e.g. SIGKILL gives -9.
        status = WIFEXITED (raw) ? WEXITSTATUS (raw) : -WTERMSIG (raw);
        return false;
    }

    // 0 means still running. Any other result, such as a waitpid error, counts as not running
    // without setting status.
    return result == 0;
}

std::optional<int> ChildProcess::waitForExit (std::chrono::milliseconds limit)
{
    // isRunning is polled every 10 ms until it is false or limit has passed, and the result is
    // status as the last poll left it.
    waitUntil ([this] { return ! isRunning(); }, limit);
    return status;
}

void ChildProcess::signal (int number)
{
    // A child that has been reaped is never signalled, because the kernel may already have handed
    // its pid to another process.
    if (isRunning())
        ::kill (child, number);
}

//==============================================================================
namespace
{
std::string uniqueServerName()
{
    // The counter is atomic, so servers created at the same time on different threads still get
    // different names, e.g. "vorn2-test-4321-1" and then "vorn2-test-4321-2".
    static std::atomic<int> counter { 0 };
    return "vorn2-test-" + std::to_string (::getpid()) + "-" + std::to_string (++counter);
}

jack_client_t* openClient (const char* clientName, const std::string& serverName, jack_status_t& status)
{
    // JackNoStartServer stops the library from launching a server of its own when none answers,
    // and JackServerName makes it use serverName.
    return jack_client_open (clientName, static_cast<jack_options_t> (JackNoStartServer | JackServerName), &status,
                             serverName.c_str());
}

void quietly (const char*) {}
} // namespace

JackServer::JackServer (const juce::File& folder) : serverName (uniqueServerName())
{
    // The library's own messages about a server that does not answer yet are expected while waiting.
    jack_set_error_function (quietly);
    jack_set_info_function (quietly);

    // JACK_DEFAULT_SERVER gives jackd the unique name, so tests running side by side do not share
    // a server.
    jackd = std::make_unique<ChildProcess> (
        std::vector<std::string> { "/usr/bin/jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256" },
        environmentWith ({ { "JACK_DEFAULT_SERVER", serverName }, { "JACK_NO_AUDIO_RESERVATION", "1" } }),
        folder, "jackd");
}

JackServer::~JackServer()
{
    // SIGTERM comes first so jackd can shut down. If it is still running after 10 s it gets
    // SIGKILL, and ChildProcess's destructor reaps it.
    jackd->signal (SIGTERM);

    if (! jackd->waitForExit (std::chrono::seconds (10)).has_value())
        jackd->signal (SIGKILL);
}

bool JackServer::waitUntilReady (std::chrono::milliseconds limit, std::string& problem)
{
    if (! jackd->started())
    {
        problem = "jackd could not be started";
        return false;
    }

    // The condition is also true when jackd has ended, so a server that failed at start stops the
    // wait at once instead of using the whole limit.
    const auto ready = waitUntil ([this]
    {
        if (! jackd->isRunning())
            return true;

        jack_status_t status {};

        if (auto* client = openClient ("vorn2-ready", serverName, status))
        {
            jack_client_close (client);
            return true;
        }

        return false;
    }, limit);

    // Whether jackd ended is checked before whether it was late, so a crash is reported with its
    // error output even if it happened near the limit.
    if (! jackd->isRunning())
        problem = "jackd ended: " + jackd->errorOutput().toStdString();
    else if (! ready)
        problem = "jackd did not answer within the time allowed: " + jackd->errorOutput().toStdString();

    return ready && jackd->isRunning();
}

//==============================================================================
Probe::Probe (const std::string& serverName, double frequencyHz, float amplitudeIn)
    : frequency (frequencyHz), amplitude (amplitudeIn)
{
    jack_status_t status {};
    // If the server cannot be reached the client stays null and isOpen() is false. Every other
    // method checks for this.
    client = openClient ("vorn2-probe", serverName, status);

    if (client == nullptr)
        return;

    source = jack_port_register (client, "source", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    captures[0] = jack_port_register (client, "capture_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    captures[1] = jack_port_register (client, "capture_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // The process callback has to be set before jack_activate. From activation on, it runs on
    // JACK's thread with this Probe as its argument.
    jack_set_process_callback (client, process, this);

    if (source == nullptr || captures[0] == nullptr || captures[1] == nullptr || jack_activate (client) != 0)
    {
        // Closing the client also drops any ports already registered, so a partial set of ports is
        // never left open.
        jack_client_close (client);
        client = nullptr;
    }
}

Probe::~Probe()
{
    if (client != nullptr)
    {
        // Deactivation comes first so the callback has stopped before the client and the buffers
        // it writes go away.
        jack_deactivate (client);
        jack_client_close (client);
    }
}

double Probe::sampleRate() const
{
    return client != nullptr ? static_cast<double> (jack_get_sample_rate (client)) : 0.0;
}

bool Probe::hasPort (const std::string& fullName) const
{
    return client != nullptr && jack_port_by_name (client, fullName.c_str()) != nullptr;
}

bool Probe::connect (const std::string& from, const std::string& to)
{
    if (client == nullptr)
        return false;

    const auto result = jack_connect (client, from.c_str(), to.c_str());
    // EEXIST means the two ports were already connected, which satisfies the caller as well.
    return result == 0 || result == EEXIST;
}

void Probe::startRecording (size_t frames)
{
    // The buffers get their full size before the flag below is set, so the callback never writes
    // into a buffer that is being resized.
    for (auto& buffer : buffers)
        buffer.assign (frames, 0.0f);

    recorded.store (0, std::memory_order_relaxed);
    toRecord.store (frames, std::memory_order_relaxed);
    // This release store pairs with the callback's acquire load, so once the callback sees the
    // flag it also sees the new buffers and toRecord.
    recording_.store (true, std::memory_order_release);
}

std::vector<float> Probe::recording (int index) const
{
    const auto& buffer = buffers[index];
    // Only the frames recorded so far are copied, capped at the buffer size.
    return { buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t> (std::min (recordedFrames(), buffer.size())) };
}

int Probe::process (jack_nframes_t frames, void* self)
{
    auto& probe = *static_cast<Probe*> (self);
    auto* out = static_cast<float*> (jack_port_get_buffer (probe.source, frames));
    // Radians per sample: 1000 Hz at 48000 Hz gives 2π·1000/48000 ≈ 0.131, which is 48 samples per
    // cycle.
    const auto step = 2.0 * M_PI * probe.frequency / static_cast<double> (jack_get_sample_rate (probe.client));

    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        out[i] = probe.amplitude * static_cast<float> (std::sin (probe.phase));
        // Wrapping phase into [0, 2π) keeps it small, so sin keeps its precision however long the
        // probe plays.
        probe.phase = std::fmod (probe.phase + step, 2.0 * M_PI);
    }

    if (probe.recording_.load (std::memory_order_acquire))
    {
        const auto done = probe.recorded.load (std::memory_order_relaxed);
        const auto wanted = probe.toRecord.load (std::memory_order_relaxed);
        // The last period is cut short: with 1000 wanted, 768 done and 256 frames, it copies 232.
        // After that, count stays 0 because the flag is never cleared.
        const auto count = std::min (static_cast<size_t> (frames), wanted - done);

        for (int c = 0; c < 2; ++c)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (probe.captures[c], frames));
            std::memcpy (probe.buffers[c].data() + done, in, count * sizeof (float));
        }

        // This release store publishes the copied samples, and recordedFrames() reads it with
        // acquire.
        probe.recorded.store (done + count, std::memory_order_release);
    }

    return 0;
}
} // namespace vorn2::test::standalone
