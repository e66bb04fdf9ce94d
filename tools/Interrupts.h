#pragma once

#include <stdexcept>
#include <string>

namespace vorn2::cli
{
/** The render was stopped: by SIGINT, SIGTERM or SIGHUP (`signal`), or, with `signal` 0, because the
    command is ending for another reason and every wait must end with it. */
struct Interrupted : std::runtime_error
{
    explicit Interrupted (int signalNumber);
    int signal;
};

/** How `vorn2 render` stops on request. The handlers only record the signal and wake every wait of the
    command; the render notices at its next stretch, and what it made is taken back on the way out. */
namespace interrupts
{
    /** Catches SIGINT, SIGTERM and SIGHUP from now on (once per process; later calls do nothing). */
    void install();

    /** The signal that came (0: none). */
    int received() noexcept;

    /** Throws Interrupted when a signal came or the waits were cancelled. */
    void check();

    /** Ends every wait of the command (a reader thread blocked on its input, say): they throw
        Interrupted with signal 0. Nothing happens before install(). */
    void cancelWaits() noexcept;

    /** Waits until `descriptor` is ready for `events` (poll's POLLIN, POLLOUT), or has hung up; throws
        Interrupted when a signal comes first, RunError when the wait itself fails. */
    void waitFor (int descriptor, short events);

    /** Waits `milliseconds`, or less when a signal comes (then throws Interrupted). */
    void pause (int milliseconds);

    /** The exit code of a command that a signal stopped: 128 + the signal (SIGINT 130, SIGTERM 143,
        SIGHUP 129). */
    int exitCodeFor (int signal) noexcept;

    /** The signal's name, as "SIGINT". */
    std::string nameOf (int signal);
} // namespace interrupts
} // namespace vorn2::cli
