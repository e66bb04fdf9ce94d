// Running the standalone application and the JACK server it plays on as child processes of a test, and
// a JACK client of the test's own that feeds the application and records what it plays.
#pragma once

#include <juce_core/juce_core.h>

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vorn2::test::standalone
{
using Clock = std::chrono::steady_clock;

/** Waits until `condition` holds, checking it every few milliseconds, for at most `limit`. */
template <typename Condition>
bool waitUntil (Condition&& condition, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;

    for (;;)
    {
        if (condition())
            return true;

        if (Clock::now() >= deadline)
            return false;

        juce::Thread::sleep (10);
    }
}

/** The environment of this process with `changes` applied (an empty value removes the variable). */
std::vector<std::string> environmentWith (const std::map<std::string, std::string>& changes);

/** One child process, its output and error output kept in files; killed and reaped if still running
    when it goes. */
class ChildProcess
{
public:
    ChildProcess (const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                  const juce::File& outputFolder, const std::string& name);
    ~ChildProcess();

    pid_t pid() const noexcept { return child; }
    bool started() const noexcept { return child > 0; }

    /** Whether it still runs (reaping it when it has ended). */
    bool isRunning();

    /** Its exit code once it ended by itself within `limit`, -(signal) when a signal ended it, or
        nothing when it still runs. */
    std::optional<int> waitForExit (std::chrono::milliseconds limit);

    void signal (int number);

    juce::String errorOutput() const { return errorFile.loadFileAsString(); }
    juce::String output() const { return outputFile.loadFileAsString(); }

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

private:
    pid_t child = -1;
    std::optional<int> status;
    juce::File outputFile, errorFile;
};

/** A JACK server of its own, on the dummy backend (48 kHz, 256-frame periods, not real-time), under a
    name no other test uses; ended when this goes. */
class JackServer
{
public:
    explicit JackServer (const juce::File& folder);
    ~JackServer();

    /** Whether the server answers clients (waited for, up to `limit`); else why not in `problem`. */
    bool waitUntilReady (std::chrono::milliseconds limit, std::string& problem);

    const std::string& name() const noexcept { return serverName; }
    ChildProcess& process() { return *jackd; }

private:
    std::string serverName;
    std::unique_ptr<ChildProcess> jackd;
};

/** A JACK client of the test: its output "source" plays a sine of `frequencyHz` at `amplitude`, its
    inputs "capture_1" and "capture_2" are recorded (once recording starts) into buffers made in
    advance. */
class Probe
{
public:
    Probe (const std::string& serverName, double frequencyHz, float amplitude);
    ~Probe();

    bool isOpen() const noexcept { return client != nullptr; }
    jack_client_t* jackClient() const noexcept { return client; }
    double sampleRate() const;

    /** Whether a port of that full name exists ("Vorn2:in_1"). */
    bool hasPort (const std::string& fullName) const;

    /** Connects two ports by full name; true when they are connected now. */
    bool connect (const std::string& from, const std::string& to);

    /** Records the next `frames` frames of both capture ports from now. */
    void startRecording (size_t frames);
    size_t recordedFrames() const noexcept { return recorded.load (std::memory_order_acquire); }

    /** What capture port `index` (0 or 1) recorded; read after `recordedFrames` reached the length. */
    std::vector<float> recording (int index) const;

    const double frequency;
    const float amplitude;

private:
    static int process (jack_nframes_t frames, void* self);

    jack_client_t* client = nullptr;
    jack_port_t* source = nullptr;
    jack_port_t* captures[2] {};
    std::vector<float> buffers[2];
    std::atomic<size_t> recorded { 0 };
    std::atomic<size_t> toRecord { 0 };
    std::atomic<bool> recording_ { false };
    double phase = 0.0;
};
} // namespace vorn2::test::standalone
