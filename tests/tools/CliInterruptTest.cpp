// Stopping `vorn2 render` part-way, as a user does with Ctrl-C or a service manager with SIGTERM: the
// render ends at its next stretch with one line and the signal's exit code, and leaves the folder as it
// found it.
#include "RunVorn2.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using vorn2::test::Vorn2CommandTest;

/** vorn2 run with its standard error on a terminal of the test's own, so that it shows its progress. */
class RunOnTerminal
{
public:
    RunOnTerminal (const juce::StringArray& args, const juce::File& directory)
    {
        int terminal = -1;
        if (::openpty (&master, &terminal, nullptr, nullptr, nullptr) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addchdir_np (&actions, directory.getFullPathName().toRawUTF8());
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, terminal, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, terminal, STDERR_FILENO);
        posix_spawn_file_actions_addclose (&actions, master);

        std::vector<std::string> all { VORN2_EXE };
        for (const auto& a : args)
            all.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        if (posix_spawn (&child, VORN2_EXE, &actions, nullptr, argv.data(), environ) != 0)
            child = -1;
        posix_spawn_file_actions_destroy (&actions);
        ::close (terminal);
    }

    ~RunOnTerminal()
    {
        if (child > 0)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, nullptr, 0);
        }
        if (master >= 0)
            ::close (master);
    }

    bool started() const { return child > 0; }

    /** Reads what vorn2 shows until `text` appears or it ends; true when it appeared. */
    bool waitToShow (const juce::String& text)
    {
        while (! shown.contains (text))
            if (! readSome())
                return false;
        return true;
    }

    /** Sends the signal (0: none, only waits), waits for the end and reads what was shown after it;
        answers the exit code (-1: ended by a signal). */
    int stopWith (int signal)
    {
        ::kill (child, signal);
        int status = 0;
        ::waitpid (child, &status, 0);
        child = -1;
        while (readSome()) {}
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    juce::String shown;

private:
    bool readSome()
    {
        // A bound for a command that hangs, never a pause: each wait ends as soon as anything comes.
        struct pollfd wait { master, POLLIN, 0 };
        if (::poll (&wait, 1, 60000) <= 0)
            return false;
        char buffer[4096];
        const auto n = ::read (master, buffer, sizeof (buffer));
        if (n <= 0)
            return false;
        shown += juce::String::fromUTF8 (buffer, (int) n);
        return true;
    }

    int master = -1;
    pid_t child = -1;
};
} // namespace

TEST_F (Vorn2CommandTest, ASignalStopsTheRenderAndLeavesTheFolderAsItWas)
{
    struct Case { int signal; const char* name; int exitCode; bool existing; };
    const Case cases[] = {
        { SIGINT, "SIGINT", 130, true },
        { SIGTERM, "SIGTERM", 143, false },
        { SIGHUP, "SIGHUP", 129, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dir.deleteRecursively();
        ASSERT_TRUE (dir.createDirectory());
        if (c.existing)
        {
            ASSERT_TRUE (dir.getChildFile ("take.flac").replaceWithText ("the take before"));
            ASSERT_TRUE (dir.getChildFile ("take.state").replaceWithText ("the state before"));
        }

        RunOnTerminal run ({ "render", "--seconds", "3600", "--out", "take.flac", "--state-out", "take.state" }, dir);
        ASSERT_TRUE (run.started());
        ASSERT_TRUE (run.waitToShow ("%")) << "the progress shows while the render runs: " << run.shown;
        EXPECT_EQ (run.stopWith (c.signal), c.exitCode) << run.shown;

        // One line after the progress, which is cleared first.
        const auto after = run.shown.replace ("\r\n", "\n").fromLastOccurrenceOf ("\r", false, false).trim();
        EXPECT_EQ (after, juce::String ("vorn2: interrupted by ") + c.name + "; the render was stopped and the files it was making removed");

        const auto left = dir.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
        EXPECT_EQ (left.size(), c.existing ? 2 : 0) << "no temporary or partial file is left";
        if (c.existing)
        {
            EXPECT_EQ (dir.getChildFile ("take.flac").loadFileAsString(), "the take before");
            EXPECT_EQ (dir.getChildFile ("take.state").loadFileAsString(), "the state before");
        }
    }
}

TEST_F (Vorn2CommandTest, ASignalEndsAWaitOnAnInputThatSendsNothing)
{
    // The input is a FIFO whose writer never writes: the render waits on it until the signal comes.
    const auto fifo = dir.getChildFile ("silent");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    RunOnTerminal run ({ "render", "--in", "silent", "--out", "x.wav" }, dir);
    ASSERT_TRUE (run.started());

    // Opening the FIFO to write returns once the render has opened it to read, ready for signals.
    const int writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE (writer, 0);
    EXPECT_EQ (run.stopWith (SIGINT), 130) << run.shown;
    EXPECT_TRUE (run.shown.contains ("vorn2: interrupted by SIGINT")) << run.shown;
    EXPECT_FALSE (dir.getChildFile ("x.wav").exists());
    ::close (writer);
}

TEST_F (Vorn2CommandTest, AudioIsNotWrittenOntoATerminal)
{
    RunOnTerminal run ({ "render", "--seconds", "0.1", "--out", "-" }, dir);
    ASSERT_TRUE (run.started());
    EXPECT_EQ (run.stopWith (0), 1) << run.shown;
    EXPECT_TRUE (run.shown.contains ("vorn2: cannot write standard output: it is a terminal")) << run.shown;
}
