/*
 * Turns SIGINT, SIGTERM and SIGHUP into Interrupted exceptions thrown at points the command
 * chooses. The handler only stores the first signal in an atomic and writes a byte into a
 * non-blocking pipe. waitFor and pause poll that pipe's read end beside what they wait on, so a
 * signal or cancelWaits ends a wait at once, and check turns the recorded state into the
 * exception. Before install the pipe ends stay -1, so waits are woken only by their own descriptor
 * or timeout.
 */
#include "Interrupts.h"

#include "CommandLine.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace vorn2::cli
{
Interrupted::Interrupted (int signalNumber)
    : std::runtime_error (signalNumber != 0 ? "interrupted by " + interrupts::nameOf (signalNumber) : "stopped"),
      signal (signalNumber)
{
}

namespace interrupts
{
namespace
{
// The compare-exchange in onSignal only replaces 0, so the first signal stays recorded and later
// ones do not overwrite it.
std::atomic<int> signalSeen { 0 };
std::atomic<bool> cancelled { false };
int wakeRead = -1, wakeWrite = -1;   // readable once a signal came or the waits were cancelled

void wake() noexcept
{
    if (wakeWrite >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto ignored = ::write (wakeWrite, &byte, 1);   // full: already awake
    }
}

extern "C" void onSignal (int signal)
{
    // errno is saved and restored because the handler can run between a failing call and the code
    // that reads that call's errno.
    const int savedErrno = errno;
    int expected = 0;
    signalSeen.compare_exchange_strong (expected, signal);
    wake();
    errno = savedErrno;
}
} // namespace

void install()
{
    static std::once_flag once;
    std::call_once (once, []
    {
        int ends[2];
        // Non-blocking so the handler's write never blocks on a full pipe; close-on-exec keeps
        // both ends out of programs the command starts.
        if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
            throw RunError (std::string ("cannot prepare for interrupts: ") + std::strerror (errno));
        wakeRead = ends[0];
        wakeWrite = ends[1];

        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;   // every wait that matters polls the wake pipe
        for (const int signal : { SIGINT, SIGTERM, SIGHUP })
            ::sigaction (signal, &action, nullptr);
    });
}

int received() noexcept
{
    return signalSeen.load();
}

void check()
{
    if (const auto signal = signalSeen.load(); signal != 0)
        throw Interrupted (signal);
    if (cancelled.load())
        throw Interrupted (0);
}

void cancelWaits() noexcept
{
    cancelled = true;
    wake();
}

void waitFor (int descriptor, short events)
{
    for (;;)
    {
        check();
        // Nothing here reads the wake pipe, so once a byte is in it every later poll returns at
        // once and check throws.
        struct pollfd waits[2] = { { descriptor, events, 0 }, { wakeRead, POLLIN, 0 } };
        const auto ready = ::poll (waits, wakeRead >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw RunError (std::string ("waiting for input or output failed: ") + std::strerror (errno));
        // Checked before the descriptor's readiness, so a signal wins even when the descriptor is
        // ready too.
        check();
        // revents is also set for POLLHUP or POLLERR, which returns as well so the caller's next
        // read or write meets the condition.
        if (waits[0].revents != 0)
            return;
    }
}

void pause (int milliseconds)
{
    check();
    struct pollfd wait { wakeRead, POLLIN, 0 };
    ::poll (&wait, wakeRead >= 0 ? 1 : 0, milliseconds);
    check();
}

int exitCodeFor (int signal) noexcept
{
    return 128 + signal;
}

std::string nameOf (int signal)
{
    switch (signal)
    {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string (signal);
    }
}
} // namespace interrupts
} // namespace vorn2::cli
