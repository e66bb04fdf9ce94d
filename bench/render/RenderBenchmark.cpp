// Peak memory and wall time over processing time of `vorn2 render`, for short and long renders from a
// WAV file, from a FLAC file, through pipes (a WAV on standard input, the render on standard output)
// and from the built-in loop. Each render runs in a child process of its own (this program run again),
// so that its peak memory is its own; the child reports its times on descriptor 3. The wall time
// includes loading the module and readying its instance, shown on its own as "start s".
//   vorn2_render_bench [SECONDS ...]        (default: 10 600)
#include "DefaultSignal.h"
#include "RenderCommand.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <thread>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
struct ChildResult
{
    bool ok = false;
    double peakMegabytes = 0.0, wallSeconds = 0.0, processingSeconds = 0.0, startSeconds = 0.0;
};

/** Runs this program as `--child ARGS...`; answers its peak memory and the times it printed. With
    `feed`, its standard input is a pipe that a thread fills with that file's bytes, and its standard
    output a pipe that another thread drains. */
ChildResult runChild (const char* self, const std::vector<std::string>& args, const std::string& feed = {})
{
    int pipeEnds[2], inEnds[2] = { -1, -1 }, outEnds[2] = { -1, -1 };
    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return {};
    if (! feed.empty() && (::pipe2 (inEnds, O_CLOEXEC) != 0 || ::pipe2 (outEnds, O_CLOEXEC) != 0))
        return {};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], 3);
    if (! feed.empty())
    {
        posix_spawn_file_actions_adddup2 (&actions, inEnds[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, outEnds[1], STDOUT_FILENO);
    }

    std::vector<std::string> all { self, "--child" };
    all.insert (all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn (&child, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);
    for (const int end : { inEnds[0], outEnds[1] })
        if (end >= 0)
            ::close (end);
    if (spawned != 0)
    {
        ::close (pipeEnds[0]);
        return {};
    }

    // The other ends of the pipes, as a shell pipeline's neighbours: a writer of the file and a reader.
    std::thread feeder, drain;
    if (! feed.empty())
    {
        feeder = std::thread ([&feed, fd = inEnds[1]]
        {
            std::ifstream in (feed, std::ios::binary);
            std::vector<char> buffer (1 << 16);
            while (in.read (buffer.data(), (std::streamsize) buffer.size()) || in.gcount() > 0)
                for (auto done = (ssize_t) 0; done < in.gcount();)
                {
                    const auto n = ::write (fd, buffer.data() + done, (size_t) (in.gcount() - done));
                    if (n <= 0)
                    {
                        ::close (fd);
                        return;
                    }
                    done += n;
                }
            ::close (fd);
        });
        drain = std::thread ([fd = outEnds[0]]
        {
            std::vector<char> buffer (1 << 16);
            while (::read (fd, buffer.data(), buffer.size()) > 0) {}
            ::close (fd);
        });
    }

    std::string report;
    char buffer[256];
    ssize_t got;
    while ((got = ::read (pipeEnds[0], buffer, sizeof (buffer))) > 0)
        report.append (buffer, (size_t) got);
    ::close (pipeEnds[0]);
    if (feeder.joinable())
    {
        feeder.join();
        drain.join();
    }

    int status = 0;
    struct rusage usage {};
    if (::wait4 (child, &status, 0, &usage) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return {};

    ChildResult result;
    std::istringstream in (report.substr (report.rfind ("times ") + 6));
    in >> result.wallSeconds >> result.processingSeconds >> result.startSeconds;
    result.peakMegabytes = (double) usage.ru_maxrss / 1024.0;
    result.ok = ! in.fail();
    return result;
}

int child (const std::vector<std::string>& args)
{
    juce::ScopedJuceInitialiser_GUI framework;
    std::ostringstream quiet;
    const auto summary = vorn2::cli::render (vorn2::cli::parseRenderOptions (args), quiet);
    const auto report = "times " + std::to_string (summary.wallSeconds) + " " + std::to_string (summary.processingSeconds) + " "
                        + std::to_string (summary.moduleStartSeconds) + "\n";
    return ::write (3, report.data(), report.size()) == (ssize_t) report.size() ? 0 : 1;
}

/** How long the built-in loop takes to make on its own, in seconds. */
double loopSeconds (double seconds)
{
    vorn2::cli::DefaultSignal loop (48000.0, 2, 120.0);
    std::vector<float> left (8192), right (8192);
    float* channels[] = { left.data(), right.data() };
    const auto total = (int64_t) std::llround (seconds * 48000.0);
    const auto started = std::chrono::steady_clock::now();
    for (int64_t done = 0; done < total; done += 8192)
        loop.fill (channels, (int) std::min<int64_t> (8192, total - done));
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> args (argv + 1, argv + argc);
    if (! args.empty() && args[0] == "--child")
        return child ({ args.begin() + 1, args.end() });

    std::vector<double> lengths;
    for (const auto& a : args)
        lengths.push_back (std::stod (a));
    if (lengths.empty())
        lengths = { 10.0, 600.0 };

    const auto folder = juce::File::createTempFile ("vorn2-render-bench");
    folder.createDirectory();
    const auto in = folder.getChildFile ("in.wav").getFullPathName().toStdString();
    const auto inFlac = folder.getChildFile ("in.flac").getFullPathName().toStdString();
    const auto out = folder.getChildFile ("out.wav").getFullPathName().toStdString();

    std::cout << "vorn2 render, 48 kHz stereo, block 512 (peak memory of the whole process)\n"
              << std::left << std::setw (26) << "render" << std::right << std::setw (12) << "peak MB" << std::setw (10) << "wall s"
              << std::setw (14) << "processing s" << std::setw (18) << "wall/processing" << std::setw (10) << "start s" << "\n";

    int failures = 0;
    for (const auto seconds : lengths)
    {
        const auto length = std::to_string (seconds);

        // The input files are the loop itself, made once (untimed) by bypassed renders.
        if (! runChild (argv[0], { "--seconds", length, "--bypass", "--out", in }).ok
            || ! runChild (argv[0], { "--seconds", length, "--bypass", "--out", inFlac }).ok)
        {
            std::cerr << "could not make the input files\n";
            return 1;
        }

        enum class Source { wav, flac, pipes, loop };
        for (const auto source : { Source::wav, Source::flac, Source::pipes, Source::loop })
        {
            std::vector<std::string> renderArgs { "--set", "CompOn=on" };
            switch (source)
            {
                case Source::wav: renderArgs.insert (renderArgs.end(), { "--in", in, "--out", out }); break;
                case Source::flac: renderArgs.insert (renderArgs.end(), { "--in", inFlac, "--out", out }); break;
                case Source::pipes: renderArgs.insert (renderArgs.end(), { "--in", "-", "--out", "-" }); break;
                case Source::loop: renderArgs.insert (renderArgs.end(), { "--seconds", length, "--out", out }); break;
            }
            const bool fromFile = source != Source::loop;

            // Each render makes its output anew: putting it in place over the last row's output would
            // add the removal of that file (a few hundred MB) to this row's time. The removal is made
            // durable here, so that the render's own sync does not wait for it.
            ::unlink (out.c_str());
            if (const int folderDescriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                folderDescriptor >= 0)
            {
                ::syncfs (folderDescriptor);
                ::close (folderDescriptor);
            }

            const auto result = runChild (argv[0], renderArgs, source == Source::pipes ? in : std::string());
            const char* const names[] = { "from a WAV", "from a FLAC", "WAV pipe to pipe", "of the loop" };
            std::ostringstream name;
            name << std::fixed << std::setprecision (0) << seconds << " s " << names[(int) source];
            std::cout << std::left << std::setw (26) << name.str() << std::right << std::fixed;
            if (! result.ok)
            {
                std::cout << "  failed\n";
                ++failures;
                continue;
            }
            std::cout << std::setprecision (1) << std::setw (12) << result.peakMegabytes << std::setprecision (2) << std::setw (10)
                      << result.wallSeconds << std::setw (14) << result.processingSeconds << std::setw (17)
                      << result.wallSeconds / result.processingSeconds << "x" << std::setw (10) << result.startSeconds << "\n";

            if (! fromFile)
            {
                const auto making = loopSeconds (seconds);
                std::cout << "  the loop alone takes " << std::setprecision (2) << making << " s: made at "
                          << result.processingSeconds / making << "x the speed of processing\n";
            }
        }
    }

    folder.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
